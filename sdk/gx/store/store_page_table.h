// The landscape store's page classes: a gift page table whose base page, for every menu without a
// page of its own, is the store's base cell. Page libraries add their rows through `GiftPageTable&`.
#pragma once

#include "sdk/gx/pages/gifts_content_table.h"
#include "sdk/gx/store/store_base_cell.h"

#include <memory>

namespace gx {

class StorePageTable : public GiftPageTable {
public:
    StorePageTable()
        : GiftPageTable(GXPropsRightBaseCell::kKind,
                        [](const GXPageServices& services) { return std::make_shared<GXPropsRightBaseCell>(services); }) {}
};

}  // namespace gx
