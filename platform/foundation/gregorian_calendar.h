// Gregorian calendar dates: adding years, months and days with the day clamped to the month, and
// the local date of a moment as "yyyy-MM-dd".
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct CivilDate {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    auto operator<=>(const CivilDate&) const = default;
};

bool isLeapYear(std::int64_t year);
// 0 for a month outside 1-12.
int daysInMonth(std::int64_t year, int month);
bool isValidDate(const CivilDate& date);

// Days since 1970-01-01 (negative before), and back. The proleptic calendar on both sides.
std::int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(std::int64_t days);

// Years and months first, the day clamped to the length of the month reached (31 March minus
// one month is the last day of February; 29 February plus one year is 28 February), then days.
// None for an invalid date or a result outside years -999999 to 999999.
std::optional<CivilDate> addToDate(const CivilDate& date, int years, int months, int days);

// The date of a UNIX time (seconds) in the process's time zone.
CivilDate localDateOf(std::int64_t unixSeconds);
// "yyyy-MM-dd", the year with at least four digits.
std::string formatDate(const CivilDate& date);

}  // namespace platform
