// The story scene's shared state: one record reached through scene_state(). It holds the
// scene's system-flag words (numbers 0 to 26; 9, 10 and 15 have no name), the fast-forward
// state of the silent run-ahead, the voice flags and the total of queued waiting time. The
// scene's later parts add their own fields here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "script/state/timed_text.h"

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
  // The voice level (0..10000) the last main voice was set to; `_fadevoice` fades from it.
  std::int32_t effective_voice_level = 10000;
  // Seconds of queued waiting: every tween item adds its duration.
  double wait_total = 0.0;

  // The object list's companions: the name the last scene command addressed (an empty name
  // in a command means this one) and the colour the scene draw clears to.
  std::u16string current_object_name;
  std::uint32_t background_color = 0xFF000000u;
  // The real-time layer stamps (seconds of the high-resolution clock): the previous update's
  // reading and the start of the real-time run.
  double realtime_previous = 0.0;
  double realtime_start = 0.0;

  // One-shot: the next play-music request restarts the music even with the same number.
  std::uint8_t restart_music = 0;
  // The music deferred while the scene runs ahead (number 0: stop at the end of the run).
  std::int32_t pending_music_number = 0;
  std::int32_t pending_music_mode = 0;
  std::int32_t pending_music_volume = 0;
  // Set whenever the run ahead defers a music command (play or stop).
  bool pending_music_set = false;

  // Save-point state: the recorded decisions (result, code) since the save point, the pages
  // shown since it, and whether the save image has no label.
  std::vector<std::pair<std::int32_t, std::int32_t>> link_choices;
  std::int32_t page_count = 0;
  std::uint8_t save_no_label = 1;

  // The message window's typing and wheel state: the per-character time of `_SetTextDrawTime`
  // (negative: the "TextSpeed" table), the timed texts with their clock and four counters
  // cleared with them, the wheel movement summed since the rest value and the countdown during
  // which the wheel does not turn pages.
  double text_draw_time = -1.0;
  // Seconds from the start of the page's text to its last typed character.
  double page_typing_time = 0.0;
  std::vector<TimedText> timed_texts;
  double timed_clock = 0.0;
  std::int32_t timed_counters[4] = {};
  std::int32_t wheel_sum = 0;
  double wheel_block_time = 0.0;
  // Seconds the scene's effects still run (a confirmed menu waits for 0) and its busy count.
  double effect_time = 0.0;
  std::int32_t busy_count = 0;

  // The scene frame's waits and gates. Waits counted per frame are milliseconds; the strict wait
  // is a reading of the high-resolution clock (0: none); the others are seconds.
  std::uint8_t page_wait = 0;          // the page is shown whole and waits for the reader
  std::uint8_t page_wait_pending = 0;  // a page wait began since the last script step
  std::uint32_t auto_wait_ms = 0;      // the auto interval given to this page wait, 0: none
  std::uint32_t wait_ms = 0;
  double strict_wait_until = 0.0;
  double page_extra_wait = 0.0;        // `_page`'s extra seconds, kept until the page is left
  double curtain_time = 0.0;           // no script step runs while above 0; the scene draw's bars
  bool curtain_closing = false;        // the curtain closes (set with its clock by `_curtain`)
  std::int32_t link_hold = 0;          // pending link decisions; no script step while not 0
  double advance_block_time = 0.0;     // the message system blocks the frame while above 0
  float window_fade = 0.0f;            // seconds left of the windows' show or hide fade
  bool advance_pending = false;        // an advance came while timed texts were pending
  bool restart_request = false;        // `_FromStartScript`: restart from the start script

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
  // `_Message`'s centred line: drawn in the message font centred at y until the next page or the
  // story reset (`shown` false: none).
  struct CentredMessage {
    bool shown = false;
    std::u16string text;
    std::int32_t y = 0;
    std::int32_t flag = 0;
  } centred_message;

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

// The scene is in one of its blocking states: an advance block, the curtain, or a held link.
bool script_process_blocked();

// The word of system flag `number`, null outside 0..26. Flags 9, 10, 15, 16 and 26 live
// elsewhere (system_flags.h reads them); their words here are unused.
std::int32_t* system_flag(int number);

namespace test {
// Puts the scene state back as the program starts.
void ResetSceneState();
}  // namespace test

}  // namespace tovrane::script
