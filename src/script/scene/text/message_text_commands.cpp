// `_name`, `_GetMsgLength` and `_Message`.
#include "script/scene/text/message_text_commands.h"

#include <cstdint>
#include <vector>

#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/scene/text/faces.h"
#include "script/scene/text/message_box.h"
#include "script/message/layout/message_words.h"
#include "script/state/scene_state.h"
#include "script/scene/text/text_target.h"
#include "tlib/rounding.h"

namespace tovrane::script {

// Carries out script commands that set the speaker, measure text and show a message box. A new
// name also ends the window's page, clears the text target and removes the old face by setting an
// empty one. Measuring and the box both expand global words first, so they work on the text as it
// will be shown.
void message_set_name(const std::u16string& name) {
  MessageWindow& w = current_message_window();
  if (!name.empty() && name[0] == u'#') w.speaker_name = GetGlobalWord(global_word_number(name.c_str() + 1, nullptr));
  else if (!name.empty() && name[0] == u'*') w.speaker_name.clear();
  else w.speaker_name = name;
  end_window_page(w);
  clear_text_target(w);
  set_face(std::u16string());
}

std::int32_t message_length_of(const std::u16string& text, const bool graphemes) {
  const std::u16string expanded = expand_global_words(text.c_str());
  return message_length(-1, expanded.c_str(), graphemes ? 2 : 1);
}

void message_box_command(const std::u16string& text, const double fraction, const bool click_off) {
  // While the scene runs ahead silently, the command asks for no snapshot, opens no box and logs
  // nothing.
  if (scene_state().fast_forward) return;
  request_save_snapshot();
  const std::vector<MessageBoxLine> lines = message_box_lines(expand_global_words(text.c_str()));
  const RECT picture = message_metrics().scene;
  // The fraction counts from the top of the picture: 0.25 of a height of 600 lies 150 pixels below
  // it.
  const std::int32_t y = pixel_sum(picture.top, saturate_to_int32(fraction * (picture.bottom - picture.top)));
  // Only a box that opened reaches the backlog.
  if (!open_message_box(y, lines, click_off)) return;
  const std::u16string logged = message_box_log_text(lines);
  log_record_message(logged.c_str(), nullptr, nullptr, nullptr);
}

// The gate remembers whether the previous request was allowed, so the first request after save
// points are disabled still wants a snapshot. Requests made while allowed, disabled and disabled
// again ask, ask and do not ask. An earlier wish is never withdrawn here.
void request_save_snapshot() {
  StorySceneState& s = scene_state();
  const bool allowed = s.flags.DisableSavePoint != 1;
  if (s.snapshot_gate || allowed) s.snapshot_wanted = 1;
  s.snapshot_gate = allowed ? 1 : 0;
}

}  // namespace tovrane::script
