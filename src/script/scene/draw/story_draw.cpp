// The story scene's draw: scene, log view, the windows' three passes and the indicator.
#include "script/scene/draw/story_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/settings/settings_values.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/message/mode_indicator.h"
#include "script/message/window_buttons.h"
#include "script/message/window_fonts.h"
#include "script/protocol/script_process.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/draw/scene_draw.h"
#include "script/state/scene_state.h"
#include "script/scene/text/text_target.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/message/window_fade.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"
#include "tlib/releaser.h"
#include "script/state/message_typing.h"

namespace tovrane::script {

namespace {

// Draws one frame of the story scene. The capture, the log view and the indicator come first;
// then, if there is a device, the message windows are painted in three loops: bodies, frames, and
// last plates with text, the button bar falling between the last two. The first loop notes which
// windows were drawn, and the later steps rely on that. MsgUpper is switched to the window at hand
// throughout, so it is kept before the passes and put back after them.
constexpr int kBackdropFileKind = 5;
constexpr std::uint32_t kEmptyTextNumber = 13;

// The fade value of one window: rising while it opens, falling otherwise.
double FadeOf(const MessageWindow& w) {
  // The result works as a transparency, since callers scale alpha by 1 - f. With window_fade at 0
  // a window in state 2 gets 0 and is fully shown, while one in another state gets 1 and is
  // invisible.
  const double t = scene_state().window_fade / kWindowFadeSeconds;
  return std::clamp(w.state == 2 ? t : 1.0 - t, 0.0, 1.0);
}

// Truncates instead of rounding, so 127.5 gives 127; clamping before the cast keeps a value
// outside 0..255 from wrapping.
BYTE DrawAlphaOf(const double value) { return static_cast<BYTE>(std::clamp(std::trunc(value), 0.0, 255.0)); }

// Tests the third text plane only, so code that walks the planes still checks each one for null.
bool PlanesBuilt(const MessageWindow& w) { return w.has_texture && w.text_planes[2] != nullptr; }

// Needs a plane whose texture has loaded, as the texture is read unchecked. It runs once per
// plane, right after loading; later frames do not come back here.
void PlaceBackdrop(MessageWindow& w, const int index, const double f) {
  D3DPlane& plane = *w.background_plane;
  const MessageMetrics m = message_metrics();
  const D3DCOLOR colour = Settings().WndColor;
  // The colour's own alpha is scaled by the fade in whole numbers: alpha 192 with f 0.25 gives 192
  // * (255 - 63) / 255 = 144.
  const std::uint32_t alpha = (colour >> 24) * (255u - static_cast<std::uint32_t>(f * 255.0)) / 255u;
  plane.color = (alpha << 24) | (colour & 0x00FFFFFFu);
  // One coordinate of 0 or more is enough to make both explicit; the other is then used as it
  // stands, even when negative.
  if (w.explicit_x >= 0 || w.explicit_y >= 0) {
    plane.position[0] = static_cast<float>(w.explicit_x);
    plane.position[1] = static_cast<float>(w.explicit_y);
  } else {
    // Window 0 rests on the bottom of the visual area, the other on a line derived from its top.
    const std::int32_t bottom =
        index == 0 ? m.scene.bottom : message_geometry(m.base).upper_window_bottom(m.scene.top);
    const std::uint32_t height = plane.texture->image_height ? plane.texture->image_height : plane.texture->surface_height;
    plane.position[0] = static_cast<float>(m.scene.left);
    // The plane is placed by its top edge, so the scaled height comes off the bottom: bottom 720,
    // height 200 and scale 1.5 give 420. Negating in 64 bits cannot overflow, even for a saturated
    // height.
    plane.position[1] = static_cast<float>(pixel_sum(bottom, -std::int64_t{saturate_to_int32(height * m.scale)}));
  }
  plane.scale[0] = plane.scale[1] = static_cast<float>(m.scale);
  plane.callback = window_plane_update;
  plane.user_data = window_plane_part(5);
  // At scale 1.0 texels and pixels match one to one, so only a resized picture needs smoothing.
  if (m.scale != 1.0) plane.texture_filter = D3DTEXF_LINEAR;
  plane.flags |= PlanePositionsChanged | PlaneColorChanged;
}

// The window's backdrop plane. It is made once the window's planes exist, so that its picture is loaded with
// it: a plane made earlier would stay without one.
void PrepareBackdrop(MessageWindow& w, const int index, const double f) {
  const std::u16string name = w.background_name.empty() ? u"MsgBack.png" : w.background_name;
  // A name starting with "*" means no backdrop. The default name above guarantees a first
  // character to look at.
  if (name[0] == u'*') {
    w.background_plane.reset();
    return;
  }
  // An existing plane is kept whatever the name says now; another picture is loaded here only
  // after the plane has been released.
  if (w.background_plane || !PlanesBuilt(w)) return;
  // The plane is stored before its picture loads. After a failed load it stays without a texture,
  // which stops a new attempt on every frame, and DrawWindowBody passes over it.
  w.background_plane = std::shared_ptr<D3DPlane>(new D3DPlane(), smart_ptr::releaser_t{});
  const LPCWSTR path = CreateFileName(ResourceFileNames, kBackdropFileKind, name.c_str());
  if (!path || FAILED(w.background_plane->LoadTexture(path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) return;
  if (w.background_plane->texture) PlaceBackdrop(w, index, f);
}

void SetDeviceStates(IDirect3DDevice9Ex& d) {
  d.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  d.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  d.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  SetModulatedStage0(&d);
  d.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d.SetRenderState(D3DRS_FOGENABLE, FALSE);
  d.SetRenderState(D3DRS_LIGHTING, FALSE);
  // Depth is tested but not written, so the window planes do not hide one another by depth and
  // their drawing order decides what lies on top.
  d.SetRenderState(D3DRS_ZENABLE, TRUE);
  d.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  d.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// The backdrop, the current window's face and the text sprite; true when the window counts as drawn.
bool DrawWindowBody(MessageWindow& w, const double f, const bool current) {
  const bool multi = scene_state().flags.MultiMsg == 1;
  // With MultiMsg at 1 a window is drawn even without a page; otherwise its page counter must be
  // above 0.
  if (!(multi || w.page_counter > 0) || !PlanesBuilt(w)) return false;
  if (w.background_plane && w.background_plane->texture) w.background_plane->Draw(true);
  if (current && w.face_plane) w.face_plane->Draw(true);
  const BYTE alpha = DrawAlphaOf((1.0 - f) * 255.0);
  // Only with MultiMsg does a fully faded window count as not drawn, which also keeps its frame,
  // plates and text out of the later passes.
  if (alpha == 0 && multi) return false;
  if (w.frame_sprite) {
    // Only the alpha byte is replaced: 0xFF336699 with alpha 127 becomes 0x7F336699.
    w.frame_sprite->colour = (w.frame_sprite->colour & 0x00FFFFFFu) | (DWORD{alpha} << 24);
    w.frame_sprite->draw(true);
  }
  return true;
}

bool ShowsPage(const MessageWindow& w, const bool drawn) {
  return (scene_state().flags.MultiMsg == 1 ? drawn : w.page_counter > 0) && PlanesBuilt(w);
}

void DrawFramePlane(IDirect3DDevice9Ex& d, MessageWindow& w) {
  // The starting values matter if a query fails: the restore below then writes clamping, the mode
  // SetDeviceStates chose.
  DWORD u = D3DTADDRESS_CLAMP, v = D3DTADDRESS_CLAMP;
  d.GetSamplerState(0, D3DSAMP_ADDRESSU, &u);
  d.GetSamplerState(0, D3DSAMP_ADDRESSV, &v);
  d.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  w.frame_plane->Draw(true);
  d.SetSamplerState(0, D3DSAMP_ADDRESSU, u);
  d.SetSamplerState(0, D3DSAMP_ADDRESSV, v);
}

void DrawButtons(const double f) {
  const double opacity = button_bar().shown;
  // The window's fade and the bar's own opacity multiply: f 0.5 and shown 0.5 leave a quarter,
  // alpha 63.
  const BYTE alpha = DrawAlphaOf((1.0 - f) * opacity * 255.0);
  auto& buttons = button_bar().buttons;
  // Drawn from last to first, so that where buttons overlap the earlier one lies on top.
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    if (!it->sprite) continue;
    it->sprite->colour = (it->sprite->colour & 0x00FFFFFFu) | (DWORD{alpha} << 24);
    it->sprite->draw(true);
  }
}

void DrawPlates(MessageWindow& w, const bool current) {
  D3DPlane* const plate = w.plate_planes[1].get();
  const D3DCOLOR kept = plate ? plate->color : 0;
  if (plate && !current) {
    // Halves red, green and blue for the window that is not current and keeps alpha. The mask
    // removes the bit each channel shifts into its neighbour: 0xFFC08040 becomes 0xFF604020.
    plate->color = (kept & 0xFF000000u) | ((kept >> 1) & 0x007F7F7Fu);
    plate->flags |= PlaneColorChanged;
  }
  const NamePlatePosition where = name_plate_position();
  const MessageMetrics m = message_metrics();
  const PlatePoint at = explicit_plate_point(where.x, where.y, m.base, m.scale, m.scene.left, m.scene.top);
  for (std::size_t i = 0; i < w.plate_planes.size(); ++i) {
    D3DPlane* const p = w.plate_planes[i].get();
    if (!p) continue;
    if (where.x == INT_MAX) {
      p->Draw(true);
      continue;
    }
    // The explicit position is lent for this one draw. The plane's own position is put back
    // afterwards, so the plates return to it once the explicit one is withdrawn.
    const std::array<float, 3> own{p->position[0], p->position[1], p->position[2]};
    // Plate 0 is the shadow: it is drawn first and lies 2 pixels right of and below plate 1.
    const float shift = i == 0 ? 2.0f : 0.0f;
    p->position[0] = static_cast<float>(at.x) + shift;
    p->position[1] = static_cast<float>(at.y) + shift;
    p->position[2] = 0.0f;
    p->flags |= PlanePositionsChanged;
    p->Draw(true);
    std::copy(own.begin(), own.end(), p->position);
    p->flags |= PlanePositionsChanged;
  }
  if (plate && !current) {
    plate->color = kept;
    plate->flags |= PlaneColorChanged;
  }
}

// The shown message goes to the log once typed; then the window's text planes.
void DrawWindowText(MessageWindow& w) {
  if (w.state != 2) return;
  const StorySceneState& s = scene_state();
  const LogEntry& entry = message_system_instance().current;
  // Tested on every frame that gets here. A message with a voice is logged even if its lines are
  // blank.
  if (!message_typing() && s.flags.DisableRecord != 1 && (!entry.voices.empty() || message_lines_worth_logging()))
    log_commit();
  for (const auto& plane : w.text_planes)
    if (plane) plane->Draw(true);
}

void WindowPasses(IDirect3DDevice9Ex& d) {
  auto& windows = message_windows();
  std::int32_t& upper = scene_state().flags.MsgUpper;
  // Read before the loops overwrite MsgUpper, so that all passes agree on the current window. The
  // index must be 0 or 1 for 1 - current to name the other.
  const int current = current_window_index();
  std::array<bool, 2> drawn{};
  // The current window comes last and so covers the other where they overlap.
  for (const int index : {1 - current, current}) {
    upper = index;
    MessageWindow& w = windows[static_cast<std::size_t>(index)];
    const double f = FadeOf(w);
    PrepareBackdrop(w, index, f);
    drawn[static_cast<std::size_t>(index)] = DrawWindowBody(w, f, index == current);
  }
  // Frames wait until both bodies are done, so that neither body can paint over a frame.
  for (int index = 0; index < 2; ++index) {
    upper = index;
    MessageWindow& w = windows[static_cast<std::size_t>(index)];
    if (ShowsPage(w, drawn[static_cast<std::size_t>(index)]) && w.frame_plane) DrawFramePlane(d, w);
  }
  // There is one bar for both windows; it follows the current window's fade even if only the other
  // was drawn.
  if (drawn[0] || drawn[1]) DrawButtons(FadeOf(windows[static_cast<std::size_t>(current)]));
  const D3DTEXTUREFILTERTYPE filter = scene_state().window_fade != 0.0f ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  for (int index = 0; index < 2; ++index) {
    upper = index;
    MessageWindow& w = windows[static_cast<std::size_t>(index)];
    if (!ShowsPage(w, drawn[static_cast<std::size_t>(index)])) continue;
    // Set anew for each window, so the second does not depend on the sampler state the first one's
    // planes left.
    d.SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    d.SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    DrawPlates(w, index == current);
    DrawWindowText(w);
  }
}

}  // namespace

PlatePoint explicit_plate_point(const std::int32_t px, const std::int32_t py, const std::int32_t font_size,
                                const double scale, const std::int32_t visual_left, const std::int32_t visual_top) {
  const MessageGeometry g = message_geometry(font_size);
  // The lift is taken off both axes and the reading size added to x alone: reading 10 and lift 4
  // move the point 6 right and 4 up.
  return {pixel_sum(scaled_pixel(px, scale, visual_left), g.reading, -std::int64_t{g.plate_lift}),
          pixel_sum(scaled_pixel(py, scale, visual_top), -std::int64_t{g.plate_lift})};
}

NamePlatePosition& name_plate_position() {
  static NamePlatePosition position;
  return position;
}

bool message_lines_worth_logging() {
  const WCHAR* const blank = GetLocalizedTextAt(SystemTexts(), kEmptyTextNumber);
  // The text serves as a set of characters, not as a phrase. With the fallback of one space, a
  // line of three spaces is blank and " a" is not.
  const std::u16string_view ignored = blank ? std::u16string_view(blank) : std::u16string_view(u" ");
  for (const std::u16string& line : message_system_instance().current.lines)
    if (line.find_first_not_of(ignored) != std::u16string::npos) return true;
  return false;
}

int story_scene_draw() {
  end_message_draw();
  scene_capture(1.0);
  refresh_live_capture();
  backlog_draw();
  indicator_sync();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // Without a device the windows are left out, but the answer is still 1.
  if (!device) return 1;
  SetDeviceStates(*device);
  const std::int32_t kept = scene_state().flags.MsgUpper;
  WindowPasses(*device);
  scene_state().flags.MsgUpper = kept;
  // Ordinary alpha blending is set again, so the cursor does not depend on the blend state the
  // window passes left behind.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  draw_enter_cursor();
  return 1;
}

int CScriptProcess::draw() { return story_scene_draw(); }

}  // namespace tovrane::script
