// fake-mall-server: the props-mall servers on 127.0.0.1 for the demo. Prints its address, then one
// JSON line per request. Keys from LARCH_GX_AGGREGATION_KEY and LARCH_GX_GAME_KEY (made up when unset).
// With a folder argument (the app's game, samples/app/code) its files are served under "/game/", the
// address the app configuration's default reply names.
#include "tools/fake-mall-server/fake_mall_server.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

httplib::Server* runningServer = nullptr;

void onSignal(int) {
    if (runningServer) runningServer->stop();
}

std::string keyFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : fakemall::makeKey();
}

}  // namespace

int main(int argc, char** argv) {
    fakemall::FakeMallServer fake({keyFrom("LARCH_GX_AGGREGATION_KEY"), keyFrom("LARCH_GX_GAME_KEY")});
    fake.setLogStream(&std::cout);
    httplib::Server server;
    if (argc > 1) fake.serveFolder("/game/", argv[1]);
    fake.install(server);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "fake-mall-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "fake-mall-server listening on http://127.0.0.1:" << port << std::endl;
    if (argc > 1) std::cout << "game: http://127.0.0.1:" << port << "/game/index.html" << std::endl;
    runningServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.listen_after_bind();
    return 0;
}
