// The message windows' text targets: build, render-target states, pages and one text run.
#include "script/scene/text/text_target.h"

#include <algorithm>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"
#include "script/records/read_record.h"
#include "script/message/layout/message_layout.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/message/window_fade.h"
#include "script/scene/text/window_text.h"
#include "tlib/language/localize.h"
#include "tlib/releaser.h"

namespace tovrane::script {

namespace {

// Gives each message window a texture to draw its text into and the three planes that show that
// texture on screen. begin_message_draw reuses or rebuilds the current window's target, binds it
// and takes the depth surface off the device. draw_message_text then places runs below the lines
// already there, and end_message_draw puts the back buffer and the depth surface back. The window
// record carries the state between these calls: target, planes, the geometry they were built for
// and the count of lines drawn. When begin_message_draw returns false it has bound nothing.
constexpr D3DCOLOR kTargetOpaqueBlack = 0xFF000000u;
constexpr D3DCOLOR kReadPageColour = 0xFF00C0FFu;

// The smallest power of two strictly greater than `side`.
std::uint32_t PowerAbove(const std::uint32_t side) {
  // 800 gives 1024, but 1024 gives 2048, because an exact power is passed too. The second test in
  // the loop stops at 0x80000000; one more shift would make p zero and the loop would never end.
  std::uint32_t p = 1;
  while (p <= side && p < 0x80000000u) p <<= 1;
  return p;
}

// Must stay the same minimum that window_text_band_height takes: the texture's height comes from
// this one and the split into two bands from the other.
std::int32_t WindowTop(const MessageWindow& w) { return std::min(w.point[1].y, w.point[2].y); }

// Whether the device takes 16-bit render-target textures (the texture service would otherwise
// quietly make another format under the 16-bit name).
bool SixteenBitTargets() {
  const D3DApplication* const app = GetD3DApplication();
  if (!app || !app->Direct3D) return false;
  return SUCCEEDED(app->Direct3D->CheckDeviceFormat(app->adapter, app->device_type,
                                                    app->present_parameters.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                                    D3DRTYPE_TEXTURE, D3DFMT_R5G6B5));
}

D3DTexture* CreateTarget(const TargetSize size) {
  D3DTexture* texture = nullptr;
  // A device without these targets and a failed creation both lead to the second attempt. Direct3D
  // 9 accepts render-target textures only in the default pool.
  if (!SixteenBitTargets() || FAILED(D3D_CreateTexture(&texture, size.width, size.height, D3DUSAGE_RENDERTARGET,
                                                       D3DFMT_R5G6B5, D3DPOOL_DEFAULT)))
    D3D_CreateTexture(&texture, size.width, size.height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  return texture;
}

// One of the three planes over its band, named, placed, blended and updated once.
bool MakePlane(MessageWindow& w, const int part, const bool upper) {
  static constexpr const char16_t* kNames[2][3] = {{u"MSG SHADOW", u"MSG MASK", u"MSG WORD"},
                                                  {u"UpperMSG SHADOW", u"UpperMSG MASK", u"UpperMSG WORD"}};
  const std::int32_t h = window_text_band_height(w);
  // With a band height of 300 the word plane reads rows 300 to 600, and the shadow and mask planes
  // both read rows 0 to 300.
  const RECT source = part == 2 ? RECT{0, h, LogicalScreenWidth, pixel_product(2, h)} : RECT{0, 0, LogicalScreenWidth, h};
  D3DPlane* plane = nullptr;
  if (FAILED(D3DPlane::CreateForTexture(w.text_target.get(), &plane, &source)) || !plane) return false;
  // The window record owns the plane from here on, so release_text_target also clears it away when
  // a later plane fails.
  w.text_planes[static_cast<std::size_t>(part)] = std::shared_ptr<D3DPlane>(plane, smart_ptr::releaser_t{});
  plane->SetName(kNames[upper ? 1 : 0][part]);
  // Shadow and mask show the same glyph coverage; the shadow differs by lying 2 pixels further
  // right and down.
  const std::int32_t shift = part == 0 ? 2 : 0;
  const MessageMetrics m = message_metrics();
  plane->position[0] = static_cast<float>(pixel_sum(m.scene.left, shift));
  plane->position[1] = static_cast<float>(pixel_sum(WindowTop(w), shift));
  // The word plane adds its colours to the screen. The other two multiply what is behind them by
  // one minus the texel, so a coverage grey of 0xC0 leaves about a quarter of it (1 - 192/255). A
  // black texel changes nothing under either blend, which is why an empty target is filled with
  // black.
  plane->source_blend = part == 2 ? D3DBLEND_ONE : D3DBLEND_ZERO;
  plane->destination_blend = part == 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCCOLOR;
  plane->callback = window_plane_update;
  plane->user_data = window_plane_part(part);
  plane->flags |= PlanePositionsChanged;
  window_plane_update(plane, 0.0, plane->user_data);
  return true;
}

std::int32_t VisualWidth() {
  const MessageMetrics m = message_metrics();
  return m.scene.right - m.scene.left;
}

// The target was built for another band than the window's geometry gives now.
bool BuiltForOtherBand(const MessageWindow& w) {
  // The band height depends on the top alone, so these two values cover everything of the window
  // that text_target_size is given.
  return w.target_width != VisualWidth() || w.target_top != WindowTop(w);
}

// A false return leaves what was built so far in the window record; begin_message_draw then calls
// release_text_target, so no half-built target is kept.
bool BuildTarget(MessageWindow& w, const bool upper) {
  const D3DApplication* const app = GetD3DApplication();
  const DWORD caps = app ? app->caps.TextureCaps : 0;
  D3DTexture* const texture = CreateTarget(text_target_size(VisualWidth(), WindowTop(w), caps));
  if (!texture) return false;
  w.text_target = std::shared_ptr<D3DTexture>(texture, smart_ptr::releaser_t{});
  w.target_width = VisualWidth();
  w.target_top = WindowTop(w);
  texture->SetFileName(upper ? u"UpperMSG" : u"MSG");
  w.has_texture = true;
  // The contents of a new render target are undefined, so it is filled before a plane can show it.
  if (FAILED(texture->ColorFill(nullptr, kTargetOpaqueBlack))) return false;
  for (int part = 0; part < 3; ++part)
    if (!MakePlane(w, part, upper)) return false;
  return true;
}

// Used when message_text_layout holds null. The layout gets draw_window_text as its drawing
// routine, and its counts of lines and segments go back to draw_message_text for the next run's
// position and the automatic wait.
TextRunResult LaidOut(const TextRun& run) {
  // Nothing but the line's runs is drawn while it is laid out.
  const WindowTextScope runs;
  TextRunResult result;
  result.answer = layout_message_text(run.x, run.y, run.line_advance, run.text->c_str(), run.colour, draw_window_text,
                                      run.font, run.typing, &result.lines, &result.segments)
                      ? 1
                      : 0;
  return result;
}

bool TurningWheelBack() { return wheel_advance(); }

// The depth-stencil surface unbound while text is drawn into a target (one reference), or null.
IDirect3DSurface9*& UnboundDepthStencil() {
  static IDirect3DSurface9* surface = nullptr;
  return surface;
}

void UnbindDepthStencil(IDirect3DDevice9Ex& device) {
  IDirect3DSurface9* depth = nullptr;
  // Direct3D reports an error when no depth surface is bound; a surface already kept then stays in
  // its slot.
  if (FAILED(device.GetDepthStencilSurface(&depth)) || !depth) return;
  // Releases an older kept surface first, since overwriting the pointer would leak its reference.
  forget_unbound_depth_stencil();
  // GetDepthStencilSurface added a reference, and the slot now owns it. That keeps the surface
  // alive while the device no longer holds it.
  UnboundDepthStencil() = depth;
  device.SetDepthStencilSurface(nullptr);
}

}  // namespace

void set_text_target_states() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
}

TargetSize text_target_size(const std::int32_t visual_width, const std::int32_t top, const DWORD texture_caps) {
  // Both sides are raised to at least 1 before the cast, because a negative value, as from a top
  // below the screen, would turn into a huge unsigned one.
  TargetSize size{static_cast<std::uint32_t>(std::max(visual_width, 1)),
                  static_cast<std::uint32_t>(std::max(pixel_product(2, pixel_sum(LogicalScreenHeight, -std::int64_t{top})), 1))};
  // Example with a visual width of 1280, a logical height of 720 and a top of 520: 1280 x 400
  // becomes 2048 x 512 here, and 2048 x 2048 if the device also wants squares. Squaring comes last
  // and picks one of the two sides, so the result is still a power of two.
  if (texture_caps & D3DPTEXTURECAPS_POW2) {
    size.width = PowerAbove(size.width);
    size.height = PowerAbove(size.height);
  }
  if (texture_caps & D3DPTEXTURECAPS_SQUAREONLY) size.width = size.height = std::max(size.width, size.height);
  return size;
}

TextStart text_run_start(const std::int32_t font_height, const std::int32_t text_left, const std::int32_t text_top,
                         const std::int32_t frame_top, const bool face_right, const bool draw_point_set) {
  const MessageGeometry g = message_geometry(font_height);
  if (draw_point_set) return {pixel_sum(g.reading_room, -std::int64_t{g.reading}), g.reading_room};
  // Example with a line of 26 and a text left of 100: x is 74, or 22 with the face on the right,
  // and y is 13. The values are widened to 64 bits before they are negated or doubled, so that
  // step cannot overflow.
  TextStart start{pixel_sum(text_left, -std::int64_t{g.line}, face_right ? -2 * std::int64_t{g.line} : 0),
                  g.line / 2};
  // Target rows count from the higher of the two tops. With the frame at 460 and the text at 500,
  // the text moves 40 rows down; otherwise the text top is row 0 already.
  if (frame_top < text_top) start.y = pixel_sum(start.y, text_top, -std::int64_t{frame_top});
  return start;
}

MessageTextLayout& message_text_layout() {
  static MessageTextLayout layout = nullptr;
  return layout;
}

void clear_text_target(MessageWindow& w) {
  if (w.text_target) w.text_target->ColorFill(nullptr, kTargetOpaqueBlack);
}

void release_text_target(MessageWindow& w) {
  for (auto& plane : w.text_planes) plane.reset();
  w.text_target.reset();
  // target_width and target_top keep their old values, which does no harm because
  // begin_message_draw tests for a null target first.
  w.has_texture = false;
}

bool begin_message_draw() {
  MessageWindow& w = current_message_window();
  // A text top of 0 stands for a frame not created yet. This has to come first, as the comparison
  // and the build below read these points.
  if (w.point[2].y == 0) message_window_create_frame();
  // The planes are built in order, so the last one being there means all three are.
  if (!w.text_target || !w.text_planes[2] || BuiltForOtherBand(w)) {
    release_text_target(w);
    if (!BuildTarget(w, current_window_index() == 1)) {
      release_text_target(w);
      return false;
    }
  }
  D3D_SetRenderTarget(w.text_target.get());
  if (IDirect3DDevice9Ex* const device = GetD3DDevice()) UnbindDepthStencil(*device);
  set_text_target_states();
  return true;
}

void end_message_draw() {
  if (!GetD3DApplication()) return;
  D3D_SetRenderTarget(nullptr);
  IDirect3DSurface9*& depth = UnboundDepthStencil();
  if (!depth) return;
  // The device takes its own reference when the surface is bound, so the kept one can be released
  // right after. It is released even when there is no device.
  if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->SetDepthStencilSurface(depth);
  forget_unbound_depth_stencil();
}

void forget_unbound_depth_stencil() {
  IDirect3DSurface9*& depth = UnboundDepthStencil();
  if (depth) depth->Release();
  depth = nullptr;
}

void begin_message_page(bool& new_page) {
  MessageWindow& w = current_message_window();
  // Comes before the new_page test, so a negative count is treated as an empty window on either
  // path.
  if (w.lines_drawn < 0) w.lines_drawn = 0;
  if (!new_page) return;
  // The caller's flag is cleared when the window already holds lines; the text is then added below
  // them and nothing is wiped.
  new_page = w.lines_drawn == 0;
  if (!new_page) return;
  clear_text_target(w);
  StorySceneState& s = scene_state();
  MessageTyping& typing = message_typing_state();
  // The page's wait starts from the fixed interval; draw_message_text adds to it for each run.
  s.auto_wait_acc = static_cast<std::uint32_t>(Settings().MsgAutoInterval);
  glyph_list_clear();
  typing.page_typing_time = 0.0;
  typing.timed_clock = 0.0;
}

std::uint8_t draw_message_text(const std::u16string& text, bool& new_page, D3DFont* font) {
  // Runs before the empty-text test, so an empty text can still start a new page and clear the
  // target.
  begin_message_page(new_page);
  if (text.empty()) return 1;
  MessageWindow& w = current_message_window();
  if (!font) {
    window_font_ensure();
    font = w.font.get();
  }
  const std::int32_t f = message_metrics().base;
  const MessageGeometry g = message_geometry(f);
  const MessageTimingState& timing = message_timing();
  const bool point_set = timing.draw_x != kDrawPointUnset || timing.draw_y != kDrawPointUnset;
  TextStart start = text_run_start(f, w.point[2].x, w.point[2].y, w.point[1].y, w.face_plane && w.face_side == 1,
                                   point_set);
  // A font that has not drawn yet has no line height; trunc(1.1 F) stands for it then.
  const std::int32_t measured = font && font->Shared() ? font->Shared()->line_height : 0;
  const std::int32_t line_height = measured > 0 ? measured : g.line;
  const std::int32_t advance = pixel_sum(line_height, g.pitch, -std::int64_t{g.line});
  start.y = pixel_sum(start.y, pixel_product(advance, std::max(w.lines_drawn, 0)));

  TextRun run;
  run.x = start.x;
  run.y = start.y;
  run.line_advance = advance;
  run.text = &text;
  run.colour = Settings().MsgAlreadyColor && !read_record().page_unread ? kReadPageColour : w.text_colour;
  run.font = font;
  run.typing = !skip_key_active() && !TurningWheelBack();
  const MessageTextLayout layout = message_text_layout();
  const TextRunResult result = layout ? layout(run) : LaidOut(run);
  w.lines_drawn = pixel_sum(std::max(w.lines_drawn, 0), result.lines);

  StorySceneState& state = scene_state();
  if (!state.voice_started && Settings().MsgAutoNoVoiceToSkip) {
    // Replaces the whole wait, including the interval set at the page's start and what earlier
    // runs added.
    state.auto_wait_acc = 1;
  } else {
    const auto weight = static_cast<std::uint32_t>(get_localize_info().density);
    const auto unit = static_cast<std::uint32_t>(Settings().MsgAutoUnit);
    // Multiplies before dividing, so the fraction is cut only once per run: density 150, unit 5
    // and 3 segments give 2250 / 100, which adds 22.
    state.auto_wait_acc += weight * unit * static_cast<std::uint32_t>(result.segments) / 100u;
  }
  return result.answer;
}

}  // namespace tovrane::script
