// The story scene's choice menu: a framed menu whose items the script offers through `_select`
// (up to sixteen at once) and `_param` (one at a time, with colour, flags, a default and a
// keyboard shortcut), placed over the scene above the message window, and the callback that
// turns the player's move, decision or cancel into "Result" and "Code". Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "gui/framed/framed_menu.h"

namespace tovrane::script {

// A choice menu: the framed menu plus its shortcut map, made on the first shortcut.
class CSelectMenu : public CMenu {
 public:
  struct Shortcut {
    std::int32_t index = 0;
    std::uint8_t last_state = 0xFF;  // the key's state byte at the last check (0xFF: not yet seen up)
  };
  using ShortcutMap = std::map<std::uint8_t, Shortcut>;
  std::unique_ptr<ShortcutMap> shortcuts;
};

// The choice menu's globals.
struct ChoiceState {
  CMenu* current = nullptr;      // the menu being filled
  std::int32_t default_cursor = -1;
  float pending_x = 0.5f, pending_y = 0.5f;  // `_SetMenuPos`, taken by the next menu
  std::uint32_t colour = 0xFFFFFFFFu;        // `_SetMenuColor`, given to every new menu
  std::map<const CMenu*, std::pair<float, float>> positions;
  std::int32_t choice_id = 0;
  bool cancel_allowed = false;
  bool menu_open = false;
  std::string callback_name;  // the script function told of cursor moves
};
ChoiceState& choice_state();

// Item flags the marks set.
inline constexpr std::uint32_t kChoicePlus = 0x4;     // "+"
inline constexpr std::uint32_t kChoiceStar = 0x8;     // "*"
inline constexpr std::uint32_t kChoiceAt = 0x10;      // "@"
inline constexpr std::uint32_t kChoiceMarked = 0x19;  // no shortcut reaches such an item
inline constexpr std::uint32_t kChoiceMarkColour = 0xFF0090FFu;
inline constexpr std::uint32_t kChoicePlainColour = 0xFFFFFFFFu;

// A new, open choice menu, or null when it could not be opened.
CMenu* create_choice_menu();
// `_select` with its items as UTF-8 (null or empty ends the list; at most 16 are read).
void choice_select(std::int32_t id, bool cancel_allowed, std::int32_t cursor, const char* const* items,
                   std::size_t count);
// `_param`.
void choice_param(const std::u16string& text, std::int32_t value, const std::u16string* extra);
// Places the current choice menu.
void layout_choice_menu();
// Deletes the current choice menu when it is still open; the default cursor -1, no current menu.
void forget_choice_menu();
void set_menu_position(float x, float y);
void set_menu_colour(std::uint32_t argb);
// Whether a choice menu is open (the scene frame's skip-mode test).
bool choice_menu_open();

// The framed-menu callback of every choice menu.
int choice_event(CMenu* menu, int message, std::intptr_t argument, void* user);

namespace test {
// Every choice menu deleted and the globals back as the program starts.
void ResetChoiceMenu();
}  // namespace test

}  // namespace tovrane::script
