/*
 * Derives a device identifier by hashing a machine id, or the ids a phone offers, with MD5. The
 * hashing ends in the string_view overload of getMd5Hash, which keeps empty input empty, so a
 * missing id stays recognisable instead of turning into a valid-looking digest.
 */
#include "src/books/config.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/platform/crypto.h"

namespace hikaya {
namespace {

// A function-local static is built on first use, so a source can be set even from another file's
// static initialisation.
std::function<std::string()>& MachineIdSource() {
  static std::function<std::string()> source;
  return source;
}

}  // namespace

std::string Config::getMd5Hash(const char* input) {
  return input ? getMd5Hash(std::string_view(input)) : std::string();
}

std::string Config::getMd5Hash(std::string_view input) {
  if (input.empty()) return {};
  return engine::Md5::HexDigest(input);
}

std::string Config::deviceUniqueIdentifier() {
  const auto& source = MachineIdSource();
  return getMd5Hash(source ? source() : engine::Application::machineId());
}

std::string Config::IdentifierFrom(std::string_view androidId,
                                   const std::optional<std::string>& wifiAddressFile) {
  if (!androidId.empty()) return getMd5Hash(androidId);
  std::string text = kNoAddress;
  if (wifiAddressFile) {
    // Without a newline find gives npos and the whole text is taken. "aa:bb:cc\r\n" ends up as
    // "aabbcc"; an empty first line gives "", not the hash of the zeros.
    text = wifiAddressFile->substr(0, wifiAddressFile->find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
  text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
  return getMd5Hash(text);
}

void Config::SetMachineIdSource(std::function<std::string()> source) {
  MachineIdSource() = std::move(source);
}

}  // namespace hikaya
