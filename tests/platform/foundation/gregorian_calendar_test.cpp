// Gregorian date arithmetic with clamping, day numbers, and local dates as "yyyy-MM-dd".
#include "platform/foundation/gregorian_calendar.h"

#include "tests/support/env_scope.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <vector>

using namespace platform;

// Checks date arithmetic on the Gregorian calendar, the mapping between dates and day numbers
// counted from 1970-01-01, and the date a moment has in a time zone. The zone test builds its
// moment from the day numbers that the test before it verifies. It also changes the TZ variable,
// which the whole process shares.
TEST(GregorianCalendar, AddingClampsTheDayToTheMonthReached) {
    struct Case {
        const char* label;
        CivilDate from;
        int years, months, days;
        std::optional<CivilDate> expected;
    };
    // The day is clamped to the month reached before days are added: 2024-04-30 with -19, -2, -1
    // comes to February 2005, clamps 30 to 28 and steps back to the 27th. An invalid start is
    // refused even when nothing is added. 2000000000 years are 24000000000 months, more than 32
    // bits hold, and must give an empty result, not a wrapped date.
    const std::vector<Case> cases = {
        {"31 March - 1 month, leap year", {2024, 3, 31}, 0, -1, 0, CivilDate{2024, 2, 29}},
        {"31 March - 1 month, common year", {2023, 3, 31}, 0, -1, 0, CivilDate{2023, 2, 28}},
        {"29 February + 1 year", {2024, 2, 29}, 1, 0, 0, CivilDate{2025, 2, 28}},
        {"29 February + 4 years", {2024, 2, 29}, 4, 0, 0, CivilDate{2028, 2, 29}},
        {"31 January + 1 month", {2023, 1, 31}, 0, 1, 0, CivilDate{2023, 2, 28}},
        {"31 May + 1 month", {2023, 5, 31}, 0, 1, 0, CivilDate{2023, 6, 30}},
        {"months carry into years", {2023, 11, 15}, 0, 14, 0, CivilDate{2025, 1, 15}},
        {"months borrow from years", {2023, 1, 15}, 0, -13, 0, CivilDate{2021, 12, 15}},
        {"days after the clamp", {2023, 3, 31}, 0, -1, 1, CivilDate{2023, 3, 1}},
        {"the age check: -19 y -2 m -1 d", {2024, 4, 30}, -19, -2, -1, CivilDate{2005, 2, 27}},
        {"days across a leap day", {2024, 2, 28}, 0, 0, 2, CivilDate{2024, 3, 1}},
        {"1900 is not a leap year", {1900, 2, 28}, 0, 0, 1, CivilDate{1900, 3, 1}},
        {"2000 is", {2000, 2, 28}, 0, 0, 1, CivilDate{2000, 2, 29}},
        {"invalid start", {2023, 2, 29}, 0, 0, 0, std::nullopt},
        {"month 13", {2023, 13, 1}, 0, 0, 0, std::nullopt},
        {"far out of range", {2023, 1, 1}, 2000000000, 2000000000, 0, std::nullopt},
        {"day overflow out of range", {2023, 1, 1}, 0, 0, 2147483647, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addToDate(c.from, c.years, c.months, c.days), c.expected) << c.label;
    }
}

TEST(GregorianCalendar, DayNumbersRoundTrip) {
    EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
    // 30 years of 365 days are 10950, the seven leap days from 1972 to 1996 make 10957, and
    // January and February 2000 add 31 + 29.
    EXPECT_EQ(daysFromCivil({2000, 3, 1}), 11017);
    EXPECT_EQ(daysFromCivil({1969, 12, 31}), -1);
    // 800000 days are about 2190 years, so the walk also covers years below zero.
    for (std::int64_t day = -800000; day <= 800000; day += 997) {
        const CivilDate date = civilFromDays(day);
        ASSERT_TRUE(isValidDate(date)) << day;
        ASSERT_EQ(daysFromCivil(date), day);
    }
}

TEST(GregorianCalendar, LocalDatesFollowTheZone) {
    struct Case {
        const char* zone;
        std::int64_t seconds;
        const char* text;
    };
    // 2024-02-29 20:00 UTC
    const std::int64_t moment = daysFromCivil({2024, 2, 29}) * 86400 + 20 * 3600;
    // A POSIX zone counts its offset westward. CST-8 is thus eight hours ahead, and 20:00 UTC is
    // 04:00 on 1 March there; EST5 is five behind, and 02:00 UTC is 21:00 the day before.
    const std::vector<Case> cases = {
        {"UTC0", moment, "2024-02-29"},
        {"CST-8", moment, "2024-03-01"},
        {"EST5", moment - 18 * 3600, "2024-02-28"},
        {"UTC0", 0, "1970-01-01"},
    };
    for (const Case& c : cases) {
        // The C library keeps the zone in its own state, so tzset has to follow each change of TZ,
        // and once more after the loop.
        larch::testing::EnvScope zone("TZ", c.zone);
        ::tzset();
        EXPECT_EQ(formatDate(localDateOf(c.seconds)), c.text) << c.zone;
    }
    ::tzset();
}
