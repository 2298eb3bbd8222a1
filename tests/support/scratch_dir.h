#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh, empty folder under the system temp folder, removed when the fixture ends.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag = "hikaya");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
