// The voice commands' bodies over the voice services and the back-voice channels.
#include "script/bindings/voice_commands.h"

#include <string>
#include <vector>

#include "script/message/message_log.h"
#include "script/state/scene_state.h"
#include "script/sound/back_voices.h"
#include "script/sound/story_voices.h"
#include "tlib/rounding.h"
#include "tlib/text/trans_code.h"

namespace {

using namespace tovrane::script;

// The UTF-16 form of a script string; nil stays no text.
bool WideInto(const char* text, std::u16string& out) {
  // Null leaves `out` as it was and answers false, which lets a caller tell nil from an empty
  // text. Callers that ignore the answer go on with the empty string they declared.
  if (!text) return false;
  out = TRANS_CODE::utf8_to_wide(text);
  return true;
}

}  // namespace

bool voice_cmd_playvoice(const char* name, const bool force) {
  std::u16string wide;
  WideInto(name, wide);
  StorySceneState& scene = scene_state();
  // Logged before the fast-forward return, so a voice that is passed over still gets its log
  // entry.
  if (scene.flags.DisableLog != 1) log_add_voice(wide);
  if (scene.fast_forward) return true;
  back_voice_check_at_once();
  // A reference to the live flag: with `force`, a 1 is lowered to 0 just for the `play_voice` call
  // and put back afterwards. Any other value is left alone.
  std::int32_t& skip = scene.flags.MsgSkipFlag;
  const std::int32_t skipping = skip;
  if (force && skipping == 1) skip = 0;
  const int played = play_voice(wide, true);
  if (force && skipping == 1) skip = skipping;
  return played != 0;
}

void voice_cmd_stopvoice() {
  stop_all_voices();
  back_voice_check_at_once();
}

double voice_cmd_getvoicetime(const char* name) {
  std::u16string wide;
  // Nil and "*" both ask `voice_time` without a name; an empty text is still passed on as a name.
  if (!WideInto(name, wide) || wide == u"*") return voice_time(nullptr);
  return voice_time(&wide);
}

double voice_cmd_getvoicevolume(const char* name) {
  std::u16string wide;
  WideInto(name, wide);
  return character_voice_volume(wide, false);
}

bool voice_cmd_is_onceplayvoice(const char* name) {
  std::u16string wide;
  WideInto(name, wide);
  return is_once_play_voice(wide);
}

void voice_cmd_fadevoice(const double percent, const double seconds) {
  // Only the percentage loses its fraction (49.9 becomes 49); the seconds keep theirs.
  fade_voices(tovrane::truncate_to_int32(percent), seconds);
}

void voice_cmd_backvoice(const double channel, bool, bool, const char* n1, const double v1, const char* n2,
                         const double v2, const char* n3, const double v3, const char* n4, const double v4,
                         const char* n5, const double v5, const char* n6, const double v6, const char* n7,
                         const double v7, const char* n8, const double v8, const char* n9, const double v9,
                         const char* n10, const double v10) {
  const char* const names[] = {n1, n2, n3, n4, n5, n6, n7, n8, n9, n10};
  const double volumes[] = {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10};
  std::vector<back_voice_entry> pairs;
  for (int i = 0; i < 10; ++i) {
    back_voice_entry entry;
    // A nil name drops its volume too, and the list closes up: with n1 and n3 given and n2 nil,
    // `pairs` holds two entries, (n1, v1) and (n3, v3). An empty text is not nil and keeps its
    // entry.
    if (WideInto(names[i], entry.name)) {
      entry.volume_percent = tovrane::truncate_to_int32(volumes[i]);
      pairs.push_back(entry);
    }
  }
  // Called even when all ten names were nil, then with an empty list.
  back_voice_start(tovrane::truncate_to_int32(channel), pairs);
}

void voice_cmd_stopbackvoice(const double channel) {
  const std::int32_t number = tovrane::truncate_to_int32(channel);
  // Channel 0 passes without the lookup, and so does a fraction such as 0.9 that is cut to 0.
  if (number != 0 && !voice_players().contains(number)) return;  // a missing channel is not made
  back_voice_stop_command(number);
}
