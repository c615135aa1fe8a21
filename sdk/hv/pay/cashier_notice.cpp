// The cashier's pay result notice and order-status poll.
#include "sdk/hv/pay/cashier.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/top_window.h"

#include "platform/ui/application.h"

namespace hv {

namespace ui = platform::ui;

// Shows the result of a payment in a notice above a dimming cover and turns the player's tap into
// the order's answer. webReturn, appPaymentResult and payWithFree each set the notice's error,
// status and label and then call showNotice. After a web payment loadTimer also polls the server,
// and a confirmed order rewrites the waiting notice as paid. A tap ends in noticeTapped, which
// answers the order and closes the cashier. Cover and notice are built on first use and reused
// afterwards.
ui::View& HVNewPayVC::coverView() {
    if (!coverView_) {
        coverView_ = ui::makeView<ui::View>(view()->frame());
        coverView_->setAccessibilityId("hv.payNotice.cover");
        coverView_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.2));
        // The cover takes the touches meant for the cashier below.
        coverView_->touchHandler = [](ui::View&, ui::TouchPhase, ui::Point) {};
    }
    return *coverView_;
}

HVPayNoticeView& HVNewPayVC::noticeView() {
    if (!noticeView_) {
        noticeView_ = std::make_shared<HVPayNoticeView>(services_);
        const ui::Size size = view()->bounds().size;
        noticeView_->setCenter({size.width / 2, size.height / 2});
        // The notice is held by the cashier, so its blocks hold the cashier weakly; a strong
        // capture would keep both alive for good.
        std::weak_ptr<HVNewPayVC> weak = weakSelf();
        noticeView_->goToGameBlock = [weak](const std::optional<PayError>& error, const std::string& status) {
            if (auto self = weak.lock()) self->noticeTapped(error, status, false);
        };
        noticeView_->goToApplyBlock = [weak](const std::optional<PayError>& error, const std::string& status) {
            if (auto self = weak.lock()) self->noticeTapped(error, status, true);
        };
    }
    return *noticeView_;
}

void HVNewPayVC::showNotice() {
    coverView().addSubview(std::static_pointer_cast<ui::View>(noticeView().shared_from_this()));
    // Put on the window instead of the cashier's own view, so it lies above the pages there.
    // Without a top window nothing is shown, though the notice keeps its values.
    if (ui::Window* top = CXRWindowManager::topWindow(services_.application()))
        top->addSubview(std::static_pointer_cast<ui::View>(coverView().shared_from_this()));
}

void HVNewPayVC::noticeTapped(const std::optional<PayError>& error, const std::string& status, bool openBox) {
    // Answering or closing may drop the last outside reference, and context_ is still read after
    // both.
    auto self = shared_from_this();
    coverView().removeFromSuperview();
    // The outcome first: the closing then finds the order answered.
    if (error) answerFailed(status, "1");
    else answerPaid(status);
    popAction();
    if (openBox) context_.openBoxAddress();
}

void HVNewPayVC::webReturn(HVWebPayVC& page) {
    payBtn_->setEnabled(true);
    // A pop removes whatever is on top, so it runs only while that is the web page.
    if (ui::NavigationController* nav = page.navigationController(); nav && nav->topViewController() == &page)
        nav->popViewController(true);
    HVPayNoticeView& notice = noticeView();
    // Coming back from the web page proves nothing about the payment. The notice therefore holds a
    // failure while its label says paying, and a tap before a poll confirms the order answers it
    // as failed.
    notice.payError = PayError{"支付失败", 1, std::nullopt};
    notice.payStatus = "支付失败";
    notice.statusL().setText("支付中...");
    showNotice();
    loadTimer();
}

void HVNewPayVC::appPaymentResult(unsigned, const std::string& status, const std::optional<PayError>& error) {
    HVPayNoticeView& notice = noticeView();
    notice.statusL().setText(status);
    // No error means paid: noticeTapped decides by the error alone, and the status is only passed
    // along.
    notice.payError = error;
    notice.payStatus = status;
    showNotice();
}

void HVNewPayVC::payWithFree() {
    HVPayNoticeView& notice = noticeView();
    notice.payError.reset();
    notice.payStatus = "支付成功";
    notice.statusL().setText("支付成功");
    showNotice();
}

void HVNewPayVC::loadTimer() {
    // Stops an earlier run first, so two timers never count side by side.
    pause();
    auto counter = std::make_shared<int>(kPollCount);
    std::weak_ptr<HVNewPayVC> weak = weakSelf();
    timer_ = std::make_unique<platform::Timer>(services_.application().loop(), kPollSeconds, true,
                                               [weak, counter](platform::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        // Tested before the count goes down, so kPollCount + 1 polls go out: a count of 2 polls at
        // 2, 1 and 0, and the tick that finds -1 stops the timer.
        if (*counter < 0) {
            self->pause();
            return;
        }
        Params params;
        params.setField("z", self->context_.vale().userName());
        Transport& transport = self->context_.requests.transport;
        // The poll names only the user: any paid order of the user confirms this one. The
        // server credits orders itself; this answer only changes what the notice says.
        transport.postScrambled(
            transport.addressFor(path::kOrderStatus), params,
            [weak](std::optional<nlohmann::json> reply) {
                auto cashier = weak.lock();
                // Any other reply leaves the notice alone, and the next tick asks again.
                if (!cashier || !isTextOne(replyMember(reply, "z"))) return;
                HVPayNoticeView& notice = cashier->noticeView();
                notice.payError.reset();
                notice.payStatus = "支付成功";
                notice.statusL().setText("支付成功");
                cashier->pause();
            },
            [weak](std::optional<TransportError> error) {
                if (auto cashier = weak.lock()) cashier->context_.log("error = " + (error ? error->message : std::string()));
            });
        --*counter;
    });
    // Sends the first poll at once instead of after kPollSeconds.
    timer_->fire();
}

void HVNewPayVC::pause() {
    if (!timer_) return;
    // A tick may pause its own timer: let it finish before the timer goes.
    timer_->invalidate();
    // The move empties timer_ right away, so a second pause does nothing and loadTimer can store a
    // new timer while the old one waits for the loop to release it.
    services_.application().loop().post([gone = std::shared_ptr<platform::Timer>(std::move(timer_))] {});
}

}  // namespace hv
