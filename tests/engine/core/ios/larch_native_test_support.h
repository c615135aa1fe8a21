// Script API tests: the player with the engine's own systems (timers, touches, sensors, images)
// and the recording script engine, the application folders as $LARCH_HOME, script evaluation with
// text results, a text input whose mode a test sets, and ZIP packages from the test support's writer.
#pragma once

#include "tests/engine/core/ios/player_test_support.h"
#include "tests/support/pump.h"
#include "tests/support/zip_writer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace larch::playertest {

// A text input that is editing in the mode a test gives it; its end-editing calls are logged.
class EditingTextInput : public TextInput {
public:
    EditingTextInput(NativeContext* context, Log log) : TextInput(context), log_(std::move(log)) {}
    void setMode(int mode) { mode_ = mode; }
    void hide() override { record(log_, "textInput.hide:" + std::to_string(mode_)); }

private:
    Log log_;
};

// The engine's table and seams, with the recording script engine and the editing text input.
class LiveSystems : public PlayerSystems {
public:
    explicit LiveSystems(Log log) : log_(std::move(log)) {}
    // The entry page is requested only when a test asks for it: most tests' URLs name no server.
    void requestEntryPage(NativeContext& context, std::string_view url, int64_t timeoutMs) override {
        if (loadEntryPage) PlayerSystems::requestEntryPage(context, url, timeoutMs);
    }
    bool loadEntryPage = false;
    // The engine's own text input, with its box and keyboard bar in the root view.
    bool engineTextInput = false;
    PlayerSystemTable makeTable() override {
        PlayerSystemMakers makers;
        makers.scriptEngine = [log = log_](NativeContext& context) -> std::unique_ptr<ScriptEngine> {
            return std::make_unique<RecordingScriptEngine>(&context, log);
        };
        if (!engineTextInput) {
            makers.textInput = [log = log_](NativeContext& context) -> std::unique_ptr<TextInput> {
                return std::make_unique<EditingTextInput>(&context, log);
            };
        }
        return makeEnginePlayerSystems(std::move(makers));
    }

private:
    Log log_;
};

using testing::ZipEntry;

// Writes a ZIP file with the entries in order.
inline void writeTestZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    std::string error;
    ASSERT_TRUE(testing::writeZipFile(path, entries, &error)) << error;
}

class LarchNativeFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // The vendor identifier is kept in the application's Library folder: the test's own.
        if (const char* home = std::getenv("LARCH_HOME")) savedHome = home;
        ::setenv("LARCH_HOME", root.c_str(), 1);
        environment.systems = std::make_shared<LiveSystems>(log);
    }

    void TearDown() override {
        PlayerFixture::TearDown();
        if (savedHome) ::setenv("LARCH_HOME", savedHome->c_str(), 1);
        else ::unsetenv("LARCH_HOME");
    }

    // The game started as by the fixture, with the log of the start emptied.
    void startGame(int mode, const std::string& entry = "http://game.test/index.html") {
        PlayerFixture::startGame(mode, entry);
        take();
    }

    // The script's completion value as text ("undefined" for none).
    std::string js(const std::string& source) {
        // A reload's fresh context hides larch_native again in mode 1.
        if (harnessSeesHostObject && context().mode == 1) exposeHostObject();
        JSContextRef ctx = engine().context();
        const ScriptValue value = engine().evaluate(source, "test.js");
        return jsc::toStdString(ctx, value.raw() ? value.raw() : JSValueMakeUndefined(ctx));
    }

    // Runs frames until the script condition is true; false when the pump's time limit passed first.
    bool framesUntil(const std::string& condition) {
        return testing::pumpUntil([this] { runFrames(1); }, [&] { return js(condition) == "true"; });
    }

    // The player's systems load the entry page as the player does (over the network or from the
    // game's package).
    void loadEntryPages() {
        auto live = std::make_shared<LiveSystems>(log);
        live->loadEntryPage = true;
        environment.systems = live;
    }

    // Runs frames (and the loop's ready tasks) until the lines the script has recorded, added to
    // `seen`, satisfy `done`, or the pump's time limit has passed.
    void recordsInto(std::vector<std::string>& seen, const std::function<bool()>& done) {
        testing::pumpUntil(
            [&] {
                runFrames(1);
                loop.runUntilIdle();
                for (std::string& line : records()) seen.push_back(std::move(line));
            },
            done);
    }

    // The script's next `count` recorded lines (fewer when the pump's time limit passed first), in
    // the order they came.
    std::vector<std::string> recordsUntil(size_t count) {
        std::vector<std::string> seen;
        recordsInto(seen, [&] { return seen.size() >= count; });
        return seen;
    }

    // The script's record() lines since the last call, without the "js:" prefix.
    std::vector<std::string> records() {
        std::vector<std::string> lines;
        for (const std::string& entry : take())
            if (entry.rfind("js:", 0) == 0) lines.push_back(entry.substr(3));
        return lines;
    }

    size_t countLogged(const std::string& tagAndText) {
        std::lock_guard guard(logLock);
        return static_cast<size_t>(std::count(logLines.begin(), logLines.end(), tagAndText));
    }

    // The first logged line beginning with the text, or "".
    std::string loggedStartingWith(const std::string& prefix) {
        std::lock_guard guard(logLock);
        for (const std::string& line : logLines)
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }

    std::optional<std::string> savedHome;
};

// The lines in sorted order, for work that finishes in any order.
inline std::vector<std::string> sortedLines(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace larch::playertest
