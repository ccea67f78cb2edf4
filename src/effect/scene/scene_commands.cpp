// The scene atmosphere commands. Main thread only (the script step).
#include "effect/scene/scene_commands.h"

#include "effect/scene/scene_info.h"
#include "effect/scene/scene_manager.h"
#include "tlib/rounding.h"

// The manager is looked up on each call and no pointer is kept, so a command that follows a
// release does not use an old one.
bool scene_cmd_IsActive() {
  const tovrane::CSceneMgr* const scene = tovrane::CSceneMgr::Instance();
  return scene != nullptr && scene->active != 0;
}

bool scene_cmd_IsVisible() {
  const tovrane::CSceneMgr* const scene = tovrane::CSceneMgr::Instance();
  return scene != nullptr && scene->visible != 0;
}

void scene_cmd_SetActive(const bool active) {
  // The flag is stored as 1 or 0, and scene_cmd_IsActive reads anything other than 0 as active.
  if (tovrane::CSceneMgr* const scene = tovrane::CSceneMgr::Instance()) scene->active = active ? 1 : 0;
}

void scene_cmd_SetVisible(const bool visible) {
  if (tovrane::CSceneMgr* const scene = tovrane::CSceneMgr::Instance()) scene->visible = visible ? 1 : 0;
}

// Called on the class without looking for an instance first, so it can be used when there is no
// manager yet.
void scene_cmd_Exec(const bool start) { tovrane::CSceneMgr::Exec(start); }

void scene_cmd_Release() { tovrane::CSceneMgr::Release(); }

void scene_cmd_SetInfo(const double kind, const double first, const double second, const double third,
                       const char* const texture) {
  // The kind loses its fraction, so 2.9 gives 2 and -1.9 gives -1. The texture moves ahead of the
  // numbers here, and third is passed on without being narrowed to float.
  tovrane::SceneInfo::Instance().Set(tovrane::truncate_to_int32(kind), texture, static_cast<float>(first),
                                     static_cast<float>(second), third);
}

void scene_cmd_SetArea(const double a, const double b, const double c) {
  tovrane::SceneInfo::Instance().SetBox(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
}

void scene_cmd_SetCamera(const double time, const double x, const double y, const double z) {
  // Goes to ScenePan directly, with no check for a manager; the angles are narrowed to float while
  // time is passed as it came.
  tovrane::ScenePan::Instance().Set(time, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void scene_cmd_SetFov(const double degrees) { tovrane::ScenePan::Instance().SetFov(static_cast<float>(degrees)); }
