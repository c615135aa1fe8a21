// Calendar arithmetic on day numbers (the days-from-civil algorithm), so no time zone or
// daylight-saving step can move a date.
#include "platform/foundation/gregorian_calendar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {
// Turns dates into day counts and back, so that adding days is plain integer addition. addToDate
// moves years and months through a single month index, clamps the day, and then passes through
// daysFromCivil and civilFromDays. Both conversions work in 400-year eras of 146097 days and start
// the year in March, which puts the leap day last.
constexpr std::int64_t kYearLimit = 999999;

// Rounds down where C++ division rounds toward zero: floorDiv(-1, 400) is -1, not 0. That keeps
// yearOfEra and dayOfEra non-negative for early dates.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(const CivilDate& date) {
    return date.year >= -kYearLimit && date.year <= kYearLimit && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

std::int64_t daysFromCivil(const CivilDate& date) {
    const std::int64_t y = static_cast<std::int64_t>(date.year) - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t monthFromMarch = date.month > 2 ? date.month - 3 : date.month + 9;
    // The fraction gives the days before a month counted from March: 0 for March, (153 + 2) / 5 =
    // 31 for April, (306 + 2) / 5 = 61 for May.
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + date.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 days lie between 0000-03-01 and 1970-01-01, so the latter comes out as 0.
    return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing, so a leap day stays in its own year: dayOfEra 1460
    // gives (1460 - 1) / 365 = 3, not 4.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{static_cast<int>(year), month, day};
}

std::optional<CivilDate> addToDate(const CivilDate& date, int years, int months, int days) {
    if (!isValidDate(date)) return std::nullopt;
    // One index carries and borrows across years: January 2024 minus one month is 2024 * 12 + 0 -
    // 1 = 24287, which splits into year 2023 and month index 11, December.
    const std::int64_t monthIndex = (static_cast<std::int64_t>(date.year) + years) * 12 + (date.month - 1) + months;
    const std::int64_t year = floorDiv(monthIndex, 12);
    // Checked in 64 bits, before the year is narrowed to int.
    if (year < -kYearLimit || year > kYearLimit) return std::nullopt;
    const int month = static_cast<int>(monthIndex - year * 12) + 1;
    CivilDate moved{static_cast<int>(year), month, std::min(date.day, daysInMonth(year, month))};
    const CivilDate result = civilFromDays(daysFromCivil(moved) + days);
    if (!isValidDate(result)) return std::nullopt;
    return result;
}

CivilDate localDateOf(std::int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // Without a local time the UTC date is given; rounding down puts second -1 on 1969-12-31.
    if (::localtime_r(&time, &local) == nullptr) return civilFromDays(floorDiv(unixSeconds, 86400));
    return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string formatDate(const CivilDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

}  // namespace platform
