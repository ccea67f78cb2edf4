// The page, wait, skip and frame commands.
#include "script/bindings/page_wait_commands.h"

#include "script/scene/draw/page_commands.h"
#include "script/scene/frame/scene_frame.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using tovrane::script::command_texts::Wide;

}  // namespace

void page_cmd_page(const double number, const double wait, const bool mark_read) {
  // Only the page number is cut, 3.7 to 3; the wait keeps its fraction.
  tovrane::script::page_command(tovrane::truncate_to_int32(number), wait, mark_read);
}

double page_cmd_wait(const char* const name, const double seconds, const bool reset_page_text) {
  // The double that comes back is handed to the script unchanged, and a nil name is passed as the
  // empty name.
  return tovrane::script::wait_command(Wide(name), seconds, reset_page_text);
}

void page_cmd_skip(const double seconds) { tovrane::script::skip_scene_time(seconds); }

void page_cmd_strict_wait(const double clock, const bool strict) {
  // The clock stays a double, so no precision is lost on the way to the scene.
  tovrane::script::strict_wait_command(clock, strict);
}

void page_cmd_frame(const char* const frame, const char* const backdrop, const bool force) {
  // Nil for the frame or the backdrop arrives as an empty name, so the scene cannot tell it from
  // "".
  tovrane::script::frame_command(Wide(frame), Wide(backdrop), force);
}
