// Font handles, their shared objects, sharing by description and the font lock.
#include "device/fonts/d3d_font.h"

#include <algorithm>
#include <cstdlib>
#include <list>
#include <new>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/ascii_sheet.h"
#include "device/fonts/font_lifecycle.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_coverage.h"
#include "device/fonts/glyph_textures.h"
#include "device/fonts/user_icon.h"
#include "platform/kernel/sync.h"
#include "tlib/language/localize.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace {

// The registry holds weak pointers, so being listed for sharing does not keep an object alive. The
// lock is a critical section, which the same thread may enter again; ReleaseAll depends on this,
// since the destructors it triggers take the lock too.
struct FontState {
  CRITICAL_SECTION lock;
  std::list<D3DFont*> fonts;
  std::vector<std::weak_ptr<D3DFont::SSharedObject>> registry;
  IDirect3DDevice9* device = nullptr;
  FontState() { InitializeCriticalSection(&lock); }
};

FontState& State() {
  static FontState* const state = new FontState();  // lives until exit
  return *state;
}

void ReleaseTexture(IDirect3DTexture9*& texture) {
  if (texture) texture->Release();
  texture = nullptr;
}

// A larger glyph texture may serve a smaller request: an object of 512 satisfies a wish for 256,
// but not the reverse. The other properties change the drawn pixels and must be equal.
bool Matches(const D3DFont::SSharedObject& object, const D3DFont::SSharedObject& wanted) {
  return object.description.flags == wanted.description.flags &&
         device_fonts::SameLogicalFont(object.description.logfont, wanted.description.logfont) &&
         object.rendering_hint == wanted.rendering_hint && object.gamma == wanted.gamma &&
         object.texture_size >= wanted.texture_size;
}

// Looks for a live object to share; drops expired entries when none matches.
std::shared_ptr<D3DFont::SSharedObject> FindShared(const D3DFont::SSharedObject& wanted) {
  FontState& s = State();
  scoped_lock_t hold(&s.lock);
  bool expired = false;
  for (const auto& weak : s.registry) {
    // Turning the weak pointer into a strong one first keeps the object alive through the
    // comparison and the return.
    std::shared_ptr<D3DFont::SSharedObject> live = weak.lock();
    if (!live) {
      expired = true;
    } else if (Matches(*live, wanted)) {
      return live;
    }
  }
  // Reached only after the whole list was searched without a match, so the removal does not
  // disturb the loop above.
  if (expired)
    std::erase_if(s.registry, [](const std::weak_ptr<D3DFont::SSharedObject>& w) { return w.expired(); });
  return nullptr;
}

struct MeasuringContext {
  GpGraphics* graphics = nullptr;
  GpStringFormat* format = nullptr;
  // Runs on each way out of D3DFont::Create. Members that were never created are null and are
  // skipped.
  ~MeasuringContext() {
    if (format) GdipDeleteStringFormat(format);
    if (graphics) GdipDeleteGraphics(graphics);
  }
};

// Stands in for the sheet when there is none. The rectangles all start at 0,0 and carry sizes
// only, so they are not positions in a texture.
void MeasureAsciiRects(D3DFont::SSharedObject& object, const MeasuringContext& m, GpFont* font) {
  const Gdiplus::REAL size = static_cast<Gdiplus::REAL>(object.texture_size);
  const GpRectF layout{0, 0, size, size};
  for (int c = 32; c <= 126; ++c) {
    const WCHAR text = static_cast<WCHAR>(c);
    RECT& rect = object.ascii_rects[c - 32];
    // What remains if measuring fails: no height, and just the two pixels of padding as width. One
    // bad character therefore does not stop the others.
    rect = {0, 0, 2, 0};
    GpRegion* region = nullptr;
    if (GdipCreateRegion(&region) != Gdiplus::Ok) continue;
    BOOL empty = TRUE;
    GpRect bounds{};
    bool measured = GdipMeasureCharacterRanges(m.graphics, &text, 1, font, layout, m.format, 1, &region) ==
                        Gdiplus::Ok &&
                    GdipIsEmptyRegion(region, m.graphics, &empty) == Gdiplus::Ok;
    if (measured && !empty) {
      measured = GdipGetRegionBoundsI(region, m.graphics, &bounds) == Gdiplus::Ok;
    } else if (measured) {
      const GpRectF none{0, 0, 0, 0};
      GpRectF box{};
      measured = GdipMeasureString(m.graphics, &text, 1, font, &none, m.format, &box, nullptr, nullptr) == Gdiplus::Ok;
      bounds.Width = static_cast<INT>(box.Width + 0.5f);
      bounds.Height = static_cast<INT>(box.Height + 0.5f);
    }
    GdipDeleteRegion(region);
    if (!measured) continue;
    // The same two pixels that BuildAsciiSheet adds, so widths agree whether or not a sheet
    // exists.
    rect = {0, 0, bounds.Width + 2, bounds.Height};
    object.tallest_glyph = std::max(object.tallest_glyph, static_cast<std::int32_t>(bounds.Height));
  }
}

