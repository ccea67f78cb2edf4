// The title's memory menu: a small framed menu listing the names of one gallery entry, the seen
// ones enabled and the others greyed. The scripts open it for a gallery cell; the title reads the
// chosen line on its next advance and calls the scripts with it.
#pragma once

#include <array>
#include <cstdint>

class CMenu;

namespace tovrane::frontend {

inline constexpr std::size_t kMeMenuLines = 8;
inline constexpr std::uint32_t kMeLineEnabledColour = 0xFFFFFFFFu;
inline constexpr std::uint32_t kMeLineDisabledColour = 0xFF808080u;

struct MeMenuState {
  CMenu* menu = nullptr;  // the open menu, null when closed
  std::int32_t count = 0;
  std::int32_t chosen = -1;  // the line the player chose, -1 none
  bool key_held = false;     // set whenever the menu closes; the title clears it when the key is let go
};
MeMenuState& me_menu_state();

// The name entry of the last menu request (the scripts' picture calls read it); none
// (0xFFFFFFFF) before the first.
inline constexpr std::uint32_t kNoMeItem = 0xFFFFFFFFu;
std::uint32_t& me_item();

// Opens the menu of name entry `index` with one line per name, labelled by `labels` (null: no
// text). An entry of one name (or none) opens nothing and reports line 0 at once. False past the
// names or the flag bytes, above eight names, or when the menu cannot be opened.
bool open_me_menu(std::uint32_t index, const std::array<const char16_t*, kMeMenuLines>& labels);
// Destroys the menu while it is still open, then resets the state (key_held set).
void close_me_menu();
// The menu's callback: a greyed line refuses, an enabled one is chosen, a cancel closes.
int me_menu_callback(CMenu* menu, int message, std::intptr_t line, void* user);

}  // namespace tovrane::frontend
