// The persisted device identifier: made once, kept, replaced when unreadable, one for concurrent reads.
#include "platform/foundation/device_identifier.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using platform::DeviceIdentifier;

namespace {

// Returns the first line without its newline, so a newline at the end of the file would not show
// in a comparison. A file that cannot be opened gives an empty string.
std::string deviceTestReadFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

}  // namespace

TEST(DeviceIdentifier, MadeOnceAndStableAcrossReadsAndRuns) {
    larch::testing::TempFolder temp;
    const std::string library = temp.file("Library");  // not there yet: made on demand
    std::string first;
    {
        DeviceIdentifier id(library);
        first = id.value();
        EXPECT_TRUE(DeviceIdentifier::isUuid(first)) << first;
        // Groups of 8 and 4 digits, each followed by a hyphen, put the third group's first digit
        // at index 8 + 1 + 4 + 1 = 14. The fourth group starts five further on, at 19.
        EXPECT_EQ(first[14], '4') << "version 4";
        EXPECT_NE(std::string("89AB").find(first[19]), std::string::npos) << "RFC 4122 variant";
        EXPECT_EQ(id.value(), first);
        EXPECT_TRUE(id.isPersisted());
        EXPECT_EQ(deviceTestReadFile(library + "/device-identifier"), first);
    }
    // A new object on the same folder stands in for the next run: it shares nothing with the first
    // one but the stored file.
    DeviceIdentifier nextRun(library);
    EXPECT_EQ(nextRun.value(), first);

    larch::testing::TempFolder otherTemp;
    EXPECT_NE(DeviceIdentifier(otherTemp.path().string()).value(), first) << "another install, another identifier";

    // Nothing but the identifier file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(library), std::filesystem::directory_iterator()), 1);
}

TEST(DeviceIdentifier, AnUnreadableFileIsReplaced) {
    larch::testing::TempFolder temp;
    std::ofstream(temp.file("device-identifier")) << "not an identifier";
    DeviceIdentifier id(temp.path().string());
    std::string value = id.value();
    EXPECT_TRUE(DeviceIdentifier::isUuid(value));
    EXPECT_TRUE(id.isPersisted());
    // A second object reads the same value, which shows that the replacement reached the file and
    // was not just held in memory.
    EXPECT_EQ(DeviceIdentifier(temp.path().string()).value(), value);
}

TEST(DeviceIdentifier, StaysStableForTheObjectWhenItCannotBeStored) {
    larch::testing::TempFolder temp;
    std::ofstream(temp.file("file")) << "x";
    // "file" is a regular file, so the Library folder cannot be made under it and the identifier
    // has nowhere to be stored. The object then has to keep the value itself.
    DeviceIdentifier id(temp.file("file/Library"));
    std::string value = id.value();
    EXPECT_TRUE(DeviceIdentifier::isUuid(value));
    EXPECT_FALSE(id.isPersisted());
    EXPECT_EQ(id.value(), value);
}

TEST(DeviceIdentifier, ConcurrentFirstReadsAgreeOnOneIdentifier) {
    larch::testing::TempFolder temp;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them. Each thread also makes its own DeviceIdentifier, so they can agree
    // only through the folder.
    std::vector<std::string> values(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < values.size(); ++i)
        threads.emplace_back([&, i] { values[i] = DeviceIdentifier(temp.path().string()).value(); });
    // All threads must be joined before values is read, or the reads would race with the writes.
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(values.begin(), values.end()).size(), 1u);
    EXPECT_EQ(deviceTestReadFile(temp.file("device-identifier")), values[0]);
}

TEST(DeviceIdentifier, UuidTextCheck) {
    // Either letter case is valid. The refused texts lack the hyphens, are one digit short, start
    // with a letter that is not hexadecimal, or are empty.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
        {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
        {"E621E1F8C36C495A93FC0C247A3E6E5F", false},
        {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", false},
        {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceIdentifier::isUuid(c.text), c.valid) << c.text;
    EXPECT_NE(DeviceIdentifier::makeUuid(), DeviceIdentifier::makeUuid());
}
