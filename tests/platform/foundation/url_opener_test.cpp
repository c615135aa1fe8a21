// UrlOpener and ProcessLauncher: scheme routing, the app's own handlers, the record of requests,
// and the address reaching a real program as one argument with no shell in between; the
// pasteboard and the injectable exit.
#include "platform/foundation/pasteboard.h"
#include "platform/foundation/process_exit.h"
#include "platform/foundation/process_launcher.h"
#include "platform/foundation/url_opener.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using larch::testing::TempFolder;
using namespace platform;

namespace {

// Allow-lists are passed as spans, which own nothing; this array has static storage, so a view of
// it stays valid for the whole run.
constexpr std::array<std::string_view, 1> kBoxApp{"holbox"};
// With no scheme allowed even an https address is refused, yet an address with a registered
// handler is still handled.
constexpr std::span<const std::string_view> kNothing{};

// A file that cannot be opened reads as an empty string, so a program that never wrote its output
// shows up as a failed comparison.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(UrlOpener, RoutesBySchemeAndRecordsEveryRequest) {
    struct Case {
        const char* address;
        std::span<const std::string_view> allowed;
        UrlOpener::Result result;
        // Whether the launcher callback is called, not whether it succeeds: the Failed row expects
        // a launch too.
        bool launched;
        bool handled;
    };
    // Schemes match without regard to case, for the allow-list (HTTP) as for the handler, which is
    // registered in mixed case and also reached in lower case.
    const std::vector<Case> cases = {
        {"https://pay.example/notice?id=1", kWebSchemes, UrlOpener::Result::Opened, true, false},
        {"HTTP://pay.example/", kWebSchemes, UrlOpener::Result::Opened, true, false},
        {"file:///etc/passwd", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"javascript:alert(1)", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"holbox://open?game=1", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"holbox://open?game=1", kBoxApp, UrlOpener::Result::Opened, true, false},
        {"https://pay.example/", kNothing, UrlOpener::Result::Refused, false, false},
        {"-https://pay.example/", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"pay.example/no-scheme", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"https://pay.example/\nsecond line", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"", kWebSchemes, UrlOpener::Result::Refused, false, false},
        {"HolvetAliPayScheme42://safepay/?result=1", kNothing, UrlOpener::Result::Handled, false, true},
        {"holvetalipayscheme42://HOL_QUICK", kWebSchemes, UrlOpener::Result::Handled, false, true},
        {"https://fail.example/", kWebSchemes, UrlOpener::Result::Failed, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<std::string> launched;
        std::vector<std::string> handled;
        // Stands in for the real launcher: it copies each address, since a view need not outlive
        // the call, and answers false for fail.example so that open() reports Failed.
        UrlOpener opener([&](std::string_view address) {
            launched.emplace_back(address);
            return address.find("fail.example") == std::string_view::npos;
        });
        // Registered for every row, so the rows that expect no handling also prove that the
        // handler stays out of other schemes.
        opener.registerHandler("HolvetAliPayScheme42", [&](std::string_view address) { handled.emplace_back(address); });
        // Only a refusal makes canOpen false; an address whose launch will fail can still be
        // opened. The query leaves no record, as the count of one after both calls shows.
        EXPECT_EQ(opener.canOpen(c.address, c.allowed), c.result != UrlOpener::Result::Refused);
        EXPECT_EQ(opener.open(c.address, c.allowed), c.result);
        EXPECT_EQ(launched, c.launched ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        EXPECT_EQ(handled, c.handled ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        // Stops the test here if nothing was recorded, before the lines below index the first
        // request.
        ASSERT_EQ(opener.requests().size(), 1u);
        EXPECT_EQ(opener.requests()[0].address, c.address);
        EXPECT_EQ(opener.requests()[0].result, c.result);
    }
}

TEST(UrlOpener, TheRecordIsCapped) {
    UrlOpener opener([](std::string_view) { return true; });
    // Addresses are numbered from 0 and ten more are opened than the record holds, so 0 to 9 are
    // dropped and number 10 is the oldest left.
    for (size_t i = 0; i < UrlOpener::kMaxRecorded + 10; ++i) {
        opener.open("https://h.example/" + std::to_string(i), kWebSchemes);
    }
    ASSERT_EQ(opener.requests().size(), UrlOpener::kMaxRecorded);
    EXPECT_EQ(opener.requests().front().address, "https://h.example/10");
}

TEST(UrlOpener, AnAddressReachesTheProgramAsOneArgumentWithoutAShell) {
    TempFolder folder{"url-opener"};
    fs::create_directories(folder.path().string());
    const std::string program = folder.file("opener.sh");
    const std::string out = folder.file("opener.out");
    const std::string pwned = folder.file("pwned");
    // The script writes its argument count, a newline and its first argument. The temporary stream
    // closes at the end of this statement, so the script is complete and no longer open for
    // writing when it is run.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << out << "'\n";
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);

    // Holds a space, quotes and the shell's separators and substitutions. Were a shell to read it,
    // one of the touch commands would create the file whose absence is checked at the end.
    const std::string hostile = "https://h.example/a b?x=1;touch " + pwned + "&y=$(touch " + pwned + ")`touch " +
                                pwned + "`'\"|touch " + pwned;
    ProcessLauncher launcher(program);
    UrlOpener opener([&](std::string_view address) { return launcher.launch(address); });
    EXPECT_EQ(opener.open(hostile, kWebSchemes), UrlOpener::Result::Opened);
    // The program runs as a process of its own, so its output may be read only after this wait.
    EXPECT_EQ(launcher.waitAll(), 1);
    // The leading 1 is the argument count: an address split at its space would give a larger one.
    EXPECT_EQ(readAll(out), "1\n" + hostile);
    EXPECT_FALSE(fs::exists(pwned));
}

TEST(ProcessLauncher, RefusesWhatItCannotStart) {
    ProcessLauncher missing("/nonexistent/opener");
    EXPECT_FALSE(missing.launch("https://h.example/"));
    ProcessLauncher real("true");
    // The explicit length keeps the NUL in the string, nine characters and the NUL making 10;
    // built from the literal alone, the string would end before it.
    EXPECT_FALSE(real.launch(std::string("https://h\0x", 10))) << "a NUL would cut the argument";
    EXPECT_TRUE(real.launch("https://h.example/"));
    // Only the launch that succeeded is waited for; the refused one left no process behind.
    EXPECT_EQ(real.waitAll(), 1);
}

TEST(Pasteboard, HoldsTheLastTextAndCountsChanges) {
    Pasteboard board;
    EXPECT_FALSE(board.string());
    board.setString("邀请码 ABC");
    board.setString("邀请码 ABC");
    EXPECT_EQ(board.string(), "邀请码 ABC");
    // Setting the same text again still counts as a change.
    EXPECT_EQ(board.changeCount(), 2u);
    board.setString("");
    // An empty text is still a text, unlike the board's state before the first set, which has
    // none.
    EXPECT_EQ(board.string(), "");
}

TEST(ProcessExit, AnInjectedExitIsObservedAndTheDefaultEndsTheProcess) {
    std::vector<int> statuses;
    const ProcessExit injected([&](int status) { statuses.push_back(status); });
    // An injected exit returns to its caller, so code after the call goes on running, here to a
    // second exit.
    injected.exit(0);
    injected.exit(3);
    EXPECT_EQ(statuses, (std::vector<int>{0, 3}));
    // The test process has threads of its own; the flag is put back for the tests after this one.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child starts the test binary anew and runs this test up to the exit,
    // instead of going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ProcessExit().exit(7), ::testing::ExitedWithCode(7), "");
    GTEST_FLAG_SET(death_test_style, style);
}
