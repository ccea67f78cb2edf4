// `_Message`'s box over the framed menu.
#include "script/scene/text/message_box.h"

#include <algorithm>

#include "app/shell_state.h"
#include "core/process/adapters.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "script/message/message_metrics.h"

namespace tovrane::script {
namespace {

// The line kinds (item flags): every line is drawn without highlight; a marked "+" or "*" line
// carries the mark's flag as the choice menu's items do.
constexpr std::uint32_t kPlainLine = framed_menu::kItemNoHighlight;
constexpr std::uint32_t kPlusLine = framed_menu::kItemNoHighlight | 0x4;
constexpr std::uint32_t kStarLine = framed_menu::kItemNoHighlight | framed_menu::kItemUnselectable;

bool IsMessageBoxBreak(const char16_t unit) { return unit == u'\r' || unit == u'\n' || unit == u'/'; }

// The piece must not be empty, as `front` is read unchecked; `message_box_lines` drops empty
// pieces beforehand. Only one mark is removed, so "**a" shows as "*a", and a lone "*" becomes an
// empty marked line.
MessageBoxLine LineOf(const std::u16string& piece) {
  if (piece.front() == u'*') return {kStarLine, kMessageBoxMarkedColour, piece.substr(1)};
  if (piece.front() == u'+') return {kPlusLine, kMessageBoxColour, piece.substr(1)};
  return {kPlainLine, kMessageBoxColour, piece};
}

// The box's owner: each line in its colour; the player's first decision or cancel closes it.
int MessageBoxEvent(CMenu* const menu, const int message, const std::intptr_t argument, void*) {
  if (!menu) return 0;
  switch (message) {
    case framed_menu::kDrawItem: {
      const auto* const record = reinterpret_cast<const CMenu::ItemDraw*>(argument);
      return record && record->item && menu->DrawItemText(*record, record->item->word) ? 1 : 0;
    }
    case framed_menu::kDecided:
    case framed_menu::kCancelled:
      // The box was created with `new` and ends itself here, so nothing may touch `menu` after
      // this event, including pointers kept from `open_message_box`.
      delete menu;
      return 1;
    default: return 0;
  }
}

}  // namespace

std::vector<MessageBoxLine> message_box_lines(const std::u16string& text) {
  std::vector<MessageBoxLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), IsMessageBoxBreak);
    const std::size_t stop = static_cast<std::size_t>(end - text.begin());
    if (stop > start) lines.push_back(LineOf(text.substr(start, stop - start)));
    // Steps over the break; after a last piece without one, `start` lands past the end and the
    // loop stops.
    start = stop + 1;
  }
  return lines;
}

// The lines are joined before the braces are removed, so a pair may span lines and takes the line
// feed inside it along: "a{x" and "y}b" become "ab" and one line feed.
std::u16string message_box_log_text(const std::vector<MessageBoxLine>& lines) {
  std::u16string joined;
  for (const MessageBoxLine& line : lines) joined += line.text + u'\n';
  std::u16string kept;
  for (std::size_t at = 0; at < joined.size();) {
    if (joined[at] != u'{') {
      kept += joined[at++];
      continue;
    }
    const std::size_t close = joined.find(u'}', at);
    // Everything from the unclosed brace on is dropped, the final line feed included.
    if (close == std::u16string::npos) break;
    at = close + 1;
  }
  return kept;
}

bool menus_draw_backdrop() {
  const auto* const body = process::stepping::owner().body;
  return body != nullptr && body->draw_flag != 0;
}

CMenu* open_message_box(const std::int32_t y, const std::vector<MessageBoxLine>& lines, const bool click_off) {
  // The cast cuts the fraction off: a base of 24 gives 28.8 and so a height of 28.
  const auto line_height = static_cast<std::int32_t>(message_metrics().base * 1.2);
  const std::uint32_t option = click_off ? framed_menu::kClickOffDecides : framed_menu::kNoCursor;
  CMenu* const menu = CMenu::Open(new CMenu, y, line_height, MessageBoxEvent, nullptr, option);
  if (!menu) return nullptr;
  if (menus_draw_backdrop()) menu->flags |= framed_menu::kMakeBackdrop;
  for (const MessageBoxLine& line : lines) menu->AddItem({line.kind, line.text.c_str(), -1, nullptr, line.colour});
  // The input is read before the box is activated, so the box starts from the present state and
  // not from one gathered before it opened.
  if (DIApplication* const input = DIApplication::Instance()) input->Update(ShellState().dialog_box_mode != 0);
  menu->Activate();
  return menu;
}

}  // namespace tovrane::script
