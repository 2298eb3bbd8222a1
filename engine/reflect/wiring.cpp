// Wired listeners call methods by name, and the running engine learns to build scenes from
// data files and to unload unused assets.

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/scene_object.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"

namespace engine {

namespace {

std::string Describe(const Object* target, const KindInfo* kind) {
  return (kind ? kind->name() : std::string("an object")) + " \"" + target->name() + "\"";
}

// Uses the listener's constant argument when it has one, otherwise the event's own
// argument (as is when the types agree, converted through a Value when they do not).
void InvokeWired(const PersistentListener& listener, const void* eventArgument,
                 const std::type_info* eventArgumentType) {
  Object* target = listener.target.get();
  if (!target) return;
  const KindInfo* kind = Registry::KindOf(target);
  const MethodInfo* method = kind ? kind->FindMethod(listener.method) : nullptr;
  if (!method) {
    Debug::LogError(
        "Wired listener: " + Describe(target, kind) + " has no method \"" + listener.method + "\"", target);
    return;
  }
  void* self = method->owner->self(target);
  std::string error;
  try {
    if (!method->parameter) {
      method->invoke(self, nullptr, nullptr);
      return;
    }
    if (listener.hasArgument) {
      Value argument;
      if (DataFile::ValueFromText(*method->parameter, listener.argument, argument, &error) &&
          method->invoke(self, &argument, &error))
        return;
    } else if (eventArgumentType && *eventArgumentType == *method->parameter->type) {
      method->invokeRaw(self, eventArgument);
      return;
    } else if (const TypeDesc* given = eventArgumentType ? FindTypeDesc(*eventArgumentType) : nullptr) {
      const Value argument = given->read(eventArgument);
      if (method->invoke(self, &argument, &error)) return;
    } else {
      error = "needs an argument of type " + method->parameter->name();
    }
  } catch (const std::exception& e) {
    error = std::string("threw: ") + e.what();
  } catch (...) {
    error = "threw an exception";
  }
  Debug::LogError("Wired listener: " + Describe(target, kind) + "." + listener.method + ": " + error, target);
}

[[maybe_unused]] const bool g_invokerInstalled = (SetPersistentInvoker(&InvokeWired), true);

std::string& LastSceneError() {
  static std::string error;
  return error;
}

void SceneFailed(const std::string& message) {
  LastSceneError() = message;
  Debug::LogError(message);
}

bool BuildSceneFromFile(const std::string& name, Scene& scene) {
  const std::string path = "Scenes/" + name;
  const std::string file = Resources::FilePath(path, ".json");
  if (file.empty()) {
    SceneFailed("Scene \"" + name + "\": the name must stay inside the resource folder");
    return false;
  }
  if (&Engine::Get().activeScene() != &scene) {
    SceneFailed("Scene \"" + name + "\": can only be built into the scene being loaded");
    return false;
  }
  std::string error;
  auto text = FileIO::ReadFile(file, &error);
  if (!text) {
    SceneFailed("Scene \"" + name + "\": no " + path + ".json in the resource folder");
    return false;
  }
  // The roots land in the scene being loaded; it wakes them once the load completes.
  DataFile::LoadObjects(*text, path + ".json", nullptr, &error);
  if (!error.empty()) {
    SceneFailed(error);
    return false;
  }
  return true;
}

// Remembers why the last scene could not be built, so the executable can tell a program
// whose first scene never came apart from one that is running.
bool BuildScene(const std::string& name, Scene& scene) {
  if (BuildSceneFromFile(name, scene)) {
    LastSceneError().clear();
    return true;
  }
  return false;
}

}  // namespace

void InstallDataFileLoading() {
  if (!Engine::IsRunning()) {
    Debug::LogError("Data files: the engine must be running to install scene loading");
    return;
  }
  Resources::ClearCache();
  LastSceneError().clear();
  Engine::Get().setSceneBuilder(&BuildScene);
  Engine::Get().setUnloadUnusedAssetsHook([] { Resources::UnloadUnusedAssets(); });
}

std::string LastSceneLoadError() { return LastSceneError(); }

}  // namespace engine
