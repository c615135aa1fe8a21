// The engine log: the level threshold, thread numbers and the file sink.
#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace larch {
namespace {

TEST(Logger, ThresholdDropsBelowButNeverScriptLines) {
    Logger::setLevel(LOG_WARNING);
    testing::LogCapture c;
    LARCH_LOGD("debug %d", 1);
    LARCH_LOGI("info");
    LARCH_LOGW("warn %s", "w");
    LARCH_LOGE("error");
    Logger::print(LOG_ALWAYS, "always");
    Logger::setLevel(LOG_ALWAYS + 1);
    Logger::printJS(0, "js debug");
    Logger::printJS(3, "js error");
    Logger::setLevel(LOG_WARNING);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"WARNING", "warn w"}, {"ERROR", "error"}, {"ALWAYS", "always"},
        {"JS:DEBUG", "js debug"}, {"JS:ERROR", "js error"}};
    std::vector<std::pair<std::string, std::string>> lines;
    for (const testing::LogLine& line : c.all())
        if (line.tag != "LarchNative") lines.emplace_back(line.tag, line.text);
    EXPECT_EQ(lines, expected);
}

TEST(Logger, ThreadNumbersCountUpInOrderOfFirstUse) {
    int mine = Logger::currentThreadNumber();
    std::vector<std::string> attached;
    Logger::setObserver([&](std::string_view tag, std::string_view text) {
        if (tag == "LarchNative") attached.emplace_back(text);
    });
    int a = 0, b = 0;
    std::thread([&] { a = Logger::currentThreadNumber(); }).join();
    std::thread([&] { b = Logger::currentThreadNumber(); }).join();
    Logger::setObserver(nullptr);
    EXPECT_GT(a, mine);
    EXPECT_EQ(b, a + 1);
    // each new thread announced itself and said goodbye
    ASSERT_EQ(attached.size(), 4u);
    EXPECT_EQ(attached[0], "thread_attached");
    EXPECT_EQ(attached[1], "thread_destroyed");
}

TEST(Logger, FileSinkAppendsOneLinePerMessage) {
    const testing::TempFolder dir("log");
    std::string work = dir.file("");
    Options::set("logToFile", "TRUE");
    Logger::openLogFile(false, work);
    EXPECT_FALSE(Logger::fileEnabled());

    Options::set("logToFile", "true");
    Logger::openLogFile(false, work);
    ASSERT_TRUE(Logger::fileEnabled());
    EXPECT_EQ(Logger::filePath(), work + "log/log.txt");
    LARCH_LOGW("first");
    Logger::printJS(1, "second");
    Logger::openLogFile(false, work);  // a later run appends to the same file
    LARCH_LOGE("third");
    Logger::closeLogFile();
    LARCH_LOGE("not written");

    std::ifstream in(work + "log/log.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(25), "WARNING:first");
    EXPECT_EQ(lines[1].substr(25), "JS:INFO:second");
    EXPECT_EQ(lines[2].substr(25), "ERROR:third");
    EXPECT_EQ(lines[0][0], '[');
    EXPECT_EQ(lines[0][24], ']');

    Logger::openLogFile(true, work);
    EXPECT_TRUE(Logger::fileEnabled());
    EXPECT_NE(Logger::filePath().find("-log.txt"), std::string::npos);
    Logger::closeLogFile();
    Options::clear();
}

}  // namespace
}  // namespace larch
