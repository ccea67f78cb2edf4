// The message font and the background colour.
#include "script/bindings/message_look_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/message_font.h"
#include "script/bindings/command_texts.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"
#include "script/scene/objects/object_list.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/rounding.h"

namespace {

constexpr std::uint32_t kQualityOwnWeight = 4;
constexpr std::uint32_t kQualityOther = 3;

// 0xFF000000 + the low byte of each part.
std::uint32_t OpaqueColour(const double red, const double green, const double blue) {
  const auto part = [](const double value) {
    return static_cast<std::uint32_t>(tovrane::truncate_to_int32(value)) & 255u;
  };
  return 0xFF000000u | part(red) << 16 | part(green) << 8 | part(blue);
}

// The face into the description's face field, cut to leave room for the terminator.
void WriteFace(LOGFONTW& font, const std::u16string& face) {
  const std::size_t units = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  std::copy_n(face.begin(), units, font.lfFaceName);
}

}  // namespace

void look_cmd_font(const double scale, const double weight, const bool italic, const bool underline, const bool strike,
                   const char* const face, const double red, const double green, const double blue) {
  using namespace tovrane::script;
  // The window's font is made again first: a window that follows the program's font takes that
  // font's description on the way, and the description set below stays as this command leaves it.
  window_font_refresh();
  MessageWindow& window = current_message_window();
  const FontDescription& language = GetMessageFont()->fonts[0];
  const std::int32_t height =
      tovrane::saturate_to_int32(static_cast<float>(message_metrics().line) * static_cast<float>(scale));
  const std::u16string face_name = command_texts::Wide(face);
  if (face_name.empty()) {
    window.font_desc = tovrane::MessageFontRecord();
    window.font_follows_default = 1;
  } else {
    window.font_desc = language;
    WriteFace(window.font_desc.logfont, face_name);
    window.font_follows_default = 0;
  }
  LOGFONTW& font = window.font_desc.logfont;
  if (const std::int32_t own_weight = tovrane::truncate_to_int32(weight); own_weight >= 0) font.lfWeight = own_weight;
  font.lfHeight = height;
  font.lfItalic = italic ? 1 : 0;
  font.lfUnderline = underline ? 1 : 0;
  font.lfStrikeOut = strike ? 1 : 0;
  window.font_desc.flags =
      font.lfWeight == language.logfont.lfWeight && (language.flags & 3u) == 0 ? kQualityOwnWeight : kQualityOther;
  window.text_colour = OpaqueColour(red, green, blue);
}

void look_cmd_setbgcolor(const double red, const double green, const double blue) {
  tovrane::script::background_color() = OpaqueColour(red, green, blue);
}
