// fake-mall-server: the props-mall servers on 127.0.0.1 for the demo and the journey. Prints its
// address. Keys from LARCH_GX_AGGREGATION_KEY and LARCH_GX_GAME_KEY (made up when unset).
#include "tools/fake-mall-server/fake_mall_server.h"
#include "tools/fake-mall-server/request_transcript.h"

#include "platform/foundation/command_line.h"
#include "platform/foundation/percent_encoding.h"

#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>

namespace {

// The program turns its command line into a configured fake server, then listens on a free
// loopback port until a signal stops it. Fixtures, transcript and folders are checked before the
// port is bound, so bad input ends with status 2 and a port that cannot be had with 1. The
// handlers are installed before listening starts, and a logger joins each answered request with
// the fake's own log to write the transcript. A signal handler receives nothing but a number, so
// it reaches the server through this pointer.
httplib::Server* runningServer = nullptr;

void onSignal(int) {
    if (runningServer) runningServer->stop();
}

// A variable that is set but empty counts as unset and gets a made-up key too.
std::string keyFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : fakemall::makeKey();
}

constexpr std::string_view kUsage =
    "usage: fake-mall-server [--game FOLDER] [--pictures FOLDER] [--fixtures FILE]... [--transcript FILE]\n"
    "                        [--help] [--] [FOLDER]\n"
    "Answers the props-mall SDK's aggregation, game and voucher servers and the app's configuration on\n"
    "http://127.0.0.1 (a free port, printed as \"listening on ADDRESS\"), signing with the keys in\n"
    "LARCH_GX_AGGREGATION_KEY and LARCH_GX_GAME_KEY (made up when unset).\n"
    "  --game FOLDER      serves the game's files under /game/ (a lone FOLDER argument does too)\n"
    "  --pictures FOLDER  serves the pictures the fixtures name under /pictures/\n"
    "  --fixtures FILE    a JSON object of replies by path (\"/getprop/welfare\", or\n"
    "                     \"/newmenu/index?menu_id=3\" for one menu); \"$SELF\" in any text of a reply\n"
    "                     becomes this server's address, \"$DAY(N)\" or \"$DAY(N,%m.%d)\" the day N\n"
    "                     days from the day it runs (%Y, %m, %d: year, month, day); later files win\n"
    "  --transcript FILE  appends a JSON line per request: server, method, path, decoded fields\n"
    "                     (secrets as their length), sign check and reply code\n";

// The mall's request log entry for the request the server just answered (its sign check).
nlohmann::json signOf(const fakemall::FakeMallServer& fake, const httplib::Request& request) {
    const std::vector<nlohmann::json> log = fake.requests();
    // Newest first, because the same request may have been sent before and the entry wanted is the
    // latest.
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
        if ((*entry)["target"] == request.target && (*entry)["method"] == request.method &&
            entry->value("body", std::string()) == (request.method == "POST" ? request.body : std::string()))
            return (*entry)["sign_ok"];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game, pictures, transcriptFile;
    std::vector<std::string> fixtureFiles;
    // Makes the callback that stores an option's value in the given string. It keeps a reference,
    // so the string must outlive the parsing.
    const auto text = [](std::string& into) {
        return [&into](std::string_view value) {
            into = value;
            return true;
        };
    };
    const platform::CommandOption options[] = {
        {"--game", true, text(game), "FOLDER"},
        {"--pictures", true, text(pictures), "FOLDER"},
        {"--fixtures", true,
         [&fixtureFiles](std::string_view value) {
             // Appending keeps the order of the command line, on which the rule that later files
             // win depends.
             fixtureFiles.emplace_back(value);
             return true;
         },
         "FILE"},
        {"--transcript", true, text(transcriptFile), "FILE"},
    };
    const platform::CommandLineRead read = platform::parseCommandLine(
        std::span<char* const>(argv, static_cast<size_t>(argc)), options, [&game](std::string_view word) {
            // A lone word is refused once a game folder is known, whether from --game or from an
            // earlier word.
            if (!game.empty()) return false;
            game = word;
            return true;
        });
    if (const std::optional<int> status = platform::commandLineExit("fake-mall-server", read, kUsage)) return *status;
    fakemall::FakeMallServer fake({keyFrom("LARCH_GX_AGGREGATION_KEY"), keyFrom("LARCH_GX_GAME_KEY")});
    // The first file that is refused ends the program, so the server never runs with part of its
    // fixtures.
    for (const std::string& file : fixtureFiles)
        if (const auto refused = fakemall::loadFixtureFile(fake, file)) {
            std::cerr << "fake-mall-server: " << *refused << "\n";
            return 2;
        }
    std::unique_ptr<fakeservers::RequestTranscript> transcript;
    if (!transcriptFile.empty()) {
        // The names listed are hidden on every path; the empty second part means that no name is
        // secret on one path only.
        transcript = fakeservers::RequestTranscript::open(
            transcriptFile, "mall", {{"token", "password", "sid", "key", "id_card", "idcard", "login_token"}, {}});
        if (!transcript) {
            std::cerr << "fake-mall-server: cannot write " << transcriptFile << "\n";
            return 2;
        }
    }
    // An option that was not given leaves an empty string, which is passed over. With the error
    // code argument a path that cannot be examined reads as not a folder instead of throwing.
    for (const std::string& folder : {game, pictures}) {
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
            std::cerr << "fake-mall-server: " << folder << " is not a folder\n";
            return 2;
        }
    }
    httplib::Server server;
    if (!game.empty()) fake.serveFolder("/game/", game);
    if (!pictures.empty()) fake.serveFolder("/pictures/", pictures);
    fake.install(server);
    // The logger holds references to locals of main. They stay alive while it can run, because
    // listen_after_bind returns only when the server has stopped.
    server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        if (!transcript) return;
        nlohmann::json fields = nlohmann::json::object();
        // A name sent twice keeps one value, the last, and a form field below replaces a query
        // field of the same name.
        for (const auto& [name, value] : request.params) fields[name] = value;
        if (request.method == "POST")
            if (const auto form = platform::formDecode(request.body))
                for (const auto& [name, value] : *form) fields[name] = value;
        // With exceptions off, a body that is not JSON gives a discarded value. That is no object,
        // so the transcript gets a null reply code instead of the logger throwing.
        const nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
        transcript->write(request.method, request.path, fields, signOf(fake, request), response.status,
                          reply.is_object() && reply.contains("code") ? reply["code"] : nlohmann::json());
    });
    // Binding apart from listening makes the chosen port known in time to print it.
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "fake-mall-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    // std::endl flushes, so a program reading this through a pipe gets the address at once rather
    // than when the buffer fills.
    std::cout << "fake-mall-server listening on http://127.0.0.1:" << port << std::endl;
    if (!game.empty()) std::cout << "game: http://127.0.0.1:" << port << "/game/index.html" << std::endl;
    // The pointer is set before the handlers are registered, so a signal that reaches onSignal
    // finds the server.
    runningServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.listen_after_bind();
    return 0;
}
