// The fixture files both fake servers read from their command lines, and the "$SELF" marker their
// fixtures use for the server's own address.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fakeservers {

inline constexpr const char* kSelfMarker = "$SELF";
inline constexpr std::size_t kMaxFixtureBytes = 16u << 20;

// The JSON value of a fixture file; none, with "FILE: why" in `problem`, for a file that cannot be
// read, is larger than kMaxFixtureBytes, is not JSON or nests deeper than outside JSON may.
std::optional<nlohmann::json> readFixtureFile(const std::string& file, std::string* problem);

// Every text below `value` that holds kSelfMarker names `address` there instead.
void replaceSelf(nlohmann::json& value, const std::string& address);

// A calendar day.
struct Day {
    int year = 1970;
    unsigned month = 1, day = 1;
};
// The servers' local day now.
Day today();
// Every "$DAY(N)" or "$DAY(N,FORMAT)" in a text below `value` becomes the day N days from `from`
// (N a whole number, -36500 to 36500), written by FORMAT, where %Y, %m and %d stand for the year
// and the two-digit month and day and the rest stands as it is; without FORMAT as %Y-%m-%d. So
// fixtures date themselves around the day the servers run. A marker that is not one stays.
inline constexpr const char* kDayMarker = "$DAY(";
void replaceDays(nlohmann::json& value, Day from);
// The day N days from `from`.
Day addDays(Day from, int days);
// The day written by a FORMAT as above.
std::string formatDay(Day day, std::string_view format);

}  // namespace fakeservers
