#pragma once
// Debugger: logs chosen lifecycle points of its object, for finding out when a scene's
// objects wake, start, switch and go. Each point has its own switch; a line reads
// "======================== <object> <point>" (the loaded scene's name follows for the
// level-loaded point).

#include "engine/core/component.h"

namespace hikaya {

class Debugger : public engine::Behaviour {
 public:
  bool logAwake = false;
  bool logStart = false;
  bool logEnable = false;
  bool logDisable = false;
  bool logDestroy = false;
  bool logLevelLoaded = false;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnLevelWasLoaded(int level) override;

 private:
  void log(bool on, const char* point, const char* suffix = "") const;
};

}  // namespace hikaya
