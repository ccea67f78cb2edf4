// The variable viewer: a tool window for script writers listing chosen script variables with
// their values in decimal and hexadecimal and a comment each. The variables and comments come
// from the text file "_variable.esc" (script folder): after its heading line (system text 224)
// come names, each optionally followed on its line by "/" and a comment; "/" elsewhere starts a
// comment to the line's end and the word "end" ends the list. The story frame opens it when
// the typed text ends with its trigger word; it refreshes on WM_USER (each page, and the music
// commands). One viewer at a time; main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane::shell {
class scaled_font_t;
}

namespace tovrane::script {

inline constexpr WORD kVariableViewerDialogId = 129;
inline constexpr int kVariableListId = 1202;

struct VariableViewerState {
  std::vector<std::string> watch_names;
  std::vector<std::u16string_view> watch_comments;  // views into viewer_text
  std::u16string viewer_text;
  std::unique_ptr<shell::scaled_font_t> font;
  HWND window = nullptr;  // the open viewer, null while closed
  VariableViewerState();
  ~VariableViewerState();
};
VariableViewerState& variable_viewer();

// The declarations that follow the heading token of `text`: names and their comments (views into
// `text`). Nothing without the heading.
void parse_variable_list(std::u16string_view text, std::u16string_view heading, std::vector<std::string>& names,
                         std::vector<std::u16string_view>& comments);
// Reads "_variable.esc" into the viewer's lists (empty when it is missing or has no heading).
void read_variable_list(VariableViewerState& state);

// Registers dialog 129 (once).
void register_variable_viewer_dialog();
// Creates the viewer owned by `owner` and keeps it as the open one; null when the dialog cannot
// be made.
HWND open_variable_viewer(HWND owner);
// Sends the open viewer its refresh.
void refresh_variable_viewer();
INT_PTR VariableViewerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tovrane::script
