// The page table rows of menus 2, 6, 8 and 10.
#include "sdk/gx/pages/gift_pages_ii.h"

#include "sdk/gx/pages/holiday_page.h"
#include "sdk/gx/pages/limit_time_page.h"
#include "sdk/gx/pages/online_welfare_page.h"
#include "sdk/gx/pages/total_charge_page.h"

namespace gx {

namespace {

// Fills page table rows, each with a menu number, the class's kind and a factory, so a page is
// built only when its factory is called. A page type needs a kKind and a constructor that takes
// the services.
template <class Page>
void addPage(GiftPageTable& pages, int menu) {
    pages.add(menu, Page::kKind, [](const GXPageServices& services) -> std::shared_ptr<GXRightViewCell> {
        return std::make_shared<Page>(services);
    });
}

}  // namespace

void addTimedAndWelfarePages(GiftPageTable& pages) {
    addPage<GXLimiltTimeGiftCell>(pages, 2);
    addPage<GXTotalChargeCell>(pages, 6);
    addPage<GXOnlineWelfareCell>(pages, 8);
    addPage<GXHolidayWelfareCell>(pages, 10);
}

}  // namespace gx