void SetCellMetrics(D3DFont::SSharedObject& object, const MeasuringContext& m, GpFont* font, std::int32_t widest) {
  const LOGFONTW& lf = object.description.logfont;
  GpUnit unit = Gdiplus::UnitPixel;
  GdipGetFontUnit(font, &unit);
  // A font in world units gives its own size and height, rounded up by adding 0.99: 12.3 becomes
  // 13. Otherwise the normalised logical font supplies the values.
  if (unit == Gdiplus::UnitWorld) {
    Gdiplus::REAL size = 0, height = 0;
    GdipGetFontSize(font, &size);
    GdipGetFontHeight(font, m.graphics, &height);
    object.advance = static_cast<std::int32_t>(size + 0.99f);
    object.line_height = std::max(object.tallest_glyph, static_cast<std::int32_t>(height + 0.99f));
  } else {
    // lfWidth is taken as half of a full character cell. A height of 20 with the default width of
    // 10 gives an advance of 20.
    object.advance = lf.lfWidth != 0 ? 2 * lf.lfWidth : lf.lfHeight;
    object.line_height = std::max(object.tallest_glyph, static_cast<std::int32_t>(lf.lfHeight));
  }
  // Heavy weights get one extra pixel. This must come before cell_width, which is derived from the
  // advance.
  if (lf.lfWeight >= 600) ++object.advance;
  object.cell_height = object.line_height;
  object.cell_width = std::max(object.advance, widest);
  // Slanted glyphs lean out of their advance, so the cell is widened by a quarter of the measured
  // string: a box of 24 adds 6. The advance itself stays the same.
  if (lf.lfItalic) {
    const GpRectF none{0, 0, 0, 0};
    GpRectF box{};
    if (GdipMeasureString(m.graphics, u"  ", 2, font, &none, m.format, &box, nullptr, nullptr) == Gdiplus::Ok)
      object.cell_width += static_cast<std::int32_t>(box.Width * 0.25f);
  }
  // Rows times columns, with partial cells dropped. A 512 texture with cells 20 wide and 22 high
  // has 23 rows of 25, which is 575 cells. The test prevents a division by zero.
  if (object.cell_height > 0 && object.cell_width > 0)
    object.cell_count = (static_cast<std::uint32_t>(object.texture_size) / object.cell_height) *
                        (static_cast<std::uint32_t>(object.texture_size) / object.cell_width);
  object.cells.assign(object.cell_count, device_fonts::GlyphCell{});
  object.tallest_glyph = std::max(object.tallest_glyph, object.cell_height);
}

}  // namespace

namespace device_fonts {

// Brings descriptions into one form so that equal fonts can share an object. Flags that matter
// only for drawing are removed from the description and returned, so fonts differing just in those
// still match.
std::uint32_t NormaliseDescription(FontDescription& d) {
  const std::uint32_t draw_flags = d.flags & ~kFontBuildOptionMask;
  d.flags &= kFontBuildOptionMask;
  LOGFONTW& lf = d.logfont;
  // The sign is dropped before scaling, and the default width is taken from the scaled height. A
  // height of -12 at scale 1.5 becomes 18, with width 9. A width given by the caller is not
  // scaled.
  lf.lfHeight = std::abs(lf.lfHeight);
  if (d.scale > 0) lf.lfHeight = static_cast<LONG>(static_cast<float>(lf.lfHeight) * d.scale);
  if (lf.lfWidth == 0) lf.lfWidth = std::max<LONG>(lf.lfHeight / 2, 1);
  // All other qualities are folded into one value, since the code distinguishes just smooth and
  // non-smooth text.
  if (lf.lfQuality != NONANTIALIASED_QUALITY) lf.lfQuality = ANTIALIASED_QUALITY;
  return draw_flags;
}

// Without a sheet the glyph texture grows in steps of 512, otherwise in steps of 256, both up to
// 2048. A height of 40 gives 1024 in the first case (1.6 + 0.5, cut to 2) and 512 in the second (2
// + 0.6, cut to 2).
int AutomaticTextureSize(const FontDescription& d) {
  const float h = static_cast<float>(d.logfont.lfHeight);
  if (d.flags & (kFontNoAsciiSheet | kFontProportional))
    return 512 * std::clamp(static_cast<int>(h / 25 + 0.5f), 1, 4);
  return 256 * std::clamp(static_cast<int>(h / 20 + 0.6f), 1, 8);
}

}  // namespace device_fonts

