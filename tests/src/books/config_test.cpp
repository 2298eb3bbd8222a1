// The device identifier and the MD5 helper behind it.
#include "src/books/config.h"

#include <gtest/gtest.h>

namespace hikaya {
namespace {

// Empty text gives an empty result and not the MD5 of zero bytes, so a missing identifier stays
// recognisable after hashing. The tests below depend on that.
TEST(Config, Md5OfNoTextOrEmptyTextIsEmptyOtherwiseLowerCaseHex) {
  EXPECT_EQ(Config::getMd5Hash(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(Config::getMd5Hash(""), "");
  EXPECT_EQ(Config::getMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Hashed as UTF-8 bytes: "بيت"
  const std::string digest = Config::getMd5Hash("\xD8\xA8\xD9\x8A\xD8\xAA");
  ASSERT_EQ(digest.size(), 32u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// An unreadable address file (nullopt) and an empty one differ: the first falls back to 32 zeros,
// which are hashed, the second gives an empty identifier. Of a readable file only the first line
// counts, so "A4:5e:60:C1:02:3F" and a second line become A45e60C1023F.
TEST(Config, PhoneIdentifierComesFromTheAndroidIdElseTheWifiAddressElseZeros) {
  struct Case {
    const char* why;
    std::string androidId;
    std::optional<std::string> wifiFile;
    std::string hashed;  // what the identifier is the MD5 of; "" for an empty identifier
  } cases[] = {
      {"android id wins", "9774d56d682e549c", std::string("aa:bb:cc:dd:ee:ff\n"), "9774d56d682e549c"},
      {"address without colons, case kept", "", std::string("A4:5e:60:C1:02:3F\nsecond line"),
       "A45e60C1023F"},
      {"unreadable address file", "", std::nullopt, "00000000000000000000000000000000"},
      {"empty address file", "", std::string(""), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Config::IdentifierFrom(c.androidId, c.wifiFile), Config::getMd5Hash(c.hashed)) << c.why;
}

TEST(Config, DesktopIdentifierIsTheMd5OfTheMachineId) {
  Config::SetMachineIdSource([] { return std::string("0123456789abcdef0123456789abcdef"); });
  EXPECT_EQ(Config::deviceUniqueIdentifier(), Config::getMd5Hash("0123456789abcdef0123456789abcdef"));
  // Changing the source changes the next answer, so the identifier is worked out at each call and
  // not remembered.
  Config::SetMachineIdSource([] { return std::string(); });
  EXPECT_EQ(Config::deviceUniqueIdentifier(), "");
  Config::SetMachineIdSource(nullptr);
}

}  // namespace
}  // namespace hikaya
