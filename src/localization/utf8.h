#pragma once
// UTF-8 <-> code points for the text code of this folder. Decoding never fails: every
// ill-formed sequence (stray continuation byte, truncated sequence, overlong form, encoded
// surrogate, value above U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart, the
// way browsers count them, so a damaged text still shows where it was damaged.

#include <string>
#include <string_view>

namespace hikaya::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Appends the code points of `text` to `out`; returns false when anything was replaced.
bool Decode(std::string_view text, std::u32string& out);
std::u32string Decode(std::string_view text);

// Code points that cannot be encoded (surrogates, above U+10FFFF) are written as U+FFFD.
void Append(char32_t c, std::string& out);
void Encode(std::u32string_view text, std::string& out);
std::string Encode(std::u32string_view text);

}  // namespace hikaya::utf8