D3DFont::SSharedObject::SSharedObject() = default;

D3DFont::SSharedObject::~SSharedObject() {
  // Texture releases happen under the font lock. The destructor may run on a thread that already
  // holds it, for instance inside ReleaseAll.
  scoped_lock_t hold(&State().lock);
  ReleaseTexture(ascii_staging);
  ReleaseTexture(glyph_staging);
  ReleaseTexture(ascii_texture);
  ReleaseTexture(glyph_texture);
}

void D3DFont::SetDevice(IDirect3DDevice9* device) { State().device = device; }
IDirect3DDevice9* D3DFont::Device() {
  // A device set explicitly takes precedence over the application's. No reference is added, so the
  // caller must not release the result.
  if (State().device) return State().device;
  return tovrane::GetD3DDevice();
}

CRITICAL_SECTION* D3DFont::Lock() { return &State().lock; }

std::size_t D3DFont::LiveFontCount() {
  scoped_lock_t hold(&State().lock);
  return State().fonts.size();
}

// Normalises d in place, so the caller sees the changed description. Even when the final creation
// step fails, *out holds a listed font with one reference that the caller has to release.
HRESULT D3DFont::CreateShared(D3DFont** out, FontDescription& d, int texture_size) {
  std::uint32_t draw_flags = device_fonts::NormaliseDescription(d);
  if (d.flags & kFontDetectPitch) {
    // Cleared before the description is stored, so a font whose pitch was detected can share with
    // one that asked for the same result directly.
    d.flags &= ~kFontDetectPitch;
    if (!(d.flags & kFontProportional)) {
      const auto metrics = device_fonts::GetOutlineMetrics(d.logfont);
      // The size is checked before the buffer is read as a structure. In tmPitchAndFamily a set
      // low bit means variable pitch, contrary to the name of its Windows constant.
      if (metrics && metrics->size() >= sizeof(OUTLINETEXTMETRICA) &&
          (reinterpret_cast<const OUTLINETEXTMETRICA*>(metrics->data())->otmTextMetrics.tmPitchAndFamily & 0x01))
        d.flags |= kFontNoAsciiSheet | kFontProportional;
    }
  }
  // Has to follow the pitch detection, because the automatic size depends on the flags it may add.
  if (texture_size == 0) texture_size = device_fonts::AutomaticTextureSize(d);
  device_fonts::RegisterFontDestroyStep();
  D3DFont* font = new (std::nothrow) D3DFont();
  if (!font) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  {
    scoped_lock_t hold(&State().lock);
    State().fonts.push_back(font);
    font->reference_count_ = 1;
  }
  *out = font;
  return Create(font, d, texture_size, draw_flags);
}

