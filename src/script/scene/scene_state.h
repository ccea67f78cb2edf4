// The story scene's shared state: one record reached through scene_state(). It holds the
// scene's system-flag words (numbers 0 to 26; 9, 10 and 15 have no name), the fast-forward
// state of the silent run-ahead, the voice flags and the total of queued waiting time. The
// scene's later parts add their own fields here.
#pragma once

#include <cstdint>

namespace tovrane::script {

// The system flags in number order; a word reads as set when it equals 1.
struct SceneSystemFlags {
  std::int32_t LoadEnable = 0;           // 0
  std::int32_t SaveEnable = 0;           // 1
  std::int32_t RestartEnable = 0;        // 2
  std::int32_t MsgAutoMode = 0;          // 3
  std::int32_t DisableSkip = 0;          // 4
  std::int32_t DisableLog = 0;           // 5
  std::int32_t DisableRecord = 0;        // 6
  std::int32_t DisableSystemMenu = 0;    // 7
  std::int32_t DisableInput = 0;         // 8
  std::int32_t flag9 = 0;                // 9 (no name)
  std::int32_t flag10 = 0;               // 10 (no name)
  std::int32_t DisableSavePoint = 0;     // 11
  std::int32_t DisableSelSkip = 0;       // 12
  std::int32_t SSUploadEnable = 0;       // 13
  std::int32_t MsgSkipFlag = 0;          // 14
  std::int32_t flag15 = 0;               // 15 (no name)
  std::int32_t SkipRender = 0;           // 16
  std::int32_t MsgUpper = 0;             // 17
  std::int32_t FaceRight = 0;            // 18
  std::int32_t MultiMsg = 0;             // 19
  std::int32_t CancelLoadSkip = 0;       // 20
  std::int32_t EnableRealtimeScene = 0;  // 21
  std::int32_t StrictWaitSkipped = 0;    // 22
  std::int32_t MsgSkipMode = 0;          // 23
  std::int32_t DisableCtrlSkip = 0;      // 24
  std::int32_t ThumbnailMosaic = 0;      // 25
  std::int32_t DebugMsgFlag = 0;         // 26
};
inline constexpr int kSystemFlagCount = 27;
static_assert(sizeof(SceneSystemFlags) == kSystemFlagCount * sizeof(std::int32_t));

struct StorySceneState {
  SceneSystemFlags flags;
  // Set while the scene runs ahead silently (loading a save, skipping to the next choice).
  bool fast_forward = false;
  // The voice flags: a main voice started on this page; the next main voice stops all others
  // first; the backlog replays a voice.
  bool voice_started = false;
  bool stop_voices_first = false;
  bool replaying_voice = false;
  // The voice level (0..10000) the last main voice was set to; `_fadevoice` fades from it.
  std::int32_t effective_voice_level = 10000;
  // Seconds of queued waiting: every tween item adds its duration.
  double wait_total = 0.0;
};

StorySceneState& scene_state();

// The word of system flag `number`, null outside 0..26.
std::int32_t* system_flag(int number);

namespace test {
// Puts the scene state back as the program starts.
void ResetSceneState();
}  // namespace test

}  // namespace tovrane::script
