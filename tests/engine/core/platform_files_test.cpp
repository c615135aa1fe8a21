#include "engine/core/device_info.h"
#include "engine/core/platform_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace larch {
namespace {

namespace fs = std::filesystem;

// Runs a block in another working directory and returns to the first one.
class PlatformScopedWorkingDirectory {
public:
    explicit PlatformScopedWorkingDirectory(const std::string& dir)
        : previous_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~PlatformScopedWorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class PlatformScopedEnvironment {
public:
    PlatformScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~PlatformScopedEnvironment() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp_.valid()); }
    std::string path(const std::string& name) const { return temp_.file(name); }

    testing::TempFolder temp_{"files"};
    std::string dir_ = temp_.path().string();
};

TEST_F(PlatformFiles, ReadFileAddsATerminatingZeroOutsideTheSize) {
    ASSERT_TRUE(IOSPlatform::writeFile(path("text"), "hello", 5));
    DataBuffer text = IOSPlatform::readFile(path("text"));
    ASSERT_EQ(text.size(), 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), "hello");

    ASSERT_TRUE(IOSPlatform::writeFile(path("empty"), nullptr, 0));
    DataBuffer empty = IOSPlatform::readFile(path("empty"));
    EXPECT_EQ(empty.size(), 0u);
    ASSERT_NE(empty.data(), nullptr);
    EXPECT_EQ(empty.data()[0], 0);

    DataBuffer missing = IOSPlatform::readFile(path("missing"));
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(missing.data(), nullptr);
}

TEST_F(PlatformFiles, WriteTruncatesAndRefusesNullBytesWithALength) {
    ASSERT_TRUE(IOSPlatform::writeFile(path("f"), "long content", 12));
    EXPECT_TRUE(IOSPlatform::writeFile(path("f"), nullptr, 0));
    EXPECT_EQ(fs::file_size(path("f")), 0u);
    EXPECT_FALSE(IOSPlatform::writeFile(path("f"), nullptr, 3));
    EXPECT_FALSE(IOSPlatform::writeFile(path("no/such/dir/f"), "x", 1));
    EXPECT_FALSE(IOSPlatform::writeFile("/dev/full", "x", 1));  // the write fails, not the close
}

TEST_F(PlatformFiles, AppendOnlyToAbsolutePaths) {
    EXPECT_TRUE(IOSPlatform::appendFile(path("log"), "ab", 2));
    EXPECT_TRUE(IOSPlatform::appendFile(path("log"), "cd", 2));
    EXPECT_TRUE(IOSPlatform::appendFile(path("log"), nullptr, 0));
    DataBuffer log = IOSPlatform::readFile(path("log"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(log.data()), log.size()), "abcd");

    {
        PlatformScopedWorkingDirectory inside(dir_);
        EXPECT_FALSE(IOSPlatform::appendFile("relative", "x", 1));
    }
    EXPECT_FALSE(fs::exists(path("relative")));
    EXPECT_FALSE(IOSPlatform::appendFile("", "x", 1));
    EXPECT_FALSE(IOSPlatform::appendFile(path("log"), nullptr, 1));
}

TEST_F(PlatformFiles, AbsolutePathsStartWithASlashOnly) {
    EXPECT_TRUE(IOSPlatform::isAbsolutePath("/a"));
    EXPECT_FALSE(IOSPlatform::isAbsolutePath("~/a"));  // the shell expands "~", the system does not
    EXPECT_FALSE(IOSPlatform::isAbsolutePath("~"));
    EXPECT_FALSE(IOSPlatform::isAbsolutePath("a/b"));
    EXPECT_FALSE(IOSPlatform::isAbsolutePath(""));
    EXPECT_TRUE(IOSPlatform::isAbsolutePathCString("/"));
    EXPECT_FALSE(IOSPlatform::isAbsolutePathCString("~user/x"));
    EXPECT_FALSE(IOSPlatform::isAbsolutePathCString(nullptr));
}

TEST_F(PlatformFiles, MakeDirectoriesCreatesMissingLevels) {
    ASSERT_TRUE(IOSPlatform::makeDirectories(path("one")));
    EXPECT_TRUE(IOSPlatform::makeDirectories(path("one/two/three/four/")));
    EXPECT_TRUE(IOSPlatform::isDirectory(path("one/two/three/four")));
    EXPECT_TRUE(IOSPlatform::makeDirectories(path("one/two")));  // already there

    {
        PlatformScopedWorkingDirectory inside(dir_);
        EXPECT_FALSE(IOSPlatform::makeDirectories("fresh"));   // relative, first part missing
        EXPECT_TRUE(IOSPlatform::makeDirectories("one/rel"));  // relative below an existing folder
    }
    EXPECT_FALSE(fs::exists(path("fresh")));
    EXPECT_TRUE(fs::is_directory(path("one/rel")));

    ASSERT_TRUE(IOSPlatform::writeFile(path("file"), "x", 1));
    EXPECT_FALSE(IOSPlatform::makeDirectories(path("file")));
    EXPECT_FALSE(IOSPlatform::makeDirectories(path("file/sub")));
    EXPECT_FALSE(IOSPlatform::makeDirectories(""));
}

