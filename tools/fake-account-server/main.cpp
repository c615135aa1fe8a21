// fake-account-server: the account server on 127.0.0.1 for the demo and the journey. Listens on a
// free port and prints it.
#include "fake-account-server/fake_account_server.h"
#include "tools/fake-mall-server/request_transcript.h"

#include "platform/foundation/command_line.h"
#include "sdk/hv/core/endpoints.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

// Starts a loopback HTTP server that plays the account server, set up from the command line. The
// words become a key table, accounts and sub-accounts held by one fake, which then takes the
// fixture files and is installed on an httplib server. The order matters: the port is bound before
// the fixtures load, since they are given the server's address, and the port is printed last, just
// before the blocking listen. Setup errors found after the arguments are read end with 1 for a
// failed bind and 2 for a refused fixture file, transcript or picture folder.
constexpr std::string_view kUsage =
    "usage: fake-account-server [--fixtures FILE]... [--pictures FOLDER] [--transcript FILE]\n"
    "                           [--sub-account USER=NICKNAME]... [--help] [--] KEYTABLE [USER PASSWORD]...\n"
    "Answers the account SDK's server on http://127.0.0.1 (a free port, printed alone on the first line).\n"
    "  KEYTABLE           the 64 distinct printable characters the SDK's settings scramble with (after\n"
    "                     \"--\" when it may start with \"-\", as a shuffled one does)\n"
    "  --fixtures FILE    a JSON object: \"accounts\" [{\"user\", \"password\", \"subAccounts\" [names, or\n"
    "                     {\"name\", \"rolename\", \"rolelevel\", \"zonename\"}], \"balances\" {\"ptb\",\n"
    "                     \"vouchers\", \"starCoins\"} or the bills they add up from, \"ledger\" {each:\n"
    "                     {\"received\", \"spent\"}}, \"coupons\" [held], \"mobile\", \"idCard\", \"unread\",\n"
    "                     \"nickname\", \"avatar\", \"vippic\", \"paypic\"}],\n"
    "                     \"notice\", \"realNameAsked\" (logins ask for the real name until it is verified),\n"
    "                     \"payWays\" (the pay-ways reply's data and fields), \"lists\" {path:\n"
    "                     rows}, \"replies\" {path: reply}, \"pages\" {path: HTML}, \"paymentPages\"\n"
    "                     {\"scheme\", \"redirect\"}, \"pollsUntilPaid\"; \"$SELF\" in any of its texts becomes\n"
    "                     this server's address, \"$DAY(N)\" or \"$DAY(N,%m.%d)\" the day N days from\n"
    "                     the day it runs (%Y, %m, %d: year, month, day)\n"
    "  --pictures FOLDER  serves the pictures the fixtures name under /pictures/\n"
    "  --transcript FILE  appends a JSON line per request: server, method, path, decoded fields\n"
    "                     (secrets as their length), reply code\n"
    "  --sub-account USER=NICKNAME  gives the account a sub-account\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    std::vector<std::string> fixtureFiles;
    std::vector<std::pair<std::string, std::string>> subAccounts;
    std::string transcriptFile, pictures;
    // The handlers write into the locals above by reference. A repeated --fixtures or
    // --sub-account adds to its list, while a repeated --transcript or --pictures replaces the
    // earlier value.
    const platform::CommandOption options[] = {
        {"--fixtures", true,
         [&fixtureFiles](std::string_view value) {
             fixtureFiles.emplace_back(value);
             return true;
         },
         "FILE"},
        {"--transcript", true,
         [&transcriptFile](std::string_view value) {
             transcriptFile = value;
             return true;
         },
         "FILE"},
        {"--pictures", true,
         [&pictures](std::string_view value) {
             pictures = value;
             return true;
         },
         "FOLDER"},
        {"--sub-account", true,
         [&subAccounts](std::string_view value) {
             // Splits at the first "=", so "bob=a=b" gives user "bob" and nickname "a=b". An empty
             // side is refused: "=x" has equals at 0, and "bob=" has equals at 3 with a size of 4.
             const size_t equals = value.find('=');
             if (equals == std::string_view::npos || equals == 0 || equals + 1 == value.size()) return false;
             subAccounts.emplace_back(value.substr(0, equals), value.substr(equals + 1));
             return true;
         },
         "USER=NICKNAME"},
    };
    platform::CommandLineRead read = platform::parseCommandLine(
        std::span<char* const>(argv, static_cast<size_t>(argc)), options, [&words](std::string_view word) {
            words.emplace_back(word);
            return true;
        });
    // An empty list must not reach front(), so no words means no key table, and the next line
    // turns that into its own message.
    const std::optional<hv::KeyTable> keys = words.empty() ? std::nullopt : hv::keyTableFrom(words.front());
    // These checks run only on a read that parsed, so an earlier parse error keeps its message.
    // One KEYTABLE plus USER PASSWORD pairs is an odd count: "KEYTABLE alice" is 2 words, so alice
    // lacks a password. The empty list, also even, is caught first, which keeps words.back()
    // valid.
    if (read.parsed() && words.empty()) read = platform::CommandLineRead::bad("no KEYTABLE given");
    else if (read.parsed() && !keys) read = platform::CommandLineRead::bad("the KEYTABLE is not 64 distinct printable characters");
    else if (read.parsed() && words.size() % 2 == 0)
        read = platform::CommandLineRead::bad("the user \"" + words.back() + "\" has no password");
    // Dereferencing keys below relies on this return: a read that parsed but has no usable key
    // table was made a bad one above.
    if (const std::optional<int> status = platform::commandLineExit("fake-account-server", read, kUsage)) return *status;
    hv::fake::FakeAccountServer fake(*keys);
    // Starts at 1 to skip the KEYTABLE and takes two words a step, so words 1 and 2 are the first
    // user and password.
    for (size_t at = 1; at + 1 < words.size(); at += 2) fake.addAccount(words[at], words[at + 1]);
    for (const auto& [user, nickname] : subAccounts) fake.addSubAccount(user, nickname);
    httplib::Server server;
    // Binds without serving yet. httplib picks the free port and gives a negative number when it
    // cannot bind.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    // Files load in the order given, and the first one refused ends the program before any request
    // is served.
    for (const std::string& file : fixtureFiles)
        if (const auto refused = hv::fake::loadFixtureFile(fake, file, "http://127.0.0.1:" + std::to_string(port))) {
            std::fprintf(stderr, "fake-account-server: %s\n", refused->c_str());
            return 2;
        }
    std::unique_ptr<fakeservers::RequestTranscript> transcript;
    if (!transcriptFile.empty()) {
        // The account server's fields have short names: the password and the ID number are named
        // by the path they come on.
        fakeservers::SecretFields secrets{{"tk", "token", "sid", "password", "pwd", "newpwd", "oldpwd"}, {}};
        for (const std::string_view path : {hv::path::kPasswordLogin, hv::path::kRegister, hv::path::kOneClickRegister})
            secrets.byPath[std::string(path)] = {"b"};
        secrets.byPath[std::string(hv::path::kRealNameCheck)] = {"id", "r"};
        transcript = fakeservers::RequestTranscript::open(transcriptFile, "account", std::move(secrets));
        if (!transcript) {
            std::fprintf(stderr, "fake-account-server: cannot write %s\n", transcriptFile.c_str());
            return 2;
        }
        // The logger holds fake and transcript by reference, which works because both live in main
        // until listen_after_bind returns. The leading slash is cut, so "/a/b" is looked up and
        // written as "a/b", and a path the fake has no request for is written with empty fields.
        server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
            const std::string path = request.path.empty() ? std::string() : request.path.substr(1);
            const std::optional<hv::fake::RecordedRequest> recorded = fake.lastRequest(path);
            transcript->write(request.method, path, recorded ? recorded->params : nlohmann::json::object(), nullptr,
                              response.status, nullptr);
        });
    }
    if (!pictures.empty() && !server.set_mount_point("/pictures", pictures)) {
        std::fprintf(stderr, "fake-account-server: %s is not a folder\n", pictures.c_str());
        return 2;
    }
    fake.install(server);
    std::printf("%d\n", port);
    // Standard output to a pipe is buffered and the next call blocks, so without the flush a
    // parent process waiting for the port would not see it.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
