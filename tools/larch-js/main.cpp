// larch-js: runs script files in the engine (every engine global registered) and prints their
// console lines on standard output; the engine's own log stays on standard error. The exit code
// is 1 when a script exception went unhandled, 2 for a usage error or a file that cannot be read.
#include "engine/core/async_task_system.h"
#include "engine/core/external_interface.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/script/script_engine.h"
#include "engine/core/script/script_object.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/file_read.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kUsage = "usage: larch-js [--frames N] [--] FILE.js...\n"
                                    "Runs the files in order in one engine context, then N frames (default 1).\n";
constexpr std::size_t kMaxScriptBytes = 64u << 20;

// A script given on the command line: its absolute path, the source URL its errors name.
struct ScriptFile {
    std::string path;
    std::string source;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 1;
    std::vector<std::string> files;
    const platform::CommandOption options[] = {
        {"--frames", true,
         [&frames](std::string_view value) {
             const std::optional<long> number = platform::wholeNumberArgument(value, 0, 1000000);
             if (number) frames = static_cast<int>(*number);
             return number.has_value();
         },
         "0 to 1000000"},
    };
    platform::CommandLineRead read =
        platform::parseCommandLine(std::span<char* const>(argv, static_cast<size_t>(argc)), options,
                                   [&files](std::string_view word) {
                                       files.emplace_back(word);
                                       return true;
                                   });
    if (read.parsed() && files.empty()) read = platform::CommandLineRead::bad("no FILE.js given");
    if (const std::optional<int> status = platform::commandLineExit("larch-js", read, kUsage)) return *status;
    // Every file is read before the engine starts, so none runs when one cannot be.
    std::vector<ScriptFile> scripts;
    for (const std::string& file : files) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(file, error).lexically_normal();
        std::string problem = error.message();
        std::optional<std::string> source;
        if (!error) source = platform::readWholeFile(path.string(), kMaxScriptBytes, &problem);
        if (!source) {
            std::fprintf(stderr, "larch-js: %s: %s\n", file.c_str(), problem.c_str());
            return 2;
        }
        scripts.push_back({path.string(), std::move(*source)});
    }

    larch::Logger::setObserver([](std::string_view tag, std::string_view text) {
        if (tag.substr(0, 3) != "JS:") return;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    bool failed = false;
    larch::ExternalInterface::registerCallback("@onJSError", [&failed](const std::string&) { failed = true; });

    {
        larch::NativeContext context;
        context.tasks = std::make_unique<larch::AsyncTaskSystem>(&context);
        context.tasks->start();
        context.scriptEngine = std::make_unique<larch::ScriptEngine>(&context);
        context.scriptEngine->init();
        for (const ScriptFile& script : scripts) {
            context.scriptEngine->execute(script.source, script.path, 0);
            context.tasks->update(0);
        }
        for (int frame = 0; frame < frames; ++frame) {
            context.scriptEngine->tickPendingReject(true);
            context.tasks->update(0);
            larch::ScriptObject::sweepRecentWrappers();
        }
    }
    larch::Logger::setObserver(nullptr);
    larch::ExternalInterface::reset();
    return failed ? 1 : 0;
}
