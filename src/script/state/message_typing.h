// The message window's typing: the per-character time of `_SetTextDrawTime`, the page's typing
// time, and the timed texts (typed graphemes) with their clock and the four counters cleared with
// them. The layout queues the timed texts; the scene frame draws each when its time comes.
#pragma once

#include <cstdint>
#include <vector>

#include "script/state/timed_text.h"

namespace tovrane::script {

struct MessageTyping {
  double text_draw_time = -1.0;   // negative: the "TextSpeed" table
  double page_typing_time = 0.0;  // seconds from the page's first text to its last typed character
  std::vector<TimedText> timed_texts;
  double timed_clock = 0.0;
  std::int32_t timed_counters[4] = {};
};

MessageTyping& message_typing_state();

// Whether the message system is typing (a timed text still pending), and finishing it (every
// pending timed text due now).
bool message_typing();
void message_finish_typing();

}  // namespace tovrane::script
