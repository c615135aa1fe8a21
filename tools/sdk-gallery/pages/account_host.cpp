// The account-SDK session of a gallery page over the fake account server on loopback.
#include "tools/sdk-gallery/pages/account_host.h"
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/pages/loopback_serving.h"

#include <cstdio>

using namespace platform::ui;

namespace gallery {
namespace {

// The account SDK's bundle folder, as the app ships it beside its own art.
constexpr std::string_view kAccountSdkBundle = "DOZUV.bundle";
// 64 distinct characters: the key table both ends scramble with.
constexpr std::string_view kGalleryKeys = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";

}  // namespace

// Errors land in `error` and are dropped, so a failed link neither throws nor stops the caller.
// The existence test lets sessions that share a state folder, such as "account-lists", find the
// link already in place.
void linkAccountSdkBundle(const std::filesystem::path& appBundle) {
    std::error_code error;
    std::filesystem::create_directories(appBundle, error);
    const std::filesystem::path link = appBundle / kAccountSdkBundle;
    if (!std::filesystem::exists(link, error))
        std::filesystem::create_directory_symlink(std::filesystem::path(LARCH_HV_SDK_DIR) / kAccountSdkBundle, link, error);
}

// The context becomes an owner even when the services could not be made, so a page may simply
// return on `!ready()`. The returned pointer is a second owner that the page can capture or let
// go.
std::shared_ptr<AccountHost> AccountHost::create(GalleryContext& context, const std::string& stateFolder) {
    auto host = std::make_shared<AccountHost>(context, stateFolder);
    context.keep.push_back(host);
    return host;
}

// Members are built in the header's order, which puts `center` and `opener` before the `app` that
// takes them.
AccountHost::AccountHost(GalleryContext& context, const std::string& stateFolder)
    : center(context.loop), app(context.loop, center, opener, context.windows.screen()), fake(*hv::keyTableFrom(kGalleryKeys)) {
    const std::filesystem::path home = context.outFolder / stateFolder;
    linkAccountSdkBundle(home / "bundle");
    AppServicesSettings settings;
    settings.folders = platform::AppFolders(home.string(), (home / "bundle").string());
    settings.wallClockEpoch = 1'800'000'000.0;
    services = AppServices::create(app, std::move(settings));
    // Leaving here keeps the transport, requests and payment members null and the server thread
    // unstarted; `ready()` then answers false.
    if (!services) return;
    vale = std::make_unique<hv::ShareVale>(
        hv::ShareValeEnvironment{(home / "bundle").string(), &services->defaults(), &services->secrets(), "13.0"});
    vale->setUserName(std::string("player01"));
    vale->setAppID(std::string("app-7"));
    vale->setGameID(std::string("g-42"));
    vale->setChanelid(std::string("agent-1"));

    server_.set_mount_point("/pictures", (demoFixtures() / "pictures").string());
    fake.install(server_);
    // The port is known only once serving has begun, and both the fixture's own links and the
    // transport's base address are built from it. The mount and the fake's routes are therefore
    // set up before this line.
    const std::string self = "http://127.0.0.1:" + std::to_string(serveOnLoopback(server_, serving_));
    // A refused fixture is only reported on stderr; the session still gets built and counts as
    // ready.
    if (const auto refused = hv::fake::loadFixtureFile(fake, demoFixtures() / "account.json", self))
        std::fprintf(stderr, "sdk-gallery: %s\n", refused->c_str());
    hv::Settings hvSettings;
    hvSettings.baseAddress = self + "/";
    // Must be the table `fake` was constructed with, or the two ends could not read each other.
    hvSettings.keyTable = *hv::keyTableFrom(kGalleryKeys);
    hvSettings.appKey = "gallery00";
    transport = std::make_unique<hv::Transport>(session_, context.loop, hvSettings);
    requests = std::make_unique<hv::AccountRequests>(
        hv::RequestContext{*vale, *transport, services->deviceIdentifier(), {}});
    paymentApp = std::make_unique<platform::pay::PaymentApp>(app);
    plug = std::make_unique<hv::HVPayPlug>(*paymentApp, *vale, hv::LogHook{});
}

AccountHost::~AccountHost() {
    // The keyboard goes down and the page's views leave the gallery's window before the services
    // they draw with go.
    if (services) services->keyboard().endEditing();
    if (auto shown = window_.lock()) {
        app.setRootViewController(*shown, nullptr);
        app.windows().remove(*shown);
    }
    // From here the members go in reverse of their building, so that none outlives what it was
    // built from: `plug` before `paymentApp`, `requests` before `transport` and `vale`.
    held_.clear();
    plug.reset();
    paymentApp.reset();
    requests.reset();
    transport.reset();
    server_.stop();
    // Destroying a joinable std::thread ends the process, so the stopped server's thread is joined
    // here; after an early return from the constructor there is none to join.
    if (serving_.joinable()) serving_.join();
    vale.reset();
    services.reset();
}

// The window must already be owned by a shared_ptr, or `shared_from_this` throws. Only a weak
// reference is kept, so the host does not prolong the window's life.
void AccountHost::show(Window& window, std::shared_ptr<ViewController> root) {
    auto shown = std::static_pointer_cast<Window>(window.shared_from_this());
    app.windows().add(shown);
    app.windows().makeKey(*shown);
    window_ = shown;
    app.setRootViewController(window, std::move(root));
}

// Call only on a ready host, as the members dereferenced here are null otherwise.
hv::AccountListContext AccountHost::listContext() {
    return {*services, *vale, *transport, {}, "holvetbox", {}};
}

hv::UserCentreContext AccountHost::centreContext() {
    return {*services, *vale, *transport, *requests, "holvetbox", {}, "TASKKEY12345", "http://127.0.0.1:9/chat", {}, {}};
}

// `shown` runs first at each poll, so loads started by its layout pass are already counted: with
// two in flight the answer is false, at zero it is true.
std::function<bool()> AccountHost::withPictures(std::function<bool()> shown) {
    return [this, shown = std::move(shown)] { return shown() && services->remoteImages().loadsInFlight() == 0; };
}

hv::PayContext AccountHost::payContext() {
    return hv::PayContext{*services, hv::RequestContext{*vale, *transport, services->deviceIdentifier(), {}},
                          *plug, pending, {}, "holvetbox", "payapp"};
}

}  // namespace gallery
