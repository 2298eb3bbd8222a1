/*
 * Converts between date-times and whole millisecond or minute stamps, and turns durations and ages
 * into numbers and text. The conversions work on ticks, counted either from the calendar's start
 * or from the epoch.
 */
#include "src/util/time_utiles.h"

#include <limits>

#include "engine/platform/log.h"
#include "src/util/math_utiles.h"

namespace hikaya {
namespace {

// Pads but does not cut: 7 gives "07" and 120 stays "120".
std::string TwoDigits(int value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

}  // namespace

int64_t TIMEUTILES::NowMillSecs() { return GetMillSecs(DateTime::Now()); }

DateTime TIMEUTILES::MillSecsDateTime(int64_t milliseconds) {
  return DateTime(0, DateTimeKind::Unspecified).AddMilliseconds(milliseconds);
}

DateTime TIMEUTILES::LongToDateTime(int64_t milliseconds) {
  return DateTime::Epoch().AddMilliseconds(milliseconds);
}

int64_t TIMEUTILES::DateTimeToLong(const DateTime& time) {
  return DivideRoundHalfEven(time.ticks - DateTime::kEpochTicks, DateTime::kTicksPerMillisecond);
}

int64_t TIMEUTILES::DateTimeToLong(std::string_view text) {
  auto parsed = DateTime::Parse(text);
  if (!parsed) {
    engine::Debug::LogError("cannot read a date-time from \"" + std::string(text) + "\"");
    return 0;
  }
  return DateTimeToLong(*parsed);
}

int TIMEUTILES::DateTimeToInt(const DateTime& time) {
  const int64_t minutes = DivideRoundHalfEven(time.ticks - DateTime::kEpochTicks, DateTime::kTicksPerMinute);
  // Compared while still 64 bits wide, since narrowing first would lose the overflow.
  if (minutes > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (minutes < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(minutes);
}

DateTime TIMEUTILES::IntToDateTime(int minutes) { return DateTime::Epoch().AddMinutes(minutes); }

std::string TIMEUTILES::TimeToStr(float seconds) {
  // Rounded once, before the split, so that hours, minutes and seconds all come from the same
  // whole number.
  const int n = RoundToEvenInt(seconds);
  const int hours = n / 3600;
  const int minutes = n / 60 - hours * 60;
  const int secs = n % 60;
  // Tests the total rather than the minutes, so 3605 keeps its zero minutes and gives "01:00:05".
  if (n >= 3600) return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
  if (minutes > 0) return TwoDigits(minutes) + ":" + TwoDigits(secs);
  return TwoDigits(secs);
}

// From 10 March 2010 at midnight to 25 May 2020 at noon gives 10 years, 2 months and 15 days.
void TIMEUTILES::GetAge(const DateTime& sessionDate, const DateTime& birthday, int& years, int& months,
                        int& days) {
  years = sessionDate.year() - birthday.year();
  // The difference of the calendar years is one too many while this year's birthday is still
  // ahead.
  if (sessionDate < birthday.AddYears(years)) --years;

  // Months are added to the running mark, not to the birthday: a day clamped at a short
  // month's end stays clamped, which is how the counted ages were always computed.
  DateTime mark = birthday.AddYears(years);
  months = 0;
  for (;;) {
    mark = mark.AddMonths(1);
    if (!(mark < sessionDate)) break;
    ++months;
  }
  // The loop stops one step too far, so the mark goes back a month before days are counted.
  mark = mark.AddMonths(-1);

  days = 0;
  mark = mark.AddDays(1);
  while (mark < sessionDate) {
    ++days;
    mark = mark.AddDays(1);
  }
}

std::string TIMEUTILES::AgeName(int ageGroup) {
  // Stays in place for group numbers outside 1 to 3.
  const char* label = "Invalid";
  switch (ageGroup) {
    case 1:
      label = "13";
      break;
    case 2:
      label = "14-15";
      break;
    case 3:
      label = "16-19";
      break;
    default:
      break;
  }
  // U+FE94 U+FEE8 U+FEB3: the word for "year", final/medial/initial forms in drawing order.
  return std::string("\xEF\xBA\x94\xEF\xBB\xA8\xEF\xBA\xB3 (") + label + ")";
}

}  // namespace hikaya
