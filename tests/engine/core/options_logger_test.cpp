#include "engine/core/logger.h"
#include "engine/core/options.h"
#include "engine/core/string_builder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace larch {
namespace {

TEST(Options, BoolForms) {
    struct Case { const char* value; bool expected; };
    const Case cases[] = {{"yes", true}, {"True", true}, {"YES", true}, {"1", true},
                          {"0", false},  {"y", false},   {"on", false}, {"", false}, {"11", false}};
    for (const auto& c : cases) {
        Options::set("b", c.value);
        EXPECT_EQ(Options::getBool("b", !c.expected), c.expected) << c.value;
    }
    Options::clear();
    EXPECT_TRUE(Options::getBool("b", true));
    EXPECT_FALSE(Options::getBool("b", false));
}

TEST(Options, IntsAndStrings) {
    Options::set("n", "42abc");
    EXPECT_EQ(Options::getInt("n", 7), 42);
    Options::set("n", "x42");
    EXPECT_EQ(Options::getInt("n", 7), 0);
    EXPECT_EQ(Options::getInt("absent", 7), 7);
    EXPECT_EQ(Options::getString("absent"), nullptr);
    Options::set("n", "replaced");
    EXPECT_STREQ(Options::getString("n"), "replaced");
    Options::clear();
    EXPECT_EQ(Options::getString("n"), nullptr);
}

TEST(StringBuilder, GrowsOnceForLongText) {
    char storage[512];
    StringBuilder b(storage, sizeof storage);
    std::string big(5000, 'x');
    EXPECT_EQ(b.format("%s", big.c_str()), 5000);
    EXPECT_EQ(b.capacity(), 5024u);
    EXPECT_EQ(b.view(), big);
    b.format("%d", 12);
    EXPECT_EQ(b.view().substr(5000), "12");
}

struct Captured {
    std::vector<std::pair<std::string, std::string>> lines;
    Captured() {
        Logger::setObserver([this](std::string_view tag, std::string_view text) {
            if (tag != "LarchNative") lines.emplace_back(tag, text);
        });
    }
    ~Captured() { Logger::setObserver(nullptr); }
};

TEST(Logger, ThresholdDropsBelowButNeverScriptLines) {
    Logger::setLevel(LOG_WARNING);
    Captured c;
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
    EXPECT_EQ(c.lines, expected);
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
