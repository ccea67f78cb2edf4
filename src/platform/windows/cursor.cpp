// The mouse pointer: SDL's pointer with a display, a remembered position without one.
#include <SDL.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/x11_input.h"

namespace platform::win {
namespace {
// Keeps one record of the mouse pointer, guarded by its mutex, and passes changes on to SDL when
// the caller is on the screen thread and a display exists. Shape and show-count changes end in one
// function that decides what is visible, where a shown colour picture wins over the system shape.
// Positions set by the program are confined first and then remembered. Reading the position
// chooses between the X server, SDL's window state and the remembered point, depending on which is
// current.
struct PointerState {
  std::mutex mutex;
  POINT position{0, 0};
  bool clipped = false;
  RECT clip{};
  int show_count = 0;
  HCURSOR current = nullptr;
  // Filled by SetCursor on first use of an id and reused afterwards.
  std::map<WORD, SDL_Cursor*> system;
  SDL_Cursor* color = nullptr;
  platform::test::ColorCursorState color_state{0, 0, 0, 0, false};
  // Since the program moved the pointer, until SDL has heard it there: SDL's own state tells
  // where the pointer was before the move.
  bool moved_unheard = false;
};
PointerState& pointer() {
  static PointerState value;
  return value;
}

// The caller holds the mutex. Right and bottom are exclusive: a clip from 100 to 200 allows 100 to
// 199. The std::max covers an empty clip, since std::clamp needs its upper bound not below its
// lower one; left = right = 100 then pins the point to 100.
POINT clamp_to_clip(POINT p) {
  auto& s = pointer();
  if (!s.clipped) return p;
  p.x = std::clamp(p.x, s.clip.left, std::max(s.clip.left, s.clip.right - 1));
  p.y = std::clamp(p.y, s.clip.top, std::max(s.clip.top, s.clip.bottom - 1));
  return p;
}

SDL_SystemCursor sdl_cursor_for(WORD id) {
  switch (id) {
    case OCR_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case OCR_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case OCR_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case OCR_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case OCR_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case OCR_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case OCR_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case OCR_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case OCR_NO: return SDL_SYSTEM_CURSOR_NO;
    case OCR_HAND: return SDL_SYSTEM_CURSOR_HAND;
    case OCR_APPSTARTING: return SDL_SYSTEM_CURSOR_WAITARROW;
    // Also reached by OCR_UP and by ids in the gaps that LoadCursorW lets through.
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool on_screen() { return screen_available() && on_screen_thread(); }

// The caller holds the mutex. A shown colour picture ignores the show count; the system pointer
// needs a count of 0 or more and a shape that is not null.
void apply_visibility() {
  if (!on_screen()) return;
  auto& s = pointer();
  const bool color = s.color && s.color_state.shown;
  if (color) SDL_SetCursor(s.color);
  SDL_ShowCursor((color || (s.show_count >= 0 && s.current)) ? SDL_ENABLE : SDL_DISABLE);
}
}  // namespace

void set_cursor_position(POINT screen_point) {
  std::lock_guard lock(pointer().mutex);
  // Stored as given, without applying the clip rectangle.
  pointer().position = screen_point;
}

}  // namespace platform::win

using namespace platform::win;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  // Only the range is checked, so an undefined id such as 32517 also yields a handle. The handle
  // is the id itself and owns nothing, so there is nothing to free.
  if (id < OCR_ARROW || id > OCR_APPSTARTING) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  const HCURSOR previous = s.current;
  s.current = cursor;
  if (screen_available() && on_screen_thread() && cursor) {
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(cursor));
    // A reference into the map: a failed creation leaves the entry null, and the next call with
    // this id tries again.
    SDL_Cursor*& sdl = s.system[id];
    if (!sdl) sdl = SDL_CreateSystemCursor(sdl_cursor_for(id));
    if (sdl) SDL_SetCursor(sdl);
  }
  // Puts a shown colour picture back over the shape just set, and hides the pointer when the
  // cursor is null and no colour picture is shown.
  apply_visibility();
  return previous;
}

HCURSOR GetCursor() {
  std::lock_guard lock(pointer().mutex);
  return pointer().current;
}

