// The portrait gift windows' content table and page classes; the store shares the table over its
// own page base class.
#pragma once

#include "sdk/gx/pages/content_table.h"
#include "sdk/gx/pages/page_class_table.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"

#include <string>

namespace gx {

// The portrait page classes; each page library registers its own menus.
class PortraitPageTable : public PageClassTable<GXPorContentGiftCell> {
public:
    PortraitPageTable();
};

// The portrait gift windows' content table: its row is 525 design units high.
class GXPorContentViewController : public ContentTable<GXPorContentGiftCell> {
public:
    static constexpr double kRowHeight = 525;
    GXPorContentViewController(const GXPageServices& services, PortraitPageTable pages, std::string accessibilityId)
        : ContentTable(services, std::move(pages), services.kit.P(kRowHeight), std::move(accessibilityId)) {}
};

}  // namespace gx
