// HVSuPtbVC: the platform-coin top-up page. Shows the player's avatar, name and balance, six preset
// amounts and a field for any other, and two ways: the payment app and the official WeChat web
// page. The balance is asked for when the page loads, after a top-up the app reports as done, and
// whenever the web page calls back. Its opener sets dataDic ("avatar", "money"). Main thread only.
#pragma once

#include "sdk/hv/core/pay_requests.h"
#include "sdk/hv/pay/pay_context.h"
#include "sdk/hv/pay/web_pay_page.h"

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace hv {

class HVSuPtbVC : public platform::ui::ViewController {
public:
    static constexpr int kFirstPriceTag = 10;

    explicit HVSuPtbVC(PayContext context);
    std::string_view kind() const override { return "HVSuPtbVC"; }

    nlohmann::json dataDic = nlohmann::json::object();
    std::function<void(const std::string& balance)> doRefreshBlock;
    const std::array<std::string, 6> pricesArr{"10", "30", "50", "100", "500", "1000"};

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void doSelectedPriceBtn(platform::ui::Button& button);
    void payTypeBtnClick(platform::ui::Button& button);
    void doPay();
    void paySuccess();
    void doCheckPtb();
    void endEditing();

    const std::string& money() const { return money_; }
    platform::ui::Button* priceBtn() const { return priceBtn_; }
    platform::ui::Button* nowBtn() const { return nowBtn_; }
    platform::ui::Button& priceButton(int tag);
    platform::ui::Button& alipayBtn() { return *alipayBtn_; }
    platform::ui::Button& wxBtn() { return *wxBtn_; }
    platform::ui::ImageView& alipayIcon() { return *alipayIcon_; }
    platform::ui::ImageView& wxIcon() { return *wxIcon_; }
    platform::ui::ImageView& iconView() { return *iconView_; }
    platform::ui::Label& nameL() { return *nameL_; }
    platform::ui::Label& ptbL() { return *ptbL_; }
    platform::ui::TextField& priceF() { return *priceF_; }

private:
    void initUI();
    void build();
    // Places the panels for the page's size: one column upright, two on a landscape screen.
    void layoutPanels();
    std::shared_ptr<platform::ui::Button> wayButton(platform::ui::Rect frame, const char* id, const char* title);
    void showMessage(const std::optional<std::string>& message);

    PayContext context_;
    PayRequests requests_;
    std::string money_;
    bool isLayout_ = false;
    platform::ui::Button* priceBtn_ = nullptr;
    platform::ui::Button* nowBtn_ = nullptr;
    std::shared_ptr<platform::ui::ImageView> iconView_, alipayIcon_, wxIcon_;
    std::shared_ptr<platform::ui::Label> nameL_, ptbL_;
    std::shared_ptr<platform::ui::View> moneyView_, priceView_, aliView_, wxView_;
    std::shared_ptr<platform::ui::Button> alipayBtn_, wxBtn_, payBtn_;
    std::shared_ptr<platform::ui::TextField> priceF_;
};

}  // namespace hv
