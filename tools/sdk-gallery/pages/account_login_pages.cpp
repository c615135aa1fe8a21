// The account SDK's login road as the player sees it: the login window on its three pages, the
// real-name form, the notice, the docked floating button and the minors' cover. Each page runs on an application of its own whose server is never reached.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/float/game_over_view.h"
#include "sdk/hv/float/helper_button.h"
#include "sdk/hv/login/login_window.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/application.h"

using namespace platform::ui;

namespace gallery {

namespace {

// 64 distinct characters: a key table the transport accepts; nothing is ever sent.
constexpr std::string_view kGalleryKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// An application with the SDK's state for one page; the page keeps it until it is drawn.
struct AccountGallery {
    explicit AccountGallery(GalleryContext& context)
        : center(context.loop),
          opener([](std::string_view) { return false; }),
          app(context.loop, center, opener, context.windows.screen()) {
        AppServicesSettings settings;
        const std::filesystem::path home = context.outFolder / "hv-gallery-home";
        settings.folders = platform::AppFolders(home.string(), (home / "bundle").string());
        settings.wallClockEpoch = 1'800'000'000.0;
        services = AppServices::create(app, std::move(settings));
        if (!services) return;
        vale = std::make_unique<hv::ShareVale>(hv::ShareValeEnvironment{
            (home / "bundle").string(), &services->defaults(), &services->secrets(), "13.0"});
        vale->setGameID(std::string("gallery"));
        vale->setUserName(std::string("player01"));
        hv::Settings server;
        server.baseAddress = "http://127.0.0.1:9/";
        server.keyTable = *hv::keyTableFrom(kGalleryKeys);
        server.appKey = "gallery00";
        transport = std::make_unique<hv::Transport>(session, context.loop, server);
        requests = std::make_unique<hv::AccountRequests>(
            hv::RequestContext{*vale, *transport, services->deviceIdentifier(), {}});
    }
    ~AccountGallery() {
        held.clear();
        requests.reset();
        transport.reset();
        vale.reset();
        services.reset();
    }

    hv::LoginWindowContext loginContext() {
        return {*services, *vale, *transport, *requests, services->deviceIdentifier(), {}, {}, {}};
    }

    platform::NotificationCenter center;
    platform::UrlOpener opener;
    Application app;
    std::unique_ptr<AppServices> services;
    platform::UrlSession session;
    std::unique_ptr<hv::ShareVale> vale;
    std::unique_ptr<hv::Transport> transport;
    std::unique_ptr<hv::AccountRequests> requests;
    // The page's controllers and views, let go before the services they use.
    std::vector<std::shared_ptr<void>> held;
};

// The page's application, or null when it cannot run (no fonts).
AccountGallery* accountGallery(GalleryContext& context) {
    auto gallery = std::make_shared<AccountGallery>(context);
    if (!gallery->services) return nullptr;
    context.keep.push_back(gallery);
    return gallery.get();
}

// The game's frame under the SDK's windows.
void gameBackdrop(Window& window) {
    auto game = makeView<View>(window.bounds());
    game->setBackgroundColor(Color::hex(0x2E5E8C));
    window.addSubview(game);
}

// The login window as it stands after it sprang in, on the page of the type button `tag`,
// with `overlay` (if any) laid on its card.
void fillLoginWindow(Window& window, GalleryContext& context, int tag,
                     const std::function<void(hv::HVLoginVC&)>& overlay = {}) {
    gameBackdrop(window);
    AccountGallery* gallery = accountGallery(context);
    if (!gallery) return;
    auto login = std::make_shared<hv::HVLoginVC>(gallery->loginContext());
    gallery->held.push_back(login);
    auto view = login->view();
    view->setFrame(window.bounds());
    view->setBackgroundColor({0, 0, 0, 0.5});
    login->loginView().setTransform(AffineTransform{});
    if (auto* button = dynamic_cast<Button*>(login->btnsView().viewWithTag(tag))) login->doTypeBtnClick(*button);
    if (overlay) overlay(*login);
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
             fillLoginWindow(window, context, 10, [](hv::HVLoginVC& login) {
                 hv::LoginResult data;
                 data.isMustRZ = false;
                 login.rzView().setLoginData(data);
                 login.loginView().addSubview(login.rzView().shared_from_this());
             });
         }},
        {"hv-notice",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             AccountGallery* gallery = accountGallery(context);
             if (!gallery) return;
             auto notice = std::make_shared<hv::HVNoticeVC>(*gallery->services);
             gallery->held.push_back(notice);
             notice->view()->setFrame(window.bounds());
             notice->textView().setText("亲爱的玩家：\n服务器将于今晚 2:00 至 4:00 停机维护，请提前下线。");
             window.addSubview(notice->view());
         }},
        {"hv-float-button",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             AccountGallery* gallery = accountGallery(context);
             if (!gallery) return;
             auto button = std::make_shared<hv::CXRHelperBtn>(*gallery->services, *gallery->requests,
                                                               window.bounds().size);
             window.addSubview(button);
         }},
        {"hv-minors-cover",
         [](Window& window, GalleryContext& context) {
             gameBackdrop(window);
             AccountGallery* gallery = accountGallery(context);
             if (!gallery) return;
             window.addSubview(std::make_shared<hv::HVGameOverView>(*gallery->services, window.bounds()));
         }},
    };
}

}  // namespace gallery
