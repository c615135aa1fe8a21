// A store page in either orientation against the loopback fake of the game server, on the manual
// clock: landscape on the content table, portrait in the portrait store window's content row. A
// page's tests run once per orientation where both pages do the same, with the orientation as the
// test's parameter; a step only one orientation has is a plain test on the same fixture.
#pragma once

#include "sdk/gx/store/portrait_props_store_pages.h"
#include "sdk/gx/store/portrait_turntable_pages.h"
#include "sdk/gx/store/props_store_pages.h"
#include "sdk/gx/store/welfare_turntable_page.h"
#include "tests/sdk/gx/store/portrait_store_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gx::testing {

struct StoreSide {
    std::string name;
    bool portrait;
};

inline const StoreSide kLandscapeStore{"Landscape", false};
inline const StoreSide kPortraitStore{"Portrait", true};

// Shown where a failure names the parameter.
inline void PrintTo(const StoreSide& side, std::ostream* out) { *out << side.name; }

inline std::string storeSideName(const ::testing::TestParamInfo<StoreSide>& info) { return info.param.name; }

// How the entries of a cabinet or sponsor list are written: "<title><id>", "<rule><id>", a price
// of id times moneyPerId, and that many free and daily rewards.
struct EntryLook {
    std::string title, rule;
    int moneyPerId;
    int freeItems, items;
};

inline nlohmann::json propsEntry(const EntryLook& look, int id, int isOpen = 0, int isBuy = 0, int propGet = 0,
                                 std::int64_t freeTimes = 0) {
    return {{"id", id},
            {"title", look.title + std::to_string(id)},
            {"rule_content", look.rule + std::to_string(id)},
            {"money", std::to_string(id * look.moneyPerId)},
            {"prop_img", ""},
            {"is_open", isOpen},
            {"is_buy", isBuy},
            {"prop_get", propGet},
            {"free_times", freeTimes},
            {"free_items", prizes(look.freeItems)},
            {"items", prizes(look.items)}};
}

// Entries 1 to count, each waiting freeTimes for its free activation.
inline nlohmann::json propsEntries(const EntryLook& look, int count, std::int64_t freeTimes = 0) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) list.push_back(propsEntry(look, i + 1, 0, 0, 0, freeTimes));
    return list;
}

// A screen of the side with its design scale: GXLandScale(1) or GXPorScale(1).
struct SideScreen {
    std::string name;
    Screen screen;
    double f;
    double U(double x) const { return x * f; }
};

// LandPage and PorPage are the two orientations' page classes for the menu.
template <class LandPage, class PorPage>
struct StorePagesFixture : PortraitStoreFixture {
    const StoreSide side;
    const std::string menuId;
    std::unique_ptr<GXJHRightBaseController> table;
    PortraitStorePageTable pages;
    std::shared_ptr<PorPage> porPage;

    StorePagesFixture(StoreSide s, std::string menu) : side(std::move(s)), menuId(std::move(menu)) {
        if (!side.portrait) use(landCases().front().screen);
        addPortraitPropsStorePages(pages);
        addPortraitStorePages(pages);
        reset();
    }
    // A new page, made for the screen now in use at its first bind.
    void reset() {
        if (porPage) porPage->removeFromSuperview();
        porPage.reset();
        if (table) table->tableView()->removeFromSuperview();
        if (side.portrait) return;
        GiftPageTable landPages;
        addPropsStorePages(landPages);
        addStorePages(landPages);
        table = contentTable(std::move(landPages));
        table->setUserInfo(sampleRole());
        listen(*table);
    }
    std::vector<SideScreen> screens() const {
        std::vector<SideScreen> found;
        if (side.portrait)
            for (const PorCase& c : porCases()) found.push_back({c.name, c.screen, c.f});
        else
            for (const LandCase& c : landCases()) found.push_back({c.name, c.screen, c.f});
        return found;
    }
    LandPage& land() {
        auto* page = dynamic_cast<LandPage*>(table->currentPage());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    PorPage& por() { return *porPage; }
    // Runs `body` on the bound page of the side: the two classes share their accessors' names.
    template <class Body>
    void withPage(Body body) {
        if (side.portrait)
            body(por());
        else
            body(land());
    }
    // Stores the menu's reply and binds the page with it, as the content table does at a reload.
    void bindMenu(const nlohmann::json& data) {
        if (side.portrait) {
            if (!porPage) porPage = show<PorPage>(pages, menuId);
            EXPECT_NE(porPage, nullptr);
            bind(*porPage, menuId, data);
            return;
        }
        store(menus, menuId, data);
        table->bindViewWithEvent(menuId, menus, 0);
        loop.runUntilIdle();
    }
    // The side's design units on the screen in use.
    double U(double x) const { return side.portrait ? services.kit.P(x) : services.kit.L(x); }
    void seconds(double s) {
        loop.advance(s);
        loop.runUntilIdle();
    }
};

// The fixture F once per orientation, and on one orientation alone.
template <class F>
struct OnBothSides : ::testing::TestWithParam<StoreSide>, F {
    OnBothSides() : F(GetParam()) {}
};
template <class F>
struct OnLandscape : ::testing::Test, F {
    OnLandscape() : F(kLandscapeStore) {}
};
template <class F>
struct OnPortrait : ::testing::Test, F {
    OnPortrait() : F(kPortraitStore) {}
};

}  // namespace gx::testing
