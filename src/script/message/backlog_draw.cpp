// The backlog's drawing: the dimmed scene, the page of rows kept in a render-target plane and
// drawn again only when it changes, the selection, the buttons and bar, and the voice markers.
#include "script/message/backlog_draw.h"

#include <algorithm>
#include <cfloat>
#include <optional>

#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/text_draw_scope.h"
#include "script/message/backlog.h"
#include "script/message/layout_calls.h"
#include "script/message/message_log.h"
#include "script/message/message_metrics.h"
#include "script/message/name_plates.h"
#include "script/message/window_fonts.h"
#include "tlib/language/text_table.h"

namespace tovrane::script {

namespace {

constexpr D3DCOLOR kHighlightColour = 0xC00000A0u;
constexpr D3DCOLOR kOutlineColour = 0x101010u;
constexpr std::size_t kNameLimit = 256;
constexpr float kOutline[4][2] = {{0, 0}, {-1, -1}, {-1, 0}, {0, -1}};
constexpr float kPlain[1][2] = {{0, 0}};

BYTE AlphaOf(const double value) { return static_cast<BYTE>(std::clamp(value, 0.0, 255.0)); }

D3DCOLOR WithAlpha(const D3DCOLOR rgb, const BYTE alpha) { return (rgb & 0x00FFFFFFu) | (D3DCOLOR{alpha} << 24); }

// A quad plane of one colour over the rectangle, named.
PlaneHandle ColourQuad(const float l, const float t, const float r, const float b, const D3DCOLOR colour,
                       const char16_t* name) {
  auto* plane = new D3DPlane();
  PlaneHandle handle(plane);
  const ScreenVertex v[4] = {{l, t, 0, 1, colour, 0, 0}, {r, t, 0, 1, colour, 0, 0},
                             {l, b, 0, 1, colour, 0, 0}, {r, b, 0, 1, colour, 0, 0}};
  if (FAILED(plane->CreateVB(D3DPT_TRIANGLESTRIP, PlaneFvfTex1, v, 4, 0, D3DPOOL_SYSTEMMEM))) return nullptr;
  plane->color = colour;
  plane->SetName(name);
  return handle;
}

SIZE BackBufferSize() {
  const MessageMetrics m = message_metrics();
  return {m.width, m.height};
}

void EnsureBackPlane(BacklogWindow& w) {
  if (w.back_plane) return;
  const SIZE s = BackBufferSize();
  w.back_plane = ColourQuad(-0.5f, -0.5f, static_cast<float>(s.cx) - 0.5f, static_cast<float>(s.cy) - 0.5f,
                            0xFF000000u, u"BACK MSG BACK");
}

// The outlined text: the dark colour at the four offsets, then the text.
void OutlinedText(D3DFont& font, const int x, const int y, const std::u16string& text, const D3DCOLOR rgb,
                  const BYTE alpha) {
  if (!font.Shared() || text.empty()) return;
  const WCHAR* const begin = text.c_str();
  const WCHAR* const end = begin + text.size();
  std::uint32_t pending = 0, current = 0;
  device_fonts::TextDrawScope passes(D3DFont::Device());  // nothing else is drawn between the passes
  D3DFont::Draw(*font.Shared(), x, y, kOutline, 4, begin, end, font.scale_x, font.scale_y, font.DrawFlags(),
                WithAlpha(kOutlineColour, alpha), &pending, &current, font.user_icon, &passes);
  pending = 0;
  D3DFont::Draw(*font.Shared(), x, y, kPlain, 1, begin, end, font.scale_x, font.scale_y, font.DrawFlags(),
                WithAlpha(rgb, alpha), &pending, &current, font.user_icon, &passes);
}

// The backlog's line routine: the dark outline at the colour's alpha (colour mark-up ignored),
// then the text, which starts in a carried colour and hands back the one in force at its end.
void BacklogLine(const std::int32_t x, const std::int32_t y, D3DFont* const font, const std::uint32_t colour,
                 std::uint32_t* const carried, const char16_t* const text, const std::int32_t length) {
  if (!font || !font->Shared() || !text || length <= 0) return;
  const WCHAR* const end = text + length;
  std::uint32_t pending = 0, current = 0;
  device_fonts::TextDrawScope passes(D3DFont::Device());  // nothing else is drawn between the passes
  D3DFont::Draw(*font->Shared(), x, y, kOutline, 4, text, end, font->scale_x, font->scale_y,
                font->DrawFlags() | kDrawIgnoreColourTags, WithAlpha(kOutlineColour, static_cast<BYTE>(colour >> 24)),
                &pending, &current, font->user_icon, &passes);
  pending = carried ? *carried : 0;
  D3DFont::Draw(*font->Shared(), x, y, kPlain, 1, text, end, font->scale_x, font->scale_y, font->DrawFlags(), colour,
                &pending, &current, font->user_icon, &passes);
  if (carried) *carried = current;
}

// Whether the sprite file "voice" exists, looked up on first need.
std::optional<bool>& VoiceSpriteFound() {
  static std::optional<bool> found;
  return found;
}

ISprite* MarkerSprite(BacklogWindow& w, const int row) {
  std::optional<bool>& found = VoiceSpriteFound();
  if (!found) {
    ISprite* const probe = ISprite::create(u"voice", 0);
    found = probe != nullptr;
    delete probe;
  }
  if (!*found) return nullptr;
  OwnedSprite& slot = w.row_voice_sprites[static_cast<std::size_t>(row)];
  if (slot) return slot.get();
  for (const OwnedSprite& other : w.row_voice_sprites) {
    if (!other) continue;
    auto* copy = new ISprite();
    other->copy_to(copy);
    slot.reset(copy);
    return copy;
  }
  slot.reset(ISprite::create(u"voice", 0));
  if (slot) slot->play("VOICE", 0x19, 0.0);
  return slot.get();
}

void DrawMarker(BacklogWindow& w, const int row, const POINT origin, const BacklogLayout& l, const BYTE alpha) {
  if (!backlog_can_replay(row)) return;
  if (ISprite* const sprite = MarkerSprite(w, row)) {
    const double scale = message_metrics().scale;
    sprite->position = {static_cast<float>(origin.x - l.line), static_cast<float>(origin.y + l.pitch)};
    sprite->scale = {static_cast<float>(scale), static_cast<float>(scale)};
    sprite->filter = scale == 1.0 ? 1 : 2;
    sprite->colour = WithAlpha(0xFFFFFF, alpha);
    sprite->draw(true);
    return;
  }
  window_font_ensure();
  const FontRef font = current_message_window().font;
  const WCHAR* const marker = GetLocalizedTextAt(SystemTexts(), 12);
  if (font && marker)
    OutlinedText(*font, origin.x - 3 * l.line, origin.y + l.pitch, marker, 0xFFFF00u, alpha);
}

// The rows with their names and lines, relative to the scene (`screen` adds its corner).
void DrawRows(BacklogWindow& w, const bool screen, const BYTE alpha) {
  const BacklogLayout l = backlog_layout();
  for (int r = 0; r < 4; ++r) {
    const LogEntry* const entry = w.rows[static_cast<std::size_t>(r)];
    if (!entry) continue;
    const POINT o = backlog_text_origin(l, r, screen);
    const FontRef font = font_cache_find(entry->font);
    if (font) {
      if (!entry->name.empty() && entry->name[0] != u'*') {
        const NamePlateRecord& plate = name_plate_find(entry->name);
        std::u16string name = name_plate_format(plate, entry->name);
        if (name.size() > kNameLimit) name.resize(kNameLimit);
        OutlinedText(*font, o.x + l.line * plate.x_offset, o.y, name, 0xFFFFFF, alpha);
      }
      // Each stored line laid out with the entry's font (a backlog exists: 28 columns), each
      // below the lines the previous one used.
      std::int32_t y = o.y + l.pitch;
      for (const std::u16string& line : entry->lines) {
        std::int32_t used = 1;
        layout_message_text(o.x - l.line, y, l.pitch, line.c_str(), WithAlpha(0xFFFFFF, alpha), BacklogLine,
                            font.get(), false, &used, nullptr);
        y += used * l.pitch;
      }
    }
  }
}

// The voice markers over everything else, each frame: the sprite animates and the text takes
// the fade's alpha, so neither belongs in the page.
void DrawMarkers(BacklogWindow& w, const BYTE alpha) {
  const BacklogLayout l = backlog_layout();
  for (int r = 0; r < 4; ++r)
    if (w.rows[static_cast<std::size_t>(r)]) DrawMarker(w, r, backlog_text_origin(l, r, true), l, alpha);
}

// The page's own picture: the scene copy, dimmed, and the rows, into the page plane; false when it cannot be the
// target (the caller then draws directly).
bool RenderPage(BacklogWindow& w) {
  if (!w.page_plane) {
    // Opaque like the back buffer it copies: its fade comes from the vertex alpha alone.
    const SIZE s = BackBufferSize();
    auto* plane = new D3DPlane();
    PlaneHandle handle(plane);
    if (FAILED(plane->CreateTexture(static_cast<UINT>(s.cx), static_cast<UINT>(s.cy), D3DUSAGE_RENDERTARGET,
                                    D3DFMT_X8R8G8B8, true)))
      return false;
    plane->SetName(u"BACK MSG MESSAGE");
    const RECT scene = backlog_layout().scene;
    plane->position[0] = static_cast<float>(scene.left);
    plane->position[1] = static_cast<float>(scene.top);
    plane->flags |= PlanePositionsChanged;
    w.page_plane = std::move(handle);
  }
  if (w.page_plane_valid) return true;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  D3DTexture* const target = w.page_plane->texture;
  if (!device || !target) return false;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* page = nullptr;
  bool copied = SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && target->Plain() &&
                SUCCEEDED(target->Plain()->GetSurfaceLevel(0, &page));
  if (FAILED(D3D_SetRenderTarget(target))) {
    if (back) back->Release();
    if (page) page->Release();
    return false;
  }
  const RECT scene = backlog_layout().scene;
  const RECT to{0, 0, scene.right - scene.left, scene.bottom - scene.top};
  copied = copied && SUCCEEDED(device->StretchRect(back, &scene, page, &to, D3DTEXF_POINT));
  if (back) back->Release();
  if (page) page->Release();
  if (copied && w.back_plane) {
    const BYTE kept = static_cast<BYTE>(w.back_plane->color >> 24);
    w.back_plane->SetAlpha(128);
    w.back_plane->Draw(true);
    w.back_plane->SetAlpha(kept);
  } else {
    D3D_ColorFill(nullptr, 0xFF000000u);
  }
  DrawRows(w, false, 255);
  w.page_plane_valid = true;
  D3D_SetRenderTarget(nullptr);
  return true;
}

void DrawHighlight(BacklogWindow& w, const double t) {
  if (!backlog_row_exists(w.selected)) return;
  const BacklogLayout l = backlog_layout();
  if (w.highlight_dirty || !w.highlight_plane) {
    const float top = static_cast<float>(l.scene.top + w.selected * l.row_height);
    w.highlight_plane = ColourQuad(static_cast<float>(l.scene.left), top, static_cast<float>(l.scene.right),
                                   top + static_cast<float>(l.row_height), kHighlightColour, u"BACK MSG HILIGHT");
    w.highlight_dirty = 0;
    w.highlight_alpha_cache = DBL_MAX;
  }
  if (!w.highlight_plane) return;
  if (t != w.highlight_alpha_cache) {
    w.highlight_plane->SetAlpha(AlphaOf(t * 192.0));
    w.highlight_alpha_cache = t;
  }
  w.highlight_plane->Draw(true);
}

void DrawControls(const BacklogWindow& w, const BYTE alpha) {
  if (!w.scroll_bar.visible) return;
  const BacklogPicture p = backlog_picture();
  if (!p.texture) return;
  const D3DCOLOR colour = WithAlpha(0xFFFFFF, alpha);
  if (w.up_button.visible) D3D_SetTextureRect(p.texture.get(), &w.up_button.rect, &p.up, colour, 0.0f);
  if (w.down_button.visible) D3D_SetTextureRect(p.texture.get(), &w.down_button.rect, &p.down, colour, 0.0f);
  D3D_SetTextureRect(p.texture.get(), &w.scroll_bar.thumb_rect, &p.thumb, colour, 0.0f);
}

// The states the overlay draws with, whatever the scene left: blending by the source alpha, no
// depth test, and the texture modulated by the vertex colour (so the text takes the fade's
// alpha). All are put back as they were afterwards.
class DrawStates {
 public:
  DrawStates() : device_(GetD3DDevice()) {
    if (!device_) return;
    for (Kept& k : render_) {
      device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(k.state), &k.kept);
      device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(k.state), k.value);
    }
    for (Kept& k : stage_) {
      device_->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(k.state), &k.kept);
      device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(k.state), k.value);
    }
  }
  ~DrawStates() {
    if (!device_) return;
    for (const Kept& k : stage_)
      device_->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(k.state), k.kept);
    for (const Kept& k : render_) device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(k.state), k.kept);
  }
  DrawStates(const DrawStates&) = delete;
  DrawStates& operator=(const DrawStates&) = delete;

 private:
  struct Kept {
    DWORD state;
    DWORD value;
    DWORD kept = 0;
  };
  IDirect3DDevice9Ex* device_;
  Kept render_[4] = {{D3DRS_ALPHABLENDENABLE, TRUE},
                     {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                     {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                     {D3DRS_ZENABLE, FALSE}};
  Kept stage_[6] = {{D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                    {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}};
};

}  // namespace

void backlog_draw() {
  MessageSystem& system = message_system_instance();
  BacklogWindow* const w = system.backlog.get();
  if (!w) return;
  double t = w->fade_time / kBacklogFade;
  if (w->open) t = 1.0 - t;
  if (!w->open && t <= 0.0) {
    system.backlog.reset();
    return;
  }
  t = std::clamp(t, 0.0, 1.0);
  const DrawStates states;
  EnsureBackPlane(*w);
  if (w->back_plane && t != w->back_alpha_cache) {
    w->back_plane->SetAlpha(AlphaOf(t * 128.0));
    w->back_alpha_cache = t;
  }
  if (RenderPage(*w)) {
    w->page_plane->SetAlpha(AlphaOf(t * 255.0));
    w->page_plane->Draw(true);
  } else {
    if (w->back_plane) w->back_plane->Draw(true);
    DrawRows(*w, true, AlphaOf(t * 255.0));
  }
  DrawHighlight(*w, t);
  DrawControls(*w, AlphaOf(t * 255.0));
  DrawMarkers(*w, AlphaOf(t * 255.0));
}

namespace test {
void ResetBacklogLookups() { VoiceSpriteFound().reset(); }
}  // namespace test

}  // namespace tovrane::script
