// Fixture files read whole under the size and nesting limits of outside input.
#include "tools/fake-mall-server/fixture_file.h"

#include "platform/foundation/file_read.h"
#include "platform/foundation/untrusted_json.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace fakeservers {

// Fixture texts are prepared here: a file is read and parsed into JSON, and two recursive walks
// rewrite the texts of such a value in place, one putting in an address, the other writing out day
// markers. Both walks go through the values of objects and arrays and leave object keys, numbers
// and booleans as they are. Reading and parsing share one reason string, so whichever step fails
// supplies the words put after the file's name. The day walk hands each marker to a parser, which
// moves the day with the calendar helper and prints it with the format helper.
std::optional<nlohmann::json> readFixtureFile(const std::string& file, std::string* problem) {
    std::string why;
    std::optional<nlohmann::json> fixtures;
    if (const std::optional<std::string> bytes = platform::readWholeFile(file, kMaxFixtureBytes, &why))
        fixtures = platform::parseUntrustedJson(*bytes, &why);
    if (!fixtures && problem) *problem = file + ": " + why;
    return fixtures;
}

void replaceSelf(nlohmann::json& value, const std::string& address) {
    if (value.is_object() || value.is_array()) {
        for (auto& child : value) replaceSelf(child, address);
        return;
    }
    if (!value.is_string()) return;
    static constexpr std::string_view kSelf = kSelfMarker;
    std::string& text = value.get_ref<std::string&>();
    // The search goes on behind the inserted address, so an address that held the marker itself
    // could not make this loop run for ever.
    for (size_t at = text.find(kSelf); at != std::string::npos; at = text.find(kSelf, at + address.size()))
        text.replace(at, kSelf.size(), address);
}

Day today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)};
}

Day addDays(Day from, int days) {
    using namespace std::chrono;
    // Adding to a count of days rather than to the day field carries over months, years and leap
    // days: 2024-02-28 plus 2 gives 2024-03-01.
    const year_month_day moved{sys_days{year{from.year} / month{from.month} / day{from.day}} + std::chrono::days{days}};
    return {static_cast<int>(moved.year()), static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day())};
}

std::string formatDay(Day day, std::string_view format) {
    std::string out;
    for (size_t at = 0; at < format.size(); ++at) {
        // The last character has no follower, so a lone % at the end of the format is copied as it
        // is.
        const char next = at + 1 < format.size() ? format[at + 1] : '\0';
        char part[16] = "";
        if (format[at] == '%' && next == 'Y') std::snprintf(part, sizeof part, "%04d", day.year);
        else if (format[at] == '%' && next == 'm') std::snprintf(part, sizeof part, "%02u", day.month);
        else if (format[at] == '%' && next == 'd') std::snprintf(part, sizeof part, "%02u", day.day);
        // An empty part means no placeholder began here. Only a matched pair skips its second
        // character, so "%%Y" gives a % followed by the year.
        if (*part) {
            out += part;
            ++at;
        } else {
            out += format[at];
        }
    }
    return out;
}

namespace {

constexpr int kMaxDayOffset = 36500;

// The marker at `at` written out; none when it is not one. `end` is where it ends.
std::optional<std::string> dayAt(std::string_view text, size_t at, Day from, size_t& end) {
    static constexpr std::string_view kMarker = kDayMarker;
    // The first closing bracket ends the marker, so a FORMAT cannot hold one.
    const size_t close = text.find(')', at + kMarker.size());
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inside = text.substr(at + kMarker.size(), close - at - kMarker.size());
    std::string_view format = "%Y-%m-%d";
    if (const size_t comma = inside.find(','); comma != std::string_view::npos) {
        format = inside.substr(comma + 1);
        inside = inside.substr(0, comma);
    }
    // std::from_chars reads a minus sign but refuses a plus, so "+3" has to lose its sign first.
    if (!inside.empty() && inside.front() == '+') inside.remove_prefix(1);
    int offset = 0;
    const auto [stop, error] = std::from_chars(inside.data(), inside.data() + inside.size(), offset);
    // The number must fill its whole place: "3x", "3 " and an empty N are refused, as is a number
    // too large for an int, which comes back as an error.
    if (inside.empty() || error != std::errc() || stop != inside.data() + inside.size() || offset < -kMaxDayOffset ||
        offset > kMaxDayOffset)
        return std::nullopt;
    end = close + 1;
    return formatDay(addDays(from, offset), format);
}

}  // namespace

void replaceDays(nlohmann::json& value, Day from) {
    if (value.is_object() || value.is_array()) {
        for (auto& child : value) replaceDays(child, from);
        return;
    }
    if (!value.is_string()) return;
    const std::string& text = value.get_ref<const std::string&>();
    if (text.find(kDayMarker) == std::string::npos) return;
    std::string written;
    size_t copied = 0;
    // A refused marker is passed over without moving `copied`, so its characters go out with the
    // next stretch of plain text. After a good one the search resumes right behind it: in
    // "a$DAY(1)b" the marker starts at 1, `end` is 8, `at` becomes 7 and the next search starts at
    // 8.
    for (size_t at = text.find(kDayMarker); at != std::string::npos; at = text.find(kDayMarker, at + 1)) {
        size_t end = 0;
        const std::optional<std::string> day = dayAt(text, at, from, end);
        if (!day) continue;
        written.append(text, copied, at - copied);
        written += *day;
        copied = end;
        at = end - 1;
    }
    written.append(text, copied);
    // This comes last because `text` refers to the string inside `value`, which the assignment
    // replaces.
    value = std::move(written);
}

}  // namespace fakeservers
