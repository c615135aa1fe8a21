// The gallery's fake servers on 127.0.0.1, each listening on a thread its host stops and joins.
#pragma once

#include <httplib.h>

#include <thread>

namespace gallery {

// Binds `server` to a free loopback port and listens on `serving`; answers the port (not above 0
// when binding failed). Returns once the server listens: a stop before that would be lost, and a
// host whose page sends nothing would then wait for its thread for ever.
inline int serveOnLoopback(httplib::Server& server, std::thread& serving) {
    // One request per connection: stopping then need not wait out idle keep-alive connections.
    server.set_keep_alive_max_count(1);
    const int port = server.bind_to_any_port("127.0.0.1");
    serving = std::thread([&server] { server.listen_after_bind(); });
    while (port > 0 && !server.is_running()) std::this_thread::yield();
    return port;
}

}  // namespace gallery
