// What the store windows' wheel tests share: a wheel menu's reply, the places a finger may land on
// a control and the prize tooltips shown.
#pragma once

#include "sdk/gx/views/float_tip_view.h"
#include "tests/sdk/gx/mall_fixture.h"

#include "platform/runloop/run_loop.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "tests/support/ui_hooks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gx::testing {

// The reply of the welfare ("12") or super ("13") wheel's menu with eight prizes, "奖0" to "奖7".
inline nlohmann::json wheelMenuReply(const std::string& menuId) {
    nlohmann::json info = {{"title", "转盘"},       {"rule_content", "抽奖"},       {"welfare_nums", 4},
                           {"super_welfare_nums", 4}, {"extra_items_nums", 10},    {"super_welfare_nums_use", 3},
                           {"items", prizes(8)},
                           {"rare_items", {{"name", "稀有"}, {"amount", 2}, {"desc", "大奖"}}},
                           {"select_extra_items", {{"mid", "m-7"}, {"name", "神兵"}, {"amount", 1}}}};
    return {{"code", 200},
            {"msg", "ok"},
            {"data", {{"menu_id", menuId}, {"rule_1", "规则"}, {"rule_2", "规则"}, {"day_gift_get", 0}, {"menu_info", info}}}};
}

// A grid of points across the view's bounds, on the screen: where a finger may land on it.
inline std::vector<platform::ui::Point> fingerPoints(const platform::ui::View& view) {
    std::vector<platform::ui::Point> points;
    const platform::ui::Rect b = view.bounds();
    for (const double fy : {1.0 / 6, 0.5, 5.0 / 6})
        for (const double fx : {1.0 / 6, 0.5, 5.0 / 6})
            points.push_back(
                view.convertPoint({b.minX() + b.size.width * fx, b.minY() + b.size.height * fy}, nullptr));
    return points;
}

// Every prize tooltip shown anywhere under `root`.
inline std::vector<const GXFloatTipView*> floatTips(const platform::ui::View& root) {
    std::vector<const GXFloatTipView*> found;
    if (const auto* tip = dynamic_cast<const GXFloatTipView*>(&root)) found.push_back(tip);
    for (const auto& child : root.subviews())
        for (const GXFloatTipView* tip : floatTips(*child)) found.push_back(tip);
    return found;
}

// Taps a grid of points on each of the shown wheel's eight prize buttons: each tap opens that
// prize's own tooltip, gone after its 3 s so it covers no later finger.
inline void expectEachPrizeButtonOpensItsTip(platform::ui::WindowStack& windows, const platform::ui::View& shown,
                                             platform::RunLoop& loop) {
    for (int slot = 0; slot < 8; ++slot) {
        const std::string id = "gx.wheel.slot." + std::to_string(slot) + ".tips";
        const platform::ui::View* button = platform::ui::testing::findShownView(windows, id);
        ASSERT_NE(button, nullptr) << id;
        for (const platform::ui::Point at : fingerPoints(*button)) {
            SCOPED_TRACE(id + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
            EXPECT_TRUE(windows.tap(at));
            loop.runUntilIdle();
            const auto tips = floatTips(shown);
            ASSERT_EQ(tips.size(), 1u);
            EXPECT_EQ(tips.front()->model()->name, "奖" + std::to_string(slot));
            loop.advance(3.01);
            loop.runUntilIdle();
            EXPECT_TRUE(floatTips(shown).empty());
        }
    }
}

}  // namespace gx::testing
