// Inside the dialog layer: how drawn menus are laid out and painted (menu_paint.cpp) and the
// menu loop that drives them (menu_loop.cpp).
#pragma once

#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/windows/menu_data.h"

namespace platform::dialogs {

// Item rectangles of a menu bar strip or a popup menu, relative to its top-left corner.
struct MenuLayout {
  SIZE size{0, 0};
  std::vector<RECT> items;
};
HFONT MenuFont();
MenuLayout LayoutMenuBar(const std::vector<platform::win::MenuEntry>& entries, int width, int height);
MenuLayout LayoutPopupMenu(const std::vector<platform::win::MenuEntry>& entries);
// `hot` is the highlighted position (-1: none); `open` marks it as the item whose drop-down shows.
void PaintMenuBar(Canvas& canvas, const std::vector<platform::win::MenuEntry>& entries, const MenuLayout& layout,
                  int hot, bool open);
void PaintPopupMenu(Canvas& canvas, const std::vector<platform::win::MenuEntry>& entries, const MenuLayout& layout,
                    int hot);
// The item's mnemonic ("&x"), lower case for ASCII letters; 0 for none.
char16_t MnemonicOf(const std::u16string& text);

// The highlighted bar item and whether its drop-down is open, while a menu loop runs on the
// window's bar; hot -1 otherwise.
struct BarState {
  int hot = -1;
  bool open = false;
};
BarState MenuBarState(HWND window);
// Paints the popup menu window of the running loop (the menu window class's WM_PAINT).
void PaintMenuWindow(HWND window, Canvas& canvas);
inline constexpr LPCWSTR kMenuClass = u"#32768";
WNDPROC MenuWindowProcedure();

}  // namespace platform::dialogs
