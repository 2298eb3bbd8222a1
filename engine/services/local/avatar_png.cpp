/*
 * Paints a disc in a colour derived from the account name and serialises it as PNG without a
 * compressor. AvatarPngFor takes the colour from the MD5 digest, fills an RGB buffer and passes it
 * to EncodePng, which writes the signature and then three chunks. Two checksums are involved:
 * crc32 closes a chunk, an Adler-32 closes the zlib stream inside IDAT.
 */
#include "engine/services/local/avatar_png.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/platform/crypto.h"

namespace engine {

namespace {

uint32_t crc32(const std::string& bytes, size_t from) {
  // Built once, at the first call, so the loop below handles a whole byte per step instead of
  // eight single bits.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ uint8_t(bytes[i])) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  // The CRC covers the type and the data but not the length, so the start is taken after the
  // length is written.
  size_t start = out.size();
  out.append(type, 4);
  out += data;
  put32(out, crc32(out, start));
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgb) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  chunk(png, "IHDR", header);

  // The image data: each row starts with filter byte 0; zlib with stored (uncompressed)
  // blocks of at most 65535 bytes.
  std::string raw;
  const size_t rowBytes = size_t(width) * 3;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(rgb, size_t(y) * rowBytes, rowBytes);
  }
  std::string z("\x78\x01", 2);
  // 48 x 48 pixels give 48 * 145 = 6960 bytes: one final block, its length written low byte first
  // as 30 1b, then the complement cf e4. The pos == 0 test gives empty input a final block too,
  // which deflate requires.
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    z.push_back(char(n & 0xff));
    z.push_back(char(n >> 8));
    z.push_back(char(~n & 0xff));
    z.push_back(char((~n >> 8) & 0xff));
    z.append(raw, pos, n);
    pos += n;
    if (last) break;
  }
  // Adler-32 runs over the unpacked rows, filter bytes included, not over the block headers in z.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

std::string AvatarPngFor(const std::string& account, int size) {
  // The colour comes from the name's digest: the same account always looks the same.
  std::string digest = Md5::HexDigest(account);
  // Two hex digits make a channel: 00 gives 64 and ff gives 64 + 127 = 191, so the disc stays
  // darker than the ground.
  auto channel = [&](int i) {
    return uint8_t(64 + std::stoi(digest.substr(size_t(i) * 2, 2), nullptr, 16) / 2);
  };
  const uint8_t r = channel(0), g = channel(1), b = channel(2);
  std::string rgb(size_t(size) * size_t(size) * 3, '\0');
  const float c = (size - 1) / 2.0f, radius = size * 0.42f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool inside = (x - c) * (x - c) + (y - c) * (y - c) <= radius * radius;
      size_t i = (size_t(y) * size_t(size) + size_t(x)) * 3;
      rgb[i] = char(inside ? r : 236);
      rgb[i + 1] = char(inside ? g : 236);
      rgb[i + 2] = char(inside ? b : 240);
    }
  return EncodePng(size, size, rgb);
}

}  // namespace engine
