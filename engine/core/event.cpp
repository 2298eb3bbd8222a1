/*
 * Keeps one process-wide invoker pointer and passes UIEvent's wired-listener calls to it, so
 * events need no knowledge of reflection.
 */
#include "engine/core/event.h"

#include "engine/platform/log.h"

namespace engine {

namespace {
PersistentInvoker g_invoker = nullptr;
}

void SetPersistentInvoker(PersistentInvoker invoker) { g_invoker = invoker; }

void InvokePersistent(const PersistentListener& listener, const void* eventArgument,
                      const std::type_info* eventArgumentType) {
  if (!listener.target) return;  // its target was destroyed: nothing to call
  // Tested after the target, so a listener whose target is gone stays silent even with no invoker
  // installed.
  if (!g_invoker) {
    Debug::LogError("No invoker for wired listeners is installed; \"" + listener.method + "\" was not called",
                    listener.target.get());
    return;
  }
  g_invoker(listener, eventArgument, eventArgumentType);
}

}  // namespace engine
