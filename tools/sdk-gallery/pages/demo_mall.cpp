// The demo's props mall on loopback for the gallery pages.
#include "tools/sdk-gallery/pages/demo_mall.h"
#include "tools/sdk-gallery/pages/loopback_serving.h"

#include <cstdio>

namespace gallery {

// Runs the fake mall inside the gallery's own process and points the SDK's request stack at it.
// Building a DemoMall loads the fixtures and starts the server, and the resulting port goes into
// the client's addresses. A page then reads replies through data(), turns their lists into items
// with itemsOf(), and waits on idle() before it is drawn.
std::filesystem::path demoFixtures() { return LARCH_DEMO_FIXTURES_DIR; }

std::vector<gx::Items> itemsOf(const nlohmann::json& list) {
    return platform::mapRecords<gx::Items>(list, gx::fieldsOf<gx::Items>(), 64);
}

namespace {

std::string loopbackBase(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

// Members start in the header's order, so `port_ = serve()` has already run when this list reads
// `port_`. Declaring `port_` after `client` would put an unset port in the addresses.
DemoMall::DemoMall(GalleryContext& context, std::optional<bool> landscapeLayout)
    : images(LARCH_GX_SDK_DIR, context.windows.screen().scale),
      fetcher(session, context.loop),
      pictures(fetcher, context.loop, images, context.scratchFolder / "demo-pictures"),
      net(fetcher, [](std::string) {}, {"g-100", "com.example.larch"}),
      client(net, {loopbackBase(port_), loopbackBase(port_), loopbackBase(port_), key, key, "g-100"}, [](std::string) {}),
      countdown(context.loop),
      services{{images, context.fonts, context.windows, context.loop, &pictures, landscapeLayout}, client, countdown} {}

int DemoMall::serve() {
    if (const auto refused = fakemall::loadFixtureFile(fake, demoFixtures() / "mall.json"))
        std::fprintf(stderr, "sdk-gallery: %s\n", refused->c_str());
    // The role has played an hour and a half, so the online page shows tiers taken and open.
    fake.addOnlineReports(role().role_id.value_or(""), 45);
    fake.serveFolder("/pictures/", demoFixtures() / "pictures");
    fake.install(server_);
    return serveOnLoopback(server_, serving_);
}

DemoMall::~DemoMall() {
    // Stopped first, since join() waits for the serving to end; a thread destroyed while still
    // joinable would end the program.
    server_.stop();
    if (serving_.joinable()) serving_.join();
}

nlohmann::json DemoMall::data(const std::string& path) {
    httplib::Client local("127.0.0.1", port_);
    const auto reply = local.Get(path);
    if (!reply || reply->status != 200) return nullptr;
    // Parsed without exceptions: a malformed body gives a discarded value, which is no object, so
    // the answer is null.
    const nlohmann::json body = nlohmann::json::parse(reply->body, nullptr, false);
    return body.is_object() && body.contains("data") ? body["data"] : nlohmann::json();
}

bool DemoMall::idle() const { return session.activeCount() == 0 && pictures.loadsInFlight() == 0; }

gx::SuperRoleModel DemoMall::role() {
    gx::SuperRoleModel role;
    role.platform_id = "256", role.game_id = "g-100", role.service_id = "s-1", role.superrole_id = "sr-1";
    role.role_id = "r-1";
    return role;
}

}  // namespace gallery
