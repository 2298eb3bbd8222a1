#pragma once
#include <string>

#include "tests/e2e/hikaya_process.h"

namespace window_e2e {

// Puts the pointer of X display `name` in the top-left corner of its screen. False when the
// display cannot be opened.
bool MovePointerToCorner(const std::string& name);

// What the mapped top-level window titled `title` shows on X display `name`, read from the
// display itself: the frame the program presented, not its own idea of it. Empty when
// there is no such window.
testing_support::Pixels ShownPixels(const std::string& name, const std::string& title);

}  // namespace window_e2e
