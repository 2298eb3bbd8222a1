#pragma once
// Secrets on libsodium. Pairing codes are what a person types, so they are stored as
// Argon2id hashes; server codes and tokens are 256 random bits, for which an unkeyed
// BLAKE2b digest is enough to keep the stored column useless to whoever reads it.

#include <string>
#include <string_view>

namespace hikaya_server {

class Secrets {
 public:
  // False when libsodium cannot start (no random source): the server must not run then.
  static bool Init();

  // A code a parent or teacher reads out and types: 16 letters and digits from an alphabet
  // without look-alikes, in four groups ("K7QX-M3PA-9RTE-WH4C"), 80 bits.
  static std::string NewPairingCode();
  // Case and the dashes do not matter when a code is typed back.
  static std::string NormalisePairingCode(std::string_view typed);
  // Argon2id in libsodium's string form; empty text when hashing fails (out of memory).
  static std::string HashPairingCode(std::string_view code);
  static bool VerifyPairingCode(const std::string& storedHash, std::string_view code);
  // Spends the same time as a failed verification, for unknown account names.
  static void VerifyAgainstNothing(std::string_view code);

  // 64 lower-case hex digits.
  static std::string NewToken();
  // The digest a token or server code is stored and looked up by: 32 raw bytes.
  static std::string TokenDigest(std::string_view token);
  // A stable user id: 28 hex digits, random.
  static std::string NewUserId();
  // Compares secrets without leaking where they differ.
  static bool SameSecret(std::string_view a, std::string_view b);
};

}  // namespace hikaya_server
