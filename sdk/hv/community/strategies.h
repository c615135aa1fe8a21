// The strategies tab: HVSuStrategyVC, a two-page container (the strategy list and the comments)
// under a strip of two buttons, each page's view loaded when first reached; HVStrategyVC, the post
// list of guides, with no pull-down; HVStrategyCell. Main thread only.
#pragma once

#include "sdk/hv/community/post_list_page.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>

namespace hv {

class HVStrategyCell : public PostCell {
public:
    static constexpr const char* kReuseId = "HVStrategyCell";
    explicit HVStrategyCell(platform::ui::AppServices& services);
    std::string_view kind() const override { return "HVStrategyCell"; }

    void setDic(const nlohmann::json& dic) override;
    const nlohmann::json& dic() const { return dic_; }
    platform::ui::View& bgView() { return *bgView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& timeL() { return *timeL_; }
    platform::ui::ImageView& picView() { return *picView_; }
    void layoutSubviews() override;

private:
    double cardMargin() const override { return 16; }
    double pictureInset() const override { return 10; }
    // The title and the date below the picture, with 6 above and 9 below.
    double wordsHeight() const override { return 57; }

    platform::ui::AppServices& services_;
    nlohmann::json dic_;
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::Label> nameL_, timeL_;
    std::shared_ptr<platform::ui::ImageView> picView_;
};

class HVStrategyVC : public PostListPage {
public:
    static constexpr const char* kEmptyText = "此游戏暂无攻略，敬请期待哦~";
    explicit HVStrategyVC(AccountListContext context);
    std::string_view kind() const override { return "HVStrategyVC"; }
};

class HVSuStrategyVC : public platform::ui::ViewController {
public:
    static constexpr double kStripWidth = 240;
    static constexpr double kStripHeight = 36;
    static constexpr int kFirstButtonTag = 10;

    // `goBack` closes the user centre (and shows the floating button again).
    HVSuStrategyVC(AccountListContext context, std::function<void()> goBack);
    void setGoBack(std::function<void()> goBack) { goBack_ = std::move(goBack); }
    std::string_view kind() const override { return "HVSuStrategyVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Made on first read.
    platform::ui::View& topView();
    platform::ui::ScrollView& scrollView();
    platform::ui::Button& backBtn();
    platform::ui::Button* nowBtn() const { return nowBtn_.lock().get(); }
    // The strip button's tap: select it and scroll to its page.
    void doBtnClick(int index);
    void goBack() {
        if (goBack_) goBack_();
    }
    // The page at the scroll view's offset becomes current: its button selected, its view loaded.
    void scrollViewDidEndScrollingAnimation();

private:
    void addVcs();
    void loadPage(size_t index);

    AccountListContext context_;
    std::function<void()> goBack_;
    std::shared_ptr<platform::ui::View> topView_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> backBtn_;
    std::weak_ptr<platform::ui::Button> nowBtn_;
};

}  // namespace hv