TEST_F(PlatformFiles, MakeParentDirectories) {
    EXPECT_TRUE(IOSPlatform::makeParentDirectories(path("a/b/c.txt")));
    EXPECT_TRUE(IOSPlatform::isDirectory(path("a/b")));
    EXPECT_FALSE(fs::exists(path("a/b/c.txt")));
    EXPECT_TRUE(IOSPlatform::makeParentDirectories(path("d/e/")));  // a trailing "/" names e
    EXPECT_TRUE(IOSPlatform::isDirectory(path("d")));
    EXPECT_FALSE(fs::exists(path("d/e")));
    EXPECT_TRUE(IOSPlatform::makeParentDirectories("bare.txt"));
    EXPECT_TRUE(IOSPlatform::makeParentDirectories("/top.txt"));
    EXPECT_FALSE(IOSPlatform::makeParentDirectories(""));
}

TEST_F(PlatformFiles, TestsRenameRemoveAndTimes) {
    ASSERT_TRUE(IOSPlatform::writeFile(path("a"), "x", 1));
    EXPECT_TRUE(IOSPlatform::isRegularFile(path("a")));
    EXPECT_FALSE(IOSPlatform::isDirectory(path("a")));
    EXPECT_TRUE(IOSPlatform::isDirectory(dir_));
    EXPECT_FALSE(IOSPlatform::isRegularFile(dir_));

    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("a").c_str(), times, 0), 0);
    EXPECT_EQ(IOSPlatform::getModificationTime(path("a")), 1600000000);
    EXPECT_EQ(IOSPlatform::getModificationTime(path("missing")), 0);

    EXPECT_TRUE(IOSPlatform::renameFile(path("a"), path("b")));
    EXPECT_FALSE(IOSPlatform::isRegularFile(path("a")));
    EXPECT_FALSE(IOSPlatform::renameFile(path("a"), path("c")));
    EXPECT_TRUE(IOSPlatform::removeFile(path("b")));
    EXPECT_FALSE(IOSPlatform::removeFile(path("b")));
}

TEST_F(PlatformFiles, OpenFileClosesOnScopeExit) {
    {
        FilePtr file = openFile(path("w").c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs("line", file.get());
    }
    EXPECT_EQ(fs::file_size(path("w")), 4u);
    EXPECT_FALSE(openFile(path("none").c_str(), "r"));
    EXPECT_FALSE(openFile(nullptr, "r"));
}

TEST_F(PlatformFiles, BundleFormsJoinTheResourcePath) {
    const std::string bundle = IOSPlatform::getBundleResourcePath();
    EXPECT_TRUE(IOSPlatform::isAbsolutePath(bundle));
    EXPECT_FALSE(IOSPlatform::bundleFileExists("surely/not/here.txt"));
    EXPECT_FALSE(IOSPlatform::bundleDirectoryExists("surely/not/here"));
    EXPECT_TRUE(IOSPlatform::readBundleFile("surely/not/here.txt").empty());
}

TEST_F(PlatformFiles, VendorIdIsKeptInTheApplicationFolder) {
    PlatformScopedEnvironment home("LARCH_HOME", dir_);
    const std::string first = IOSPlatform::getVendorId();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(IOSPlatform::getVendorId(), first);

    struct Writer {
        std::string text;
        void Key(const char* key) { text += std::string(key) + "="; }
        void String(const char* value, unsigned length) { text.append(value, length); }
    } writer;
    IOSPlatform::addVendorId(writer);
    EXPECT_EQ(writer.text, "idfv=" + first);
}

TEST(DeviceInfo, VersionPackingAndFacts) {
    EXPECT_EQ(packSystemVersion("14.5"), (14u << 24) + (5u << 16));
    EXPECT_EQ(packSystemVersion("6.1.0-18-amd64"), (6u << 24) + (1u << 16));
    EXPECT_EQ(packSystemVersion("10.3.4"), (10u << 24) + (3u << 16) + 4u);
    EXPECT_EQ(packSystemVersion("7"), 7u << 24);
    EXPECT_EQ(packSystemVersion(""), 0u);
    EXPECT_EQ(getIOSVersion(), getIOSVersion());
    EXPECT_GT(getIOSVersion(), 0u);
    EXPECT_FALSE(getArchName().empty());
    EXPECT_EQ(IOSPlatform::getDeviceModel(), getArchName());
    EXPECT_EQ(IOSPlatform::getSystemName().rfind("Linux ", 0), 0u);
}

TEST(DeviceInfo, ThreadNamesAreCutToFifteenBytes) {
    std::string seen;
    std::thread([&] {
        setThreadName("AVeryLongThreadNameIndeed");
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen = name;
    }).join();
    EXPECT_EQ(seen, "AVeryLongThread");
}

}  // namespace
}  // namespace larch
