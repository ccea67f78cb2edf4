// Drawn menus in the dialog look: a menu bar strip (items side by side, the highlighted one on a
// light accent) and popup menus (a framed column of items with a check column, the label, the
// accelerator text after a tab right-aligned, and an arrow for sub-menus). Mnemonics are
// underlined; grayed items are drawn in the gray text colour.
#include <algorithm>
#include <cmath>

#include "platform/dialogs/menu_internal.h"

namespace platform::dialogs {
namespace {
using platform::win::MenuEntry;

// Menus are handled in two steps: a layout function gives each entry a rectangle, then a paint
// function walks entries and rectangles by the same index. Separators keep a rectangle too, so an
// index means the same entry in the layout, in the painting and in the hot item. Both steps split
// the text at its tab and measure with MenuFont, so the room set aside matches what is drawn.
// paint_menu_bar runs the whole path for a window's bar and hands back the pixels.
constexpr int kBarItemPadding = 7;
constexpr int kPopupFrame = 3;       // the border line and the padding inside it
constexpr int kPopupItemPadding = 8;  // added to the text's line height
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 28;
constexpr int kAcceleratorGap = 30;
constexpr int kArrowColumn = 22;
constexpr std::uint32_t kMenuBorder = kButtonBorder;
constexpr std::uint32_t kHotFace = kPressedFace;

struct Split {
  std::u16string label;
  std::u16string accelerator;
};
// The first tab divides the text: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
// accelerator stays empty, and a second tab would remain part of the accelerator.
Split SplitText(const std::u16string& text) {
  const std::size_t tab = text.find(u'\t');
  if (tab == std::u16string::npos) return {text, {}};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// The label is measured with its prefix marks stripped, because DrawLabel shows them as an
// underline; measuring the raw text would make the items too wide.
int LabelWidth(const std::u16string& label) { return TextWidth(MenuFont(), StripPrefix(label, nullptr)); }

void DrawCheck(Canvas& canvas, const RECT& item, bool radio, std::uint32_t ink) {
  const int cx = item.left + kCheckColumn / 2, cy = (item.top + item.bottom) / 2;
  if (radio) {
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        // The distance runs from this pixel's centre to the centre of the middle pixel. Up to 2.6
        // the ink is full, then it fades towards 3.6: at distance 3 about 0.6 of it is blended,
        // which softens the dot's edge.
        const double d = std::hypot(x + 0.5 - (cx + 0.5), y + 0.5 - (cy + 0.5));
        if (d <= 3.6) canvas.blend(x, y, ink, static_cast<unsigned>(255 * std::min(1.0, 3.6 - d)));
      }
    return;
  }
  // A tick two pixels thick, as the check boxes draw it.
  for (int t = 0; t < 2; ++t) {
    canvas.line(cx - 4, cy - 1 + t, cx - 2, cy + 1 + t, ink);
    canvas.line(cx - 2, cy + 1 + t, cx + 2, cy - 3 + t, ink);
  }
}

void DrawArrow(Canvas& canvas, const RECT& item, std::uint32_t ink) {
  const int x = item.right - kArrowColumn / 2 - 2, cy = (item.top + item.bottom) / 2;
  // Four columns, each one pixel wide and shorter at both ends than the one before, with heights
  // 7, 5, 3 and 1, make a solid triangle pointing right.
  for (int i = 0; i < 4; ++i) canvas.fill(RECT{x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, ink);
}
}  // namespace

HFONT MenuFont() { return DefaultGuiFont(); }

char16_t MnemonicOf(const std::u16string& text) {
  int index = -1;
  // The index counts in the stripped label, so it must be used on the string returned here and not
  // on the original text.
  const std::u16string shown = StripPrefix(SplitText(text).label, &index);
  if (index < 0) return 0;
  const char16_t c = shown[static_cast<std::size_t>(index)];
  // Only A to Z are lowered; other characters come back unchanged. A caller comparing a typed key
  // has to lower it in the same way.
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

MenuLayout LayoutMenuBar(const std::vector<MenuEntry>& entries, int width, int height) {
  MenuLayout layout;
  layout.size = SIZE{width, height};
  int x = 0;
  for (const MenuEntry& entry : entries) {
    // A separator takes no width in a bar but still gets its empty rectangle, which keeps the
    // indexes in step with the entries.
    const int w = entry.separator() ? 0 : LabelWidth(SplitText(entry.text).label) + 2 * kBarItemPadding;
    layout.items.push_back(RECT{x, 0, x + w, height});
    x += w;
  }
  return layout;
}

MenuLayout LayoutPopupMenu(const std::vector<MenuEntry>& entries) {
  MenuLayout layout;
  const int item_height = LineHeight(MenuFont()) + kPopupItemPadding;
  int label = 0, accelerator = 0, y = kPopupFrame;
  for (const MenuEntry& entry : entries) {
    const int h = entry.separator() ? kSeparatorHeight : item_height;
    // The right edge is unknown until the widest label and accelerator have been measured, so it
    // is 0 here and filled in after the loop.
    layout.items.push_back(RECT{kPopupFrame, y, 0, y + h});
    y += h;
    if (entry.separator()) continue;
    const Split split = SplitText(entry.text);
    label = std::max(label, LabelWidth(split.label));
    if (!split.accelerator.empty()) accelerator = std::max(accelerator, TextWidth(MenuFont(), split.accelerator));
  }
  // The check and arrow columns are reserved even when no item uses them. With a label of 100 and
  // an accelerator of 40 the inside is 28 + 100 + 30 + 40 + 22 = 220 pixels; with no accelerators
  // the gap goes too, leaving 150.
  const int inner = kCheckColumn + label + (accelerator ? kAcceleratorGap + accelerator : 0) + kArrowColumn;
  for (RECT& item : layout.items) item.right = kPopupFrame + inner;
  layout.size = SIZE{inner + 2 * kPopupFrame, y + kPopupFrame};
  return layout;
}

void PaintMenuBar(Canvas& canvas, const std::vector<MenuEntry>& entries, const MenuLayout& layout, int hot,
                  bool open) {
  const HFONT font = MenuFont();
  canvas.fill(RECT{0, 0, layout.size.cx, layout.size.cy}, kFace);
  // The loop ends at the shorter of the two lists. A hot index that matches no entry, such as -1,
  // highlights nothing.
  for (std::size_t i = 0; i < entries.size() && i < layout.items.size(); ++i) {
    const MenuEntry& entry = entries[i];
    const RECT& item = layout.items[i];
    if (entry.separator()) continue;
    if (static_cast<int>(i) == hot) {
      canvas.fill(item, kHotFace);
      if (open) canvas.frame(item, kAccent);
    }
    const int top = item.top + (item.bottom - item.top - LineHeight(font)) / 2;
    DrawLabel(canvas, font, item.left + kBarItemPadding, top, SplitText(entry.text).label,
              entry.grayed() ? kGrayText : kText, true);
  }
}

void PaintPopupMenu(Canvas& canvas, const std::vector<MenuEntry>& entries, const MenuLayout& layout, int hot) {
  const HFONT font = MenuFont();
  const RECT whole{0, 0, layout.size.cx, layout.size.cy};
  canvas.fill(whole, kFace);
  canvas.frame(whole, kMenuBorder);
  for (std::size_t i = 0; i < entries.size() && i < layout.items.size(); ++i) {
    const MenuEntry& entry = entries[i];
    const RECT& item = layout.items[i];
    if (entry.separator()) {
      // The etched line is one pixel high and begins where the labels do. In a row of 9 pixels it
      // lies 4 below the top.
      const int y = (item.top + item.bottom) / 2;
      canvas.fill(RECT{item.left + kCheckColumn, y, item.right - 2, y + 1}, kEtched);
      continue;
    }
    // Separators have already been passed over, so a hot index on one of them has no effect.
    if (static_cast<int>(i) == hot) canvas.fill(item, kHotFace);
    const std::uint32_t ink = entry.grayed() ? kGrayText : kText;
    if (entry.state & MF_CHECKED) DrawCheck(canvas, item, (entry.type & MFT_RADIOCHECK) != 0, ink);
    const Split split = SplitText(entry.text);
    const int top = item.top + (item.bottom - item.top - LineHeight(font)) / 2;
    DrawLabel(canvas, font, item.left + kCheckColumn, top, split.label, ink, true);
    if (!split.accelerator.empty()) {
      // The arrow column is left free on every row, so the accelerators share one right edge
      // whether or not an item has a sub-menu.
      const int x = item.right - kArrowColumn - TextWidth(font, split.accelerator);
      canvas.text(font, x, top, split.accelerator, ink);
    }
    if (entry.submenu) DrawArrow(canvas, item, ink);
  }
}

}  // namespace platform::dialogs

namespace platform::win {
std::vector<std::uint32_t> paint_menu_bar(HWND window, HMENU menu, int width, int height) {
  using namespace platform::dialogs;
  Canvas canvas(width, height, kFace);
  const auto entries = menu_entries(menu);
  const BarState state = MenuBarState(window);
  PaintMenuBar(canvas, entries, LayoutMenuBar(entries, width, height), state.hot, state.open);
  // The canvas ends with this function, so its pixels are copied out. The width is widened before
  // the multiplication, which is then not done in int.
  return std::vector<std::uint32_t>(canvas.pixels(), canvas.pixels() + static_cast<std::size_t>(width) * height);
}
}  // namespace platform::win
