// fake-account-server: the account server on 127.0.0.1 for the demo and the journey. Listens on a
// free port and prints it.
#include "fake-account-server/fake_account_server.h"
#include "tools/fake-mall-server/fixture_file.h"
#include "tools/fake-mall-server/request_transcript.h"

#include "platform/foundation/command_line.h"
#include "sdk/hv/core/endpoints.h"

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: fake-account-server [--fixtures FILE]... [--pictures FOLDER] [--transcript FILE]\n"
    "                           [--sub-account USER=NICKNAME]... [--help] [--] KEYTABLE [USER PASSWORD]...\n"
    "Answers the account SDK's server on http://127.0.0.1 (a free port, printed alone on the first line).\n"
    "  KEYTABLE           the 64 distinct printable characters the SDK's settings scramble with (after\n"
    "                     \"--\" when it may start with \"-\", as a shuffled one does)\n"
    "  --fixtures FILE    a JSON object: \"accounts\" [{\"user\", \"password\", \"subAccounts\" [names],\n"
    "                     \"balances\" {\"ptb\", \"vouchers\", \"starCoins\"}, \"mobile\", \"idCard\", \"unread\",\n"
    "                     \"nickname\", \"avatar\", \"vippic\", \"paypic\"}],\n"
    "                     \"notice\", \"realNameAsked\" (logins ask for the real name until it is verified),\n"
    "                     \"payWays\" (the pay-ways reply's data and fields), \"lists\" {path:\n"
    "                     rows}, \"replies\" {path: reply}, \"pages\" {path: HTML}, \"paymentPages\"\n"
    "                     {\"scheme\", \"redirect\"}, \"pollsUntilPaid\"; \"$SELF\" in any of its texts becomes\n"
    "                     this server's address\n"
    "  --pictures FOLDER  serves the pictures the fixtures name under /pictures/\n"
    "  --transcript FILE  appends a JSON line per request: server, method, path, decoded fields\n"
    "                     (secrets as their length), reply code\n"
    "  --sub-account USER=NICKNAME  gives the account a sub-account\n";

std::string text(const nlohmann::json& object, const char* name, const std::string& fallback = "") {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Gives the server what the fixtures hold; false with the reason printed. A member of the wrong
// kind throws.
bool applyFixtures(hv::fake::FakeAccountServer& fake, const nlohmann::json& fixtures, const std::string& file, int port) {
    for (const nlohmann::json& account : fixtures.value("accounts", nlohmann::json::array())) {
        const std::string user = text(account, "user");
        if (user.empty()) {
            std::fprintf(stderr, "fake-account-server: %s: an account without a \"user\"\n", file.c_str());
            return false;
        }
        fake.addAccount(user, text(account, "password"));
        for (const nlohmann::json& name : account.value("subAccounts", nlohmann::json::array()))
            if (name.is_string()) fake.addSubAccount(user, name.get<std::string>());
        const nlohmann::json balances = account.value("balances", nlohmann::json::object());
        fake.setBalances(user, text(balances, "ptb", "0"), text(balances, "vouchers", "0"), text(balances, "starCoins", "0"));
        fake.updateAccount(user, [&](hv::fake::FakeAccount& a) {
            a.mobile = text(account, "mobile", a.mobile);
            a.idCard = text(account, "idCard", a.idCard);
            a.unread = text(account, "unread", a.unread);
            a.nickname = text(account, "nickname", a.nickname);
            a.avatar = text(account, "avatar", a.avatar);
            a.vipPicture = text(account, "vippic", a.vipPicture);
            a.titlePicture = text(account, "paypic", a.titlePicture);
        });
    }
    if (fixtures.contains("notice")) fake.setNotice(fixtures["notice"]);
    if (fixtures.value("realNameAsked", false)) fake.setRealNameAsked(true);
    if (const auto ways = fixtures.find("payWays"); ways != fixtures.end() && ways->is_object())
        fake.setReply(std::string(hv::path::kPayWays), *ways);
    const nlohmann::json lists = fixtures.value("lists", nlohmann::json::object());
    for (const auto& [path, rows] : lists.items())
        if (rows.is_array()) fake.setListRows(path, rows);
    const nlohmann::json webPages = fixtures.value("pages", nlohmann::json::object());
    for (const auto& [path, html] : webPages.items())
        if (html.is_string()) fake.setPage(path, html.get<std::string>());
    const nlohmann::json replies = fixtures.value("replies", nlohmann::json::object());
    for (const auto& [path, reply] : replies.items()) fake.setReply(path, reply);
    if (const auto pages = fixtures.find("paymentPages"); pages != fixtures.end() && pages->is_object())
        fake.setPaymentPages("http://127.0.0.1:" + std::to_string(port) + "/", text(*pages, "scheme", "larchpay"),
                             pages->value("redirect", false));
    if (const auto polls = fixtures.find("pollsUntilPaid"); polls != fixtures.end() && polls->is_number_integer())
        fake.setPollsUntilPaid(polls->get<int>());
    return true;
}

// Loads a fixture file; false with the reason printed.
bool loadFixtures(hv::fake::FakeAccountServer& fake, const std::string& file, int port) {
    std::string problem;
    std::optional<nlohmann::json> fixtures = fakeservers::readFixtureFile(file, &problem);
    if (!fixtures) {
        std::fprintf(stderr, "fake-account-server: %s\n", problem.c_str());
        return false;
    }
    fakeservers::replaceSelf(*fixtures, "http://127.0.0.1:" + std::to_string(port));
    if (!fixtures->is_object()) {
        std::fprintf(stderr, "fake-account-server: %s is not a JSON object\n", file.c_str());
        return false;
    }
    try {
        return applyFixtures(fake, *fixtures, file, port);
    } catch (const nlohmann::json::exception& error) {
        std::fprintf(stderr, "fake-account-server: %s: %s\n", file.c_str(), error.what());
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    std::vector<std::string> fixtureFiles;
    std::vector<std::pair<std::string, std::string>> subAccounts;
    std::string transcriptFile, pictures;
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
    const std::optional<hv::KeyTable> keys = words.empty() ? std::nullopt : hv::keyTableFrom(words.front());
    if (read.parsed() && words.empty()) read = platform::CommandLineRead::bad("no KEYTABLE given");
    else if (read.parsed() && !keys) read = platform::CommandLineRead::bad("the KEYTABLE is not 64 distinct printable characters");
    else if (read.parsed() && words.size() % 2 == 0)
        read = platform::CommandLineRead::bad("the user \"" + words.back() + "\" has no password");
    if (const std::optional<int> status = platform::commandLineExit("fake-account-server", read, kUsage)) return *status;
    hv::fake::FakeAccountServer fake(*keys);
    for (size_t at = 1; at + 1 < words.size(); at += 2) fake.addAccount(words[at], words[at + 1]);
    for (const auto& [user, nickname] : subAccounts) fake.addSubAccount(user, nickname);
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    for (const std::string& file : fixtureFiles)
        if (!loadFixtures(fake, file, port)) return 2;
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
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
