// HVNewPayVC: the cashier for one game order. Asks the account server for the pay ways and
// balances, shows a row per offered way, applies a chosen coupon, and pays through a web payment
// page, the payment app or a balance. Web and app payments end in the pay result notice (web ones
// with the order-status poll), whose buttons close the cashier and answer the caller's blocks.
// The caller hears each order's outcome once: paid, failed on the notice, or cancelled when the
// cashier closes unpaid; a refusal while the cashier stays open is none. A payment request still
// waiting for its reply when the cashier closes answers the order by that reply instead.
// Full screen inside an HVBaseNav; main thread only.
#pragma once

#include "sdk/hv/core/pay_requests.h"
#include "sdk/hv/pay/coupons.h"
#include "sdk/hv/pay/pay_context.h"
#include "sdk/hv/pay/pay_notice.h"
#include "sdk/hv/pay/web_pay_page.h"
#include "sdk/hv/ui/page_bases.h"

#include "platform/runloop/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace hv {

class HVNewPayVC : public HVBaseVC {
public:
    // Pay styles.
    enum Style : unsigned {
        kWx = 1, kAlipay = 2, kPtb = 3, kDjq = 4, kGFAlipay = 5, kGFWx = 6, kXin = 10,
    };
    static constexpr double kRowHeight = 50;
    static constexpr double kIconSide = 30;
    // The order's block: its height standing up; lying down, the width of its column.
    static constexpr double kInfoHeight = 150;
    static constexpr double kInfoColumn = 300;
    static constexpr double kPollSeconds = 2;
    static constexpr int kPollCount = 30;
    // What the caller hears of an order whose cashier closed unpaid: the payment service's own
    // code for a payment the player cancelled.
    static constexpr const char* kCancelledMessage = "取消支付";
    static constexpr const char* kCancelledCode = "6001";
    // What the caller hears of an order refused after its cashier closed.
    static constexpr const char* kOrderFailedMessage = "无法通知服务器";
    static constexpr const char* kOrderFailedCode = "3";

    struct Order {
        OptionalText roleId, serverId, money, cpExtend, productName, productDesc;
    };

    // Stores the order and the blocks in the pending order, then presents the cashier full screen
    // from the key window's root controller, the floating button hidden. An amount that is not a
    // well-formed decimal gets the toast "金额格式异常" and nothing opens. The cashier, or null.
    static std::shared_ptr<HVNewPayVC> loadToPayVC(PayContext context, const Order& order, PendingOrder::Success success,
                                                   PendingOrder::Failed failed);

