// MessageBoxW: scripted answers first (tests), then SDL's message box when there is a display,
// else a line on the debug output and the default button.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace {
struct Boxes {
  std::mutex mutex;
  std::deque<int> script;
  std::vector<platform::test::MessageBoxCall> calls;
};
Boxes& boxes() {
  static Boxes value;
  return value;
}

struct Button {
  int id;
  const char* label;
};

std::vector<Button> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}};
    default: return {{IDOK, "OK"}};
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

int show_on_screen(HWND owner, const std::string& text, const std::string& caption, UINT type, int fallback) {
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
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0 || answer <= 0) return fallback;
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
  if (!scripted && testing()) {
    std::fprintf(stderr, "Unscripted message box in a test: \"%s\" / \"%s\". Script it with "
                         "platform::test::ScriptMessageBox.\n",
                 to_utf8(title).c_str(), to_utf8(body).c_str());
    std::fflush(stderr);
    std::abort();
  }
  if (!scripted) {
    const int fallback = platform::test::DefaultMessageBoxAnswer(type);
    if (!platform::DialogsAnswerThemselves() && on_screen_thread()) {
      answer = show_on_screen(owner, to_utf8(body), to_utf8(title), type, escape_answer(type));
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

BOOL MessageBeep(UINT) { return TRUE; }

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

void ClearMessageBoxes() {
  std::lock_guard lock(boxes().mutex);
  boxes().calls.clear();
  boxes().script.clear();
}

int DefaultMessageBoxAnswer(UINT type) {
  const auto buttons = buttons_of(type);
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].id;
}
}  // namespace platform::test
