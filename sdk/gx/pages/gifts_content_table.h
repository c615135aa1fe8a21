// The right-hand side of the landscape gift windows: the content table over the landscape pages.
#pragma once

#include "sdk/gx/pages/base_page_cell.h"
#include "sdk/gx/pages/content_table.h"
#include "sdk/gx/pages/page_class_table.h"

#include <string>
#include <string_view>

namespace gx {

// The landscape page classes; the base page for every id without a row. Filled by the window from
// each page library's `addXxxPages`.
class GiftPageTable : public PageClassTable<GXRightViewCell> {
public:
    GiftPageTable();

protected:
    // A table whose base page is another class (the store's).
    GiftPageTable(std::string_view baseName, Factory base) : PageClassTable(baseName, std::move(base)) {}
};

class GXJHRightBaseController : public ContentTable<GXRightViewCell> {
public:
    static constexpr double kRowHeight = 367;

    // `services` outlive the controller. Its one row is `rowHeight` design units high.
    GXJHRightBaseController(const GXPageServices& services, GiftPageTable pages, double rowHeight = kRowHeight,
                            std::string accessibilityId = "gx.gifts.content")
        : ContentTable(services, std::move(pages), services.kit.L(rowHeight), std::move(accessibilityId)) {}
};

}  // namespace gx
