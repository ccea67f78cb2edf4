// MessageBoxW: scripted answers first (tests), then SDL's message box when there is a display
// (our own dialog when SDL's cannot be shown), else a line on the debug output and the default
// button.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/dialogs/dialog_internal.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/icons.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace {
using platform::win::to_utf8;

struct Boxes {
  std::mutex mutex;
  bool desktop_box_fails = false;  // a test control: SDL's box answers as if it could not be shown
  std::deque<int> script;
  std::vector<platform::test::MessageBoxCall> calls;
  std::vector<UINT> beeps;
};
Boxes& boxes() {
  static Boxes value;
  return value;
}

struct Button {
  int id;
  const char* label;
  const char16_t* wide_label;
};

std::vector<Button> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", u"OK"}, {IDCANCEL, "Cancel", u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort", u"Abort"}, {IDRETRY, "Retry", u"Retry"}, {IDIGNORE, "Ignore", u"Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes", u"Yes"}, {IDNO, "No", u"No"}, {IDCANCEL, "Cancel", u"Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes", u"Yes"}, {IDNO, "No", u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry", u"Retry"}, {IDCANCEL, "Cancel", u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, "Cancel", u"Cancel"}, {IDTRYAGAIN, "Try Again", u"Try Again"}, {IDCONTINUE, "Continue", u"Continue"}};
    default: return {{IDOK, "OK", u"OK"}};
  }
}

// Escape and the close box give Cancel when there is one, No for Yes/No, OK for OK alone.
int escape_answer(UINT type) {
  for (const auto& b : buttons_of(type))
    if (b.id == IDCANCEL) return IDCANCEL;
  if ((type & MB_TYPEMASK) == MB_YESNO) return IDNO;
  if ((type & MB_TYPEMASK) == MB_ABORTRETRYIGNORE) return IDABORT;
  return IDOK;
}

// The message icon of the type's icon flags, 0 for none.
WORD icon_of(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return kIconError;
    case MB_ICONQUESTION: return kIconQuestion;
    case MB_ICONWARNING: return kIconWarning;
    case MB_ICONINFORMATION: return kIconInformation;
    default: return 0;
  }
}

// Our own dialog, when the desktop's box could not be shown; a box that cannot be shown at all
// says so on the debug output and takes the default answer. A close request that ended the box
// stands again for what comes next, so that the program closes.
int show_as_dialog(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  const int default_id = platform::test::DefaultMessageBoxAnswer(type);
  std::vector<platform::dialogs::MessageDialogButton> buttons;
  for (const auto& b : buttons_of(type)) buttons.push_back({b.id, b.wide_label, b.id == default_id});
  const unsigned closes = platform::win::dialogs_closed_by_requests();
  const int answer = platform::dialogs::RunMessageDialog(owner, text, caption, icon_of(type), buttons, escape_answer(type));
  if (platform::win::dialogs_closed_by_requests() != closes) platform::win::renew_close_request();
  if (answer > 0) return answer;
  const std::string line = "MessageBox could not be shown: " + to_utf8(caption) + ": " + to_utf8(text) + " -> " +
                           std::to_string(default_id) + "\n";
  OutputDebugStringA(line.c_str());
  return default_id;
}

