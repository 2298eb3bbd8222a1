// UTILES: texts, numbers, colours, colour bytes and time stamps.
#include "src/util/utiles.h"

#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "src/util/color_utiles.h"
#include "src/util/math_utiles.h"
#include "src/util/time_utiles.h"

namespace hikaya {
namespace {

// Narrows the view without copying. The casts matter because isspace is undefined for negative
// char values, which bytes above 0x7F can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be one decimal number that fits I. " 42 " gives 42, while "12x", "4
// 2" and, for int, "3000000000" give the fallback.
template <class I>
I ParseInteger(std::string_view text, I fallback) {
  text = Trim(text);
  // from_chars takes a leading '-' but not '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this test "+-5" would lose its plus and be read as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return fallback;
  }
  if (text.empty()) return fallback;
  I value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // from_chars stops quietly at the first character it cannot use, so the end position has to be
  // checked as well as the error.
  if (error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

// Writes the lowest byte first whatever the machine's own byte order: 1.0 has the bits 0x3F800000
// and is stored as 00 00 80 3F. The four bytes must already exist in out.
void PutFloat(std::vector<uint8_t>& out, size_t at, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) out[at + size_t(b)] = uint8_t(bits >> (8 * b));
}

float GetFloat(const std::vector<uint8_t>& in, size_t at) {
  uint32_t bits = 0;
  // Each byte is widened before the shift, so the top one can move up 24 places without
  // overflowing a signed int.
  for (int b = 0; b < 4; ++b) bits |= uint32_t(in[at + size_t(b)]) << (8 * b);
  return std::bit_cast<float>(bits);
}

}  // namespace

// [Text] ======================================================================================

int UTILES::ToInt(float value) { return RoundToEvenInt(value); }
int UTILES::ToInt(const char* text, int fallback) {
  // Null has to be caught here, as a string_view cannot be built from a null pointer.
  return text ? ToInt(std::string_view(text), fallback) : fallback;
}
int UTILES::ToInt(std::string_view text, int fallback) { return ParseInteger<int>(text, fallback); }
int64_t UTILES::ToLong(const char* text, int64_t fallback) {
  return text ? ToLong(std::string_view(text), fallback) : fallback;
}
int64_t UTILES::ToLong(std::string_view text, int64_t fallback) {
  return ParseInteger<int64_t>(text, fallback);
}

// Cuts towards zero, so the sign stays: -1.25 gives -0.25, where a floor would give 0.75.
float UTILES::Frec(float value) { return value - std::trunc(value); }
// NaN fails both comparisons and comes back as NaN.
float UTILES::Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

void UTILES::LogError(const engine::Component* component, std::string_view message) {
  engine::Debug::LogError(message, component);
}

// Gives the shortest text that reads back as the same float, independent of the locale. Widening
// to double first would turn 0.1 into a long run of digits, hence the separate overloads.
std::string UTILES::FloatText(float value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the string is built from the two pointers.
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string UTILES::FloatText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

uint32_t UTILES::ClockSeed() {
  // Keeps the low 32 bits of the tick count, the part that changes fastest.
  return uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void UTILES::LogIndexError(int index) {
  engine::Debug::LogError("index out of the range" + std::to_string(index));
}

// [Colours] ===================================================================================

std::string UTILES::ToGUIHex(const engine::Color32& color) { return COLORUTILES::ColorToHex(color); }
std::string UTILES::ToGUIHex(const engine::Color& color) { return ToGUIHex(COLORUTILES::ToColor32(color)); }

int32_t UTILES::ToArgb(const engine::Color& color) {
  const engine::Color32 c = COLORUTILES::ToColor32(color);
  // Alpha takes the top byte, then red, green and blue. Bytes of 255, 255, 0 and 0 pack to
  // 0xFFFF0000, which reads as -65536 once signed.
  const uint32_t packed = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
  return std::bit_cast<int32_t>(packed);
}

std::string UTILES::Coloring(std::string_view text, const engine::Color32& color) {
  // Empty text stays empty instead of becoming a pair of tags around nothing.
  if (text.empty()) return std::string(text);
  return "<color=" + ToGUIHex(color) + ">" + std::string(text) + "</color>";
}

std::string UTILES::Coloring(std::string_view text, const engine::Color& color) {
  return Coloring(text, COLORUTILES::ToColor32(color));
}

std::string UTILES::Styling(std::string_view text, FontStyle style) {
  const std::string t(text);
  if (t.empty()) return t;
  switch (style) {
    case FontStyle::Bold:
      return "<b>" + t + "</b>";
    case FontStyle::Italic:
      return "<i>" + t + "</i>";
    case FontStyle::BoldAndItalic:
      return "<b><i>" + t + "</i></b>";
    default:
      return t;  // normal, and values no style has
  }
}

std::string UTILES::Styling(std::string_view text, bool bold, bool italic) {
  // The sum relies on the numbering of FontStyle: 0 for normal, 1 for bold, 2 for italic and 3 for
  // both.
  return Styling(text, FontStyle((bold ? 1 : 0) + (italic ? 2 : 0)));
}

std::string UTILES::Styling(std::string_view text, const engine::Color32& color, bool bold, bool italic) {
  if (text.empty()) return std::string(text);
  // Colour goes on first, so its tags end up inside the style tags: bold text reads
  // <b><color=...>text</color></b>.
  return Styling(Coloring(text, color), bold, italic);
}

void UTILES::SetAlpha(engine::Graphic* graphic, float alpha) {
  if (!alive(graphic)) return;
  engine::Color c = graphic->color();
  // Only alpha changes; it is passed on as given, without clamping to 0..1.
  c.a = alpha;
  graphic->setColor(c);
}

// [Bytes, time] ===============================================================================

std::optional<std::vector<uint8_t>> UTILES::Serialize(const std::vector<engine::Color>* colors) {
  // A null list gives none without a log entry, unlike an empty list, which gives the two count
  // bytes.
  if (!colors) return std::nullopt;
  return Serialize(*colors);
}

// The layout is a two-byte count, low byte first, then 16 bytes per colour as four floats in the
// order r, g, b, a. Three colours take 50 bytes. DeserializeColor reads the same layout, so the
// two must change together.
std::optional<std::vector<uint8_t>> UTILES::Serialize(const std::vector<engine::Color>& colors) {
  // The count has only two bytes, so the limit must not go above 65535.
  if (colors.size() > size_t(kMaxSerializedColors)) {
    engine::Debug::LogError("cannot serialize " + std::to_string(colors.size()) + " colours, at most " +
                            std::to_string(kMaxSerializedColors) + " fit");
    return std::nullopt;
  }
  std::vector<uint8_t> out(2 + 16 * colors.size(), 0);
  // 300 colours are 0x012C and give the bytes 2C 01.
  out[0] = uint8_t(colors.size() & 0xFF);
  out[1] = uint8_t(colors.size() >> 8);
  for (size_t i = 0; i < colors.size(); ++i) {
    const size_t at = 2 + 16 * i;
    PutFloat(out, at, colors[i].r);
    PutFloat(out, at + 4, colors[i].g);
    PutFloat(out, at + 8, colors[i].b);
    PutFloat(out, at + 12, colors[i].a);
  }
  return out;
}

std::optional<std::vector<engine::Color>> UTILES::DeserializeColor(const std::vector<uint8_t>* bytes) {
  if (!bytes || bytes->size() < 2) {
    engine::Debug::LogError("cannot read colours from " + std::to_string(bytes ? bytes->size() : 0) +
                            " bytes, the count needs 2");
    return std::nullopt;
  }
  const size_t count = size_t((*bytes)[0]) | size_t((*bytes)[1]) << 8;
  // Sized by the stored count, so colours that the data does not reach stay transparent black and
  // the indices still match.
  std::vector<engine::Color> colors(count, engine::Color(0, 0, 0, 0));
  size_t read = 0;
  for (; read < count; ++read) {
    const size_t at = 2 + 16 * read;
    // A colour cut off in the middle is dropped whole. With a count of 3 and 40 bytes, the colours
    // at 2 and 18 fit, the one at 34 would need 50, and reading stops at 2.
    if (at + 16 > bytes->size()) break;
    colors[read] = {GetFloat(*bytes, at), GetFloat(*bytes, at + 4), GetFloat(*bytes, at + 8),
                    GetFloat(*bytes, at + 12)};
  }
  if (read < count)
    engine::Debug::LogError("colour data holds " + std::to_string(read) + " of its " + std::to_string(count) +
                            " colours");
  return colors;
}

DateTime UTILES::UnixTimeStampToDateTime(int64_t milliseconds) {
  // Checked before adding: the sum itself must not overflow, and a stamp beyond the
  // calendar must not quietly become its first or last day.
  constexpr int64_t kMinMs = (DateTime::kMinTicks - DateTime::kEpochTicks) / DateTime::kTicksPerMillisecond;
  // Division cuts towards zero, so both limits fall on or just inside the calendar's ends.
  constexpr int64_t kMaxMs = (DateTime::kMaxTicks - DateTime::kEpochTicks) / DateTime::kTicksPerMillisecond;
  if (milliseconds < kMinMs || milliseconds > kMaxMs) {
    engine::Debug::LogError("time stamp " + std::to_string(milliseconds) + " ms is outside the calendar");
    return DateTime::Epoch();
  }
  // The stamp counts from the epoch in UTC, and the conversion to local time comes after the
  // addition.
  return DateTime::Epoch().AddMilliseconds(milliseconds).ToLocalTime();
}

// Takes UTC because DateTimeToLong ignores the kind, and a local time would shift the stamp by the
// zone's offset.
int64_t UTILES::GetNow() { return TIMEUTILES::DateTimeToLong(DateTime::UtcNow()); }

}  // namespace hikaya
