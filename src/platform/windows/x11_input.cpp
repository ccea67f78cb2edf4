// Xlib calls on SDL's own X connection (the pointer, the keyboard focus) and on one of our own (a
// pointer grab while a menu is open), and the fatal-error handler of every X connection.
#include "platform/windows/x11_input.h"

#include "platform/windows/window_internal.h"  // before Xlib, whose macros would meet its names

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::win {
namespace {
Display* x_display = nullptr;  // SDL's connection; it lives until SDL video ends with the process
::Window grabbed = 0;          // the window holding the pointer grab, 0 when none

int OnConnectionBroken(Display*) { end_for_lost_display(); }

bool x11_parts(void* sdl_window, Display*& display, ::Window& window) {
  if (!sdl_window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  window = info.info.x11.window;
  return display != nullptr;
}
}  // namespace

void x11_watch_connections() { XSetIOErrorHandler(OnConnectionBroken); }

void x11_note_screen(void* sdl_window) {
  Display* display = nullptr;
  ::Window window = 0;
  if (!x_display && x11_parts(sdl_window, display, window)) x_display = display;
}

std::optional<POINT> x11_pointer() {
  if (!x_display) return std::nullopt;
  ::Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(x_display, DefaultRootWindow(x_display), &root, &child, &root_x, &root_y, &x, &y, &mask))
    return std::nullopt;
  return POINT{root_x, root_y};
}

void x11_focus(void* sdl_window) {
  Display* display = nullptr;
  ::Window window = 0;
  if (!x11_parts(sdl_window, display, window)) return;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
}

bool x11_has_focus(void* sdl_window) {
  Display* display = nullptr;
  ::Window window = 0;
  if (!x11_parts(sdl_window, display, window)) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

namespace {
// The menu's grab is held on a connection of the layer's own: SDL lets go of every grab on its
// connection whenever its windows gain or lose the focus or the pointer enters one, and it would
// undo ours at once. Opened at the first grab; it lives with the process, like SDL's.
Display* own = nullptr;
bool wanted = false;  // a menu wants the grab; a press held by another client delays it
// Since a grab ended (SDL's ticks), until SDL reports a crossing: SDL heard nothing of the pointer
// under the grab (it takes the crossings a grab makes for none), so its state is stale.
bool after_grab = false;
std::uint32_t grab_ended_at = 0;

bool grab_now() {
  if (!own && x_display) own = XOpenDisplay(DisplayString(x_display));
  if (!own) return false;
  XSync(x_display, False);  // SDL's own release of its capture reaches the server first
  const unsigned int events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const int result = XGrabPointer(own, DefaultRootWindow(own), False, events, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime);
  grabbed = result == GrabSuccess ? DefaultRootWindow(own) : 0;
  return grabbed != 0;
}
}  // namespace

bool x11_grab_pointer() {
  if (!x_display) return false;
  wanted = true;
  return grab_now();
}

bool x11_pointer_grabbed() { return grabbed != 0; }

void x11_ungrab_pointer() {
  wanted = false;
  if (!own || !grabbed) return;
  grabbed = 0;
  XUngrabPointer(own, CurrentTime);
  XSync(own, True);  // what was reported and not taken goes with the grab
  after_grab = true;
  grab_ended_at = SDL_GetTicks();
}

bool x11_pointer_stale() { return grabbed != 0 || after_grab; }

void x11_note_crossing(std::uint32_t timestamp) {
  if (after_grab && static_cast<std::int32_t>(timestamp - grab_ended_at) >= 0) after_grab = false;
}

std::vector<GrabbedPointer> x11_take_grabbed_pointer() {
  std::vector<GrabbedPointer> reports;
  if (wanted && !grabbed) grab_now();  // the button that opened the menu has been let go
  if (!own || !grabbed) return reports;
  while (XPending(own) > 0) {
    XEvent event;
    XNextEvent(own, &event);
    if (event.type == MotionNotify) {
      const POINT at{event.xmotion.x_root, event.xmotion.y_root};
      if (!reports.empty() && reports.back().kind == GrabbedPointer::kMove) reports.back().at = at;  // the latest
      else reports.push_back({GrabbedPointer::kMove, 0, at});
    } else if (event.type == ButtonPress || event.type == ButtonRelease) {
      reports.push_back({event.type == ButtonPress ? GrabbedPointer::kPress : GrabbedPointer::kRelease,
                         static_cast<int>(event.xbutton.button), POINT{event.xbutton.x_root, event.xbutton.y_root}});
    }
  }
  return reports;
}

namespace {
void* screen_of(HWND handle) {
  const auto w = find_window_quiet(handle);
  if (!w) return nullptr;
  std::lock_guard lock(window_mutex());
  return w->screen;
}
}  // namespace

void hold_input_for_menu(HWND owner) {
  if (!screen_available() || !on_screen_thread()) return;
  void* screen = screen_of(owner);
  if (!screen) return;
  // SDL's own capture grabs the pointer for the window under it and lets it go on each button's
  // release; the menu's grab stands in for both until the loop ends.
  SDL_CaptureMouse(SDL_FALSE);
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  x11_grab_pointer();
  x11_focus(screen);
}

void keep_focus_on(HWND owner) {
  if (!screen_available() || !on_screen_thread()) return;
  void* screen = screen_of(owner);
  if (!x11_has_focus(screen)) x11_focus(screen);
}

void return_focus_from(HWND popup) {
  if (!screen_available() || !on_screen_thread()) return;
  void* screen = nullptr;
  {
    std::lock_guard lock(window_mutex());
    HWND at = popup;
    for (int depth = 0; at && depth < 64 && !screen; ++depth) {  // owners cannot loop; the bound is a guard
      const auto w = find_window_quiet(at);  // the lock is recursive
      if (!w) break;
      if (!(w->ex_style & WS_EX_NOACTIVATE)) screen = w->screen;
      at = w->owner ? w->owner : w->parent;
    }
  }
  x11_focus(screen);
}

void release_input_after_menu(HWND owner) {
  if (!screen_available() || !on_screen_thread()) return;
  x11_ungrab_pointer();
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  x11_focus(screen_of(owner));
}
}  // namespace platform::win

namespace platform::test {
unsigned long XWindowOf(HWND window) {
  using namespace platform::win;
  Display* display = nullptr;
  ::Window x_window = 0;
  if (!on_screen_thread() || !x11_parts(screen_of(window), display, x_window)) return 0;
  return x_window;
}

bool XWindowViewable(HWND window) {
  using namespace platform::win;
  Display* display = nullptr;
  ::Window x_window = 0;
  if (!on_screen_thread() || !x11_parts(screen_of(window), display, x_window)) return false;
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, x_window, &attributes) && attributes.map_state == IsViewable;
}
}  // namespace platform::test