// Fills in just enough of a new object to compare it, adopts a matching live one if there is one,
// and otherwise does the costly work of measuring and making textures. The object enters the
// registry only when complete, so other threads do not find it half built.
HRESULT D3DFont::Create(D3DFont* font, const FontDescription& d, int texture_size, std::uint32_t draw_flags) {
  auto object = std::make_shared<SSharedObject>();
  font->shared_ = object;
  object->description = d;
  LOGFONTW& lf = object->description.logfont;
  if (lf.lfQuality == NONANTIALIASED_QUALITY) {
    object->rendering_hint = Gdiplus::TextRenderingHintSingleBitPerPixelGridFit;
  } else {
    lf.lfQuality = ANTIALIASED_QUALITY;
    object->rendering_hint = Gdiplus::TextRenderingHintAntiAlias;
  }
  // Hint, gamma and texture size must all be set before FindShared, since Matches compares them.
  object->gamma = device_fonts::FontGamma(lf.lfHeight, lf.lfWeight, lf.lfQuality);
  object->texture_size = texture_size;
  font->draw_flags_ = draw_flags;
  if (std::shared_ptr<SSharedObject> shared = FindShared(*object)) {
    // Replaces the tentative object, which has no textures yet and is dropped on return. The draw
    // flags stay with the font and are not shared.
    font->shared_ = std::move(shared);
    return S_OK;
  }
  std::int32_t widest = 0;
  const device_fonts::SharedGdiplusFont gdip_font = device_fonts::GetGdiplusFont(lf, &object->vertical_offset, &widest);
  MeasuringContext m;
  GdipCreateFromHWND(tovrane::ShellGlobals().MainWindow, &m.graphics);
  GdipCreateStringFormat(0, get_localize_info().langid, &m.format);
  const Gdiplus::CharacterRange range{0, 1};
  // One range covering the first character, so each measuring call fills exactly the one region
  // passed to it.
  GdipSetStringFormatMeasurableCharacterRanges(m.format, 1, &range);
  GdipSetTextRenderingHint(m.graphics, static_cast<Gdiplus::TextRenderingHint>(object->rendering_hint));
  GdipSetPageUnit(m.graphics, Gdiplus::UnitPixel);
  GdipSetPageScale(m.graphics, 1.0f);
  // The 95 entries must exist before the sheet or the fallback runs, as both write to index code -
  // 32.
  object->ascii_rects.assign(95, RECT{});
  if (!(d.flags & kFontNoAsciiSheet))
    device_fonts::BuildAsciiTextures(*object, m.graphics, gdip_font.get(), m.format);
  if (!object->ascii_texture) MeasureAsciiRects(*object, m, gdip_font.get());
  // For the ANSI character set the sheet is enough, so no glyph texture, cells or cell metrics are
  // made on this path.
  if (lf.lfCharSet == 0 && object->ascii_texture) {
    scoped_lock_t hold(&State().lock);
    State().registry.push_back(object);
    return S_OK;
  }
  HRESULT hr = device_fonts::CreateGlyphTextures(&object->glyph_texture, &object->glyph_staging,
                                                 static_cast<UINT>(texture_size), lf.lfQuality != 3);
  // The object is not registered, so later requests will not share it, but the font keeps it until
  // released.
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3DFont::Create", GetHResultText(hr));
    return hr;
  }
  SetCellMetrics(*object, m, gdip_font.get(), widest);
  scoped_lock_t hold(&State().lock);
  State().registry.push_back(object);
  return S_OK;
}

void D3DFont::Release() {
  if (--reference_count_ <= 0) delete this;
}

// The font leaves the list under the lock. The shared object is dropped afterwards, and if this
// was its last user its destructor takes the lock itself.
D3DFont::~D3DFont() {
  {
    scoped_lock_t hold(&State().lock);
    user_icon.reset();
    State().fonts.remove(this);
  }
  shared_.reset();
}

void D3DFont::ReleaseAll() {
  FontState& s = State();
  scoped_lock_t hold(&s.lock);
  // A font stays at the front until its destructor removes it, so one with three references is
  // released three times. Pointers still held elsewhere are invalid afterwards.
  while (!s.fonts.empty()) {
    D3DFont* font = s.fonts.front();
    font->Release();
  }
  device_fonts::ReleaseUserIconState();
}

// Uploads the pixels again from the staging textures, with no need to redraw glyphs. Fonts sharing
// an object are handled once, because the registry lists objects rather than fonts.
void D3DFont::RestoreTextures() {
  FontState& s = State();
  scoped_lock_t hold(&s.lock);
  for (const auto& weak : s.registry) {
    const std::shared_ptr<SSharedObject> object = weak.lock();
    IDirect3DDevice9* device = D3DFont::Device();
    if (!object || !device) continue;
    // The whole texture is marked because a region not marked dirty would be left out of the
    // upload.
    if (object->ascii_staging) object->ascii_staging->AddDirtyRect(nullptr);
    if (object->ascii_staging && object->ascii_texture)
      device->UpdateTexture(object->ascii_staging, object->ascii_texture);
    if (object->glyph_staging) object->glyph_staging->AddDirtyRect(nullptr);
    if (object->glyph_staging && object->glyph_texture)
      device->UpdateTexture(object->glyph_staging, object->glyph_texture);
    // The full upload includes glyphs that were still waiting to be sent.
    object->glyph_dirty = false;
  }
}
