/*
 * Checks the tick-based calendar type and the helpers that convert it to and from millisecond
 * counts, minute counts and texts. A tick is a ten-thousandth of a millisecond; ticks count from
 * year one, while the epoch scales start at kEpochTicks. Dates that must be valid are built
 * through At, which turns a rejected date into a test failure. Unreadable texts are checked
 * through the captured log as well as the returned value.
 */
#include "src/util/time_utiles.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

namespace hikaya {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0,
            DateTimeKind kind = DateTimeKind::Unspecified) {
  // FromParts gives an empty optional for an impossible date. The failure is recorded without
  // stopping, so value_or supplies a default rather than reading the empty optional.
  auto t = DateTime::FromParts(y, mo, d, h, mi, s, ms, kind);
  EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
  return t.value_or(DateTime());
}

TEST(DateTime, TicksCountFromYearOneAndReadBackAsCalendarFields) {
  EXPECT_EQ(At(1, 1, 1).ticks, 0);
  EXPECT_EQ(At(1970, 1, 1).ticks, DateTime::kEpochTicks);
  // The last millisecond of the calendar starts 9,999 ticks before the last tick, because a
  // millisecond holds 10,000.
  EXPECT_EQ(At(9999, 12, 31, 23, 59, 59, 999).ticks, DateTime::kMaxTicks - 9999);
  const DateTime t = At(2024, 2, 29, 13, 45, 30, 250);
  EXPECT_EQ(t.year(), 2024);
  EXPECT_EQ(t.month(), 2);
  EXPECT_EQ(t.day(), 29);
  EXPECT_EQ(t.hour(), 13);
  EXPECT_EQ(t.minute(), 45);
  EXPECT_EQ(t.second(), 30);
  EXPECT_EQ(t.millisecond(), 250);
  EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
  EXPECT_FALSE(DateTime::FromParts(2024, 13, 1));
  EXPECT_FALSE(DateTime::FromParts(0, 1, 1));
}

// The day is cut to the length of the target month, and the time of day survives. Thirteen months
// back from January 2020 crosses two year ends and lands in December 2018.
TEST(DateTime, AddingMonthsKeepsTheDayUnlessTheMonthIsShorter) {
  struct Case {
    DateTime from;
    int months;
    DateTime expected;
  } cases[] = {
      {At(2020, 1, 31), 1, At(2020, 2, 29)},  {At(2021, 1, 31), 1, At(2021, 2, 28)},
      {At(2020, 3, 31), -1, At(2020, 2, 29)}, {At(2020, 5, 15, 12), 12, At(2021, 5, 15, 12)},
      {At(2020, 12, 15), 1, At(2021, 1, 15)}, {At(2020, 1, 15), -13, At(2018, 12, 15)},
      {At(2024, 2, 29), 12, At(2025, 2, 28)},  // AddYears(1) of a leap day
  };
  for (const Case& c : cases) EXPECT_EQ(c.from.AddMonths(c.months), c.expected) << c.months;
  // The calendar's ends hold instead of wrapping around.
  EXPECT_EQ(At(9999, 12, 1).AddMonths(1).ticks, DateTime::kMaxTicks);
  EXPECT_EQ(At(1, 1, 1).AddDays(-1).ticks, DateTime::kMinTicks);
}

TEST(TIMEUTILES, MillisecondScalesFromYearOneAndFromTheEpoch) {
  const DateTime t = At(1970, 1, 2, 0, 0, 0, 5, DateTimeKind::Local);
  // 86'400'005 is one full day of 86,400,000 ms plus the 5 ms passed to At.
  EXPECT_EQ(TIMEUTILES::GetMillSecs(t), DateTime::kEpochTicks / 10000 + 86'400'005);
  // The result is Unspecified while t is Local, so this comparison holds only because equality
  // looks at the ticks and not at the kind.
  EXPECT_EQ(TIMEUTILES::MillSecsDateTime(TIMEUTILES::GetMillSecs(t)), t);
  EXPECT_EQ(TIMEUTILES::MillSecsDateTime(5).kind, DateTimeKind::Unspecified);
  // The kind does not count: local 1970-01-02 is one day after the epoch.
  EXPECT_EQ(TIMEUTILES::DateTimeToLong(t), 86'400'005);
  EXPECT_EQ(TIMEUTILES::LongToDateTime(86'400'005), t);
  EXPECT_EQ(TIMEUTILES::LongToDateTime(0).kind, DateTimeKind::Utc);
  EXPECT_EQ(TIMEUTILES::LongToDateTime(-86'400'000), At(1969, 12, 31));
}

