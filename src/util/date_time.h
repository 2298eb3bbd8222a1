#pragma once
// A calendar date and time counted in 100-nanosecond ticks from 0001-01-01 00:00:00, with a
// kind (UTC, local or unspecified). The helpers of TIMEUTILES and UTILES compute with it;
// millisecond values stored elsewhere (profile stamps, cloud metadata) convert through it.
//
// Ticks, not seconds: the stored and exchanged millisecond values were defined as tick
// arithmetic, and only integer ticks reproduce them exactly (rounding included).

#include <cstdint>
#include <optional>
#include <string_view>

namespace hikaya {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 600'000'000;
  static constexpr int64_t kTicksPerDay = 864'000'000'000;
  static constexpr int64_t kMinTicks = 0;                          // 0001-01-01 00:00:00
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t kEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  constexpr DateTime() = default;
  constexpr DateTime(int64_t ticks_, DateTimeKind kind_ = DateTimeKind::Unspecified)
      : ticks(ticks_), kind(kind_) {}

  // Construction ---------------------------------------------------------------------------------
  // Fields outside the calendar (month 13, 31 April, hour 24...) give nothing.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0,
                                           DateTimeKind kind = DateTimeKind::Unspecified);
  static constexpr DateTime Epoch() { return {kEpochTicks, DateTimeKind::Utc}; }
  static DateTime UtcNow();
  static DateTime Now();  // local time
  // Parses the formats we accept for dates typed or stored as text: ISO 8601
  // ("2020-05-20", "2020-05-20 12:30", "2020-05-20T12:30:45.250", an optional "Z" or
  // "+hh:mm" offset, which makes the result UTC) and the invariant "05/20/2020 12:30:45".
  static std::optional<DateTime> Parse(std::string_view text);

  // Calendar fields -------------------------------------------------------------------------------
  int year() const;
  int month() const;  // 1..12
  int day() const;    // 1..31
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  // Arithmetic ------------------------------------------------------------------------------------
  // Results beyond the calendar's range stop at its first or last tick rather than wrap:
  // a wrapped date would silently point decades away.
  DateTime AddTicks(int64_t delta) const;
  DateTime AddMilliseconds(int64_t ms) const;
  DateTime AddMinutes(int64_t minutes) const;
  DateTime AddDays(int64_t days) const;
  // Keeps the day of month unless the target month is shorter; then its last day.
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const { return AddMonths(years * 12); }

  // Kinds -----------------------------------------------------------------------------------------
  // UTC → local with the system's time zone rules for that date; others are relabelled.
  DateTime ToLocalTime() const;
  DateTime ToUniversalTime() const;

  // Ordering ignores the kind, as the tick values alone decide.
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
  friend constexpr auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks <=> b.ticks; }
};

// Integer division rounded to the nearest, halves to the even quotient (divisor > 0).
int64_t DivideRoundHalfEven(int64_t value, int64_t divisor);

}  // namespace hikaya
