// The account SDK's pages that open from the login window and the user centre: the user centre in
// its tab bar with its password-reset, phone binding and unbinding and real-name forms (each taken
// once its code button shows its first countdown tick), the sub-account chooser's alerts, the
// agreement page, the web payment page, the bookings and the messages. Each runs on a session of
// its own over the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/accountlists/bookings.h"
#include "sdk/hv/accountlists/messages.h"
#include "sdk/hv/login/forget_view.h"
#include "sdk/hv/login/login_window.h"
#include "sdk/hv/login/sub_account_chooser.h"
#include "sdk/hv/pay/web_pay_page.h"
#include "sdk/hv/usercenter/phone_forms.h"
#include "sdk/hv/usercenter/user_centre_tab_bar.h"
#include "sdk/hv/usercenter/user_home.h"
#include "sdk/hv/web/sdk_web_page.h"

#include "platform/ui/alert_window.h"
#include "platform/ui/navigation_controller.h"

using namespace platform::ui;

namespace gallery {
namespace {

constexpr const char* kGalleryPhone = "13800000000";

hv::HVSuUserVC& homeOf(hv::HVSuTabBarVC& centre) {
    auto& mine = static_cast<NavigationController&>(*centre.viewControllers().at(0));
    return static_cast<hv::HVSuUserVC&>(*mine.viewControllers().front());
}

// The user centre in its tab bar on the mine tab, its home data from the fake server. Once the
// home page has its data, `open` (if any) lays a form over it and answers the form's test of
// being ready; without it the page is ready with the data.
using FormOpener = std::function<std::function<bool()>(hv::HVSuUserVC&)>;

GalleryPage userCentrePage(std::string name, std::string mobile, FormOpener open) {
    return {std::move(name), [mobile = std::move(mobile), open = std::move(open)](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "user-centre-tab-bar");
                if (!host->ready()) return;
                host->fake.updateAccount("player01", [&mobile](hv::fake::FakeAccount& a) { a.mobile = mobile; });
                auto centre = std::make_shared<hv::HVSuTabBarVC>(host->centreContext());
                host->show(window, centre);
                context.ready = host->withPictures([weak = std::weak_ptr<hv::HVSuTabBarVC>(centre), &window, open,
                                                    formReady = std::function<bool()>()]() mutable {
                    auto shown = weak.lock();
                    if (!shown) return false;
                    if (!formReady) {
                        hv::HVSuUserVC& home = homeOf(*shown);
                        if (home.dic().empty()) return false;
                        window.layoutIfNeeded();
                        formReady = open ? open(home) : [] { return true; };
                    }
                    if (!formReady()) return false;
                    window.layoutIfNeeded();
                    return true;
                });
            }};
}

// Fills the phone field when there is one, asks for a code and waits for the first tick.
std::function<bool()> firstTick(hv::CountdownButton& button) {
    return [&button] { return button.counting(); };
}

std::vector<GalleryPage> userCentrePages() {
    return {
        userCentrePage("user-centre-tab-bar", kGalleryPhone, {}),
        userCentrePage("user-centre-forget", kGalleryPhone,
                       [](hv::HVSuUserVC& home) {
                           home.showForgetView();
                           hv::HVSuForgetView& form = home.forgetView();
                           form.numF().setText(kGalleryPhone);
                           form.doSendCode();
                           return firstTick(form.codeBtn());
                       }),
        userCentrePage("user-centre-bind-phone", "",
                       [](hv::HVSuUserVC& home) {
                           home.showBangView();
                           hv::HVSuBangView& form = home.bangView();
                           form.numF().setText(kGalleryPhone);
                           form.doSendCode();
                           return firstTick(form.codeBtn());
                       }),
        userCentrePage("user-centre-unbind-phone", kGalleryPhone,
                       [](hv::HVSuUserVC& home) {
                           home.showBangView();
                           hv::HVSuJieView& form = home.jieView();
                           form.doGetCode();
                           return firstTick(form.codeBtn());
                       }),
        userCentrePage("user-centre-real-name", kGalleryPhone,
                       [](hv::HVSuUserVC& home) {
                           home.goToRz();
                           return std::function<bool()>([] { return true; });
                       }),
    };
}

// The sub-account chooser on the login card with one of its alerts in a window of its own.
GalleryPage chooserAlertPage(std::string name, bool adding) {
    return {std::move(name), [adding](Window& window, GalleryContext& context) {
                window.setBackgroundColor(Color::hex(0x2E5E8C));
                auto host = AccountHost::create(context, "hv-chooser-alerts");
                if (!host->ready()) return;
                auto login = std::make_shared<hv::HVLoginVC>(hv::LoginWindowContext{
                    *host->services, *host->vale, *host->transport, *host->requests, host->services->deviceIdentifier(),
                    {}, {}, {}});
                host->hold(login);
                login->view()->setFrame(window.bounds());
                login->view()->setBackgroundColor({0, 0, 0, 0.5});
                login->loginView().setTransform(AffineTransform{});
                login->goToSuNameVC();
                window.addSubview(login->view());
                auto alerts = std::make_shared<AlertWindows>(host->services->alerts(), context.windows, context.fonts,
                                                             &host->services->keyboard());
                host->hold(alerts);
                context.ready = [weak = std::weak_ptr<hv::HVLoginVC>(login), alerts, adding, asked = false]() mutable {
                    auto shown = weak.lock();
                    if (!shown || shown->subNameView().dataSource().empty()) return false;
                    if (!asked) {
                        if (adding)
                            shown->subNameView().addSub();
                        else
                            shown->subNameView().showAlterWithTitle("该小号已被冻结，请联系客服");
                        alerts->refresh();
                        asked = true;
                    }
                    return true;
                };
            }};
}

// The login window's agreement page, pushed over the login card, taken once its text has loaded.
GalleryPage agreementPage() {
    return {"hv-agreement", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "hv-agreement");
                if (!host->ready()) return;
                auto login = std::make_shared<hv::HVLoginVC>(hv::LoginWindowContext{
                    *host->services, *host->vale, *host->transport, *host->requests, host->services->deviceIdentifier(),
                    {}, {}, {}});
                host->show(window, std::make_shared<NavigationController>(login));
                login->loginView().setTransform(AffineTransform{});
                login->goToProtocalVc();
                context.ready = [weak = std::weak_ptr<hv::HVLoginVC>(login), &window]() mutable {
                    auto shown = weak.lock();
                    if (!shown || !shown->navigationController()) return false;
                    auto* page = dynamic_cast<hv::HVSuWebVC*>(shown->navigationController()->topViewController());
                    if (!page || !page->isViewLoaded() || !page->webView() || page->webView()->isLoading() ||
                        page->webView()->title().empty())
                        return false;
                    // The push has ended once the login card has left the stack's view.
                    if (shown->view()->superview()) return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

// The web payment page on the fake server's stand-in payment page, taken once it has loaded.
GalleryPage webPayPage() {
    return {"hv-web-pay", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "hv-web-pay");
                if (!host->ready()) return;
                host->fake.setPaymentPages(host->transport->addressFor(""), "payapp", false);
                auto page = std::make_shared<hv::HVWebPayVC>(hv::WebPayContext{*host->services, "", "payapp", {}});
                page->url = host->transport->addressFor("paypage/H20261214001");
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [weak = std::weak_ptr<hv::HVWebPayVC>(page), &window] {
                    auto shown = weak.lock();
                    if (!shown || !shown->isViewLoaded() || shown->webView().isLoading() || shown->webView().url().empty())
                        return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

GalleryPage bookingsPage() {
    return {"bookings", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                auto page = std::make_shared<hv::HVSuOrderVC>(host->listContext());
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = host->withPictures([page, &window] {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                });
            }};
}

GalleryPage messagesPage() {
    return {"messages", [](Window& window, GalleryContext& context) {
                auto host = AccountHost::create(context, "account-lists");
                if (!host->ready()) return;
                auto page = std::make_shared<hv::HVUserMsgVC>(host->listContext());
                host->show(window, std::make_shared<NavigationController>(page));
                context.ready = [page, &window] {
                    if (page->dataSource.empty()) return false;
                    window.layoutIfNeeded();
                    return true;
                };
            }};
}

}  // namespace

std::vector<GalleryPage> accountFormPages() {
    std::vector<GalleryPage> pages = userCentrePages();
    pages.push_back(chooserAlertPage("hv-chooser-add-alert", true));
    pages.push_back(chooserAlertPage("hv-chooser-refusal-alert", false));
    pages.push_back(agreementPage());
    pages.push_back(webPayPage());
    pages.push_back(bookingsPage());
    pages.push_back(messagesPage());
    return pages;
}

}  // namespace gallery
