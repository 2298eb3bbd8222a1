/*
 * Runs the engine as one global instance: Step takes a frame through the hooks, the behaviours'
 * calls and the routines, then flushes deferred destruction and loads a pending scene. Behaviours
 * come in through Refresh, which delivers Awake and OnEnable, lists them for the per-frame calls
 * and queues their Start; Unregister takes them out again. Callbacks may create or destroy
 * objects, so lifecycle walks use snapshots of liveness handles and test the target before each
 * use. Init must run before Get, and a Shutdown or scene load asked for inside a frame waits until
 * its end.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/core/component.h"
#include "engine/core/engine_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace engine {

namespace {
Engine* g_engine = nullptr;

// An exception from a hook is logged and goes no further, so the remaining phases of the frame
// still run.
template <class F>
void RunHook(const F& hook, const char* name) {
  if (!hook) return;
  try {
    hook();
  } catch (...) {
    detail::CoreAccess::LogException(name, nullptr);
  }
}
}  // namespace

// Lifecycle bookkeeping ---------------------------------------------------------------------

namespace detail {

Engine::State& CoreAccess::state() { return *Engine::Get().state_; }
Routines& CoreAccess::routines() { return state().routines; }

// Rethrows the exception in flight to learn its type, so it must be called from inside a catch
// block; with no exception being handled, the bare throw would end the program.
void CoreAccess::LogException(const char* call, const Object* context) {
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  Debug::LogError(std::string("Exception in ") + call + ": " + what, context);
}

bool CoreAccess::SceneLoading(const SceneObject* object) {
  while (object->parent_) object = object->parent_;
  return object->scene_ && object->scene_->loading_;
}

// Leaves a null in the update list instead of erasing the entry, so the slots of the others stay
// valid and a Dispatch walking the list loses its place to no shift. For example [A, B, C] without
// B becomes [A, null, C] with one tombstone, until CompactUpdateList closes the gap. Calling it
// for a behaviour that is not listed does nothing.
void CoreAccess::Unregister(Behaviour* b) {
  if (b->updateSlot_ < 0) return;
  if (g_engine) {
    auto& s = *g_engine->state_;
    if (size_t(b->updateSlot_) < s.updateList.size() && s.updateList[b->updateSlot_] == b) {
      s.updateList[b->updateSlot_] = nullptr;
      ++s.tombstones;
    }
  }
  b->updateSlot_ = -1;
}

// The 64 keeps small lists from being swept at nearly every addition: with 100 entries kept by the
// last sweep, the next comes at 2 * 100 + 64 = 264 entries.
void CoreAccess::ComponentAdded(Component* c) {
  if (!g_engine) return;
  auto& s = *g_engine->state_;
  const std::shared_ptr<Liveness>& live = c->liveness();
  // The list keeps a weak handle to everything ever added; sweeping out the freed whenever
  // it has doubled keeps it in proportion to what lives.
  if (s.components.size() >= 2 * s.componentsKept + 64) {
    std::erase_if(s.components, [](const std::weak_ptr<Liveness>& l) {
      const auto live = l.lock();
      return !live || !live->target;
    });
    s.componentsKept = s.components.size();
  }
  s.components.push_back(live);
  // Kinds nobody has searched for yet have no isKind and are passed over; componentsOfKind fills
  // them from s.components at the first search.
  for (auto& kind : s.kinds)
    if (kind.isKind && kind.isKind(c)) kind.members.push_back(live);
}

// Compares the flags of what was already delivered with the present state and delivers only the
// difference. Each flag is set before its callback runs, so a nested Refresh from inside the
// callback does not deliver the same call twice. The handle is taken first because a callback may
// free the behaviour, after which only the handle may be read.
void CoreAccess::Refresh(Behaviour* b) {
  const std::shared_ptr<Liveness> live = b->liveness();
  auto activeNow = [&] {
    SceneObject* o = b->owner_;
    return live->target && o && !b->tearingDown_ && !o->tearingDown_ && !b->destroyRequested_ &&
           o->activeInHierarchy();
  };
  // Deferred destruction still delivers OnDisable at the flush, so a pending Destroy does
  // not count as inactive for OnEnable/OnDisable purposes; it only blocks new activations.
  auto activeForDisable = [&] {
    SceneObject* o = b->owner_;
    return live->target && o && !b->tearingDown_ && !o->tearingDown_ && o->activeInHierarchy();
  };
  // Awake asks only for an active object, not for enabled_, so a disabled behaviour on an active
  // object still gets its Awake, without OnEnable.
  if (!b->awoken_ && activeNow()) {
    b->awoken_ = true;
    Guarded("Awake", b, [&] { b->Awake(); });
    if (!live->target) return;
  }
  const bool want = b->enabledCalled_ ? (b->enabled_ && activeForDisable()) : (b->enabled_ && activeNow());
  if (want && !b->enabledCalled_) {
    b->enabledCalled_ = true;
    if (g_engine) {
      auto& s = *g_engine->state_;
      // Appending during a Dispatch is allowed for: the pass under way keeps its old count, and
      // later passes skip the newcomer until its Start has run.
      if (b->updateSlot_ < 0) {
        b->updateSlot_ = int(s.updateList.size());
        s.updateList.push_back(b);
      }
      // Switching off and on again before the first Start queues the same handle twice; RunStarts
      // drops the second because started_ is set by then.
      if (!b->started_) s.startQueue.push_back(live);
    }
    Guarded("OnEnable", b, [&] { b->OnEnable(); });
  } else if (!want && b->enabledCalled_) {
    b->enabledCalled_ = false;
    Unregister(b);
    Guarded("OnDisable", b, [&] { b->OnDisable(); });
  }
  if (!live->target) return;
  // Tests the object and not enabled_, so a behaviour that was merely disabled keeps its routines.
  if (!activeForDisable() && !b->routines_.empty()) Routines::StopAllOf(b);
}

// An object's own behaviours come before those of its children, so a walk over the result reaches
// parents first.
void CoreAccess::CollectBehaviours(SceneObject* root, std::vector<std::shared_ptr<Liveness>>& out) {
  for (auto& c : root->components_)
    if (dynamic_cast<Behaviour*>(c.get())) out.push_back(c->liveness());
  for (auto& child : root->children_) CollectBehaviours(child.get(), out);
}

void CoreAccess::RefreshSubtree(SceneObject* root) {
  std::vector<std::shared_ptr<Liveness>> snapshot;
  CollectBehaviours(root, snapshot);
  for (auto& live : snapshot)
    if (live->target) Refresh(static_cast<Behaviour*>(live->target));
}

void CoreAccess::ChildrenChanged(SceneObject* parent) {
  if (!parent || parent->tearingDown_ || !g_engine || g_engine->state_->shuttingDown) return;
  std::vector<std::shared_ptr<Liveness>> snapshot;
  for (auto& c : parent->components_)
    if (dynamic_cast<Behaviour*>(c.get())) snapshot.push_back(c->liveness());
  for (auto& live : snapshot) {
    auto* b = static_cast<Behaviour*>(live->target);
    if (b && b->isActiveAndEnabled() && !b->tearingDown_)
      Guarded("OnTransformChildrenChanged", b, [&] { b->OnTransformChildrenChanged(); });
  }
}

// An object without a parent must have a scene, since its roots are then used; Detach checks this
// before calling.
std::vector<std::unique_ptr<SceneObject>>& CoreAccess::ContainerOf(SceneObject* o) {
  return o->parent_ ? o->parent_->children_ : o->scene_->roots_;
}

// Hands ownership to the caller: dropping the result frees the object with its subtree. Null means
// it was in no container. scene_ keeps its old value until Attach sets the new one.
std::unique_ptr<SceneObject> CoreAccess::Detach(SceneObject* o) {
  if (!o->parent_ && !o->scene_) return nullptr;
  auto& container = ContainerOf(o);
  auto it = std::find_if(container.begin(), container.end(), [&](const auto& p) { return p.get() == o; });
  if (it == container.end()) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  container.erase(it);
  o->parent_ = nullptr;
  return owned;
}

void CoreAccess::SetSceneRecursive(SceneObject* o, Scene* scene) {
  o->scene_ = scene;
  for (auto& child : o->children_) SetSceneRecursive(child.get(), scene);
}

// With a parent, the scene argument is ignored and the parent's scene is taken for the whole
// subtree; without one, scene must not be null.
void CoreAccess::Attach(std::unique_ptr<SceneObject> owned, SceneObject* parent, Scene* scene) {
  SceneObject* o = owned.get();
  o->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(owned));
    SetSceneRecursive(o, parent->scene_);
  } else {
    scene->roots_.push_back(std::move(owned));
    SetSceneRecursive(o, scene);
  }
  // A new object's node was touched before it had a parent; a moved one's marks may sit
  // under its old parent. Either way the new chain learns of it here.
  if (Transform* node = o->transform()) node->markChanged();
}

// Destruction -----------------------------------------------------------------------------

void CoreAccess::DestroyComponentNow(Component* c) {
  if (c->tearingDown_) return;
  const std::shared_ptr<Liveness> live = c->liveness();
  // Set before Refresh, which then sees the component as inactive: it can only deliver a due
  // OnDisable and stop the routines, not wake anything. The flag also makes a nested destroy of
  // the same component return at once.
  c->tearingDown_ = true;
  c->destroyRequested_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    Refresh(b);
    if (live->target && b->awoken_) {
      b->awoken_ = false;
      Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
    }
  }
  if (!live->target) return;
  SceneObject* owner = c->owner_;
  if (!owner) return;
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
  // The list owns the component, so this erase frees it. The place is looked up only now because
  // the callbacks above may have changed the list.
  if (it != list.end()) list.erase(it);
}

void CoreAccess::MarkTearingDown(SceneObject* x) {
  x->tearingDown_ = true;
  for (auto& c : x->components_) c->tearingDown_ = true;
  for (auto& child : x->children_) MarkTearingDown(child.get());
}

// Works in fixed steps: OnDisable for the whole subtree, OnDestroy for the whole subtree, the
// destroyed marks, then removal from the tree and the free. Behaviours that never had Awake get no
// OnDestroy. The handle tells after each round of callbacks whether the object still exists.
void CoreAccess::DestroySceneObjectNow(SceneObject* o) {
  if (o->tearingDown_) return;
  const std::shared_ptr<Liveness> live = o->liveness();
  // OnDisable first, for the whole subtree, while the tree is still intact.
  {
    std::vector<std::shared_ptr<Liveness>> snapshot;
    CollectBehaviours(o, snapshot);
    // Everything below is going: nothing in it may be activated again by the callbacks.
    MarkTearingDown(o);
    for (auto& l : snapshot) {
      if (!l->target) continue;
      auto* b = static_cast<Behaviour*>(l->target);
      if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        Unregister(b);
        Guarded("OnDisable", b, [&] { b->OnDisable(); });
      }
      if (l->target) Routines::StopAllOf(b);
    }
  }
  if (!live->target) return;
  // Then OnDestroy, children from the last, each object's components from the last.
  struct Destroyer {
    // Goes by index and tests it against the present size, because an OnDestroy may remove
    // siblings. With three children, if the call for index 2 leaves only one, index 1 is skipped
    // and index 0 comes next.
    static void Run(SceneObject* x, const std::shared_ptr<Liveness>& rootLive) {
      const std::shared_ptr<Liveness> xl = x->liveness();
      for (size_t i = x->children_.size(); i-- > 0;) {
        if (!xl->target || !rootLive->target) return;
        if (i >= x->children_.size()) continue;
        Run(x->children_[i].get(), rootLive);
      }
      for (size_t i = x->components_.size(); i-- > 0;) {
        if (!xl->target || !rootLive->target) return;
        if (i >= x->components_.size()) continue;
        Component* c = x->components_[i].get();
        auto* b = dynamic_cast<Behaviour*>(c);
        if (!b) continue;
        if (b->awoken_) {
          b->awoken_ = false;
          Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
        }
      }
    }
    // Marked only once every OnDestroy ran, so those calls still find their neighbours.
    static void Mark(SceneObject* x) {
      x->destroyRequested_ = true;
      for (auto& c : x->components_) c->destroyRequested_ = true;
      for (auto& child : x->children_) Mark(child.get());
    }
  };
  Destroyer::Run(o, live);
  if (!live->target) return;
  Destroyer::Mark(o);
  SceneObject* parent = o->parent_;
  // Detached before the parent is told, so OnTransformChildrenChanged sees the list without the
  // object; the memory goes only after those callbacks.
  std::unique_ptr<SceneObject> owned = Detach(o);
  if (parent) ChildrenChanged(parent);
  owned.reset();
}

// Sends each sort of object to its own teardown; null and anything already being torn down are
// ignored. An object that is neither a scene object nor a component is freed only if the engine's
// asset list owns it.
void CoreAccess::DestroyNow(Object* object) {
  if (!object || object->tearingDown_) return;
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    if (g_engine && so == g_engine->state_->holder && !g_engine->state_->shuttingDown) {
      // Everything loaded as a template hangs here; the holder lives as long as the engine.
      Debug::LogError("The template holder cannot be destroyed; destroy the templates in it instead");
      // Takes back a deferred request, or the surviving holder would go on counting as about to be
      // destroyed.
      so->destroyRequested_ = false;
      return;
    }
    return DestroySceneObjectNow(so);
  }
  if (auto* c = dynamic_cast<Component*>(object)) return DestroyComponentNow(c);
  object->destroyRequested_ = true;
  object->tearingDown_ = true;
  if (!g_engine) return;
  auto& assets = g_engine->state_->assets;
  auto it = std::find_if(assets.begin(), assets.end(), [&](const auto& p) { return p.get() == object; });
  if (it == assets.end()) return;  // owned elsewhere: only marked
  std::unique_ptr<Object> owned = std::move(*it);
  assets.erase(it);
  owned.reset();
}

// Each pass removes the last root or finds it gone, and the emptiness test is repeated, so roots
// that callbacks add meanwhile are destroyed as well.
void CoreAccess::DestroyRoots(Scene& scene) {
  while (!scene.roots_.empty()) {
    SceneObject* last = scene.roots_.back().get();
    DestroyNow(last);
    // A root already being torn down further up the stack is dropped here.
    if (!scene.roots_.empty() && scene.roots_.back().get() == last) scene.roots_.pop_back();
  }
}

}  // namespace detail

using detail::CoreAccess;

// Engine -----------------------------------------------------------------------------------

extern std::string (*g_logContextName)(const Object*);
std::string ObjectLogName(const Object* object);

Engine::Engine() : state_(std::make_unique<State>()) {}
Engine::~Engine() = default;

Engine& Engine::Get() {
  if (!g_engine) {
    std::fprintf(stderr, "Engine::Get() before Engine::Init(): call Engine::Init() first\n");
    std::abort();
  }
  return *g_engine;
}

bool Engine::IsRunning() { return g_engine != nullptr; }

// A second call outside a frame shuts the running engine down first, so everything in it is
// destroyed and Init starts with fresh state.
void Engine::Init() {
  if (g_engine) {
    if (g_engine->state_->inFrame) {
      Debug::LogError("Engine::Init called inside a frame; ignored");
      return;
    }
    Debug::LogWarning("Engine::Init called twice; restarting the engine");
    Shutdown();
  }
  g_logContextName = &ObjectLogName;
  g_engine = new Engine();
  auto& s = *g_engine->state_;
  s.templates.name_ = "Templates";
  s.survivors.name_ = "DontDestroyOnLoad";
  std::unique_ptr<SceneObject> holder(new SceneObject("Templates"));
  // An inactive holder keeps everything below it inactive in the hierarchy, so templates get no
  // Awake or OnEnable while they hang here.
  holder->activeSelf_ = false;
  holder->setHideFlags(HideFlags::HideAndDontSave);
  auto node = std::make_unique<Transform>();
  node->owner_ = holder.get();
  node->setName("Templates");
  Component* holderNode = node.get();
  // The transform must be in the list before Attach, which looks it up to mark it changed.
  holder->components_.push_back(std::move(node));
  CoreAccess::ComponentAdded(holderNode);
  s.holder = holder.get();
  CoreAccess::Attach(std::move(holder), nullptr, &s.templates);
}

void Engine::Shutdown() {
  if (!g_engine) return;
  auto& s = *g_engine->state_;
  if (s.inFrame) {
    // The frame is walking the engine's lists; freeing them now would pull them from under it.
    Debug::LogError("Engine::Shutdown called inside a frame; the engine shuts down when the frame ends");
    s.shutdownRequested = true;
    return;
  }
  // From here DestroyNow accepts the template holder and ChildrenChanged stays silent.
  s.shuttingDown = true;
  s.routines.StopEverything();
  MainThread::DiscardPending();
  // Callbacks of the dying may create objects; a few rounds catch those too.
  for (int round = 0; round < 4; ++round) {
    CoreAccess::DestroyRoots(*s.active);
    CoreAccess::DestroyRoots(s.survivors);
    CoreAccess::DestroyRoots(s.templates);
    while (!s.assets.empty()) {
      Object* last = s.assets.back().get();
      CoreAccess::DestroyNow(last);
      if (!s.assets.empty() && s.assets.back().get() == last) s.assets.pop_back();
    }
    s.routines.StopEverything();
  }
  s.destroyQueue.clear();
  s.startQueue.clear();
  s.holder = nullptr;
  Engine* dying = g_engine;
  // Cleared before the delete, so a behaviour freed by it finds no engine in Unregister and leaves
  // the half-destroyed state alone.
  g_engine = nullptr;
  delete dying;
}

// The frame --------------------------------------------------------------------------------

namespace {
// Walks by index with the count fixed at the start, since a callback may append to the list and
// move its storage, which would break iterators. With 10 entries, an eleventh added during the
// pass is not reached in it. After an exception the context is read from CoreAccess::current, not
// from b, which may have been freed.
template <class F>
void Dispatch(std::vector<Behaviour*>& list, F call, const char* name) {
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = list[i];
    if (!b) continue;
    CoreAccess::current = b;
    try {
      call(b);
    } catch (...) {
      CoreAccess::LogException(name, CoreAccess::current);
    }
  }
  CoreAccess::current = nullptr;
}
}  // namespace

namespace detail {
// A behaviour is listed at OnEnable but its Start comes later; until then, and once it or its
// object is to be destroyed, frame calls pass it by. A listed behaviour must have an owner.
bool CoreAccess::SkipFrameCall(Behaviour* b) {
  return !b->started_ || b->destroyRequested_ || b->owner_->destroyRequested_;
}
void CoreAccess::CallUpdate(Behaviour* b) {
  if (!SkipFrameCall(b)) b->Update();
}
void CoreAccess::CallLateUpdate(Behaviour* b) {
  if (!SkipFrameCall(b)) b->LateUpdate();
}
void CoreAccess::CallOnGUI(Behaviour* b) {
  if (!SkipFrameCall(b)) b->OnGUI();
}
void CoreAccess::RunStarts(Engine::State& s) {
  if (s.startQueue.empty()) return;
  // The swap empties the queue before any Start runs, so behaviours enabled by a Start are queued
  // for the next frame and do not disturb this loop.
  s.startBatch.swap(s.startQueue);
  for (auto& live : s.startBatch) {
    auto* b = static_cast<Behaviour*>(live->target);
    // One that was disabled before its Start is dropped here without loss: Refresh queues it again
    // when it is next enabled, as started_ is still false.
    if (!b || b->started_ || !b->enabledCalled_ || b->destroyRequested_ || b->owner_->destroyRequested_)
      continue;
    b->started_ = true;
    CoreAccess::Guarded("Start", b, [&] { b->Start(); });
  }
  s.startBatch.clear();
}
// Repeats until the queue stays empty, so what an OnDestroy asks to destroy goes in the same
// flush. An object queued twice is freed once, as its second handle has no target left.
void CoreAccess::FlushDestroyed(Engine::State& s) {
  while (!s.destroyQueue.empty()) {
    s.destroyBatch.swap(s.destroyQueue);
    for (auto& live : s.destroyBatch)
      if (live->target) CoreAccess::DestroyNow(live->target);
    s.destroyBatch.clear();
  }
}
// Closes the gaps in place and keeps the order; j never passes the read position. [A, null, C]
// becomes [A, C], with C's slot going from 2 to 1. It must not run during a Dispatch, whose index
// would then point at the wrong entries.
void CoreAccess::CompactUpdateList(Engine::State& s) {
  if (s.tombstones == 0) return;
  size_t j = 0;
  for (Behaviour* b : s.updateList) {
    if (!b) continue;
    b->updateSlot_ = int(j);
    s.updateList[j++] = b;
  }
  s.updateList.resize(j);
  s.tombstones = 0;
}
}  // namespace detail

void Engine::Step(double manualDelta) {
  auto& s = *state_;
  if (s.inFrame) {
    Debug::LogError("Engine::Step called from inside a frame; ignored");
    return;
  }
  s.inFrame = true;
  // manualDelta counts only when the installed clock is a ManualClock; with another clock it is
  // ignored.
  if (auto* manual = dynamic_cast<ManualClock*>(&Time::clock())) manual->advance(manualDelta);
  Time::BeginFrame();
  RunHook(hooks_.begin, "begin");
  // Drain builds a fresh queue each call; skipping it when nothing waits keeps a quiet
  // frame free of heap traffic. Work posted right after the check runs next frame.
  if (MainThread::pendingCount() > 0) MainThread::Drain();
  RunHook(hooks_.input, "input");
  CoreAccess::RunStarts(s);
  Dispatch(s.updateList, &CoreAccess::CallUpdate, "Update");
  s.routines.ResumeFramePhase();
  Dispatch(s.updateList, &CoreAccess::CallLateUpdate, "LateUpdate");
  RunHook(hooks_.layout, "layout");
  RunHook(hooks_.draw, "draw");
  Dispatch(s.updateList, &CoreAccess::CallOnGUI, "OnGUI");
  RunHook(hooks_.afterGui, "afterGui");
  s.routines.ResumeEndOfFramePhase();
  RunHook(hooks_.present, "present");
  CoreAccess::FlushDestroyed(s);
  if (s.pendingScene) {
    // The request is taken out before loading, so a LoadScene called by the load's own callbacks
    // stays pending for the next frame.
    std::string name = std::move(*s.pendingScene);
    s.pendingScene.reset();
    // LoadSceneImmediately only postpones when inFrame is set, so the flag is lowered around the
    // call. The flush after it frees what the load's callbacks asked to destroy.
    s.inFrame = false;
    LoadSceneImmediately(name);
    s.inFrame = true;
    CoreAccess::FlushDestroyed(s);
  }
  CoreAccess::CompactUpdateList(s);
  s.inFrame = false;
  if (s.shutdownRequested) Shutdown();  // last: it frees this engine
}

// Scenes -----------------------------------------------------------------------------------

Scene& Engine::activeScene() { return *state_->active; }
Scene& Engine::survivorScene() { return state_->survivors; }
int Engine::loadedLevelCount() const { return state_->loadedLevels; }
void Engine::setSceneBuilder(SceneBuilder builder) { state_->builder = std::move(builder); }

// One request is kept: a later one in the same frame replaces the earlier. The name is not checked
// before the load at the end of the frame.
void Engine::LoadScene(const std::string& name) { state_->pendingScene = name; }

// Builds the new scene beside the old one and gives up the old only after the builder succeeds, so
// a failed load leaves the current scene as it was. True means the scene is loaded; false covers
// both a failure and a postponed request.
bool Engine::LoadSceneImmediately(const std::string& name) {
  auto& s = *state_;
  if (s.inFrame) {
    Debug::LogWarning("Scene \"" + name + "\" requested inside a frame; it loads at the end of the frame");
    LoadScene(name);
    return false;
  }
  if (!s.builder) {
    Debug::LogError("Scene \"" + name + "\" cannot be loaded: no scene builder is installed");
    return false;
  }
  if (s.active->loading_) {
    // Asked from inside a scene build: the build in progress finishes first.
    Debug::LogWarning("Scene \"" + name +
                      "\" requested while a scene is being built; it loads at the end of the frame");
    LoadScene(name);
    return false;
  }
  auto fresh = std::make_unique<Scene>();
  fresh->name_ = name;
  // loadedLevels grows only on success, so a failed load uses up no number: after two loaded
  // scenes the next gets index 3, and still 3 if that attempt fails.
  fresh->index_ = s.loadedLevels + 1;
  fresh->loading_ = true;
  std::unique_ptr<Scene> old = std::move(s.active);
  // The new scene is active while the builder runs, with loading_ set so that SceneLoading can
  // tell objects under construction from live ones.
  s.active = std::move(fresh);
  bool built = false;
  try {
    built = s.builder(name, *s.active);
  } catch (...) {
    CoreAccess::LogException("scene builder", nullptr);
    built = false;
  }
  if (!built) {
    Debug::LogError("Scene \"" + name + "\" could not be loaded; staying in \"" + old->name_ + "\"");
    // What the builder made never became active: it goes without callbacks.
    Scene* partial = s.active.get();
    CoreAccess::DestroyRoots(*partial);
    s.active = std::move(old);
    return false;
  }
  // The old scene goes first (OnDisable/OnDestroy), then the new one comes alive.
  CoreAccess::DestroyRoots(*old);
  old.reset();
  s.active->loading_ = false;
  s.loadedLevels++;
  std::vector<std::shared_ptr<detail::Liveness>> snapshot;
  for (auto& root : s.active->roots_) CoreAccess::CollectBehaviours(root.get(), snapshot);
  for (auto& live : snapshot)
    if (live->target) CoreAccess::Refresh(static_cast<Behaviour*>(live->target));
  const int level = s.active->index_;
  // Collected afresh, so that objects created by the Awake and OnEnable calls above hear of the
  // new level too. Survivors are told first.
  snapshot.clear();
  for (auto& root : s.survivors.roots_) CoreAccess::CollectBehaviours(root.get(), snapshot);
  for (auto& root : s.active->roots_) CoreAccess::CollectBehaviours(root.get(), snapshot);
  for (auto& live : snapshot) {
    auto* b = static_cast<Behaviour*>(live->target);
    if (b && b->isActiveAndEnabled())
      CoreAccess::Guarded("OnLevelWasLoaded", b, [&] { b->OnLevelWasLoaded(level); });
  }
  return true;
}

SceneObject* Engine::templateHolder() { return state_->holder; }

// Enumeration ------------------------------------------------------------------------------

namespace {
// A destroyed object leaves out its whole subtree, not just itself.
void Collect(SceneObject* o, std::vector<Object*>& out) {
  if (o->isDestroyed()) return;
  out.push_back(o);
  for (auto& c : o->components()) {
    if (!c->isDestroyed()) out.push_back(c.get());
  }
  for (auto& child : o->children()) Collect(child.get(), out);
}
}  // namespace

// Lists everything before the first visit, so the callback may create objects, which are then not
// visited. The list holds plain pointers, so nothing in it may be freed while the visits run. The
// Leave guard lowers the enumeration count even when a visit throws.
void Engine::ForEachObject(const std::function<void(Object*)>& visit) const {
  auto& s = *state_;
  std::vector<Object*> all;
  for (auto& root : s.active->roots()) Collect(root.get(), all);
  for (auto& root : s.survivors.roots()) Collect(root.get(), all);
  for (auto& root : s.templates.roots()) Collect(root.get(), all);
  for (auto& asset : s.assets)
    if (!asset->isDestroyed()) all.push_back(asset.get());
  ++s.enumerating;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{s.enumerating};
  for (Object* o : all)
    if (!o->isDestroyed()) visit(o);
}

namespace {
void VisitInPlace(SceneObject* o, const std::function<void(Object*)>& visit) {
  if (o->isDestroyed()) return;
  visit(o);
  for (auto& c : o->components())
    if (!c->isDestroyed()) visit(c.get());
  for (auto& child : o->children()) VisitInPlace(child.get(), visit);
}
}  // namespace

// Saves the list that ForEachObject builds by walking the live containers. The callback must
// therefore not add, remove or move objects, components or assets, which would invalidate the
// loops' iterators.
void Engine::visitInPlace(const std::function<void(Object*)>& visit) const {
  auto& s = *state_;
  ++s.enumerating;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{s.enumerating};
  for (auto& root : s.active->roots()) VisitInPlace(root.get(), visit);
  for (auto& root : s.survivors.roots()) VisitInPlace(root.get(), visit);
  for (auto& root : s.templates.roots()) VisitInPlace(root.get(), visit);
  for (auto& asset : s.assets)
    if (!asset->isDestroyed()) visit(asset.get());
}

// Covers inactive objects, survivors and templates as well as the active scene; only destroyed
// ones are left out.
std::vector<SceneObject*> Engine::AllSceneObjects() const {
  std::vector<SceneObject*> out;
  visitInPlace([&](Object* o) {
    if (auto* so = KindCast<SceneObject>(o)) out.push_back(so);
  });
  return out;
}

bool Engine::IsActiveForSearch(const Object* object) {
  if (!object || object->isDestroyed()) return false;
  if (auto* so = KindCast<SceneObject>(object)) return so->activeInHierarchy();
  // Must come before the Component test: a behaviour is a component too, but has to be enabled as
  // well. Objects that are not part of a scene count as active.
  if (auto* b = KindCast<Behaviour>(object)) return b->isActiveAndEnabled();
  if (auto* c = KindCast<Component>(object)) return c->gameObject() && c->gameObject()->activeInHierarchy();
  return true;
}

namespace detail {
// Where a walk over the store (visitInPlace) meets a component, as a path compared element
// by element: the scene (active, survivors, templates), the root's place among the scene's
// roots, each child's place among its siblings down to the component's object, then the
// component's own place shifted below zero, so that an object's components come before its
// children. False when the walk would not meet it at all: destroyed, under a destroyed
// object, or outside those three scenes (one being torn down or left half built).
bool CoreAccess::PathInStore(const Component* c, std::vector<int>& path) {
  if (c->isDestroyed() || !c->owner_) return false;
  const auto& s = state();
  const size_t start = path.size();
  const SceneObject* o = c->owner_;
  int index = 0;
  for (const auto& own : o->components_) {
    if (own.get() == c) break;
    ++index;
  }
  // The path is gathered from the component upwards and reversed at the end. The second component
  // (index 1) of child 2 under root 0 in the survivors gives [1, 0, 2, 1 - 2^30]. A component of
  // that object's first child has 0 in the fourth place, which is greater, so it sorts after.
  path.push_back(index - (1 << 30));
  for (;;) {
    if (o->isDestroyed() || (!o->parent_ && !o->scene_)) break;
    const auto& siblings = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [o](const auto& p) { return p.get() == o; });
    if (it == siblings.end()) break;
    path.push_back(int(it - siblings.begin()));
    if (o->parent_) {
      o = o->parent_;
      continue;
    }
    const Scene* scene = o->scene_;
    const int rank = scene == s.active.get() ? 0 : scene == &s.survivors ? 1 : scene == &s.templates ? 2 : -1;
    if (rank < 0) break;
    path.push_back(rank);
    // Only the part from start on is turned round, since the vector may already hold the paths of
    // other components.
    std::reverse(path.begin() + long(start), path.end());
    return true;
  }
  path.resize(start);
  return false;
}
}  // namespace detail

// The first search for a slot scans all known components; after that ComponentAdded keeps the
// members up to date. A slot must be used with the same isKind each time, because the first one is
// kept. The result is a buffer shared by all searches and overwritten by the next, so copy it
// before searching again.
const std::vector<Object*>& Engine::componentsOfKind(int slot, bool (*isKind)(Object*),
                                                    bool includeInactive) const {
  auto& s = *state_;
  if (size_t(slot) >= s.kinds.size()) s.kinds.resize(size_t(slot) + 1);
  State::KindMembers& kind = s.kinds[size_t(slot)];
  if (!kind.isKind) {
    kind.isKind = isKind;
    for (auto& weak : s.components)
      if (const auto live = weak.lock(); live && live->target && isKind(live->target)) kind.members.push_back(weak);
  }
  s.found.clear();
  s.foundPaths.clear();
  s.foundSpans.clear();
  // One pass does two jobs: it drops the freed members for good and collects the living in
  // s.found.
  std::erase_if(kind.members, [&s](const std::weak_ptr<detail::Liveness>& weak) {
    const auto live = weak.lock();
    if (!live || !live->target) return true;
    s.found.push_back(live->target);
    return false;
  });
  // What is alive, in the order it was added; now what the walk would meet, in its order.
  size_t kept = 0;
  for (size_t i = 0; i < s.found.size(); ++i) {
    auto* c = static_cast<Component*>(s.found[i]);
    const size_t start = s.foundPaths.size();
    if (!CoreAccess::PathInStore(c, s.foundPaths)) continue;
    if (!includeInactive && !IsActiveForSearch(c)) {
      s.foundPaths.resize(start);
      continue;
    }
    // Kept entries move forward over the rejected ones; kept never exceeds i, so nothing unread is
    // overwritten.
    s.found[kept++] = c;
    // Stored as offset and length because foundPaths may move while it grows. Two paths of 4 and 5
    // elements give (0, 4) and (4, 5).
    s.foundSpans.emplace_back(start, s.foundPaths.size() - start);
  }
  s.found.resize(kept);
  if (s.found.size() < 2) return s.found;
  // Members are listed in the order they were added; the walk's order is the hierarchy's.
  s.foundOrder.resize(s.found.size());
  // Positions are sorted instead of the pointers, so each entry of s.found stays matched with its
  // span during the sort.
  for (size_t i = 0; i < s.foundOrder.size(); ++i) s.foundOrder[i] = i;
  auto path = [&s](size_t i) {
    return std::span<const int>(s.foundPaths.data() + s.foundSpans[i].first, s.foundSpans[i].second);
  };
  std::sort(s.foundOrder.begin(), s.foundOrder.end(), [&](size_t a, size_t b) {
    const auto pa = path(a), pb = path(b);
    return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end());
  });
  s.foundSorted.clear();
  for (size_t i : s.foundOrder) s.foundSorted.push_back(s.found[i]);
  // Swapping keeps the storage of both buffers for the next search.
  s.found.swap(s.foundSorted);
  return s.found;
}

void Engine::setUnloadUnusedAssetsHook(std::function<void()> hook) { state_->unloadHook = std::move(hook); }
void Engine::UnloadUnusedAssets() { RunHook(state_->unloadHook, "UnloadUnusedAssets"); }
void Engine::CollectGarbage() {
  // Objects are freed when destroyed; there is no collector to run.
}

}  // namespace engine
