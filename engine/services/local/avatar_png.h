#pragma once
// A small picture for a local account: a disc in a colour of the account's own on a pale
// ground, written as an uncompressed PNG so no image library is needed this low down.

#include <string>

namespace engine {

// PNG bytes of an 8-bit RGB image; `rgb` holds width * height * 3 bytes, row by row.
std::string EncodePng(int width, int height, const std::string& rgb);
std::string AvatarPngFor(const std::string& account, int size = 48);

}  // namespace engine
