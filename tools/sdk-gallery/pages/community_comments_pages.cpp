// The comments page of the strategies tab (inside its container) with an emoji comment in its list and the emoji
// keyboard open under a comment being typed, filled from the fake account server on loopback.
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "fake-account-server/fake_account_server.h"
#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/community/emoji_set.h"
#include "sdk/hv/community/strategies.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/secret_store.h"
#include "platform/foundation/url_opener.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <thread>

using namespace platform::ui;
using nlohmann::json;

namespace gallery {
namespace {

constexpr std::string_view kCommentsGalleryKeys = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";

// An application with its services, the fake server and the SDK state the page needs; kept until
// the page is drawn.
struct CommentsHost {
    explicit CommentsHost(GalleryContext& context)
        : folder(context.outFolder / "community-comments"),
          center(context.loop),
          app(context.loop, center, opener),
          defaults((folder / "Library/Preferences").string(), "standard"),
          secrets((folder / "Library/Secrets").string()),
          vale({(folder / "bundle").string(), &defaults, &secrets, "13.0"}),
          fake(*hv::keyTableFrom(kCommentsGalleryKeys)) {
        AppServicesSettings settings;
        settings.folders = platform::AppFolders((folder / "home").string(), (folder / "bundle").string());
        settings.wallClockEpoch = 1'800'000'000.0;
        services = AppServices::create(app, std::move(settings));
        fake.install(server);
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        hv::Settings hvSettings;
        hvSettings.baseAddress = "http://127.0.0.1:" + std::to_string(port) + "/";
        hvSettings.keyTable = *hv::keyTableFrom(kCommentsGalleryKeys);
        transport = std::make_unique<hv::Transport>(session, context.loop, hvSettings);
        vale.setUserName(std::string("player01"));
        vale.setAppID(std::string("app-7"));
        vale.setGameID(std::string("g-42"));
    }
    ~CommentsHost() {
        // The keyboard goes down and the page's views leave the gallery's window before the
        // services they draw with go.
        services->keyboard().endEditing();
        if (auto shown = window.lock()) {
            app.setRootViewController(*shown, nullptr);
            app.windows().remove(*shown);
        }
        nav.reset();
        transport.reset();
        server.stop();
        if (serving.joinable()) serving.join();
    }
    hv::AccountListContext context() { return {*services, vale, *transport, {}, "holvetbox", {}}; }
    void show(Window& shown, GalleryContext& context, std::shared_ptr<ViewController> page) {
        nav = std::make_shared<NavigationController>(std::move(page));
        app.windows().setScreen(context.windows.screen());
        auto held = std::static_pointer_cast<Window>(shown.shared_from_this());
        app.windows().add(held);
        window = held;
        app.setRootViewController(shown, nav);
    }

    std::filesystem::path folder;
    platform::NotificationCenter center;
    platform::UrlOpener opener{[](std::string_view) { return true; }};
    Application app;
    std::unique_ptr<AppServices> services;
    platform::UserDefaults defaults;
    platform::SecretStore secrets;
    hv::ShareVale vale;
    hv::fake::FakeAccountServer fake;
    httplib::Server server;
    int port = 0;
    std::thread serving;
    platform::UrlSession session;
    std::unique_ptr<hv::Transport> transport;
    std::shared_ptr<NavigationController> nav;
    std::weak_ptr<Window> window;
};

json galleryComment(int id, const char* name, const char* content, int level, int good, int liked) {
    return {{"id", id},          {"full_name", name}, {"content", content}, {"createtime", "2026-12-0" + std::to_string(id)},
            {"avatar", ""},      {"good", good},      {"isgood", liked},    {"level", level},
            {"goldcoin", 20 * level}, {"vippic", ""}, {"paypic", json::array()}};
}

}  // namespace

GalleryPage communityCommentsPage() {
    return {"community-comments-emoji", [](Window& window, GalleryContext& context) {
                auto host = std::make_shared<CommentsHost>(context);
                host->fake.setListRows(
                    "Sdkcomments/get",
                    json::array({galleryComment(1, "星海旅人", "新版本的副本太好玩了\U0001F606\U0001F44D\U0001F3FD", 1, 12, 1),
                                 galleryComment(2, "夜航船", "求一个开荒攻略\U0001F64F", 2, 3, 0),
                                 galleryComment(3, "小白", "签到奖励什么时候发？", 0, 0, 0)}));
                host->fake.setListRows("Sdkdetail/gonglue", json::array());
                auto container = std::make_shared<hv::HVSuStrategyVC>(host->context(), [] {});
                host->show(window, context, container);
                context.keep.push_back(host);
                // Held weakly: the pages must go with the host, before the services their bar uses.
                context.ready = [weak = std::weak_ptr<hv::HVSuStrategyVC>(container), &window,
                                 step = 0]() mutable {
                    auto shown = weak.lock();
                    if (!shown || !shown->isViewLoaded()) return false;
                    if (step == 0) {
                        window.layoutIfNeeded();
                        shown->doBtnClick(1);
                        step = 1;
                        return false;
                    }
                    auto& page = static_cast<hv::HVPingVC&>(*shown->children().at(1));
                    if (!page.isViewLoaded() || page.models().empty()) return false;
                    auto& bar = page.inputView();
                    if (step == 1) {
                        bar.toggleKeyboardDidClick();
                        const auto& set = hv::HVStickerDataManager::sharedInstance().allEmojis();
                        bar.textView().insertText("同求");
                        bar.emojiDidTap(&set[1]);
                        step = 2;
                        return false;
                    }
                    window.layoutIfNeeded();
                    return bar.stickerKeyboard().superview() != nullptr;
                };
            }};
}

}  // namespace gallery
