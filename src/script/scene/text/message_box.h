// `_Message`'s box: a framed menu of the text's lines, opened at a height of the picture and
// closed by the player's first decision or cancel. The text is cut into lines at CR, LF and "/"
// (empty pieces are skipped); a line marked "*" is drawn without its mark in 0xFF0090FF as line
// kind 10, one marked "+" without its mark in white as kind 6, any other unchanged in white as
// kind 2. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMenu;

namespace tovrane::script {

inline constexpr std::uint32_t kMessageBoxMarkedColour = 0xFF0090FFu;
inline constexpr std::uint32_t kMessageBoxColour = 0xFFFFFFFFu;

struct MessageBoxLine {
  std::uint32_t kind = 0;
  std::uint32_t colour = kMessageBoxColour;
  std::u16string text;
};
std::vector<MessageBoxLine> message_box_lines(const std::u16string& text);
// The backlog's text of the lines: each followed by a line feed, every "{...}" removed (an
// unclosed "{" ends the text).
std::u16string message_box_log_text(const std::vector<MessageBoxLine>& lines);

// Whether a menu opened now draws a backdrop behind its frame: while a stepping scene (the
// battle) is drawn.
bool menus_draw_backdrop();

// Opens the box at y (client pixels) with a line height of trunc(B x 1.2): `click_off` closes it
// by a click off its lines (menu option 0x80), else it has no cursor (option 2); over a drawn
// battle it draws a backdrop. The pending input is read again and the box takes the input. Null
// when the menu refused to open.
CMenu* open_message_box(std::int32_t y, const std::vector<MessageBoxLine>& lines, bool click_off);

}  // namespace tovrane::script
