// HVSuWelfareVC: the welfare tab's root page. A rounded strip of page buttons over a horizontally
// paging area, one child page per button; a page's view (and with it its first request) loads
// when the player first reaches it and is never reloaded by the container. Main thread only.
#pragma once

#include "sdk/hv/accountlists/account_list_page.h"

#include "platform/ui/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <vector>

namespace hv {

class HVSuWelfareVC : public platform::ui::ViewController {
public:
    static constexpr int kFirstButtonTag = 10;
    static constexpr const char* kAccent = "#6137E7";

    explicit HVSuWelfareVC(AccountListContext context);
    std::string_view kind() const override { return "HVSuWelfareVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Built on first read.
    platform::ui::View& topView();
    platform::ui::ScrollView& scrollView();
    platform::ui::Button& backBtn();
    platform::ui::Button* nowBtn() const { return nowBtn_.lock().get(); }
    // The strip button of a page; null past the last page.
    platform::ui::Button* stripButton(size_t index) const;

    void goBack();
    // A strip button was tapped: select it and scroll to its page.
    void doBtnClick(platform::ui::Button& button);
    // The page-load step: the page under the offset gets its view the first time it is reached.
    void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView& scroll);
    // A swipe ended: load the page and let the strip follow.
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scroll);

protected:
    // The strip titles and the pages in the same order.
    virtual std::vector<std::string> stripTitles() const { return {"福利", "活动", "礼包", "开服"}; }
    virtual void addVcs();
    AccountListContext& context() { return context_; }

private:
    AccountListContext context_;
    std::shared_ptr<platform::ui::View> topView_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
    std::weak_ptr<platform::ui::Button> nowBtn_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Button> backBtn_;
};

}  // namespace hv
