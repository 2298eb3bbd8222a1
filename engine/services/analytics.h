#pragma once
// Analytics: custom events by name.

#include <string>
#include <utility>
#include <vector>

#include "engine/services/task.h"

namespace engine {

class Analytics {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  virtual ~Analytics() = default;
  // Event names are 1 to 40 letters, digits and underscores, starting with a letter
  // ("English"); anything else is refused with a logged error. Nobody needs to wait for
  // the task; tests do.
  virtual Task<> LogEvent(const std::string& name, const Parameters& parameters = {}) = 0;
};

}  // namespace engine
