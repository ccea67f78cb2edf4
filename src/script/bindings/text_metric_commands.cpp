// The text-size commands, the menus' default frame, the scripts' log lines and the clock.
#include "script/bindings/text_metric_commands.h"

#include "gui/framed/framed_menu.h"
#include "platform/kernel/codepage.h"
#include "script/bindings/command_texts.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/scene/frame/system_flags.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"

namespace {

using tovrane::script::command_texts::kPictureFileKind;
// Logging on.
constexpr int kLogFlag = 26;

}  // namespace

// In `MessageMetrics`, `line` holds the base font size and `pitch` the base line height.
int text_metric_cmd_font_size_base() { return tovrane::script::message_metrics().line; }

int text_metric_cmd_height_base() { return tovrane::script::message_metrics().pitch; }

int text_metric_cmd_font_size() {
  const LONG height = tovrane::script::current_message_window().font_desc.logfont.lfHeight;
  // A negative `lfHeight`, which GDI takes as a character height, falls back to the base size just
  // as 0 does.
  return height > 0 ? height : text_metric_cmd_font_size_base();
}

int text_metric_cmd_height() {
  const tovrane::script::MessageMetrics metrics = tovrane::script::message_metrics();
  // The window's size plus the base gap. With a base text height of 20, the base size is 22 and
  // the base line height 31, so a window font of 30 gives 30 + 31 - 22 = 39.
  return tovrane::script::pixel_sum(text_metric_cmd_font_size(), metrics.pitch, -metrics.line);
}

void text_metric_cmd_set_menu_default_frame(const char* const name) {
  WCHAR wide[514];
  CMenu::SetDefaultFramePictures(
      CreateFileName(ResourceFileNames, kPictureFileKind, MultiByteToWideFixed(CP_THREAD_ACP, wide, name)));
}

void text_metric_cmd_disp_debug_msg(const char* const text) {
  if (!tovrane::script::get_system_flag(kLogFlag)) return;
  // Nil and "" are both handed on as null, so the log sees a single form of the empty line.
  WriteLogA(CP_UTF8, text && *text ? text : nullptr, true);
}

double text_metric_cmd_get_timer() { return GetHighResolutionTime(); }
