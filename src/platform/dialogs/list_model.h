// The entries of list boxes and combo boxes: texts with their item data, an optional sorted
// order, the selection and the first visible entry. Private to the dialog layer.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialog_internal.h"

namespace platform::dialogs {

struct ListEntry {
  std::u16string text;
  LPARAM data = 0;
};

struct ListModel {
  std::vector<ListEntry> entries;
  int selected = -1;
  int top = 0;
  bool sorted = false;

  int count() const { return static_cast<int>(entries.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  // Answers the new entry's index (LB_ADDSTRING, CB_ADDSTRING).
  int add(const std::u16string& text);
  // index -1 appends; an index past the end fails with -1.
  int insert(int index, const std::u16string& text);
  // Answers the remaining count, or -1.
  int remove(int index);
  void clear();
  // From the entry after start (wrapping); exact compares whole texts, else prefixes; case
  // is ignored. -1 when nothing matches.
  int find(int start, const std::u16string& text, bool exact) const;
  // Copies an entry's text into a buffer (sized by the caller, as the messages require).
  LRESULT copy_text(int index, LPWSTR buffer) const;
  // Keeps the selection inside the visible rows.
  void reveal(int rows);
};

// Draws rows of a list: white field, the selected row highlighted.
void PaintRows(Canvas& canvas, const RECT& inner, const ListModel& model, HFONT font, int row_height, int highlighted,
               bool active, bool enabled);

}  // namespace platform::dialogs
