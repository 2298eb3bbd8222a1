#pragma once
// The engine's private state, shared by the core's source files.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core_access.h"
#include "engine/core/engine.h"
#include "engine/routine/routines.h"

namespace engine {

struct Engine::State {
  std::unique_ptr<Scene> active = std::make_unique<Scene>();
  Scene survivors;  // roots kept across scene loads
  Scene templates;  // holds only the template holder
  SceneObject* holder = nullptr;
  std::vector<std::unique_ptr<Object>> assets;  // free-standing objects, creation order

  // Behaviours that are enabled and active, in the order they became so. Removal leaves a
  // null slot (the frame may be walking the list); the slots are closed after the frame.
  std::vector<Behaviour*> updateList;
  size_t tombstones = 0;
  // Behaviours waiting for Start; swapped into `startBatch` for the Start phase so that one
  // enabled during the phase waits for the next frame.
  std::vector<std::shared_ptr<detail::Liveness>> startQueue, startBatch;
  std::vector<std::shared_ptr<detail::Liveness>> destroyQueue, destroyBatch;

  // Every component added while this engine runs, and per kind that FindObjectsOfType was
  // asked for, those of that kind (by kind slot; built on the first search, then kept up by
  // AddComponent). Weak handles: whatever was freed since is dropped when met, and a
  // listed component does not count as held by anyone (unloading asks exactly that).
  struct KindMembers {
    bool (*isKind)(Object*) = nullptr;  // null until the kind's first search
    std::vector<std::weak_ptr<detail::Liveness>> members;
  };
  std::vector<std::weak_ptr<detail::Liveness>> components;
  size_t componentsKept = 0;  // live ones at the last sweep of `components`
  std::vector<KindMembers> kinds;
  // Scratch of the searches by kind: what was found, and its places in the hierarchy.
  std::vector<Object*> found;
  std::vector<int> foundPaths;
  std::vector<std::pair<size_t, size_t>> foundSpans;  // into foundPaths, per found object
  std::vector<size_t> foundOrder;
  std::vector<Object*> foundSorted;

  std::optional<std::string> pendingScene;
  SceneBuilder builder;
  int loadedLevels = 0;
  Routines routines;
  std::function<void()> unloadHook;

  bool inFrame = false;
  bool shuttingDown = false;
  bool shutdownRequested = false;  // asked inside a frame: done when it ends
  mutable int enumerating = 0;     // ForEachObject depth: DestroyImmediate is deferred meanwhile
};

}  // namespace engine
