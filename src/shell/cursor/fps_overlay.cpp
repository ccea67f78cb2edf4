// The frame overlay.
#include "shell/cursor/fps_overlay.h"

#include <algorithm>
#include <cmath>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/frame/blend_states.h"
#include "tlib/fonts/font_sets.h"

namespace tovrane::shell {
namespace {

// Builds a short text of frame rate and display facts each frame and draws it twice with one
// cached font. DrawFpsOverlay returns early while the switch is off or the device or font is
// missing; otherwise it gets the font from OverlayFont and the text from FpsOverlayText. The font
// is created at the first draw and kept in g_font until ReleaseFpsOverlay drops it.
D3DFont* g_font = nullptr;

D3DFont* OverlayFont() {
  if (g_font) return g_font;
  const FontSet* set = GetInterfaceFont();
  if (!set) return nullptr;
  FontDescription d = set->fonts[0];
  const double width_scale = ShellState().client_width / static_cast<double>(LogicalScreenWidth);
  // The height grows with the square root of the width ratio and never falls below 13: a client
  // four times the logical width gives sqrt(4) * 13 = 26. It is worked out only when the font is
  // created, so a later resize does not change it.
  d.logfont.lfHeight = static_cast<LONG>(std::max(std::sqrt(width_scale), 1.0) * 13);
  if (FAILED(D3DFont::CreateShared(&g_font, d, 0)) && g_font) {
    g_font->Release();
    g_font = nullptr;
  }
  return g_font;
}

}  // namespace

bool& FpsOverlayEnabled() {
  static bool enabled = false;
  return enabled;
}

std::u16string FpsOverlayText() {
  const ShellStateRecord& s = ShellState();
  const D3DApplication* app = GetD3DApplication();
  D3DDISPLAYMODE display{};
  if (app && app->Direct3D) app->Direct3D->GetAdapterDisplayMode(app->adapter, &display);
  const bool windowed = !app || app->present_parameters.Windowed;
  const D3DFORMAT depth = app ? app->present_parameters.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
  const POINT pointer = PointerPosition();
  // The low bit is the toggle state of Scroll Lock, not whether the key is held down.
  const bool recording = (GetKeyState(VK_SCROLL) & 1) != 0;
  return platform::Format(u"FPS=%.02f%s\r\n%dx%d(%s:%dHz)\r\n%S(%S)\r\n(%ld,%ld)",
                          s.fps_last_frames / std::max(0.01, s.fps_last_length), recording ? u" REC" : u"",
                          s.client_width, s.client_height, windowed ? u"Win" : u"Full",
                          static_cast<int>(display.RefreshRate), D3D_GetFormatName(display.Format, nullptr),
                          D3D_GetFormatName(depth, nullptr), static_cast<LONG>(pointer.x),
                          static_cast<LONG>(pointer.y));
}

void DrawFpsOverlay() {
  if (!FpsOverlayEnabled()) return;
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if (!device) return;
  SetAlphaBlendStates(device);
  D3DFont* font = OverlayFont();
  if (!font) return;
  const std::u16string text = FpsOverlayText();
  const RECT& screen = ShellGlobals().ScreenRect;
  font->pending_colour = 0;
  // The black copy, offset by two pixels, goes first so that the green one covers it and keeps a
  // dark edge.
  font->default_colour = 0xff000000;
  font->Draw(screen.left + 2, screen.top + 2, text.data(), text.data() + text.size());
  font->default_colour = 0xff00ff00;
  font->Draw(screen.left, screen.top, text.data(), text.data() + text.size());
}

void ReleaseFpsOverlay() {
  if (g_font) g_font->Release();
  g_font = nullptr;
}

}  // namespace tovrane::shell
