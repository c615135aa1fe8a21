// HVActivityVC: the activities page of the welfare tab, the post list of the game's activities,
// reloaded by a pull-down, with its self-sizing card rows. Main thread only.
#pragma once

#include "sdk/hv/community/post_list_page.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <memory>

namespace hv {

class HVActivityCell : public PostCell {
public:
    static constexpr const char* kReuseId = "HVActivityCell";
    explicit HVActivityCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVActivityCell"; }
    void describe(nlohmann::json& out) const override;
    void layoutSubviews() override;

    const nlohmann::json& dic() const { return dic_; }
    void setDic(const nlohmann::json& dic) override;

    platform::ui::View& bgView() { return *bgView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& tagL() { return *tagL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::ImageView& picView() { return *picView_; }

private:
    double cardMargin() const override { return 15; }
    double pictureInset() const override { return 0; }
    // The tag and title, then the date, with 12 above and below.
    double wordsHeight() const override { return 72; }

    platform::ui::AppServices& services_;
    nlohmann::json dic_ = nlohmann::json::object();
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::Label> nameL_, tagL_, timeL_;
    std::shared_ptr<platform::ui::ImageView> picView_;
};

class HVActivityVC : public PostListPage {
public:
    static constexpr const char* kEmptyText = "此游戏暂无活动，敬请期待哦~";

    explicit HVActivityVC(AccountListContext context);
    std::string_view kind() const override { return "HVActivityVC"; }
};

}  // namespace hv