int ShowCursor(BOOL show) {
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  // Calls add up: two hides from 0 give -2, and two shows are needed before the system pointer
  // returns.
  s.show_count += show ? 1 : -1;
  apply_visibility();
  return s.show_count;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  if (screen_available() && on_screen_thread()) {
    // SDL's global state can lag behind the X server's pointer: over one of our windows its
    // window-relative state is current, elsewhere (and while a menu holds the pointer, when SDL
    // hears none of it, and after that until SDL hears a crossing) the server itself is asked.
    int x = 0, y = 0;
    // Empty when SDL's state is current or the server gives no answer; the branches below then
    // decide.
    const auto held = x11_pointer_stale() ? x11_pointer() : std::nullopt;
    if (held) {
      *point = *held;
    } else if (SDL_Window* over = SDL_GetMouseFocus()) {
      int left = 0, top = 0;
      // SDL reports the mouse relative to the window, so the window's position is added: a window
      // at (300, 200) with the mouse at (15, 20) gives (315, 220).
      SDL_GetWindowPosition(over, &left, &top);
      SDL_GetMouseState(&x, &y);
      *point = POINT{left + x, top + y};
      // After a move of the program's own the server answers until SDL has caught up with it.
      auto& s = pointer();
      std::lock_guard lock(s.mutex);
      if (s.moved_unheard) {
        const auto server = x11_pointer();
        // The flag falls once server and SDL agree, or when the server cannot be asked, in which
        // case SDL's value stands.
        if (!server || (server->x == point->x && server->y == point->y)) s.moved_unheard = false;
        if (server) *point = *server;
      }
    } else if (const auto server = x11_pointer()) {
      *point = *server;
    } else {
      SDL_GetGlobalMouseState(&x, &y);
      *point = POINT{x, y};
    }
    return TRUE;
  }
  std::lock_guard lock(pointer().mutex);
  *point = pointer().position;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  // Confined before the warp, so SDL and the remembered position get the same point: with a clip
  // from 0 to 640, x = 1000 becomes 639.
  s.position = clamp_to_clip(POINT{x, y});
  if (screen_available() && on_screen_thread()) {
    SDL_WarpMouseGlobal(s.position.x, s.position.y);
    s.moved_unheard = true;
  }
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  s.clipped = rect != nullptr;
  if (rect) s.clip = *rect;
  // Pulls a remembered position outside the new rectangle to its edge; with null it stays where it
  // is.
  s.position = clamp_to_clip(s.position);
  return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  if (s.clipped) {
    *rect = s.clip;
  } else {
    *rect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }
  return TRUE;
}

namespace platform {
bool SetColorCursorImage(const void* pixels, int width, int height, int pitch, int hot_x, int hot_y) {
  // Four bytes per pixel: a picture 32 wide needs a pitch of at least 128. Longer rows are
  // accepted.
  if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  // Recorded before the display check, so the state can be read without a display too. Changing
  // the picture keeps whether it is shown.
  s.color_state = platform::test::ColorCursorState{width, height, hot_x, hot_y, s.color_state.shown};
  if (!on_screen()) return true;
  // The surface refers to the caller's pixels without copying them; they must stay valid only
  // during this call, as the surface is freed before it returns.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), width, height, 32, pitch,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_x, hot_y);
  SDL_FreeSurface(surface);
  if (!cursor) return false;
  SDL_Cursor* previous = s.color;
  s.color = cursor;
  apply_visibility();
  // Freed last, so that a shown picture has been replaced in SDL before its cursor goes.
  if (previous) SDL_FreeCursor(previous);
  return true;
}

void ShowColorCursor(bool show) {
  auto& s = pointer();
  std::lock_guard lock(s.mutex);
  s.color_state.shown = show;
  if (!show && on_screen() && s.current) {
    // Back to the system pointer that SetCursor chose.
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(s.current));
    // The entry is null if SetCursor never created this shape on the screen thread; SDL's pointer
    // is then left as it is.
    if (SDL_Cursor* system = s.system[id]) SDL_SetCursor(system);
  }
  apply_visibility();
}
}  // namespace platform

namespace platform::test {
ColorCursorState ColorCursor() {
  std::lock_guard lock(pointer().mutex);
  return pointer().color_state;
}

int CursorShowCount() {
  std::lock_guard lock(pointer().mutex);
  return pointer().show_count;
}
}  // namespace platform::test
