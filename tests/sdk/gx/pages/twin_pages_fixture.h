// The landscape and portrait twins of a gift page on one fixture: a case names what both twins do
// once and runs in each orientation, with that orientation's content table, screens and design
// scale; what only one twin does stays a plain case on the same fixture held in that orientation.
#pragma once

#include "sdk/gx/pages/gift_pages_ii.h"
#include "sdk/gx/pages/portrait_base_page_cell.h"
#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/pages/portrait_timed_pages.h"
#include "sdk/gx/views/common_gift_view.h"

#include "tests/sdk/gx/pages/pages_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gx::testing {

// A screen with its orientation's design scale, GXLandScale(1) or GXPorScale(1), written out.
struct TwinScreen {
    std::string name;
    Screen screen;
    double f;
    double D(double x) const { return x * f; }
    Rect D(const Rect& r) const { return {r.minX() * f, r.minY() * f, r.size.width * f, r.size.height * f}; }
};

// One orientation of the twins; its name ends the case's name.
struct Twin {
    std::string name;
    bool landscape;
    std::vector<TwinScreen> screens;  // the first is the one a case starts on
};

// A case's parameter prints as its orientation.
inline void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

inline Twin landscapeTwin() {
    return {"Landscape",
            true,
            {{"667x375", {{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}}, 1},
             {"812x375", {{0, 0, 812, 375}, 3, Orientation::LandscapeLeft, {}}, 1},
             {"1024x768", {{0, 0, 1024, 768}, 2, Orientation::LandscapeRight, {}}, 1024.0 / 667}}};
}

