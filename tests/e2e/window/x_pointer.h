#pragma once
#include <string>

namespace window_e2e {

// Puts the pointer of X display `name` in the top-left corner of its screen. False when the
// display cannot be opened.
bool MovePointerToCorner(const std::string& name);

}  // namespace window_e2e
