// The generators' work spread over a few threads. They run inside the build, beside its other
// jobs, so three workers keep them quick without taking the machine.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace content {

// Calls `job(i)` once for every i below `count`, on up to three threads at once, and returns
// the errors the calls gave (the non-empty texts), sorted so a build's output is the same
// from run to run.
std::vector<std::string> RunJobs(size_t count, const std::function<std::string(size_t)>& job);

}  // namespace content
