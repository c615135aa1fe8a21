// The web-socket queue thread, the TLS client context and the settings from the options.
#include "engine/services/websocket/websocket_system.h"

#include "engine/core/async_task_system.h"
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/services/websocket/beast_websocket_client.h"
#include "engine/services/websocket/websocket.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace larch {
namespace {

size_t sizeOption(const char* key, size_t fallback) {
    const char* text = Options::getString(key);
    if (!text) return fallback;
    const long long value = std::atoll(text);
    return value > 0 ? static_cast<size_t>(value) : fallback;
}

}  // namespace

WebSocketSettings WebSocketSettings::fromOptions() {
    WebSocketSettings settings;
    settings.maxMessageBytes = sizeOption("webSocketMaxMessageBytes", settings.maxMessageBytes);
    settings.maxQueuedBytes = sizeOption("webSocketMaxQueuedBytes", settings.maxQueuedBytes);
    if (const char* caFile = Options::getString("webSocketCaFile")) settings.caFile = caFile;
    return settings;
}

// Member order matters: the io_context (and with it every client still holding work) goes before
// the TLS context the clients use.
struct WebSocketSystem::Queue {
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_client};
    boost::asio::io_context io{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

WebSocketSystem::WebSocketSystem(NativeContext* context)
    : WebSocketSystem(context, WebSocketSettings::fromOptions(),
                      [](std::function<void()> job) { AsyncTaskSystem::postToMainThread(std::move(job)); }) {}

WebSocketSystem::WebSocketSystem(NativeContext* context, WebSocketSettings settings, MainPoster poster)
    : context_(context), settings_(std::move(settings)), poster_(std::move(poster)),
      queue_(std::make_unique<Queue>()) {
    boost::system::error_code error;
    queue_->tls.set_default_verify_paths(error);
    if (!settings_.caFile.empty()) {
        queue_->tls.load_verify_file(settings_.caFile, error);
        if (error) LARCH_LOGE("WebSocket CA file not loaded: %s", settings_.caFile.c_str());
    }
    queue_->tls.set_verify_mode(boost::asio::ssl::verify_peer);
    queue_->thread = std::thread([io = &queue_->io] { io->run(); });
}

WebSocketSystem::~WebSocketSystem() {
    queue_->work.reset();
    queue_->io.stop();
    if (queue_->thread.joinable()) queue_->thread.join();
    // Destroying the queue drops the work left on it without running it.
    queue_.reset();
}

void WebSocketSystem::postToMain(std::function<void()> job) const {
    if (poster_) poster_(std::move(job));
}

namespace {

// The protocols go into a request header as the script gave them: only token names, separated by
// commas and spaces, so no text of the script's can end the header or add another.
bool protocolListIsSafe(std::string_view protocols) {
    constexpr std::string_view kSeparators = "()<>@;:\\\"/[]?={}";
    return std::all_of(protocols.begin(), protocols.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ',' || c == ' ') return true;
        return byte > 0x20 && byte < 0x7F && kSeparators.find(c) == std::string_view::npos;
    });
}

}  // namespace

std::shared_ptr<WebSocketClient> WebSocketSystem::connect(const std::string& url, const std::string& protocols,
                                                          std::shared_ptr<WebSocketImpl> bridge) {
    const std::optional<WebSocketUrl> parsed = parseWebSocketUrl(url);
    const char* refusal = !parsed ? "invalid url" : !protocolListIsSafe(protocols) ? "invalid protocol" : nullptr;
    if (refusal) {
        boost::asio::post(queue_->io, [bridge = std::move(bridge), refusal] {
            bridge->onError(refusal);
            bridge->onClose(1006, "", false);
        });
        return nullptr;
    }
    return startBeastWebSocketClient(queue_->io, queue_->tls, *parsed, protocols, std::move(bridge), settings_);
}

}  // namespace larch
