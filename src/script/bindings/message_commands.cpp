// The message window's commands.
#include "script/bindings/message_commands.h"

#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/scene/text/message_text_commands.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"
#include "tlib/text/trans_code.h"

bool message_cmd_text(const char* const text) {
  // Nil is not skipped: it goes on as an empty message, and the window's answer is returned for it
  // as for any other text.
  return tovrane::script::message_text(text ? TRANS_CODE::utf8_to_wide(text) : std::u16string());
}

void message_cmd_SetTextDrawTime(const double seconds) { tovrane::script::set_text_draw_time(seconds); }

void message_cmd_SetTextDrawPoint(const double x, const double y) {
  // Coordinates are cut toward zero, so 10.9 gives 10 and -10.9 gives -10.
  tovrane::script::set_text_draw_point(tovrane::truncate_to_int32(x), tovrane::truncate_to_int32(y));
}

namespace {
using tovrane::script::command_texts::Wide;
}  // namespace

void message_cmd_name(const char* const speaker) { tovrane::script::message_set_name(Wide(speaker)); }

int message_cmd_GetMsgLength(const char* const text, const bool graphemes) {
  // The length is taken from UTF-16 text, not from the UTF-8 bytes: a three-byte kana is a single
  // unit there.
  return tovrane::script::message_length_of(Wide(text), graphemes);
}

void message_cmd_Message(const char* const text, const bool option, const double y) {
  // The last two arguments change places on the way. Since bool and double convert to each other
  // silently, a wrong order would still compile.
  tovrane::script::message_box_command(Wide(text), y, option);
}
