/*
 * Implements calendar dates on a single tick count: fields are packed into ticks by FromParts and
 * unpacked again by dividing. The date half goes through a day number, converted by DaysFromCivil
 * and CivilFromDays, while the time of day is the remainder within a day. Arithmetic runs in 128
 * bits and is saturated into the calendar's range before it is stored. Parse reads text with a
 * small cursor and hands the fields to FromParts for validation, and the local-time conversions
 * ask the system for the zone offset at a given instant.
 */
#include "src/util/date_time.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <limits>

namespace hikaya {
namespace {

// Wide enough for any sum or product of tick values; saturated back into range.
__extension__ typedef __int128 Wide;

// Days from 0001-01-01 to the given proleptic Gregorian date (Hinnant's civil algorithm,
// shifted from its 1970 origin).
constexpr int64_t kDaysTo1970 = 719'162;

// Counts years from March, so that the leap day is the last day of a year and month lengths follow
// one formula. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
// 146097 + 135080 - 719468 is 0, and adding kDaysTo1970 gives 719162.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kDaysTo1970;
}

struct Civil {
  int year, month, day;
};

// The inverse of DaysFromCivil. It also works in years that begin in March, with mp 0 for March
// and 11 for February, so January and February need one added to the year at the end.
Civil CivilFromDays(int64_t days) {
  const int64_t z = days - kDaysTo1970 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(yoe + era * 400 + (m <= 2)), m, d};
}

int64_t Saturate(Wide ticks) {
  if (ticks < DateTime::kMinTicks) return DateTime::kMinTicks;
  if (ticks > DateTime::kMaxTicks) return DateTime::kMaxTicks;
  return int64_t(ticks);
}

