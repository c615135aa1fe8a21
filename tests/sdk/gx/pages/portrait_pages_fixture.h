// The portrait limited-time and welfare pages in a portrait content table on the key window of a
// portrait screen, over the loopback fake of the game server; what the pages send is recorded.
#pragma once

#include "sdk/gx/pages/portrait_content_table.h"
#include "sdk/gx/pages/portrait_timed_pages.h"

#include "tests/sdk/gx/pages/child_cells_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gx::testing {

// Portrait screens with their GXPorScale(1).
struct PorCase {
    std::string name;
    Screen screen;
    double f;
    double P(double x) const { return x * f; }
    Rect P(const Rect& r) const { return {r.minX() * f, r.minY() * f, r.size.width * f, r.size.height * f}; }
};

inline std::vector<PorCase> porCases() {
    return {
        {"375x667", {{0, 0, 375, 667}, 2, Orientation::Portrait, {}}, 1},
        {"768x1024", {{0, 0, 768, 1024}, 2, Orientation::Portrait, {}}, 1024.0 / 667},
    };
}

struct PortraitPagesFixture : PagesFixture {
    std::unique_ptr<GXPorContentViewController> table;
    MenuTable menus;
    std::vector<Heard> heard;

    PortraitPagesFixture() {
        use(porCases().front().screen);
        makeTable();
    }
    void makeTable() {
        if (table) table->tableView()->removeFromSuperview();
        PortraitPageTable pages;
        addPortraitTimedAndWelfarePages(pages);
        table = std::make_unique<GXPorContentViewController>(services, std::move(pages), "gx.test.porcontent");
        const GXViewKit& k = services.kit;
        table->tableView()->setFrame({0, k.P(77), k.P(375), k.P(525)});
        window->addSubview(table->tableView());
        table->setUserInfo(sampleRole());
        table->setEventHandlerBlock([this](int type, const nlohmann::json& data, const std::string& menu) {
            heard.push_back({type, data, menu});
        });
    }
    // Stores the menu's data as a window's load would, binds the table with it and lets the queued
    // daily-gift look land; answers the page.
    template <class Page>
    Page& bind(const std::string& menuId, const nlohmann::json& data) {
        store(menus, menuId, data);
        table->bindViewWithEvent(menuId, menus, 0);
        table->tableView()->layoutVisibleCells();
        loop.runUntilIdle();
        auto* page = dynamic_cast<Page*>(table->currentPage());
        EXPECT_NE(page, nullptr) << menuId;
        return *page;
    }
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
    void dailyGiftIsTaken(const GXPorContentGiftCell& page) {
        EXPECT_EQ(page.dayGiftImage().currentBackgroundImageName(), "GXFUNSDK.bundle/mall/img_float_giftgeted");
        EXPECT_FALSE(page.dayGiftImage().userInteractionEnabled());
        EXPECT_EQ(zIndex(page.dayGiftImage()), static_cast<std::ptrdiff_t>(page.contentView().subviews().size()) - 1);
    }
};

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