// Halves go to the even neighbour, so 1.5 and 2.5 both give 2. Milliseconds and minutes are
// rounded separately: 900,000,000 ticks are exactly 90,000 ms, but 1.5 minutes, which becomes 2.
TEST(TIMEUTILES, DifferencesFromTheEpochRoundHalfToEven) {
  struct Case {
    int64_t ticksAfterEpoch;
    int64_t ms, minutes;
  } cases[] = {
      {5'000, 0, 0},             // half a millisecond: to 0
      {15'000, 2, 0},            // one and a half: to 2
      {25'000, 2, 0},            // two and a half: to 2
      {-15'000, -2, 0},          // below the epoch as well
      {300'000'000, 30'000, 0},  // half a minute: to 0
      {900'000'000, 90'000, 2},  // one and a half minutes: to 2
      {-900'000'000, -90'000, -2},
  };
  for (const Case& c : cases) {
    const DateTime t(DateTime::kEpochTicks + c.ticksAfterEpoch, DateTimeKind::Utc);
    EXPECT_EQ(TIMEUTILES::DateTimeToLong(t), c.ms) << c.ticksAfterEpoch;
    EXPECT_EQ(TIMEUTILES::DateTimeToInt(t), c.minutes) << c.ticksAfterEpoch;
  }
  EXPECT_EQ(TIMEUTILES::IntToDateTime(90), At(1970, 1, 1, 1, 30));
  EXPECT_EQ(TIMEUTILES::IntToDateTime(90).kind, DateTimeKind::Utc);
}

// An offset is subtracted to reach UTC, so 01:00 at +01:00 is the epoch itself. The slashed form
// is month first: 01/02/1970 is 2 January, one day plus one second after the epoch.
TEST(TIMEUTILES, DateTimeToLongReadsDateTexts) {
  struct Case {
    const char* text;
    int64_t ms;
  } cases[] = {
      {"1970-01-02", 86'400'000},       {"1970-01-01 00:01", 60'000}, {"1970-01-01T00:00:01.25", 1'250},
      {"1970-01-01T01:00:00+01:00", 0}, {"1970-01-01T00:00:00Z", 0},  {"01/02/1970 00:00:01", 86'401'000},
      {"  1970-01-02  ", 86'400'000},
  };
  for (const Case& c : cases) EXPECT_EQ(TIMEUTILES::DateTimeToLong(c.text), c.ms) << c.text;

  engine::LogCapture log;
  // Zero is also the correct answer for the epoch itself, so only the log entry tells a failure
  // from a real date.
  EXPECT_EQ(TIMEUTILES::DateTimeToLong("yesterday"), 0);
  EXPECT_EQ(TIMEUTILES::DateTimeToLong("2020-02-30"), 0);
  EXPECT_TRUE(log.contains("cannot read a date-time from \"yesterday\""));
  EXPECT_TRUE(log.contains("cannot read a date-time from \"2020-02-30\""));
}

// Seconds are rounded, half to even, before they are split into parts: 59.5 becomes 60 and so
// "01:00", never "00:60". Hours appear from 3600 seconds on and do not wrap at a day, so 360000
// gives 100 hours.
TEST(TIMEUTILES, TimeTextsPadEachPartAndShowOnlyWhatIsNeeded) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {
      {0, "00"},
      {5, "05"},
      {59, "59"},
      {59.5f, "01:00"},
      {60, "01:00"},
      {65, "01:05"},
      {3599, "59:59"},
      {3600, "01:00:00"},
      {3725, "01:02:05"},
      {36000, "10:00:00"},
      {0.5f, "00"},
      {1.5f, "02"},
      {360000, "100:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(TIMEUTILES::TimeToStr(c.seconds), c.text) << c.seconds;
}

// Years are counted first, then months, then days. For 2020-03-14, nine years reach 2019-03-15 and
// eleven months 2020-02-15. The midnights strictly before the session then run from 16 February to
// 13 March, which is 14 + 13 = 27 days.
TEST(TIMEUTILES, AgeCountsYearsMonthsAndDaysStrictly) {
  struct Case {
    DateTime session, birthday;
    int years, months, days;
  } cases[] = {
      {At(2020, 5, 20, 12), At(2010, 3, 15), 10, 2, 5},
      {At(2020, 3, 15), At(2010, 3, 15), 10, 0, 0},  // on the birthday: not earlier, so the year counts
      {At(2020, 3, 15, 0, 0, 1), At(2010, 3, 15), 10, 0, 0},
      {At(2020, 3, 14), At(2010, 3, 15), 9, 11, 27},   // a day short: days from the day after the mark
      {At(2021, 3, 1, 12), At(2020, 1, 31), 1, 1, 1},  // the mark is clamped in February and stays clamped
  };
  for (const Case& c : cases) {
    // Starting at -1 exposes an output that GetAge leaves unwritten, since 0 is a valid expected
    // value.
    int y = -1, m = -1, d = -1;
    TIMEUTILES::GetAge(c.session, c.birthday, y, m, d);
    EXPECT_EQ(y, c.years);
    EXPECT_EQ(m, c.months);
    EXPECT_EQ(d, c.days);
  }
}

// Groups 1 to 3 have an age range. Other numbers still get the word in front, followed by the
// invalid mark.
TEST(TIMEUTILES, AgeLabelIsTheShapedWordAndTheGroup) {
  const std::string word = "\xEF\xBA\x94\xEF\xBB\xA8\xEF\xBA\xB3";
  struct Case {
    int group;
    const char* label;
  } cases[] = {{1, "(13)"},      {2, "(14-15)"},   {3, "(16-19)"},
               {0, "(Invalid)"}, {4, "(Invalid)"}, {-1, "(Invalid)"}};
  for (const Case& c : cases) EXPECT_EQ(TIMEUTILES::AgeName(c.group), word + " " + c.label);
}

TEST(TIMEUTILES, NowReadsTheClockInBothScales) {
  // This reading counts from the epoch and the next one from year one, so the epoch's own offset
  // in milliseconds is subtracted before they are compared.
  const int64_t before = TIMEUTILES::DateTimeToLong(DateTime::UtcNow());
  const int64_t sinceYearOne = TIMEUTILES::NowMillSecs();
  // A day either way covers every time zone; the point is the scale, not the instant.
  EXPECT_NEAR(double(sinceYearOne - DateTime::kEpochTicks / 10000), double(before), 86'400'000.0 * 1.1);
}

}  // namespace
}  // namespace hikaya
