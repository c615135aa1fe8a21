// The menus the bundle's configuration offers, against the page classes the core opens the windows
// with: a tab the player can choose shows a page of its own, never the bare base page.
#include "sdk/gx/core/boot_models.h"
#include "sdk/gx/vouchers/day_welfare_cell.h"
#include "sdk/gx/vouchers/por_day_welfare_cell.h"
#include "sdk/gx/windows/window_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

template <class Table>
void expectPages(const Table& pages, const std::vector<gx::GXJHMenuItem>& menus, std::string_view window) {
    const std::string_view base = pages.classes().front().name;
    for (const gx::GXJHMenuItem& menu : menus)
        EXPECT_NE(pages.cellClassWithEvent(menu.menu_id), base)
            << window << " offers menu " << menu.menu_id << " (" << menu.menu_name << ") with no page behind it";
}

TEST(BundledMenus, EveryMenuOfferedHasAPageInBothOrientations) {
    const gx::GXJHMenuInfo info = gx::menuInfoFromBundle(LARCH_GX_SDK_DIR "/GXFUNSDK.bundle");
    ASSERT_FALSE(info.menuGiftInfo.empty());
    ASSERT_FALSE(info.discountInfo.empty());
    ASSERT_FALSE(info.menuHallInfo.empty());

    gx::GiftPageTable landscape = gx::landscapeGiftPages({});
    gx::addVoucherPages(landscape, nullptr);
    gx::PortraitPageTable portrait = gx::portraitGiftPages({});
    gx::addPortraitVoucherPages(portrait, nullptr);
    for (const auto* list : {&info.menuGiftInfo, &info.discountInfo}) {
        expectPages(landscape, *list, "the landscape gifts or discount window");
        expectPages(portrait, *list, "the portrait gifts or discount window");
    }
    expectPages(gx::landscapeStorePages(), info.menuHallInfo, "the landscape store");
    expectPages(gx::portraitStorePages(), info.menuHallInfo, "the portrait store");
}

}  // namespace
