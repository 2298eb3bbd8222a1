#pragma once
// Config: the device identifier that a player who never signed in is known by, and the
// MD5 helper behind it.
//
//   std::string id = hikaya::Config::deviceUniqueIdentifier();  // 32 hex digits, or ""

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hikaya {

class Config {
 public:
  Config() = delete;

  // The display name of a player who is not signed in.
  static constexpr const char* DefaultUserName = "Guest";
  // Hashed when a phone has neither an Android id nor a readable Wi-Fi address.
  static constexpr const char* kNoAddress = "00000000000000000000000000000000";

  // The MD5 (RFC 1321) of the text's UTF-8 bytes as 32 lower-case hex digits; the empty
  // text for no text or an empty one.
  static std::string getMd5Hash(const char* input);
  static std::string getMd5Hash(std::string_view input);

  // The device identifier: 32 lower-case hex digits, or "" when there is nothing to hash.
  // On the desktop it is the MD5 of the machine id, stable for the installation.
  static std::string deviceUniqueIdentifier();

  // What a phone hashes: its Android id when it has one; else the first line of its Wi-Fi
  // address file without the ":" (nothing when the file cannot be read gives the 32 zeros).
  static std::string IdentifierFrom(std::string_view androidId,
                                    const std::optional<std::string>& wifiAddressFile);

  // Replaces where the machine id comes from (tests); an empty function restores the
  // platform's.
  static void SetMachineIdSource(std::function<std::string()> source);
};

}  // namespace hikaya
