// The story scene's state that several of its parts share, reached through scene_state(): the
// system-flag words (numbers 0 to 26; 9, 10 and 15 have no name), the run ahead, the voice flags,
// the queued waiting time, the save point, the wheel, the window fade, the page's text, the save
// snapshot's bytes and the links with link mode (read by the links, the object
// runners, the story reset and the frame). A field one part alone uses lives in that part's own
// record (the waits in scene_waits.h, the typing in message_typing.h, the music, the object list
// and the voices in theirs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tovrane::script {

// The system flags in number order; a word reads as set when it equals 1.
struct SceneSystemFlags {
  std::int32_t LoadEnable = 1;           // 0
  std::int32_t SaveEnable = 0;           // 1
  std::int32_t RestartEnable = 1;        // 2
  std::int32_t MsgAutoMode = 0;          // 3
  std::int32_t DisableSkip = 0;          // 4
  std::int32_t DisableLog = 0;           // 5
  std::int32_t DisableRecord = 0;        // 6
  std::int32_t DisableSystemMenu = 0;    // 7
  std::int32_t DisableInput = 0;         // 8
  std::int32_t flag9 = 0;                // 9: kept in Settings().AdvEffectEnable; unused
  std::int32_t flag10 = 0;               // 10: kept in Settings().MovieSkip; unused
  std::int32_t DisableSavePoint = 0;     // 11
  std::int32_t DisableSelSkip = 0;       // 12
  std::int32_t SSUploadEnable = 0;       // 13
  std::int32_t MsgSkipFlag = 0;          // 14
  std::int32_t flag15 = 0;               // 15: kept in Settings().MsgSkipLowCancel; unused
  std::int32_t SkipRender = 0;           // 16: kept in the shell's skip_draw; unused
  std::int32_t MsgUpper = 0;             // 17
  std::int32_t FaceRight = 0;            // 18
  std::int32_t MultiMsg = 0;             // 19
  std::int32_t CancelLoadSkip = 0;       // 20
  std::int32_t EnableRealtimeScene = 0;  // 21
  std::int32_t StrictWaitSkipped = 0;    // 22: the strict-wait marker (-1: cut short)
  std::int32_t MsgSkipMode = 0;          // 23
  std::int32_t DisableCtrlSkip = 0;      // 24
  std::int32_t ThumbnailMosaic = 0;      // 25
  std::int32_t DebugMsgFlag = 0;         // 26: kept in the log switch; unused
};
inline constexpr int kSystemFlagCount = 27;
static_assert(sizeof(SceneSystemFlags) == kSystemFlagCount * sizeof(std::int32_t));

// One link: a sprite or layer of the scene that the reader can choose. Its group goes to "Code"
// when it is decided; links of one group are shown and decided together. The labels name the
// sprite's animations: 0 normal, 1 hovered, 2 decided, 3 hover start, 4 hover end.
struct LinkEntry {
  std::u16string name;
  std::int32_t group = 0;
  std::map<std::int32_t, std::string> labels;
};

struct StorySceneState {
  SceneSystemFlags flags;
  // Replay mode: set while the scene runs ahead silently (loading a save, skipping to the next
  // choice). With it, the skip-ahead switch marks the skip to the next choice, and the skip-stop
  // flag (set by a choice or a link set-up met while both are on) ends that run.
  bool fast_forward = false;
  bool skip_ahead = false;
  bool skip_stop = false;
  // The replay's target page count and its read position in `link_choices`.
  std::int32_t replay_target = 0;
  std::size_t link_choice_position = 0;
  // The voice flags: a main voice started on this page; the next main voice stops all others
  // first; the backlog replays a voice.
  bool voice_started = false;
  bool stop_voices_first = false;
  bool replaying_voice = false;
  // Seconds of queued waiting: every tween item adds its duration.
  double wait_total = 0.0;

  // Save-point state: the recorded decisions (result, code) since the save point, the pages
  // shown since it, whether the save image has no label, and the label bytes of the last save
  // point (set by the save point itself and by a load, emptied by the story reset).
  std::vector<std::pair<std::int32_t, std::int32_t>> link_choices;
  std::int32_t page_count = 0;
  std::uint8_t save_no_label = 1;
  std::string saved_label;

  // The wheel movement summed since the rest value and the countdown during which the wheel does
  // not turn pages.
  std::int32_t wheel_sum = 0;
  double wheel_block_time = 0.0;
  // Seconds the scene's effects still run (a confirmed menu waits for 0) and its busy count.
  double effect_time = 0.0;
  std::int32_t busy_count = 0;
  float window_fade = 0.0f;  // seconds left of the windows' show or hide fade

  // The page's text: the auto wait its lines add up (milliseconds), its plain text (the
  // snapshot's caption), whether the next line starts a new plain text, and the mark every
  // `_page` sets until the voices are released.
  std::uint32_t auto_wait_acc = 0;
  std::u16string page_text;
  bool page_text_reset = false;
  bool voice_page_mark = false;
  // The save snapshot: wanted (taken after the next draw), the request gate and the wait marker
  // (no snapshot falls due in the frame of a `_wait` that resets the page text).
  std::uint8_t snapshot_wanted = 0;
  std::uint8_t snapshot_gate = 1;
  std::uint8_t snapshot_wait_marker = 0;

  // The links, in the order they were set, and link mode: whether the links take input, whether
  // a cancel is allowed and its keys have not been let go since link mode began, the link under
  // selection (-1: none), the link a cancel decides instead (empty: none), and the rest of the
  // wheel movement the link input has not turned into key presses yet.
  std::vector<LinkEntry> link_list;
  std::int32_t link_mode = 0;
  bool link_cancel_ok = false;
  bool link_cancel_held = false;
  std::int32_t link_selected = -1;
  std::u16string cancel_link_name;
  std::int32_t wheel_rest = 0;
};

StorySceneState& scene_state();

// The word of system flag `number`, null outside 0..26. Flags 9, 10, 15, 16 and 26 live
// elsewhere (system_flags.h reads them); their words here are unused.
std::int32_t* system_flag(int number);

namespace test {
// Puts the scene state, its waits and the message typing back as the program starts.
void ResetSceneState();
}  // namespace test

}  // namespace tovrane::script
