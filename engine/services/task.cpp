/*
 * Maps each task status to a fixed lowercase word, and a value outside the enumeration to a
 * question mark.
 */
#include "engine/services/task.h"

namespace engine {

const char* ToString(TaskStatus status) {
  switch (status) {
    case TaskStatus::Pending:
      return "pending";
    case TaskStatus::Succeeded:
      return "succeeded";
    case TaskStatus::Faulted:
      return "faulted";
    case TaskStatus::Cancelled:
      return "cancelled";
  }
  return "?";
}

}  // namespace engine
