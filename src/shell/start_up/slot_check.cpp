// The start-up check of the slots lower libraries leave for higher ones.
#include "shell/start_up/slot_check.h"

#include "core/scene3d/effect_runtime.h"
#include "core/scene3d/field_scene.h"
#include "script/story_slots.h"
#include "tlib/sys/log.h"

namespace tovrane::shell {

std::vector<std::string> empty_slots() {
  std::vector<std::string> empty = script::empty_story_slots();
  if (!core::field_scene()) empty.emplace_back("core.field_scene");
  if (!core::effect_runtime()) empty.emplace_back("core.effect_runtime");
  return empty;
}

void log_empty_slots() {
  for (const std::string& name : empty_slots()) LogPrintfA("start-up: empty slot %s", name.c_str());
}

}  // namespace tovrane::shell
