#pragma once
// Millisecond stamps, minute stamps, clock texts and ages.
//
// Two millisecond scales meet here: "since 0001-01-01" (NowMillSecs, GetMillSecs,
// MillSecsDateTime: plain ticks / 10000) and "since the epoch" (LongToDateTime,
// DateTimeToLong). They are not interchangeable; each helper says which it uses.

#include <cstdint>
#include <string>
#include <string_view>

#include "src/util/date_time.h"

namespace hikaya {

class TIMEUTILES {
 public:
  TIMEUTILES() = delete;

  // Since 0001-01-01 --------------------------------------------------------------------------
  // Milliseconds since 0001-01-01 00:00 local time, now.
  static int64_t NowMillSecs();
  static int64_t GetMillSecs(const DateTime& time) { return time.ticks / DateTime::kTicksPerMillisecond; }
  // Kind unspecified; values beyond the calendar stop at its ends.
  static DateTime MillSecsDateTime(int64_t milliseconds);

  // Since the epoch ---------------------------------------------------------------------------
  static DateTime LongToDateTime(int64_t milliseconds);  // kind UTC
  // The kind is ignored: a local time counts as if it were UTC. Rounded half to even.
  static int64_t DateTimeToLong(const DateTime& time);
  // The text read by DateTime::Parse. A text that is no date is logged as an error and
  // gives 0 (the epoch), never a stamp from some other date.
  static int64_t DateTimeToLong(std::string_view text);
  // Minutes, rounded half to even; beyond the int range the result saturates (the range
  // covers the years 1 to 6053 or so).
  static int DateTimeToInt(const DateTime& time);
  static DateTime IntToDateTime(int minutes);  // kind UTC

  // Texts ----------------------------------------------------------------------------------------
  // "05", "01:05" or "01:02:05" for a duration in seconds (t >= 0).
  static std::string TimeToStr(float seconds);
  // Full years, then months, then days from `birthday` to `sessionDate`; comparisons are
  // strict on the full date-times, so a birthday later today has not happened yet.
  static void GetAge(const DateTime& sessionDate, const DateTime& birthday, int& years, int& months,
                     int& days);
  // The age-group label shown on the profile form: "ﺔﻨﺳ (13)", "ﺔﻨﺳ (14-15)",
  // "ﺔﻨﺳ (16-19)" or "ﺔﻨﺳ (Invalid)". The word is stored already shaped and in visual order.
  static std::string AgeName(int ageGroup);
};

}  // namespace hikaya
