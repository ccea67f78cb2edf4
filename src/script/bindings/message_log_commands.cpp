// The message log's commands.
#include "script/bindings/message_log_commands.h"

#include <optional>
#include <string>

#include "script/message/message_log.h"
#include "tlib/rounding.h"
#include "tlib/text/trans_code.h"

namespace {

// WideOrNone text, or none for nil.
std::optional<std::u16string> WideOrNone(const char* const text) {
  // Nil is kept apart from an empty text: nil ends up as a null pointer for the log, while "" ends
  // up as a pointer to an empty string.
  if (!text) return std::nullopt;
  return TRANS_CODE::utf8_to_wide(text);
}

// The pointer is borrowed from the optional, so it is valid only while that object lives
// unchanged; do not pass a temporary and keep the result.
const char16_t* Pointer(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

void log_cmd_RecordLog(const char* const text, const char* const name, const char* const voice,
                       const char* const face) {
  // Named locals hold the converted texts until the log call below has returned, because that call
  // receives only pointers into them.
  const auto wide_text = WideOrNone(text), wide_name = WideOrNone(name);
  const auto wide_voice = WideOrNone(voice), wide_face = WideOrNone(face);
  tovrane::script::log_record_message(Pointer(wide_text), Pointer(wide_name), Pointer(wide_voice), Pointer(wide_face));
}

int log_cmd_GetTextColumn() { return tovrane::script::text_column(); }

void log_cmd_SetTextColumn(const double columns) {
  tovrane::script::set_text_column(tovrane::truncate_to_int32(columns));
}
