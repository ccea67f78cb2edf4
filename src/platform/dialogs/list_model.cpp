// The entries of list boxes and combo boxes.
#include "platform/dialogs/list_model.h"

#include <algorithm>

#include "platform/kernel/strings.h"

namespace platform::dialogs {
namespace {
// Holds the entries, the selected index (-1 for none) and the first visible row, and paints the
// rows from there. Inserting and removing shift the selection so that it stays on its entry, and
// removing or clearing also holds the top row in range. Texts are compared with case folded, unit
// by unit. Failures come back as -1, which the list box passes on as LB_ERR.
bool Less(const std::u16string& a, const std::u16string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = platform::FoldCase(a[i]), y = platform::FoldCase(b[i]);
    if (x != y) return x < y;
  }
  // When one text begins the other, the shorter comes first: "ab" before "abc".
  return a.size() < b.size();
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix, bool exact) {
  if (exact ? text.size() != prefix.size() : text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (platform::FoldCase(text[i]) != platform::FoldCase(prefix[i])) return false;
  return true;
}
}  // namespace

int ListModel::add(const std::u16string& text) {
  if (!sorted) return insert(-1, text);
  // The upper bound puts a new text after those equal to it, so equal entries keep the order they
  // were added in. The search relies on the entries being sorted already; insert with an explicit
  // index does not check that.
  const auto at = std::upper_bound(entries.begin(), entries.end(), text,
                                   [](const std::u16string& t, const ListEntry& e) { return Less(t, e.text); });
  return insert(static_cast<int>(at - entries.begin()), text);
}

int ListModel::insert(int index, const std::u16string& text) {
  if (index == -1) index = count();
  // An index equal to the count is allowed and appends.
  if (index < 0 || index > count()) return -1;
  entries.insert(entries.begin() + index, ListEntry{text, 0});
  // Inserting at or before the selected row pushes it down one; -1 is below any valid index and
  // stays.
  if (selected >= index) ++selected;
  return index;
}

int ListModel::remove(int index) {
  if (!valid(index)) return -1;
  entries.erase(entries.begin() + index);
  // Removing the selected entry leaves nothing selected, rather than choosing a neighbour.
  if (selected == index) selected = -1;
  else if (selected > index) --selected;
  top = std::clamp(top, 0, std::max(0, count() - 1));
  return count();
}

void ListModel::clear() {
  entries.clear();
  selected = -1;
  top = 0;
}

int ListModel::find(int start, const std::u16string& text, bool exact) const {
  for (int step = 1; step <= count(); ++step) {
    // Begins after start and wraps, so start itself is tried last: start 1 of 3 entries visits 2,
    // 0, 1. A start of -1 begins at 0. An empty list never reaches the division.
    const int index = ((start < 0 ? -1 : start) + step) % count();
    if (StartsWith(entries[static_cast<std::size_t>(index)].text, text, exact)) return index;
  }
  return -1;
}

LRESULT ListModel::copy_text(int index, LPWSTR buffer) const {
  if (!valid(index)) return -1;
  const std::u16string& text = entries[static_cast<std::size_t>(index)].text;
  // Without a buffer only the length is returned. With one, the caller must have room for the
  // length plus the closing zero.
  if (buffer) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
  }
  return static_cast<LRESULT>(text.size());
}

void ListModel::reveal(int rows) {
  if (selected < 0) return;
  rows = std::max(rows, 1);
  if (selected < top) top = selected;
  // Scrolls just far enough to make the selection the last full row: selected 7 with 5 rows gives
  // top 3, showing 3 to 7.
  if (selected >= top + rows) top = selected - rows + 1;
}

void PaintRows(Canvas& canvas, const RECT& inner, const ListModel& model, HFONT font, int row_height, int highlighted,
               bool active, bool enabled) {
  int y = inner.top;
  // Stops at the first row starting below the area, so a long list costs no more than its visible
  // rows; the last may stick out, and the caller's clip cuts it.
  for (int i = model.top; i < model.count() && y < inner.bottom; ++i, y += row_height) {
    const RECT row{inner.left, y, inner.right, y + row_height};
    const bool lit = i == highlighted;
    if (lit) canvas.fill(row, active ? kAccent : 0xFFCCE8FF);
    const std::uint32_t ink = !enabled ? kGrayText : (lit && active ? kHighlightText : kText);
    canvas.text(font, inner.left + 2, y + (row_height - LineHeight(font)) / 2,
                model.entries[static_cast<std::size_t>(i)].text, ink);
  }
}

}  // namespace platform::dialogs