inline Twin portraitTwin() {
    return {"Portrait",
            false,
            {{"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 1},
             {"375x812", {{0, 0, 375, 812}, 3, Orientation::Portrait, {}}, 1},
             {"768x1024", {{0, 0, 768, 1024}, 2, Orientation::Portrait, {}}, 1024.0 / 667}}};
}

// The rows of a twin suite: INSTANTIATE_TEST_SUITE_P(Orientations, Suite, twins(), twinName).
inline auto twins() { return ::testing::Values(landscapeTwin(), portraitTwin()); }
inline std::string twinName(const ::testing::TestParamInfo<Twin>& info) { return info.param.name; }

// The page libraries a content table is built with, one per orientation.
struct TwinLibraries {
    std::function<void(GiftPageTable&)> landscape;
    std::function<void(PortraitPageTable&)> portrait;
};

struct TwinPagesFixture : PagesFixture {
    const Twin twin;
    TwinLibraries libraries;
    std::unique_ptr<GXJHRightBaseController> landTable;
    std::unique_ptr<GXPorContentViewController> porTable;
    MenuTable menus;
    std::vector<int> selected;

    TwinPagesFixture(Twin which, TwinLibraries pages) : twin(std::move(which)), libraries(std::move(pages)) {
        use(twin.screens.front().screen);
        makeTable();
    }
    ~TwinPagesFixture() { countdown.cancelAll(); }
    bool landscape() const { return twin.landscape; }

    // The orientation's content table on the key window, framed as its window frames it, in the
    // screen's scale; the one before goes.
    void makeTable() {
        if (landTable) landTable->tableView()->removeFromSuperview();
        if (porTable) porTable->tableView()->removeFromSuperview();
        landTable.reset();
        porTable.reset();
        if (landscape()) {
            GiftPageTable pages;
            libraries.landscape(pages);
            landTable = contentTable(std::move(pages));
            landTable->setUserInfo(sampleRole());
            listen(*landTable);
            return;
        }
        PortraitPageTable pages;
        libraries.portrait(pages);
        porTable = std::make_unique<GXPorContentViewController>(services, std::move(pages), "gx.test.porcontent");
        const GXViewKit& k = services.kit;
        porTable->tableView()->setFrame({0, k.P(77), k.P(375), k.P(525)});
        window->addSubview(porTable->tableView());
        porTable->setUserInfo(sampleRole());
        listen(*porTable);
        porTable->setSelectBlock([this](int index) { selected.push_back(index); });
    }
    // A case on another screen of the orientation: a new table in its scale.
    void useScreen(const TwinScreen& screen) {
        use(screen.screen);
        makeTable();
    }
    // `body` on each screen of the orientation, with a new table in its scale.
    template <class Body>
    void onEveryScreen(Body&& body) {
        for (const TwinScreen& screen : twin.screens) {
            SCOPED_TRACE(screen.name);
            useScreen(screen);
            body(screen);
        }
    }
    platform::ui::TableView& table() const { return landscape() ? *landTable->tableView() : *porTable->tableView(); }

    // Stores the menu's data as a window's load would and binds the table with it; answers the page.
    template <class Page>
    Page& bind(const std::string& menuId, const nlohmann::json& data, int index = 0) {
        store(menus, menuId, data);
        if (landscape()) landTable->bindViewWithEvent(menuId, menus, index);
        else porTable->bindViewWithEvent(menuId, menus, index);
        table().layoutVisibleCells();
        loop.runUntilIdle();
        auto* page = dynamic_cast<Page*>(landscape() ? static_cast<platform::ui::View*>(landTable->currentPage())
                                                     : static_cast<platform::ui::View*>(porTable->currentPage()));
        EXPECT_NE(page, nullptr) << menuId;
        return *page;
    }
    // Binds the table again; answers the page as `page`'s class.
    template <class Page>
    Page& bindAgain(const Page&, const std::string& menuId, const nlohmann::json& data, int index = 0) {
        return bind<Page>(menuId, data, index);
    }
    // Binds the twin of this orientation, `Land` or `Por`, and hands it to `body`.
    template <class Land, class Por, class Body>
    void withTwin(const std::string& menuId, const nlohmann::json& data, Body&& body) {
        if (landscape()) body(bind<Land>(menuId, data));
        else body(bind<Por>(menuId, data));
    }

    // A tap at the middle of the view, on the screen, and what it started; true when some view took it.
    bool tapOn(const platform::ui::View& view) {
        const Rect r = view.convertRect(view.bounds(), nullptr);
        const bool took = app.windows().tap({r.minX() + r.size.width / 2, r.minY() + r.size.height / 2});
        loop.runUntilIdle();
        return took;
    }
    // Every tooltip anywhere under the key window.
    std::size_t tipsOnScreen() const { return countTips(*window); }
    static std::size_t countTips(const platform::ui::View& view) {
        std::size_t n = view.kind() == "GXFloatTipView" ? 1 : 0;
        for (const auto& child : view.subviews()) n += countTips(*child);
        return n;
    }
    // The index of the view among its siblings.
    static std::ptrdiff_t zIndex(const platform::ui::View& view) {
        const auto& siblings = view.superview()->subviews();
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == &view) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    // The taken look: its art, no taps, in front of the page's views.
    template <class Page>
    static void dailyGiftIsTaken(const Page& page) {
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        EXPECT_EQ(zIndex(page.dayGiftImage()), static_cast<std::ptrdiff_t>(page.contentView().subviews().size()) - 1);
    }
    // The rewards pop-up is on the key window.
    bool rewardsShown() const {
        for (const auto& v : window->subviews())
            if (v->kind() == GXCommonGiftView::kKind) return true;
        return false;
    }
};

// The limited-time and welfare pages' twins, `Land` and `Por`, in the tables their windows build.
template <class Land, class Por>
struct WelfareTwins : TwinPagesFixture {
    explicit WelfareTwins(Twin twin)
        : TwinPagesFixture(std::move(twin), {addTimedAndWelfarePages, addPortraitTimedAndWelfarePages}) {}
    template <class Body>
    void withPage(const std::string& menuId, const nlohmann::json& data, Body&& body) {
        withTwin<Land, Por>(menuId, data, std::forward<Body>(body));
    }
};

// A twin suite's case runs in both orientations; a one-twin case holds its orientation.
template <class Pages>
struct OnTwins : ::testing::TestWithParam<Twin>, Pages {
    OnTwins() : Pages(GetParam()) {}
};
template <class Pages>
struct OnLandscape : ::testing::Test, Pages {
    OnLandscape() : Pages(landscapeTwin()) {}
};
template <class Pages>
struct OnPortrait : ::testing::Test, Pages {
    OnPortrait() : Pages(portraitTwin()) {}
};

// The button's attributed title, or "".
inline std::string titleOf(const platform::ui::Button& button) {
    const auto* title = button.currentAttributedTitle();
    return title ? title->utf8() : "";
}

// The text of a run's colour at a UTF-16 index, or "".
inline std::string colourAt(const platform::ui::AttributedString& text, std::size_t index) {
    const auto at = text.attributesAt(index);
    return at && at->first.color ? at->first.color->text() : "";
}

// The bottom tip's style on every portrait page of this family.
inline void expectPortraitBottomTip(const platform::ui::Label& label, const std::string& text, double f) {
    EXPECT_EQ(label.text(), text);
    if (text.empty()) return;
    const auto tip = label.attributedText();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->utf8(), text);
    const auto& a = tip->runs().at(0).attributes;
    EXPECT_EQ(a.fontName, "FZLanTingKanHei-R-GBK");
    EXPECT_NEAR(*a.fontSize, 10 * f, 1e-9);
    EXPECT_EQ(a.color->text(), platform::ui::Color::rgb(114, 68, 11).text());
    ASSERT_TRUE(a.shadow.has_value());
    EXPECT_EQ(a.shadow->color.text(), platform::ui::Color::rgb(244, 241, 233).text());
    EXPECT_EQ(a.shadow->offset.width, 0);
    EXPECT_EQ(a.shadow->offset.height, 1);
    EXPECT_EQ(a.shadow->blur, 0);
}

}  // namespace gx::testing
