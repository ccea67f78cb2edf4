// The SDL windows behind top-level windows: deciding whether there is a display, creating the
// SDL window, keeping it in step with the window's state, and showing presented frames. A window
// with a menu shows its menu bar as a strip at the top of its screen, above the client area
// (outside exclusive full screen). SDL's video calls are made only on the thread that started
// SDL video (the main thread).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/windows/display_loss.h"
#include "platform/windows/menu_data.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/x11_input.h"
#include "platform/windows/window_present.h"

namespace platform::win {
namespace {
DWORD video_thread = 0;

struct ScreenParts {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool vsync = false;
  int width = 0;
  int height = 0;
  SDL_Texture* bar = nullptr;  // the menu bar's picture
  int bar_width = 0;
  int bar_height = 0;
  std::uint64_t bar_generation = 0;
};
std::map<HWND, ScreenParts>& parts() {
  static std::map<HWND, ScreenParts> map;
  return map;
}

bool on_video_thread() { return on_screen_thread(); }

// SDL video ends with the process: what windows still hold (renderers, frame textures, the
// windows themselves) goes with it, and no screen call is made afterwards. Without a display
// nothing is torn down: every call would wait on the dead connection.
void stop_video() {
  platform::NoteExiting(0);  // an exit handler: the process is ending (main's status stands)
  if (platform::DisplayLost()) return;
  for (auto& [handle, p] : parts()) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.bar) SDL_DestroyTexture(p.bar);
    if (p.renderer) SDL_DestroyRenderer(p.renderer);
  }
  parts().clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_thread = 0;
}

bool start_video() {
  if (testing() && !std::getenv("ZERIN_TEST_DISPLAY")) return false;
  if (std::getenv("ZERIN_NO_DISPLAY")) return false;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A click that brings the focus is still a click (SDL drops those within a few milliseconds of
  // the focus, which a menu opened by the keyboard and clicked at once would lose).
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Video: no display (%s); windows run without a screen.\n", SDL_GetError());
    return false;
  }
  video_thread = platform::MessageThreadId();
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) watch_display_loss();
  std::atexit(stop_video);
  return true;
}


// The part of the desktop the screen covers: the client area, and the menu bar above it.
RECT screen_rect(const Window& w) {
  RECT r = client_rect_of(w);
  r.top -= menu_bar_height(w);
  return r;
}

Uint32 screen_flags(const Window& w) {
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
  // Popups that never take the focus (open lists, menus) lie over everything, unmanaged.
  if (w.ex_style & WS_EX_NOACTIVATE) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w.ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  return flags;
}

ScreenParts* renderer_for(const Window& w) {
  auto& p = parts()[w.handle];
  if (!p.renderer) {
    auto* screen = static_cast<SDL_Window*>(w.screen);
    p.renderer = SDL_CreateRenderer(screen, -1, 0);
    if (!p.renderer) p.renderer = SDL_CreateRenderer(screen, -1, SDL_RENDERER_SOFTWARE);
    // Frames start out shown at once; PresentWindowFrame asks for the sync when it is wanted.
    if (p.renderer) SDL_RenderSetVSync(p.renderer, 0);
    p.vsync = false;
  }
  return p.renderer ? &p : nullptr;
}
}  // namespace

bool on_screen_thread() { return video_thread != 0 && video_thread == platform::MessageThreadId(); }

bool screen_available() {
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] { available = start_video(); });
  return available;
}

