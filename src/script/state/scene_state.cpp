// The story scene's shared state record and the numbered access to its system flags.
#include "script/state/scene_state.h"

#include <array>

#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {

namespace {

using FlagField = std::int32_t SceneSystemFlags::*;
// Maps flag numbers to the words of the one shared scene record through member pointers, so
// system_flag hands out a writable pointer into that record. The order here is the numbering
// itself: an entry out of place redirects its number, and a missing one would compile but leave a
// null member pointer at the end.
constexpr std::array<FlagField, kSystemFlagCount> kFlagFields{
    &SceneSystemFlags::LoadEnable,       &SceneSystemFlags::SaveEnable,          &SceneSystemFlags::RestartEnable,
    &SceneSystemFlags::MsgAutoMode,      &SceneSystemFlags::DisableSkip,         &SceneSystemFlags::DisableLog,
    &SceneSystemFlags::DisableRecord,    &SceneSystemFlags::DisableSystemMenu,   &SceneSystemFlags::DisableInput,
    &SceneSystemFlags::flag9,            &SceneSystemFlags::flag10,              &SceneSystemFlags::DisableSavePoint,
    &SceneSystemFlags::DisableSelSkip,   &SceneSystemFlags::SSUploadEnable,      &SceneSystemFlags::MsgSkipFlag,
    &SceneSystemFlags::flag15,           &SceneSystemFlags::SkipRender,          &SceneSystemFlags::MsgUpper,
    &SceneSystemFlags::FaceRight,        &SceneSystemFlags::MultiMsg,            &SceneSystemFlags::CancelLoadSkip,
    &SceneSystemFlags::EnableRealtimeScene, &SceneSystemFlags::StrictWaitSkipped, &SceneSystemFlags::MsgSkipMode,
    &SceneSystemFlags::DisableCtrlSkip,  &SceneSystemFlags::ThumbnailMosaic,     &SceneSystemFlags::DebugMsgFlag,
};

}  // namespace

StorySceneState& scene_state() {
  static StorySceneState state;
  return state;
}

std::int32_t* system_flag(const int number) {
  if (number < 0 || number >= kSystemFlagCount) return nullptr;
  // Number 14, for example, reaches MsgSkipFlag.
  return &(scene_state().flags.*kFlagFields[static_cast<std::size_t>(number)]);
}

namespace test {
void ResetSceneState() {
  // Assigning in place keeps references to the record valid and brings back the member defaults,
  // such as LoadEnable at 1.
  scene_state() = {};
  scene_waits() = {};
  message_typing_state() = {};
}
}  // namespace test

}  // namespace tovrane::script
