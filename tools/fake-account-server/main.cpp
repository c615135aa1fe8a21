// The fake account server on its own: listens on 127.0.0.1 with a port of 0 and prints the port.
// Usage: fake-account-server KEYTABLE [--sub-account USER NICKNAME]... [USER PASSWORD]...
// (KEYTABLE: the 64 characters of the key table the SDK's settings name).
#include "fake-account-server/fake_account_server.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::optional<hv::KeyTable> keys = argc > 1 ? hv::keyTableFrom(argv[1]) : std::nullopt;
    if (!keys) {
        std::fprintf(stderr, "usage: %s KEYTABLE [--sub-account USER NICKNAME]... [USER PASSWORD]...\n  KEYTABLE: 64 distinct printable characters\n",
                     argv[0]);
        return 2;
    }
    hv::fake::FakeAccountServer fake(*keys);
    int first = 2;
    while (first + 2 < argc && std::string(argv[first]) == "--sub-account") {
        fake.addSubAccount(argv[first + 1], argv[first + 2]);
        first += 3;
    }
    for (int i = first; i + 1 < argc; i += 2) fake.addAccount(argv[i], argv[i + 1]);
    httplib::Server server;
    fake.install(server);
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("%d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
