// The user centre's home page and its sub-account page with one row expanded, filled with sample
// data; their requests go to a closed loopback port and are left unanswered while drawn.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"

#include "sdk/hv/usercenter/sub_accounts.h"
#include "sdk/hv/usercenter/user_home.h"

#include "platform/foundation/device_identifier.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_opener.h"
#include "platform/ui/app_services.h"
#include "platform/ui/application.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace gallery {
namespace {

// What an SDK page needs, kept together until the page is drawn.
struct SdkStage {
    explicit SdkStage(GalleryContext& context, const Window& window)
        : root(context.scratchFolder / "user-centre-state"),
          notifications(context.loop),
          opener([](std::string_view) { return false; }),
          app(context.loop, notifications, opener, context.windows.screen()),
          services(AppServices::create(app, settingsFor(root))),
          defaults((root / "Library/Preferences").string(), "standard"),
          secrets((root / "Library/Secrets").string()),
          device((root / "Library").string()),
          vale({(root / "bundle").string(), &defaults, &secrets, "13.0"}),
          transport(session, context.loop, settings()),
          requests(hv::RequestContext{vale, transport, device, {}}) {
        (void)window;
        vale.setUserName(std::string("player01"));
        vale.setAppID(std::string("app-7"));
        vale.setGameID(std::string("g-42"));
        vale.setChanelid(std::string("agent-1"));
    }

    static AppServicesSettings settingsFor(const std::filesystem::path& root) {
        linkAccountSdkBundle(root / "bundle");
        AppServicesSettings s;
        s.folders = platform::AppFolders((root / "home").string(), (root / "bundle").string());
        return s;
    }
    static hv::Settings settings() {
        hv::Settings s;
        // Port 9 on loopback: nothing answers while the page is drawn.
        s.baseAddress = "http://127.0.0.1:9/";
        return s;
    }
    hv::UserCentreContext context() {
        return {*services, vale, transport, requests, "", {}, "TASKKEY12345", "http://chat.invalid/", {}, {}};
    }

    std::filesystem::path root;
    platform::NotificationCenter notifications;
    platform::UrlOpener opener;
    Application app;
    std::unique_ptr<AppServices> services;
    platform::UserDefaults defaults;
    platform::SecretStore secrets;
    platform::DeviceIdentifier device;
    hv::ShareVale vale;
    platform::UrlSession session;
    hv::Transport transport;
    hv::AccountRequests requests;
};

// Puts the page's view over the whole window and keeps the page and its stage alive.
void showPage(Window& window, GalleryContext& context, std::shared_ptr<SdkStage> stage,
              std::shared_ptr<ViewController> page) {
    page->view()->setFrame(window.bounds());
    window.addSubview(page->view());
    // The controller's own layout pass, as a stack or tab bar runs it.
    page->layoutView();
    context.keep.push_back(page);
    context.keep.push_back(std::move(stage));
}

}  // namespace

GalleryPage userCentreHomePage() {
    return {"user-centre-home", [](Window& window, GalleryContext& context) {
                auto stage = std::make_shared<SdkStage>(context, window);
                if (!stage->services) return;
                auto home = std::make_shared<hv::HVSuUserVC>(stage->context());
                home->view();
                home->viewDidLayoutSubviews();
                home->setDic({{"uinfo",
                               {{"avatar", ""}, {"vippic", ""}, {"paypic", ""}, {"nicename", "小明"},
                                {"user_login", "player01"}, {"money", "88"}, {"djq", "6"}, {"starcoin", "120"},
                                {"ismobile", "1"}, {"mobile", "138****5678"}, {"id_card", "0"}, {"weidu", "3"}}},
                              {"coupon", {{"money", "20"}, {"count", "4"}}}});
                showPage(window, context, stage, home);
            }};
}

GalleryPage userCentreSubAccountsPage() {
    return {"user-centre-sub-accounts", [](Window& window, GalleryContext& context) {
                auto stage = std::make_shared<SdkStage>(context, window);
                if (!stage->services) return;
                auto page = std::make_shared<hv::HVSuSubNameVC>(stage->context());
                page->view();
                page->setRows(nlohmann::json::array(
                    {{{"username", "xh_a"}, {"nickname", "主号"}, {"rolename", "剑客"}, {"zonename", "一区"},
                      {"rolelevel", "30"}, {"lasttime", "1"}},
                     {{"username", "xh_b"}, {"nickname", "小号二"}, {"rolename", "法师"}, {"zonename", "二区"},
                      {"rolelevel", "12"}, {"lasttime", "0"}}}));
                page->tableView().layoutIfNeeded();
                if (auto* cell = dynamic_cast<hv::HVSuSuNameCell*>(page->tableView().cellForRow({0, 0})))
                    cell->doBtnClick();
                showPage(window, context, stage, page);
            }};
}

}  // namespace gallery
