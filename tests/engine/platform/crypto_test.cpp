/*
 * Checks MD5 hex digests and Base64 coding against fixed vectors, sharing no state between tests.
 * Base64 vectors run in both directions, and a refused decode gives an empty optional, which keeps
 * it apart from the valid empty result of decoding "".
 */
#include "engine/platform/crypto.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Md5, MatchesTheReferenceSuite) {
  // The test suite printed with the MD5 reference implementation.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(Md5::HexDigest(input), digest) << '"' << input << '"';
}

TEST(Md5, HashesBytesAsGivenIncludingUtf8AndNul) {
  // The explicit length matters: a bare "\0" literal would convert to an empty string and give the
  // digest of no input.
  EXPECT_EQ(Md5::HexDigest(std::string("\0", 1)), "93b885adfe0da089cdf634904fd59f71");
  // Arabic text is hashed as its UTF-8 bytes.
  EXPECT_EQ(Md5::HexDigest("\xd8\xb9"), Md5::HexDigest(std::string{'\xd8', '\xb9'}));
  EXPECT_EQ(Md5::HexDigest("\xd8\xb9").size(), 32u);
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64::Encode(plain), encoded);
    EXPECT_EQ(Base64::Decode(encoded), std::optional<std::string>(plain)) << encoded;
  }
  // The length of 5 keeps the leading NUL. The bits of 00 ff fe split into 0, 15, 63 and 62, so
  // both '/' and '+' appear in the encoded text.
  const std::string binary("\x00\xff\xfe\x80\x01", 5);
  EXPECT_EQ(Base64::Encode(binary), "AP/+gAE=");
  EXPECT_EQ(Base64::Decode("AP/+gAE="), binary);
}

TEST(Base64, RefusesTextThatIsNotCanonical) {
  // "Zh==" would yield the same byte as "Zg==" if its unused low bits were dropped: 'g' is 100000
  // and 'h' is 100001. Refusing it leaves one accepted spelling per value; "Zm9=" and "QUJDRB=="
  // fail for the same reason.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zg=a", "Z=g=", "Zm9v\n", " Zm9v", "Zm9v!A==", "Zm-v",
                          "====", "Zh==", "Zm9=", "QUJDRB=="})
    EXPECT_EQ(Base64::Decode(bad), std::nullopt) << '"' << bad << '"';
}

}  // namespace
}  // namespace engine
