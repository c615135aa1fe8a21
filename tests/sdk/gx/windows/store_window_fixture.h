// A landscape or portrait store window on the gifts windows' host over the fake game server, with
// probe pages for the menus 11 to 15 that log their bindings, count down under their menu's prefix
// and send events as a page does. The cases both windows share run once per orientation.
#pragma once

#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/windows/portrait_store_window.h"
#include "sdk/gx/windows/store_window.h"
#include "sdk/gx/windows/window_maker.h"
#include "tests/sdk/gx/windows/gifts_window_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gx::testing {

// The portrait store's probe page.
class PorStoreProbe : public ProbeOf<GXPorContentMallCell> {
public:
    PorStoreProbe(const GXPageServices& services, std::shared_ptr<Bindings> log)
        : ProbeOf(services, std::move(log), "PorStoreProbe") {}
};

struct StoreWindowFixture : GiftsWindowFixture {
    const bool portrait;
    // Probe pages for the store's menus instead of the real ones.
    bool probes = true;
    // Portrait without probes: the turntable pages, or no page class at all.
    bool wheelPages = false;

    explicit StoreWindowFixture(bool isPortrait) : portrait(isPortrait) {
        if (portrait) use({{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {}});
    }

    StorePageTable landPages() {
        if (!probes) return landscapeStorePages();
        StorePageTable pages;
        for (int menu : {11, 12, 13, 14, 15})
            pages.add(menu, "ProbePage", [log = bindings](const GXPageServices& services) {
                return std::make_shared<ProbePage>(services, log);
            });
        return pages;
    }
    PortraitStorePageTable porPages() {
        PortraitStorePageTable pages;
        if (wheelPages) addPortraitStorePages(pages);
        if (!probes) return pages;
        for (int menu : {11, 12, 13, 14, 15})
            pages.add(menu, "PorStoreProbe", [log = bindings](const GXPageServices& services) {
                return std::make_shared<PorStoreProbe>(services, log);
            });
        return pages;
    }
    std::shared_ptr<GXJHPropsMallView> openLand(std::vector<GXJHMenuItem> list, std::size_t position = 0,
                                                bool closeBlock = true) {
        auto made = std::make_shared<GXJHPropsMallView>(services(), landPages());
        made->setUserInfo(role());
        made->setMenuList(list);
        if (closeBlock) made->setCloseBlock([this] { ++plainCloses; });
        made->showWithIndex(*host, position);
        return made;
    }
    std::shared_ptr<GXPorPropsMallView> openPor(std::vector<GXJHMenuItem> list, std::size_t position = 0) {
        auto made = std::make_shared<GXPorPropsMallView>(services(), porPages());
        made->setUserInfo(role());
        made->setMenuList(list);
        made->setCloseBlock([this] { ++plainCloses; });
        made->showWithIndex(*host, position);
        return made;
    }
    // The store window of the orientation.
    std::shared_ptr<GiftWindowBase> openStore(std::vector<GXJHMenuItem> list, std::size_t position = 0) {
        if (portrait) return openPor(std::move(list), position);
        return openLand(std::move(list), position);
    }
    static GXJHPropsMallView& land(GiftWindowBase& shown) { return dynamic_cast<GXJHPropsMallView&>(shown); }
    static GXPorPropsMallView& por(GiftWindowBase& shown) { return dynamic_cast<GXPorPropsMallView&>(shown); }

    GXRightViewCell* storePage(GXJHPropsMallView& shown) {
        shown.rightDataVC().tableView()->layoutIfNeeded();
        return shown.rightDataVC().currentPage();
    }
    GXPorContentMallCell* storePage(GXPorPropsMallView& shown) {
        shown.dataVC().tableView()->layoutIfNeeded();
        return shown.dataVC().currentPage();
    }
    ProbePage* probe(GXJHPropsMallView& shown) { return dynamic_cast<ProbePage*>(storePage(shown)); }
    PorStoreProbe* probe(GXPorPropsMallView& shown) { return dynamic_cast<PorStoreProbe*>(storePage(shown)); }
    bool hasProbe(GiftWindowBase& shown) {
        return portrait ? probe(por(shown)) != nullptr : probe(land(shown)) != nullptr;
    }
    // The probe on show sends the event up, as a page does.
    void sendEvent(GiftWindowBase& shown, int type, const nlohmann::json& data) {
        if (portrait)
            probe(por(shown))->sendEvent(type, data);
        else
            probe(land(shown))->sendEvent(type, data);
    }
    std::string eventID(GiftWindowBase& shown) {
        return portrait ? por(shown).dataVC().eventID() : land(shown).rightDataVC().eventID();
    }
    std::optional<platform::ui::IndexPath> selectedIndexPath(GiftWindowBase& shown) {
        return portrait ? por(shown).propsMenuVC().selectedIndexPath() : land(shown).propsMenuVC().selectedIndexPath();
    }
    std::size_t index(GiftWindowBase& shown) { return portrait ? por(shown).index() : land(shown).index(); }
    // The accessibility id of a menu's row or tab.
    std::string menuId(const std::string& menu) const { return (portrait ? "gx.porstore.menu." : "gx.store.menu.") + menu; }
};

struct StoreSideName {
    std::string operator()(const ::testing::TestParamInfo<bool>& info) const { return info.param ? "Portrait" : "Landscape"; }
};

// The store window fixture once per orientation, and on one orientation alone.
struct StoreWindowTest : StoreWindowFixture, ::testing::WithParamInterface<bool> {
    StoreWindowTest() : StoreWindowFixture(GetParam()) {}
};
struct LandscapeStoreWindowTest : StoreWindowFixture {
    LandscapeStoreWindowTest() : StoreWindowFixture(false) {}
};
struct PortraitStoreWindowTest : StoreWindowFixture {
    PortraitStoreWindowTest() : StoreWindowFixture(true) {}
    // Taps a tab after scrolling the strip to it, as a player swipes to a tab past the third.
    bool tapTab(GXPorPropsMallView& shown, const std::string& menu) {
        const auto& list = shown.menuList();
        for (std::size_t row = 0; row < list.size(); ++row)
            if (list[row]->menu_id == menu)
                shown.propsMenuVC().collectionView()->scrollToItem({0, static_cast<int>(row)},
                                                                   platform::ui::ScrollPosition::CenteredHorizontally, false);
        window->layoutIfNeeded();
        return tap(menuId(menu));
    }
    const GXPorMallMenuCell* tab(const std::string& menu) {
        return dynamic_cast<const GXPorMallMenuCell*>(window->viewWithAccessibilityId(menuId(menu)));
    }
};

}  // namespace gx::testing
