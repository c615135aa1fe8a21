// The props-mall window maker.
#include "sdk/gx/windows/window_maker.h"

#include "sdk/gx/pages/gift_pages_ii.h"
#include "sdk/gx/pages/limit_buy_page.h"
#include "sdk/gx/pages/privilege_page.h"
#include "sdk/gx/pages/portrait_limit_buy_page.h"
#include "sdk/gx/pages/portrait_privilege_page.h"
#include "sdk/gx/pages/portrait_timed_pages.h"
#include "sdk/gx/pages/portrait_total_charge_page.h"
#include "sdk/gx/store/portrait_props_store_pages.h"
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/props_store_pages.h"
#include "sdk/gx/store/welfare_turntable_page.h"
#include "sdk/gx/windows/portrait_gifts_window.h"
#include "sdk/gx/windows/portrait_store_window.h"
#include "sdk/gx/windows/store_window.h"

namespace gx {

// Each call builds a new table, so the caller owns it and may move it into a window. A page class
// added to one of the groups called here is available to landscape gift windows without further
// wiring.
GiftPageTable landscapeGiftPages(const std::filesystem::path& propertyList) {
    GiftPageTable pages;
    addPrivilegePages(pages, propertyList);
    addLimitBuyPages(pages);
    addTimedAndWelfarePages(pages);
    return pages;
}

// The privilege pages also take the row from portraitTotalChargeRow(), while the total-charge page
// itself is added last as an entry of its own.
PortraitPageTable portraitGiftPages(const std::filesystem::path& propertyList) {
    PortraitPageTable pages;
    addPortraitPrivilegePages(pages, propertyList, portraitTotalChargeRow());
    addPortraitLimitBuyPages(pages);
    addPortraitTimedAndWelfarePages(pages);
    addPortraitTotalChargePage(pages);
    return pages;
}

StorePageTable landscapeStorePages() {
    StorePageTable pages;
    addStorePages(pages);
    addPropsStorePages(pages);
    return pages;
}

PortraitStorePageTable portraitStorePages() {
    PortraitStorePageTable pages;
    addPortraitStorePages(pages);
    addPortraitPropsStorePages(pages);
    return pages;
}

MallWindowMaker mallWindowMaker(GiftWindowServices services) {
    // The maker is a copyable function object, so its copies share one constant set of services
    // through this pointer. The set lives as long as any copy of the maker does.
    auto shared = std::make_shared<const GiftWindowServices>(std::move(services));
    return [shared](MallMenuType type, bool landscape) -> std::shared_ptr<MallWindow> {
        // The order of the tests matters. Landscape with Store is taken first, so the next line
        // gets the other landscape types: Discount in landscape opens GXJHPropsGiftsView. The
        // portrait pair repeats the pattern. A store page table is built anew for each window, as
        // the window's constructor takes it over.
        if (landscape && type == MallMenuType::Store) return std::make_shared<GXJHPropsMallView>(*shared, landscapeStorePages());
        if (landscape) return std::make_shared<GXJHPropsGiftsView>(type, *shared);
        if (type == MallMenuType::Store) return std::make_shared<GXPorPropsMallView>(*shared, portraitStorePages());
        return std::make_shared<GXJHPorPropsGiftsView>(type, *shared);
    };
}

}  // namespace gx