// The local time zone's offset from UTC, in seconds, at a UTC instant.
int64_t LocalOffsetSecondsAt(int64_t utcTicks) {
  // Ticks become seconds since 1970, the unit time_t uses here. If the system cannot convert the
  // instant, the offset is 0 and local time equals UTC.
  const Wide seconds = (Wide(utcTicks) - DateTime::kEpochTicks) / DateTime::kTicksPerSecond;
  std::time_t t = std::time_t(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

// Small cursor over a date text.
struct Reader {
  std::string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  bool eat(char c) {
    if (i < s.size() && s[i] == c) return ++i, true;
    return false;
  }
  // Exactly `min`..`max` digits.
  bool number(int min, int max, int& out) {
    // Digits are consumed even when there are too few of them, so a caller that wants to try
    // another format must put the position back itself. Digits beyond max stay unread for the next
    // step.
    size_t start = i;
    int value = 0;
    while (i < s.size() && i - start < size_t(max) && std::isdigit(static_cast<unsigned char>(s[i])))
      value = value * 10 + (s[i++] - '0');
    out = value;
    return i - start >= size_t(min);
  }
  // A space and then a digit: the time part of "date time"; eats the space.
  bool timeFollows() {
    // Looking ahead to the digit keeps trailing spaces from being taken for the start of a time.
    if (i + 1 < s.size() && s[i] == ' ' && std::isdigit(static_cast<unsigned char>(s[i + 1])))
      return ++i, true;
    return false;
  }
  void skipSpaces() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
};

// hh:mm[:ss[.fraction]] after the date.
bool ReadTime(Reader& r, int& h, int& mi, int& sec, int64_t& fractionTicks) {
  if (!r.number(1, 2, h) || !r.eat(':') || !r.number(2, 2, mi)) return false;
  sec = 0;
  fractionTicks = 0;
  if (r.eat(':')) {
    if (!r.number(2, 2, sec)) return false;
    if (r.eat('.')) {
      // The first fraction digit is worth a tenth of a second and each further one a tenth of
      // that: ".250" gives 2 * 1,000,000 + 5 * 100,000 = 2,500,000 ticks. After seven digits the
      // scale is 0, so further digits are accepted but add nothing.
      int64_t scale = DateTime::kTicksPerSecond / 10;
      size_t start = r.i;
      while (!r.done() && std::isdigit(static_cast<unsigned char>(r.s[r.i]))) {
        fractionTicks += (r.s[r.i] - '0') * scale;
        scale /= 10;
        ++r.i;
      }
      if (r.i == start) return false;
    }
  }
  return true;
}

}  // namespace

int64_t DivideRoundHalfEven(int64_t value, int64_t divisor) {
  int64_t q = value / divisor;
  int64_t rem = value % divisor;
  // For -5 / 2 the language gives quotient -2 and remainder -1; this makes them -3 and 1. That is
  // an exact half with an odd quotient, so the result goes up to -2.
  if (rem < 0) {  // floor division keeps the remainder in [0, divisor)
    rem += divisor;
    --q;
  }
  const int64_t twice = rem * 2;
  if (twice > divisor || (twice == divisor && (q & 1) != 0)) ++q;
  return q;
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
  // The month is tested before DaysInMonth is called, and the day limit depends on the year
  // through 29 February.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  const int64_t days = DaysFromCivil(year, month, day);
  const int64_t ticks = days * kTicksPerDay + hour * 36'000'000'000LL + minute * kTicksPerMinute +
                        second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
  return DateTime(ticks, kind);
}

DateTime DateTime::UtcNow() {
  using namespace std::chrono;
  // Nanoseconds divided by 100 are ticks, counted from the 1970 epoch.
  const auto since = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return {Saturate(Wide(kEpochTicks) + since / 100), DateTimeKind::Utc};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

std::optional<DateTime> DateTime::Parse(std::string_view text) {
  Reader r{text};
  r.skipSpaces();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  int64_t fraction = 0;
  bool utc = false;
  int64_t offsetSeconds = 0;
  const size_t start = r.i;
  // "05/20/2020" fails here after two digits, and the other branch starts again from the saved
  // position.
  if (r.number(4, 4, y) && r.eat('-')) {
    // ISO 8601
    if (!r.number(2, 2, mo) || !r.eat('-') || !r.number(2, 2, d)) return std::nullopt;
    if (r.eat('T') || r.timeFollows()) {
      if (!ReadTime(r, h, mi, sec, fraction)) return std::nullopt;
    }
    if (r.eat('Z')) {
      utc = true;
    } else if (r.i < r.s.size() && (r.s[r.i] == '+' || r.s[r.i] == '-')) {
      const int sign = r.s[r.i++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!r.number(2, 2, oh) || !r.eat(':') || !r.number(2, 2, om) || oh > 23 || om > 59)
        return std::nullopt;
      utc = true;
      offsetSeconds = sign * (oh * 3600 + om * 60);
    }
  } else {
    // Invariant month/day/year
    r.i = start;
    if (!r.number(1, 2, mo) || !r.eat('/') || !r.number(1, 2, d) || !r.eat('/') || !r.number(4, 4, y))
      return std::nullopt;
    if (r.timeFollows()) {
      if (!ReadTime(r, h, mi, sec, fraction)) return std::nullopt;
    }
  }
  r.skipSpaces();
  if (!r.done()) return std::nullopt;
  // The fraction is added afterwards, since FromParts takes only whole milliseconds and would lose
  // the finer ticks.
  auto parts = FromParts(y, mo, d, h, mi, sec, 0, utc ? DateTimeKind::Utc : DateTimeKind::Unspecified);
  if (!parts) return std::nullopt;
  // Subtracting the offset turns the written time into UTC: 12:30+02:00 becomes 10:30.
  const Wide ticks = Wide(parts->ticks) + fraction - Wide(offsetSeconds) * kTicksPerSecond;
  // Unlike the Add methods, a date pushed out of range by its offset is refused, not saturated.
  if (ticks < kMinTicks || ticks > kMaxTicks) return std::nullopt;
  return DateTime(int64_t(ticks), parts->kind);
}

int DateTime::year() const { return CivilFromDays(ticks / kTicksPerDay).year; }
int DateTime::month() const { return CivilFromDays(ticks / kTicksPerDay).month; }
int DateTime::day() const { return CivilFromDays(ticks / kTicksPerDay).day; }
// Tick 0 is a midnight, so remainders give the time fields directly. At 12:30:45 the day's
// remainder is 45,045 seconds: 12 whole hours, then 1,845 seconds left for 30 minutes, then 45.
int DateTime::hour() const { return int(ticks % kTicksPerDay / 36'000'000'000LL); }
int DateTime::minute() const { return int(ticks % 36'000'000'000LL / kTicksPerMinute); }
int DateTime::second() const { return int(ticks % kTicksPerMinute / kTicksPerSecond); }
int DateTime::millisecond() const { return int(ticks % kTicksPerSecond / kTicksPerMillisecond); }

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Zero days for an invalid month also protects the table lookup below.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Widening before the addition keeps a huge delta from overflowing 64 bits before Saturate can
// limit it.
DateTime DateTime::AddTicks(int64_t delta) const { return {Saturate(Wide(ticks) + delta), kind}; }
DateTime DateTime::AddMilliseconds(int64_t ms) const {
  return {Saturate(Wide(ticks) + Wide(ms) * kTicksPerMillisecond), kind};
}
DateTime DateTime::AddMinutes(int64_t minutes) const {
  return {Saturate(Wide(ticks) + Wide(minutes) * kTicksPerMinute), kind};
}
DateTime DateTime::AddDays(int64_t days) const {
  return {Saturate(Wide(ticks) + Wide(days) * kTicksPerDay), kind};
}

DateTime DateTime::AddMonths(int months) const {
  const Civil c = CivilFromDays(ticks / kTicksPerDay);
  // Months are numbered in one running count so that year changes need no special case. 31 January
  // 2020 plus one month gives 24241, which is year 2020 and month 2, and the day is cut from 31 to
  // 29.
  const int64_t index = int64_t(c.year) * 12 + (c.month - 1) + months;
  const int64_t y = index >= 0 ? index / 12 : (index - 11) / 12;
  const int m = int(index - y * 12) + 1;
  if (y < 1) return {kMinTicks, kind};
  if (y > 9999) return {kMaxTicks, kind};
  const int d = std::min(c.day, DaysInMonth(int(y), m));
  return {DaysFromCivil(y, m, d) * kTicksPerDay + ticks % kTicksPerDay, kind};
}

DateTime DateTime::ToLocalTime() const {
  if (kind == DateTimeKind::Local) return *this;
  const int64_t offset = LocalOffsetSecondsAt(ticks);
  return {Saturate(Wide(ticks) + Wide(offset) * kTicksPerSecond), DateTimeKind::Local};
}

DateTime DateTime::ToUniversalTime() const {
  if (kind == DateTimeKind::Utc) return *this;
  // The offset depends on the UTC instant we are looking for; one correction step settles
  // it everywhere but inside the hour a clock change skips or repeats.
  int64_t guess = Saturate(Wide(ticks) - Wide(LocalOffsetSecondsAt(ticks)) * kTicksPerSecond);
  // The correction starts again from the original ticks, not from the first guess. If clocks go
  // from +1 to +2 at 01:00 UTC, local 01:30 that day is first read with +2, giving 23:30 the day
  // before; the offset there is +1, so the result is 00:30 UTC.
  guess = Saturate(Wide(ticks) - Wide(LocalOffsetSecondsAt(guess)) * kTicksPerSecond);
  return {guess, DateTimeKind::Utc};
}

}  // namespace hikaya
