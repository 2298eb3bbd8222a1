/*
 * Builds a folder name from the tag, the process id and a counter, so that test programs running
 * side by side and several fixtures in one program get different folders.
 */
#include "tests/support/scratch_dir.h"

#include <atomic>
#include <unistd.h>

namespace testing_support {

ScratchDir::ScratchDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // A run that ended early may have left a folder under a reused process id.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form reports failure without a filesystem_error, which must not leave a
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