void capture_screen_mouse(bool capture) {
  // While a menu grabs the pointer, its grab is the capture.
  if (screen_available() && on_video_thread() && !x11_pointer_grabbed()) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

std::uint32_t next_headless_event_id() {
  static std::uint32_t next = 0x40000000;
  std::lock_guard lock(window_mutex());
  return ++next;
}

int menu_bar_height(const Window& w) {
  const bool shown = w.menu && !(w.style & WS_CHILD) && !w.message_only && !w.fullscreen;
  return shown ? kMenuBarHeight : 0;
}

void create_screen(Window& w) {
  if (!on_video_thread()) return;
  const RECT client = screen_rect(w);
  SDL_Window* screen = SDL_CreateWindow(to_utf8(w.title).c_str(), client.left, client.top,
                                        std::max<int>(1, client.right - client.left),
                                        std::max<int>(1, client.bottom - client.top), screen_flags(w));
  if (!screen) {
    std::fprintf(stderr, "Video: SDL_CreateWindow failed (%s); the window has no screen.\n", SDL_GetError());
    return;
  }
  w.screen = screen;
  w.event_id = SDL_GetWindowID(screen);
  x11_note_screen(screen);
}

namespace {
// Ends the window's renderer and frame texture; the next frame makes new ones.
void drop_renderer(Window& w) {
  const auto it = parts().find(w.handle);
  if (it == parts().end()) return;
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  if (it->second.bar) SDL_DestroyTexture(it->second.bar);
  if (it->second.renderer) SDL_DestroyRenderer(it->second.renderer);
  parts().erase(it);
}
}  // namespace

void destroy_screen(Window& w) {
  if (!w.screen || !on_video_thread()) return;
  drop_renderer(w);
  SDL_DestroyWindow(static_cast<SDL_Window*>(w.screen));
  w.screen = nullptr;
}

namespace {
void sync_geometry(Window& w, SDL_Window* screen);
void sync_visibility(Window& w, SDL_Window* screen);
}  // namespace

void sync_screen(Window& w) {
  if (!w.screen && w.wants_screen && w.visible) create_screen(w);
  if (!w.screen || !on_video_thread()) return;
  auto* screen = static_cast<SDL_Window*>(w.screen);
  SDL_SetWindowTitle(screen, to_utf8(w.title).c_str());
  // In full screen the display mode decides the screen's size and place; shown, hidden and
  // minimised it follows the window all the same.
  if (!w.fullscreen) sync_geometry(w, screen);
  sync_visibility(w, screen);
}

void restore_screen(Window& w) {
  if (w.screen && on_video_thread()) SDL_RestoreWindow(static_cast<SDL_Window*>(w.screen));
}

namespace {
void sync_geometry(Window& w, SDL_Window* screen) {
  const RECT client = screen_rect(w);
  const int width = std::max<int>(1, client.right - client.left);
  const int height = std::max<int>(1, client.bottom - client.top);
  int cw = 0, ch = 0, cx = 0, cy = 0;
  SDL_GetWindowSize(screen, &cw, &ch);
  if (!w.minimized && (cw != width || ch != height)) SDL_SetWindowSize(screen, width, height);
  SDL_GetWindowPosition(screen, &cx, &cy);
  if (!w.minimized && (cx != client.left || cy != client.top)) SDL_SetWindowPosition(screen, client.left, client.top);
  SDL_SetWindowBordered(screen, (w.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(screen, (w.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(screen, (w.ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
  // A window region that leaves part of the window out: SDL shapes no windows, so the whole
  // screen goes transparent where the desktop can show it.
  const float opacity = w.see_through ? 0.0f : 1.0f;
  float current = 1.0f;
  if (SDL_GetWindowOpacity(screen, &current) != 0 || current != opacity) SDL_SetWindowOpacity(screen, opacity);
}

void sync_visibility(Window& w, SDL_Window* screen) {
  const Uint32 flags = SDL_GetWindowFlags(screen);
  const bool shown = (flags & SDL_WINDOW_SHOWN) != 0;
  if (w.visible && !shown) {
    const bool quiet = (w.ex_style & WS_EX_NOACTIVATE) != 0;
    SDL_Window* keeper = quiet ? SDL_GetKeyboardFocus() : nullptr;
    if (quiet) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
    SDL_ShowWindow(screen);
    if (quiet) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
    // Without a window manager SDL hands the X focus to every window it maps; a popup that is
    // never activated gives it straight back.
    if (keeper && keeper != screen) x11_focus(keeper);
  }
  if (!w.visible && shown) SDL_HideWindow(screen);
  const bool minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
  if (w.visible && w.minimized && !minimized) SDL_MinimizeWindow(screen);
  if (w.visible && !w.minimized && minimized) SDL_RestoreWindow(screen);
}
}  // namespace

namespace {
// Brings the bar's picture up to date when a menu changed or the width did. Painting reads menus
// and fonts, so it runs outside the window lock.
void update_bar(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window || !on_video_thread()) return;
  HMENU menu;
  int width, height;
  {
    std::lock_guard lock(window_mutex());
    height = window->screen ? menu_bar_height(*window) : 0;
    if (!height) return;
    const RECT client = client_rect_of(*window);
    width = std::max<int>(1, client.right - client.left);
    menu = window->menu;
    const auto it = parts().find(handle);
    if (it != parts().end() && it->second.bar && it->second.bar_generation == menu_generation() &&
        it->second.bar_width == width && it->second.bar_height == height)
      return;
  }
  const std::uint64_t generation = menu_generation();
  const std::vector<std::uint32_t> pixels = paint_menu_bar(handle, menu, width, height);
  std::lock_guard lock(window_mutex());
  if (!window->screen) return;
  ScreenParts* p = renderer_for(*window);
  if (!p) return;
  if (!p->bar || p->bar_width != width || p->bar_height != height) {
    if (p->bar) SDL_DestroyTexture(p->bar);
    p->bar = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    p->bar_width = width;
    p->bar_height = height;
  }
  if (p->bar) SDL_UpdateTexture(p->bar, nullptr, pixels.data(), width * 4);
  p->bar_generation = generation;
}

// Draws the menu bar and the last frame into the renderer; answers where the client area lies
// in the renderer's output.
SDL_Rect render(ScreenParts& p, const Window& w) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(p.renderer, &out_w, &out_h);
  const int bar = menu_bar_height(w);
  int bar_px = 0;
  if (bar) {
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(w.screen), &win_w, &win_h);
    bar_px = win_h > 0 ? bar * out_h / win_h : bar;
  }
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  if (bar_px && p.bar) {
    const SDL_Rect strip{0, 0, out_w, bar_px};
    SDL_RenderCopy(p.renderer, p.bar, nullptr, &strip);
  }
  const SDL_Rect client{0, bar_px, out_w, std::max(0, out_h - bar_px)};
  if (p.texture) SDL_RenderCopy(p.renderer, p.texture, nullptr, &client);
  return client;
}
}  // namespace

void redraw_screen(HWND handle) {
  update_bar(handle);
  const auto window = find_window_quiet(handle);
  if (!window || !on_video_thread()) return;
  std::lock_guard lock(window_mutex());
  if (!window->screen) return;
  const auto it = parts().find(handle);
  const bool has_frame = it != parts().end() && it->second.texture;
  if (!menu_bar_height(*window) && !has_frame) return;  // nothing of ours to show
  ScreenParts* p = renderer_for(*window);
  if (!p) return;
  render(*p, *window);
  SDL_RenderPresent(p->renderer);
}

}  // namespace platform::win

using namespace platform::win;

namespace platform {
bool DisplayAvailable() { return screen_available(); }

bool WindowHasScreen(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return false;
  std::lock_guard lock(window_mutex());
  return window->screen != nullptr;
}

bool PresentWindowFrame(HWND handle, const void* pixels, int width, int height, int pitch, bool vsync) {
  const auto window = find_window(handle);
  if (!window || !pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
  update_bar(handle);
  std::lock_guard lock(window_mutex());
  ++window->presented;
  if (!window->screen || !on_video_thread()) return true;
  ScreenParts* p = renderer_for(*window);
  if (!p) return true;
  if (p->vsync != vsync && SDL_RenderSetVSync(p->renderer, vsync ? 1 : 0) == 0) p->vsync = vsync;
  if (!p->texture || p->width != width || p->height != height) {
    if (p->texture) SDL_DestroyTexture(p->texture);
    p->texture = SDL_CreateTexture(p->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    p->width = width;
    p->height = height;
  }
  if (!p->texture) return true;
  SDL_UpdateTexture(p->texture, nullptr, pixels, pitch);
  render(*p, *window);
  SDL_RenderPresent(p->renderer);
  return true;
}

bool SetWindowExclusiveFullscreen(HWND handle, bool fullscreen, int width, int height, int refresh) {
  const auto window = find_window(handle);
  if (!window) return false;
  std::lock_guard lock(window_mutex());
  if (!window->screen || !on_video_thread()) return true;
  auto* screen = static_cast<SDL_Window*>(window->screen);
  const bool now = (SDL_GetWindowFlags(screen) & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
  if (fullscreen == now) return true;
  drop_renderer(*window);  // a renderer made for the other kind of screen may not draw into this one
  if (!fullscreen) {
    // Back to the rectangle the window had before, as the device runtime puts it back.
    const bool left = SDL_SetWindowFullscreen(screen, 0) == 0;
    window->fullscreen = false;
    window->rect = window->windowed_rect;
    const RECT client = screen_rect(*window);
    SDL_SetWindowSize(screen, std::max<int>(1, client.right - client.left), std::max<int>(1, client.bottom - client.top));
    SDL_SetWindowPosition(screen, client.left, client.top);
    return left;
  }
  window->fullscreen = true;
  window->windowed_rect = window->rect;
  if (width <= 0 || height <= 0) {
    const RECT client = client_rect_of(*window);
    width = static_cast<int>(client.right - client.left);
    height = static_cast<int>(client.bottom - client.top);
  }
  SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, width, height, refresh, nullptr};
  SDL_DisplayMode closest{};
  if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(screen), &wanted, &closest))
    SDL_SetWindowDisplayMode(screen, &closest);
  return SDL_SetWindowFullscreen(screen, SDL_WINDOW_FULLSCREEN) == 0;
}
}  // namespace platform

namespace platform::test {
namespace {
// Reads back the screen's whole picture (with_bar) or its client area.
bool read_screen(HWND handle, bool with_bar, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  const auto window = find_window_quiet(handle);
  if (!window) return false;
  update_bar(handle);
  std::lock_guard lock(window_mutex());
  if (!window->screen || !on_video_thread()) return false;
  ScreenParts* p = renderer_for(*window);
  if (!p) return false;
  // Draw what the last present showed once more and read it before it reaches the screen:
  // the back buffer after a present is undefined.
  SDL_Rect area = render(*p, *window);
  if (with_bar && SDL_GetRendererOutputSize(p->renderer, &area.w, &area.h) == 0) area.y = 0;
  width = area.w;
  height = area.h;
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  if (width <= 0 || height <= 0 ||
      SDL_RenderReadPixels(p->renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
    return false;
  for (auto& px : pixels) px |= 0xFF000000u;
  return true;
}
}  // namespace

bool ReadWindowFrame(HWND handle, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  return read_screen(handle, false, pixels, width, height);
}

bool ReadWindowScreen(HWND handle, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  return read_screen(handle, true, pixels, width, height);
}

bool WindowIsExclusiveFullscreen(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return false;
  std::lock_guard lock(window_mutex());
  if (!window->screen || !on_video_thread()) return false;
  const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(window->screen));
  return (flags & SDL_WINDOW_FULLSCREEN) == SDL_WINDOW_FULLSCREEN;
}

bool WindowPresentsOnVsync(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return false;
  std::lock_guard lock(window_mutex());
  if (!window->screen || !on_video_thread()) return false;
  const auto it = parts().find(window->handle);
  SDL_RendererInfo info{};
  return it != parts().end() && it->second.renderer && SDL_GetRendererInfo(it->second.renderer, &info) == 0 &&
         (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

int PresentedFrameCount(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return 0;
  std::lock_guard lock(window_mutex());
  return window->presented;
}

float ScreenOpacity(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window || !on_video_thread()) return -1.0f;
  std::lock_guard lock(window_mutex());
  float opacity = -1.0f;
  if (!window->screen || SDL_GetWindowOpacity(static_cast<SDL_Window*>(window->screen), &opacity) != 0) return -1.0f;
  return opacity;
}
}  // namespace platform::test