    explicit HVNewPayVC(PayContext context);
    ~HVNewPayVC() override;
    std::string_view kind() const override { return "HVNewPayVC"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    void initUI();
    void loadNewData();

    unsigned payStyle() const { return payStyle_; }
    void setPayStyle(unsigned style);
    void setPayViewWithPayStyle(unsigned style, platform::ui::Button& mark);

    void goToCoupons();
    // A coupon from the chooser; one whose amount is not a decimal is not applied.
    void applyCoupon(const HVCouponsModel& coupon);

    // Row actions.
    void doWXPay();
    void doAlipay();
    void doPtbPay();
    void doDjqPay();
    void doGFAlipay();
    void doGFWxPay();
    void doStarsPay();
    void doPay();
    void goToPayWithType(const std::string& type, const std::string& title);
    void goToAlipayAppPay();
    void goToGFWxPay();
    void goToPtbPay();
    void goToDjqPay();
    void goToXinPay();
    void popAction() override;

    // The result notice and the poll.
    platform::ui::View& coverView();
    HVPayNoticeView& noticeView();
    void webReturn(HVWebPayVC& page);
    void appPaymentResult(unsigned payWay, const std::string& status, const std::optional<PayError>& error);
    void payWithFree();
    void loadTimer();
    void pause();
    void resume() { loadTimer(); }
    bool polling() const { return timer_ != nullptr; }

    // What tests and the gallery look at.
    unsigned firstSelected() const { return firstSelected_; }
    float discount() const { return discount_; }
    bool isAlipayTwo() const { return isAlipayTwo_; }
    bool isWxpayTwo() const { return isWxpayTwo_; }
    // A row of the table of pay styles: its height (0 hides it) and its mark; none for other styles.
    std::optional<double> rowHeight(unsigned style) const;
    platform::ui::Button* mark(unsigned style) const;
    platform::ui::Button* selectedIconBtn() const { return selectedIconBtn_; }
    platform::ui::Label& productNameL() { return *productNameL_; }
    platform::ui::Label& moneyL() { return *moneyL_; }
    platform::ui::Label& realMoneyL() { return *realMoneyL_; }
    platform::ui::Label& discountL() { return *discountL_; }
    platform::ui::Label& remainPtbL() { return *remainPtbL_; }
    platform::ui::Label& remainDjqL() { return *remainDjqL_; }
    platform::ui::Label& remainXinL() { return *remainXinL_; }
    platform::ui::Button& payBtn() { return *payBtn_; }
    platform::ui::Button& couponsBtn() { return *couponsBtn_; }
    double infoLeft() const { return infoLeft_; }

private:
    struct Row {
        unsigned style;
        const char* titleText;
        const char* logLine;
        const char* iconName;
        std::shared_ptr<platform::ui::Button> view;
        std::shared_ptr<platform::ui::ImageView> icon;
        std::shared_ptr<platform::ui::Label> title;
        std::shared_ptr<platform::ui::Button> mark;
        double height = kRowHeight;
    };
    Row* row(unsigned style);
    const Row* row(unsigned style) const;
    void buildRows();
    void layoutPage();
    void layoutRows();
    void rowAction(unsigned style);
    void payWayReply(const nlohmann::json& reply);
    void showRealMoney();
    // The amount to pay, with the order's struck-through amount beside it only where they differ.
    void showAmountToPay(const std::string& text);
    void showNotice();
    void noticeTapped(const std::optional<PayError>& error, const std::string& status, bool openBox);
    void orderFailed(const Field& message);
    void balanceFailed(const Field& message, const Field& code);
    // The order's one outcome to the caller's blocks; later ones find them gone.
    void answerPaid(const std::string& message);
    void answerFailed(const std::string& message, const std::string& code);
    // The blocks and amount of the order being paid, kept by a payment request for a reply that
    // comes after the cashier closed; answered once, shared with the pending order's blocks.
    struct OrderAnswer {
        PendingOrder::Success success;
        PendingOrder::Failed failed;
        std::string amount;
        void paid(const std::string& message) const;
        void refused(const std::string& message, const std::string& code) const;
        // The player left before the payment: the order ends unpaid.
        void cancelled() const { refused(kCancelledMessage, kCancelledCode); }
    };
    // Marks a payment request sent; its reply, whichever block hears it, calls landed() once.
    OrderAnswer sendPayment();
    // The request's reply came: the cashier when it is still open, else null.
    static std::shared_ptr<HVNewPayVC> landed(const std::weak_ptr<HVNewPayVC>& weak);
    PayOrder baseOrder() const;
    void pushWebPay(const Field& url, bool official, const std::string& title);
    PayRequests::NoPaymentNeeded noPaymentBlock(const OrderAnswer& answer);
    PayRequests::MessageFailure orderFailedBlock(const OrderAnswer& answer);
    void balancePay(void (PayRequests::*pay)(const PayOrder&, std::function<void(const BalancePayResult&)>,
                                             PayRequests::CodeFailure),
                    PayOrder order);
    std::string discountText() const;
    platform::ui::View* hudHost();
    std::weak_ptr<HVNewPayVC> weakSelf();

    PayContext context_;
    PayRequests requests_;
    unsigned payStyle_ = 0;
    unsigned firstSelected_ = 0;
    float discount_ = 1.0f;
    bool isAlipayTwo_ = false;
    bool isWxpayTwo_ = false;
    // Payment requests waiting for their replies; closed once popAction ran.
    int paymentsUnderWay_ = 0;
    bool closed_ = false;
    double infoLeft_ = 15;
    std::array<Row, 7> rows_;
    platform::ui::Button* selectedIconBtn_ = nullptr;
    std::shared_ptr<platform::ui::View> infoView_;
    std::shared_ptr<platform::ui::ScrollView> scrollView_;
    std::shared_ptr<platform::ui::Label> productNameL_, moneyL_, realMoneyL_, discountL_;
    std::shared_ptr<platform::ui::Label> remainPtbL_, remainDjqL_, remainXinL_;
    std::shared_ptr<platform::ui::Button> payBtn_, couponsBtn_;
    std::shared_ptr<platform::ui::View> coverView_;
    std::shared_ptr<HVPayNoticeView> noticeView_;
    std::unique_ptr<platform::Timer> timer_;
};

}  // namespace hv
