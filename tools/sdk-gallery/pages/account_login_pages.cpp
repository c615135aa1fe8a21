// The account SDK's login road as the player sees it: the login window on its three pages, the
// real-name form, the notice, the sub-account chooser, the docked floating button and the minors'
// cover. Each page runs on a session of its own over the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/float/game_over_view.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/login/login_window.h"


using namespace platform::ui;

namespace gallery {

namespace {

// The game's frame under the SDK's windows.
void gameBackdrop(Window& window) {
    auto game = makeView<View>(window.bounds());
    game->setBackgroundColor(Color::hex(0x2E5E8C));
    window.addSubview(game);
}

// The login window as it stands after it sprang in, on the page of the type button `tag`,
// with `overlay` (if any) laid on its card.
void fillLoginWindow(Window& window, GalleryContext& context, int tag,
                     const std::function<void(hv::HVLoginVC&, AccountHost&)>& overlay = {}) {
    gameBackdrop(window);
    auto host = AccountHost::create(context, "hv-login");
    if (!host->ready()) return;
    auto login = std::make_shared<hv::HVLoginVC>(hv::LoginWindowContext{
        *host->services, *host->vale, *host->transport, *host->requests, host->services->deviceIdentifier(), {}, {}, {}});
    host->hold(login);
    auto view = login->view();
    view->setFrame(window.bounds());
    view->setBackgroundColor({0, 0, 0, 0.5});
    login->loginView().setTransform(AffineTransform{});
    if (auto* button = dynamic_cast<Button*>(login->btnsView().viewWithTag(tag))) login->doTypeBtnClick(*button);
    if (overlay) overlay(*login, *host);
    window.addSubview(view);
}

GalleryPage loginPage(const char* name, int tag) {
    return {name, [tag](Window& window, GalleryContext& context) { fillLoginWindow(window, context, tag); }};
}

}  // namespace

std::vector<GalleryPage> accountLoginPages() {
    return {
        loginPage("hv-login-phone", 10),
        loginPage("hv-login-password", 11),
        loginPage("hv-login-register", 12),
        {"hv-real-name",
         [](Window& window, GalleryContext& context) {
             fillLoginWindow(window, context, 10, [](hv::HVLoginVC& login, AccountHost&) {
                 hv::LoginResult data;
                 data.isMustRZ = false;
                 login.rzView().setLoginData(data);
                 login.loginView().addSubview(login.rzView().shared_from_this());
             });
         }},
        {"hv-sub-accounts",
         [](Window& window, GalleryContext& context) {
             // The demo account's sub-accounts come from the server once the card turns to the list.
             std::function<bool()>& ready = context.ready;
             fillLoginWindow(window, context, 10, [&ready, &window](hv::HVLoginVC& login, AccountHost&) {
                 login.goToSuNameVC();
                 hv::HVSubView& chooser = login.subNameView();
                 ready = [&chooser, &window] {
                     if (chooser.dataSource().empty()) return false;
                     window.layoutIfNeeded();
                     return true;
                 };
             });
         }},
        {"hv-notice",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             auto host = AccountHost::create(context, "hv-login");
             if (!host->ready()) return;
             auto notice = std::make_shared<hv::HVNoticeVC>(*host->services);
             host->hold(notice);
             notice->view()->setFrame(window.bounds());
             notice->textView().setText("亲爱的玩家：\n服务器将于今晚 2:00 至 4:00 停机维护，请提前下线。");
             window.addSubview(notice->view());
         }},
        {"hv-float-button",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             auto host = AccountHost::create(context, "hv-login");
             if (!host->ready()) return;
             auto button = std::make_shared<hv::CXRHelperBtn>(*host->services, *host->requests,
                                                               window.bounds().size);
             window.addSubview(button);
         }},
        {"hv-minors-cover",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             auto host = AccountHost::create(context, "hv-login");
             if (!host->ready()) return;
             window.addSubview(std::make_shared<hv::HVGameOverView>(*host->services, window.bounds()));
         }},
    };
}

}  // namespace gallery
