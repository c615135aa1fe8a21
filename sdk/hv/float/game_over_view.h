// HVGameOverView: the notice that covers the game for good once a minor's daily play time is used
// up. It has no way to close and takes every touch meant for the game.
#pragma once

#include "platform/ui/app_services.h"
#include "platform/ui/view.h"

namespace hv {

class HVGameOverView : public platform::ui::View {
public:
    static constexpr std::string_view kId = "hv.gameOver";
    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kText = "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

    HVGameOverView(platform::ui::AppServices& services, const platform::ui::Rect& frame);
    std::string_view kind() const override { return "HVGameOverView"; }
};

}  // namespace hv
