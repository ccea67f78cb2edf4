// A message box drawn by our own dialog manager: the type's icon and the text above a row of
// buttons, modal to its owner, for when the desktop's own box cannot be shown.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/strings.h"
#include "platform/windows/message_box.h"

namespace platform::dialogs {
namespace {
constexpr short kMargin = 7, kButtonWidth = 50, kButtonHeight = 14, kGap = 4, kLineHeight = 9;
constexpr short kMaxTextWidth = 240;  // dialog units; longer lines wrap
constexpr short kCharWidth = 4;       // an average character of the dialog font, in dialog units
constexpr short kIconSize = 20;       // dialog units that hold a 32-pixel icon

struct Answers {
  int escape = IDCANCEL;
  std::vector<MessageDialogButton> buttons;
};

INT_PTR MessageProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    const auto* answers = reinterpret_cast<const Answers*>(lParam);
    for (const auto& b : answers->buttons)
      if (b.is_default) SetFocus(GetDlgItem(dialog, b.id));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  const auto* answers = reinterpret_cast<const Answers*>(GetWindowLongPtrW(dialog, DWLP_USER));
  const int id = LOWORD(wParam);
  for (const auto& b : answers->buttons)
    if (b.id == id) return EndDialog(dialog, id);
  if (id == IDCANCEL) return EndDialog(dialog, answers->escape);  // Escape and the close box
  return FALSE;
}

// Lines the text takes at the width, counted from its length (the font is proportional; the
// estimate errs on the wide side).
short LinesOf(const std::u16string& text, short width) {
  const std::size_t per_line = static_cast<std::size_t>(std::max<short>(1, width / kCharWidth));
  std::size_t lines = 0, run = 0;
  for (const char16_t c : text + u'\n') {
    if (c != u'\n') {
      ++run;
      continue;
    }
    lines += std::max<std::size_t>(1, (run + per_line - 1) / per_line);
    run = 0;
  }
  return static_cast<short>(std::min<std::size_t>(lines, 40));  // a screenful at most
}
}  // namespace

int RunMessageDialog(HWND owner, const std::u16string& text, const std::u16string& caption, WORD icon,
                     const std::vector<MessageDialogButton>& buttons, int escape_answer) {
  std::size_t longest = 0, run = 0;
  for (const char16_t c : text + u'\n') run = c == u'\n' ? (longest = std::max(longest, run), 0) : run + 1;
  const auto count = static_cast<short>(buttons.size());
  const short row = static_cast<short>(count * kButtonWidth + (count - 1) * kGap);
  const short text_width = static_cast<short>(
      std::clamp<std::size_t>(longest * kCharWidth, static_cast<std::size_t>(row), kMaxTextWidth));
  const short text_height = static_cast<short>(LinesOf(text, text_width) * kLineHeight);
  const short text_left = icon ? static_cast<short>(kMargin + kIconSize + kMargin) : kMargin;
  const short width = static_cast<short>(text_left + text_width + kMargin);
  const short body_height = icon ? std::max(text_height, kIconSize) : text_height;
  const short button_top = static_cast<short>(kMargin + body_height + kMargin);

  std::vector<DialogItemTemplate> items;
  const std::u16string icon_name = u"#" + platform::Utf8ToUtf16(std::to_string(icon));
  if (icon)
    items.push_back({WC_STATIC, -1, icon_name.c_str(), WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, kIconSize,
                     kIconSize});
  // Beside the icon the text starts a little lower, level with its middle when it is one line.
  const short text_top = icon && text_height < kIconSize ? static_cast<short>(kMargin + (kIconSize - text_height) / 2)
                                                          : kMargin;
  items.push_back({WC_STATIC, -1, text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_left, text_top,
                   text_width, text_height});
  short x = static_cast<short>(width - kMargin - row);
  for (const auto& b : buttons) {
    const DWORD kind = b.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    items.push_back({WC_BUTTON, b.id, b.label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, x, button_top, kButtonWidth,
                     kButtonHeight});
    x = static_cast<short>(x + kButtonWidth + kGap);
  }
  const DialogTemplate dialog{platform::kMessageBoxDialogId, caption.c_str(), u"", 9,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, width,
                              static_cast<short>(button_top + kButtonHeight + kMargin), items};
  Answers answers{escape_answer, buttons};
  return static_cast<int>(
      DialogBoxIndirectParamW(nullptr, &dialog, owner, MessageProcedure, reinterpret_cast<LPARAM>(&answers)));
}
}  // namespace platform::dialogs
