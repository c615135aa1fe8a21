// The demo's props mall for the gallery pages: the fake mall server on a loopback port answering
// from the demo's fixtures (samples/app/fixtures/mall.json) and serving the pictures they name, the
// SDK's request stack over it, and the remote-picture loader the pages' tiles load through. A page
// keeps it (GalleryContext::keep) until it is drawn.
#pragma once

#include "tools/gallery-runner/gallery_runner.h"

#include "sdk/gx/core/countdown.h"
#include "sdk/gx/core/menu_models.h"
#include "sdk/gx/core/mall_client.h"
#include "sdk/gx/core/network_manager.h"
#include "sdk/gx/pages/page_events.h"
#include "tools/fake-mall-server/fake_mall_server.h"

#include "platform/foundation/url_fetcher.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/image_library.h"
#include "platform/ui/remote_image_loader.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gallery {

// The demo's fixture folder: its replies, account data and the pictures they name.
std::filesystem::path demoFixtures();

// The items of a reply's list (none for anything but a list), as the pages bind them.
std::vector<gx::Items> itemsOf(const nlohmann::json& list);

class DemoMall {
public:
    // `landscapeLayout` as the views' kit takes it: a page a window of one orientation lays keeps
    // that orientation's units on any screen.
    explicit DemoMall(GalleryContext& context, std::optional<bool> landscapeLayout = std::nullopt);
    ~DemoMall();
    DemoMall(const DemoMall&) = delete;
    DemoMall& operator=(const DemoMall&) = delete;

    // The "data" of the demo's reply at the path ("/newmenu/index?menu_id=4") as this server
    // answers it, its pictures' addresses on this server; null when there is none.
    nlohmann::json data(const std::string& path);
    // No request, download or picture decoding under way.
    bool idle() const;
    // The player's role as the demo's game reports it.
    static gx::SuperRoleModel role();

    const std::string key = fakemall::makeKey();
    fakemall::FakeMallServer fake{{key, key}};

private:
    // Loads the fixtures and starts the server; its port.
    int serve();
    httplib::Server server_;
    std::thread serving_;
    int port_ = serve();

public:
    platform::ui::ImageLibrary images;
    platform::UrlSession session;
    platform::UrlFetcher fetcher;
    platform::ui::RemoteImageLoader pictures;
    gx::NetworkManager net;
    gx::MallClient client;
    gx::Countdown countdown;
    // The views' kit is services.kit.
    gx::GXPageServices services;
};

}  // namespace gallery
