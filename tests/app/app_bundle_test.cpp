// The app's bundle ships both SDKs' resource bundles where the app looks for them: the props-mall
// core's menu file and art, and the account SDK's art under the names its pages ask for.
#include "sdk/gx/core/boot_models.h"
#include "sdk/hv/core/share_vale.h"
#include "sdk/hv/core/string_helpers.h"

#include "platform/ui/image_library.h"

#include "tests/support/source_root.h"

#include <gtest/gtest.h>

namespace {

TEST(AppBundle, ShipsBothSdkBundlesToItsImageLibrary) {
    const auto bundle = larch::testing::sourceRoot() / "samples/app";
    platform::ui::ImageLibrary images(bundle, 2);
    for (const char* name : {"GXFUNSDK.bundle/gifts/main_close", "GXFUNSDK.bundle/mall/turnable_welfare",
                             "GXFUNSDK.bundle/portrait/bg_supergifts"})
        EXPECT_NE(images.image(name), nullptr) << name;
    EXPECT_FALSE(gx::menuInfoFromBundle(bundle / "GXFUNSDK.bundle").menuGiftInfo.empty());

    for (const char* name : {"hv_noPic.png", "hv_switch_on.png", "hv_tabbar_one0", "HV_nav_back", "hol_pay_titleIcon"}) {
        const std::string shipped = hv::getImagePath(name, bundle.string());
        EXPECT_EQ(shipped.rfind("DOZUV.bundle/", 0), 0u) << shipped;
        EXPECT_NE(images.image(shipped), nullptr) << shipped;
    }
    EXPECT_TRUE(images.missing().empty()) << images.missing().front();
}

// The account SDK reads its game's ids from the bundle's "HV.plist": the quick-login address
// and every request carry the game id.
TEST(AppBundle, ShipsTheAccountSdksGameIds) {
    const auto bundle = larch::testing::sourceRoot() / "samples/app";
    hv::ShareVale vale({bundle.string(), nullptr, nullptr, "13.0"});
    EXPECT_TRUE(vale.getHVPlist());
    EXPECT_EQ(vale.gameID().value_or(""), "100");
    EXPECT_EQ(vale.appID().value_or(""), "100");
    EXPECT_FALSE(vale.appKey().value_or("").empty());
    EXPECT_FALSE(vale.chanelid().value_or("").empty());
}

}  // namespace
