// The bodies of the character-model commands.
#include "script/bindings/model_commands.h"

#include "script/scene/objects/model_reactions.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Narrow;
using tovrane::script::command_texts::Wide;

}  // namespace

void model_cmd_motion(const char* motion, const char* name, const double mode) {
  // The mode is cut toward zero, so 1.9 counts as 1.
  tovrane::script::l2d_motion_command(Wide(motion), Wide(name), tovrane::truncate_to_int32(mode));
}

void model_cmd_express(const char* expression, const char* name) {
  tovrane::script::l2d_express_command(Wide(expression), Wide(name));
}

const char* model_cmd_motion_memo(const char* motion, const char* name) {
  // Static, because the returned pointer refers to this string's buffer and a plain local would be
  // gone on return. One buffer serves all models, so copy a memo before asking for another, and do
  // not call this from two threads at once.
  static std::string memo;
  memo = tovrane::script::l2d_motion_memo_command(Wide(motion), Wide(name));
  return memo.c_str();
}

// Speed stays a double, so fractional values such as 0.5 get through.
void model_cmd_speed(const double speed, const char* name) { tovrane::script::l2d_speed_command(speed, Wide(name)); }

void model_cmd_lipsync(const bool on, const char* name) { tovrane::script::l2d_lipsync_command(on, Wide(name)); }

void model_cmd_eyes(const bool on, const char* name) { tovrane::script::l2d_eyes_command(on, Wide(name)); }

void model_cmd_free(const double seconds, const char* group, const char* voices, const char* name) {
  // Only the group stays narrow; voices and name are widened. A nil in any of the three texts
  // arrives as an empty string.
  tovrane::script::l2d_free_command(seconds, Narrow(group), Wide(voices), Wide(name));
}