// SDL's box, which runs in a process of its own: a close request (SIGTERM, SIGINT) ends it, the
// box answers as Escape would, and the request stands for what comes next, so that the program
// closes. With a request already standing nothing is shown.
int show_on_screen(HWND owner, const std::u16string& body, const std::u16string& title, UINT type) {
  if (platform::win::close_request_pending()) return escape_answer(type);
  const std::string text = to_utf8(body), caption = to_utf8(title);
  const auto buttons = buttons_of(type);
  const int default_id = platform::test::DefaultMessageBoxAnswer(type);
  std::vector<SDL_MessageBoxButtonData> data;
  for (const auto& b : buttons) {
    Uint32 flags = 0;
    if (b.id == default_id) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.id == escape_answer(type)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label});
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  const UINT icon = type & MB_ICONMASK;
  if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  SDL_Window* parent = nullptr;
  if (const auto w = platform::win::find_window_quiet(owner)) {
    std::lock_guard lock(platform::win::window_mutex());
    parent = static_cast<SDL_Window*>(w->screen);
  }
  const SDL_MessageBoxData box{flags, parent, caption.c_str(), text.c_str(), static_cast<int>(data.size()),
                               data.data(), nullptr};
  bool fails = false;
  {
    std::lock_guard lock(boxes().mutex);
    fails = boxes().desktop_box_fails;
  }
  int answer = 0;
  const int shown = fails ? -1 : platform::win::run_box_ending_on_close([&] { return SDL_ShowMessageBox(&box, &answer); });
  if ((shown != 0 || answer <= 0) && platform::win::close_request_pending()) return escape_answer(type);
  if (shown != 0 || answer <= 0) {
    const std::string line = std::string("MessageBox: the desktop's box failed (") + (fails ? "test" : SDL_GetError()) +
                             "); drawn by the dialog manager\n";
    OutputDebugStringA(line.c_str());
    return show_as_dialog(owner, body, title, type);
  }
  return answer;
}
}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  using namespace platform::win;
  const std::u16string body = copy_text(text);
  const std::u16string title = caption ? copy_text(caption) : std::u16string(u"Error");
  int answer = 0;
  bool scripted = false;
  {
    auto& b = boxes();
    std::lock_guard lock(b.mutex);
    if (!b.script.empty()) {
      answer = b.script.front();
      b.script.pop_front();
      scripted = true;
    }
  }
  bool drawn_in_test = false;
  {
    std::lock_guard lock(boxes().mutex);
    drawn_in_test = boxes().desktop_box_fails && on_screen_thread() && screen_available();
  }
  if (!scripted && testing() && !drawn_in_test) {
    std::fprintf(stderr, "Unscripted message box in a test: \"%s\" / \"%s\". Script it with "
                         "platform::test::ScriptMessageBox.\n",
                 to_utf8(title).c_str(), to_utf8(body).c_str());
    std::fflush(stderr);
    std::abort();
  }
  if (!scripted) {
    const int fallback = platform::test::DefaultMessageBoxAnswer(type);
    if ((!platform::DialogsAnswerThemselves() || drawn_in_test) && on_screen_thread()) {
      answer = show_on_screen(owner, body, title, type);
    } else {
      answer = fallback;
      // Without a screen the box is a line of the debugger output, answered by its default.
      const std::string line = "MessageBox: " + to_utf8(title) + ": " + to_utf8(body) + " -> " + std::to_string(answer) + "\n";
      OutputDebugStringA(line.c_str());
    }
  }
  std::lock_guard lock(boxes().mutex);
  boxes().calls.push_back({owner, body, title, type, answer});
  return answer;
}

BOOL MessageBeep(UINT type) {
  std::lock_guard lock(boxes().mutex);
  boxes().beeps.push_back(type);
  return TRUE;
}

namespace platform::test {
void ScriptMessageBox(int answer) {
  std::lock_guard lock(boxes().mutex);
  boxes().script.push_back(answer);
}

int PendingMessageBoxAnswers() {
  std::lock_guard lock(boxes().mutex);
  return static_cast<int>(boxes().script.size());
}

std::vector<MessageBoxCall> MessageBoxCalls() {
  std::lock_guard lock(boxes().mutex);
  return boxes().calls;
}

void MakeDesktopMessageBoxFail(bool fail) {
  std::lock_guard lock(boxes().mutex);
  boxes().desktop_box_fails = fail;
}

void ClearMessageBoxes() {
  std::lock_guard lock(boxes().mutex);
  boxes().calls.clear();
  boxes().script.clear();
  boxes().beeps.clear();
}

std::vector<UINT> MessageBeeps() {
  std::lock_guard lock(boxes().mutex);
  return boxes().beeps;
}

int DefaultMessageBoxAnswer(UINT type) {
  const auto buttons = buttons_of(type);
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].id;
}
}  // namespace platform::test
