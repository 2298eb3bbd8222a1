/*
 * Makes and checks pairing codes, tokens and user ids with libsodium. Pairing codes get a slow,
 * salted hash and are normalised both when hashed and when verified, so case, dashes and spaces do
 * not matter. Tokens get a fast digest instead. Init must succeed before the other methods are
 * used.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <mutex>

namespace hikaya_server {

namespace {
// OWASP's Argon2id floor (19 MiB, two passes): a pairing code of 80 random bits needs no
// more, and two hundred tablets signing in at once must not need gigabytes.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u << 20;

constexpr char kCodeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";  // no I, L, O, 0, 1

std::string hex(const unsigned char* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// Built once, on first use, so that call pays for an extra hash.
const std::string& dummyHash() {
  static const std::string hash = Secrets::HashPairingCode("not a code anyone holds");
  return hash;
}
}  // namespace

bool Secrets::Init() { return sodium_init() >= 0; }

std::string Secrets::NewPairingCode() {
  // Leaves out the terminating zero: 31 symbols, so sixteen of them carry about 79 bits.
  constexpr uint32_t n = sizeof kCodeAlphabet - 1;
  std::string code;
  for (int i = 0; i < 16; ++i) {
    if (i > 0 && i % 4 == 0) code.push_back('-');
    code.push_back(kCodeAlphabet[randombytes_uniform(n)]);
  }
  return code;
}

// "abcd-ef gh" becomes "ABCDEFGH"; other characters stay.
std::string Secrets::NormalisePairingCode(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (c == '-' || c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
  }
  return out;
}

std::string Secrets::HashPairingCode(std::string_view code) {
  const std::string normal = NormalisePairingCode(code);
  char out[crypto_pwhash_STRBYTES];
  // Fails when the memory cannot be had; the empty result must not be stored as a hash. The output
  // string carries its own salt and limits.
  if (crypto_pwhash_str(out, normal.data(), normal.size(), kOpsLimit, kMemLimit) != 0) return {};
  return out;
}

bool Secrets::VerifyPairingCode(const std::string& storedHash, std::string_view code) {
  const std::string normal = NormalisePairingCode(code);
  return crypto_pwhash_str_verify(storedHash.c_str(), normal.data(), normal.size()) == 0;
}

// Costs the same hashing as a real check, for when there is no stored hash.
void Secrets::VerifyAgainstNothing(std::string_view code) { (void)VerifyPairingCode(dummyHash(), code); }

std::string Secrets::NewToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

// Returns 32 raw bytes, not text. No salt is used, so equal tokens give equal digests and can be
// looked up by them.
std::string Secrets::TokenDigest(std::string_view token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Secrets::NewUserId() {
  unsigned char bytes[14];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

bool Secrets::SameSecret(std::string_view a, std::string_view b) {
  // Digests first: equal lengths for sodium_memcmp, and no hint of the secret's length.
  const std::string da = TokenDigest(a), db = TokenDigest(b);
  return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

}  // namespace hikaya_server
