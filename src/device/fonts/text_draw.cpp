// Drawing marked-up text: one textured quad per grapheme and offset position, clipped to the
// render target and, where clear texels change nothing, cut to the glyph's ink.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_render.h"
#include "device/fonts/text_batch.h"
#include "device/fonts/text_draw_scope.h"
#include "device/fonts/text_markup.h"
#include "device/fonts/text_quads.h"
#include "device/fonts/user_icon.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"
#include "tlib/text/grapheme.h"

namespace {

using device_fonts::TextBatch;
using device_fonts::TextTransform;

struct FloatRect {
  float left, top, right, bottom;
};

// Built once per Draw call and passed down to each quad. Its pointers are borrowed; the grapheme
// callback updates transform, and crop is worked out again after an icon.
struct DrawContext {
  IDirect3DDevice9* device;
  TextBatch* batch;
  FloatRect clip;
  const float (*offsets)[2];
  int offset_count;
  float scale_x, scale_y;
  const TextTransform* transform;  // null = none
  bool crop;  // clear texels leave the target as it is: glyphs are drawn from their ink alone
};

// Draws only the part of source rectangle s (at d, one texel a pixel, both whole numbers) inside
// ink; false when nothing of it is.
bool CropToInk(FloatRect& d, FloatRect& s, const RECT& ink) {
  for (const float v : {s.left, s.top, s.right, s.bottom})
    if (v != std::floor(v)) return true;  // texels not aligned with pixels: drawn as they are
  // Different sizes mean the quad is not one texel a pixel, so it is left whole.
  if (d.right - d.left != s.right - s.left || d.bottom - d.top != s.bottom - s.top) return true;
  const FloatRect k{std::max(s.left, float(ink.left)), std::max(s.top, float(ink.top)),
                    std::min(s.right, float(ink.right)), std::min(s.bottom, float(ink.bottom))};
  // A glyph without coverage has an empty ink rectangle and ends here, so no quad is added for it.
  if (k.left >= k.right || k.top >= k.bottom) return false;
  // Each edge of d moves by as many pixels as the matching edge of s moves in texels: s 10 to 20
  // with ink 12 to 17 turns d 100 to 110 into 102 to 107. This must run before s is overwritten.
  d = {d.left + (k.left - s.left), d.top + (k.top - s.top), d.right + (k.right - s.right),
       d.bottom + (k.bottom - s.bottom)};
  s = k;
  return true;
}

// Draws one source rectangle of a glyph texture at the pen (DrawQuads): clipped to the target
// and added to the batch of quads.
void DrawQuads(const DrawContext& c, float px, float py, FloatRect s, std::uint32_t colour,
               IDirect3DTexture9* texture, const RECT* ink) {
  FloatRect d{px, py, px + (s.right - s.left), py + (s.bottom - s.top)};
  if (c.transform) {
    d = {d.left + c.transform->dx, d.top + c.transform->dy, d.right + c.transform->dx, d.bottom + c.transform->dy};
  }
  // Scaling keeps the top left corner, already moved by the transform, and stretches only the
  // size.
  d.right = d.left + (d.right - d.left) * c.scale_x;
  d.bottom = d.top + (d.bottom - d.top) * c.scale_y;
  if (d.left >= c.clip.right || d.top >= c.clip.bottom || d.right <= c.clip.left || d.bottom <= c.clip.top) return;
  // Each cut is turned back into texels by dividing by the scale: at scale 2 a left edge at -6
  // cuts 3 texels. The source edge must be changed first, while d still holds the uncut value.
  if (d.left < c.clip.left) s.left += (c.clip.left - d.left) / c.scale_x, d.left = c.clip.left;
  if (d.top < c.clip.top) s.top += (c.clip.top - d.top) / c.scale_y, d.top = c.clip.top;
  if (d.right > c.clip.right) s.right -= (d.right - c.clip.right) / c.scale_x, d.right = c.clip.right;
  if (d.bottom > c.clip.bottom) s.bottom -= (d.bottom - c.clip.bottom) / c.scale_y, d.bottom = c.clip.bottom;
  // Unscaled quads are put on whole pixels, so 10.6 to 20.6 becomes 10 to 20. CropToInk relies on
  // this, which is why cropping follows it.
  if (c.scale_x == 1.0f && c.scale_y == 1.0f) d = {std::trunc(d.left), std::trunc(d.top), std::trunc(d.right), std::trunc(d.bottom)};
  if (c.crop && ink && !c.transform && c.scale_x == 1.0f && c.scale_y == 1.0f && !CropToInk(d, s, *ink)) return;
  // Use has to come before Add, which divides the texel rectangle by the size of the texture
  // selected here. Moved or scaled text is filtered linearly, the rest is point sampled.
  c.batch->Use(texture, c.transform || c.scale_x != 1.0f || c.scale_y != 1.0f);
  c.batch->Add({d.left, d.top, d.right, d.bottom}, c.offsets, c.offset_count, {s.left, s.top, s.right, s.bottom},
               colour, tovrane::GetDraw2DDepth(), c.transform ? c.transform->rotation : 0.0f);
}

// Draws a grapheme from the glyph cache, rendering it on a miss, and reports its advance. The
// advance stays 0 when there is no glyph texture or no cell.
void DrawGlyph(D3DFont::SSharedObject& o, const DrawContext& c, float px, float py, const device_fonts::GlyphKey& key,
               std::uint32_t colour, float* advance) {
  *advance = 0;
  if (!o.glyph_texture) return;
  // Lookup and rendering are separate steps here so that this draw's batch can be submitted
  // between them.
  std::size_t cell = device_fonts::FindGlyph(o.cells, key);
  if (cell >= o.cells.size()) {
    // The cell it takes may hold a glyph that pending quads show.
    c.batch->Submit();
    cell = device_fonts::RenderGlyph(o, key);
  }
  if (cell >= o.cells.size()) return;
  *advance = o.cells[cell].advance;
  // The flag is tested on a hit too, since a glyph rendered elsewhere may not have been copied
  // yet. Pending quads go out before UpdateTexture, because they must show the texture as it was
  // when they were added.
  if (o.glyph_dirty) {
    o.glyph_dirty = false;
    c.batch->Submit();
    if (o.glyph_staging && o.glyph_texture) c.device->UpdateTexture(o.glyph_staging, o.glyph_texture);
  }
  const RECT& r = o.cells[cell].rect;
  DrawQuads(c, px, py,
            {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
             static_cast<float>(r.bottom)},
            colour, o.glyph_texture, &o.cells[cell].ink);
}

}  // namespace

// Walks the text once, with one callback for graphemes, one for line breaks and one for markup,
// all sharing the pen, the colour and the transform. Quads gather in the scope's batch, and the
// result is that batch's first failure.
HRESULT D3DFont::Draw(SSharedObject& o, int x, int y, const float (*offsets)[2], int offset_count,
                      const WCHAR* begin, const WCHAR* end, float scale_x, float scale_y, std::uint32_t draw_flags,
                      std::uint32_t default_colour, std::uint32_t* pending_colour, std::uint32_t* current_colour,
                      const std::shared_ptr<D3DFont_UserIcon>& sheet, device_fonts::TextDrawScope* scope) {
  std::uint32_t colour = default_colour;
  // A non-zero pending colour replaces the default for one draw and is then cleared; 0 means none
  // is pending.
  if (pending_colour && *pending_colour != 0) {
    colour = *pending_colour;
    *pending_colour = 0;
  }
  // Set here so that the early returns below still report a colour; it is set again at the end,
  // when markup may have changed it.
  if (current_colour) *current_colour = colour;
  if (!begin || end <= begin) return S_OK;
  // INT_MIN marks an offset not worked out yet. Getting the font fills it in, which must happen
  // before y2 is computed.
  if (o.vertical_offset == INT_MIN) device_fonts::GetGdiplusFont(o.description.logfont, &o.vertical_offset, nullptr);
  const int y2 = y + o.vertical_offset;
  // A scope is opened here only when the caller gave none; it then lives until this function
  // returns.
  std::optional<device_fonts::TextDrawScope> own_scope;
  device_fonts::TextDrawScope& draws = scope ? *scope : own_scope.emplace(D3DFont::Device());
  if (FAILED(draws.TargetResult())) {
    LogPrintfA("%s: %s", "D3DFont::Draw", GetHResultText(draws.TargetResult()));
    return draws.TargetResult();
  }
  const D3DSURFACE_DESC& desc = draws.Target();
  // Only the right and bottom are tested, because text starting left of or above the target can
  // still run into it; DrawQuads drops the quads that stay outside.
  if (x > static_cast<int>(desc.Width) || y2 > static_cast<int>(desc.Height)) return S_OK;
  static const float kPlain[1][2] = {{0, 0}};
  if (!offsets || offset_count <= 0) offsets = kPlain, offset_count = 1;
  TextTransform transform;
  bool transformed = false;
  TextBatch& batch = draws.Batch();
  // The batch keeps its first failure, so a shared scope would otherwise report the same one again
  // with each later draw.
  const bool failed_before = FAILED(batch.Result());  // logged by the draw that saw it
  DrawContext c{draws.Device(), &batch, {0, 0, float(desc.Width), float(desc.Height)}, offsets, offset_count, scale_x,
                scale_y, nullptr, draws.InkAlone(offsets, offset_count)};
  std::uint32_t icon_colour = device_fonts::IconColour(colour, draw_flags);
  float pen_x = static_cast<float>(x), pen_y = static_cast<float>(y2);
  const LOGFONTW& lf = o.description.logfont;
  const auto grapheme = [&](const GRAPHEME::SSEGMENT& g) {
    const char16_t first = begin[g.start];
    const bool single = g.end - g.start == 1 && first <= 128;
    // Printable ASCII is found on the sheet by its code: the glyph cache's key is made only for
    // the glyph cache.
    const bool printable = single && first >= 32 && first <= 126;
    const auto key = [&] { return device_fonts::MakeGlyphKey(std::u16string(begin + g.start, begin + g.end), single); };
    // Chosen anew for each grapheme, since a '>' span earlier in the text may have switched the
    // transform on or off.
    c.transform = transformed ? &transform : nullptr;
    float advance = 0;
    // The sheet's rectangles start at the space, code 32, so 'A' (65) is entry 33.
    const RECT* ascii = printable ? &o.ascii_rects[first - 32] : nullptr;
    const bool from_sheet = ascii && o.ascii_texture;
    if (from_sheet) {
      // Ink is used only when there is an entry for each sheet rectangle; otherwise the whole cell
      // is drawn.
      const RECT* ink = o.ascii_ink.size() == o.ascii_rects.size() ? &o.ascii_ink[first - 32] : nullptr;
      DrawQuads(c, pen_x, pen_y, {float(ascii->left), float(ascii->top), float(ascii->right), float(ascii->bottom)},
                colour, o.ascii_texture, ink);
    }
    if (o.description.flags & kFontProportional) {
      // A sheet cell is two texels wider than its character's advance: a cell 14 wide moves the
      // pen by 12.
      if (from_sheet) advance = float(ascii->right - ascii->left - 2);
      else DrawGlyph(o, c, pen_x, pen_y, key(), colour, &advance);
    } else if (single) {
      // The glyph's own advance is discarded in a fixed-width font. Charset 0 takes the sheet
      // cell's width less two for printable characters; other cases take half the font's advance,
      // 10 for 20.
      float cell_advance = 0;
      if (!from_sheet) DrawGlyph(o, c, pen_x, pen_y, key(), colour, &cell_advance);
      advance = printable && lf.lfCharSet == 0 ? float(ascii->right - ascii->left - 2) : o.advance * 0.5f;
    } else {
      // With charset 0 nothing is drawn for such a grapheme, yet the pen still moves by a full
      // advance.
      float cell_advance = 0;
      if (lf.lfCharSet != 0) DrawGlyph(o, c, pen_x, pen_y, key(), colour, &cell_advance);
      advance = static_cast<float>(o.advance);
    }
    if (advance > 0) pen_x += advance * scale_x;
    return true;
  };
  const auto line_break = [&](const GRAPHEME::SSEGMENT&) {
    pen_x = static_cast<float>(x);
    // The line height is that of the first sheet cell, scaled: 18 texels at scale 2 move the pen
    // down 36 pixels. The sheet rectangles must therefore exist even if its texture does not.
    pen_y += static_cast<float>(o.ascii_rects[0].bottom - o.ascii_rects[0].top) * scale_y;
    return true;
  };
  // The closing bracket tells the kind of markup: ']' sets the colour, '}' draws an icon and '>'
  // sets the transform. Each affects only what follows, as graphemes before it have already been
  // added.
  const auto span = [&](int closing, const GRAPHEME::SSEGMENT& s) {
    const std::u16string_view content(begin + s.start, static_cast<std::size_t>(s.end - s.start));
    if (closing == u']') {
      colour = device_fonts::ColourFromSpan(content, default_colour, draw_flags);
      icon_colour = device_fonts::IconColour(colour, draw_flags);
    } else if (closing == u'}') {
      batch.Restore();  // the icon is drawn after the glyphs before it, under the caller's settings
      // The pen's x is passed by reference, so the icon's width is already counted when the next
      // grapheme is drawn.
      DrawIconSpan(o, sheet, content, draw_flags, offsets, offset_count, pen_x, pen_y, scale_x, scale_y, icon_colour);
      draws.SettingsChanged();  // the icon may have left other settings
      // Whether glyphs may be cut to their ink depends on the device settings, so the question is
      // asked again after the icon.
      c.crop = draws.InkAlone(offsets, offset_count);
    } else if (closing == u'>') {
      transformed = device_fonts::TransformFromSpan(content, lf.lfHeight, &transform);
    }
    return true;
  };
  const GRAPHEME::Selector selector = device_fonts::QualifySelector(draw_flags);
  // Passed by reference: the walk's callbacks hold no copies of the lambdas, so a draw allocates nothing.
  GRAPHEME::SplitGraphemes(begin, static_cast<int>(end - begin), std::ref(grapheme), std::ref(line_break), &selector,
                           std::ref(span));
  if (!scope) batch.Restore();  // a scope's quads may gather with the next draw's
  // Read after the Restore above, so failures from submitting this draw's own batch are included.
  // In a shared scope, quads still pending can only fail in a later submit.
  const HRESULT result = batch.Result();
  if (current_colour) *current_colour = colour;
  if (FAILED(result) && !failed_before) LogPrintfA("%s: %s", "D3DFont::Draw", GetHResultText(result));
  return result;
}

void D3DFont::DrawIconSpan(SSharedObject& o, const std::shared_ptr<D3DFont_UserIcon>& given,
                           std::u16string_view content, std::uint32_t draw_flags, const float (*offsets)[2],
                           int offset_count, float& pen_x, float pen_y, float scale_x, float scale_y,
                           std::uint32_t icon_colour) {
  const D3DFont_UserIcon& sheet = given ? *given : device_fonts::GlobalUserIcon();
  // Without an icon texture the span takes no room at all: this returns before the pen moves.
  if (!sheet.texture) return;
  // Suppressed icons still leave their gap, since the pen moves after this block.
  if (!(draw_flags & kDrawNoIcons)) {
    const int index = static_cast<int>(device_fonts::ReadHex(content));
    static const float kPlain[1][2] = {{0, 0}};
    const bool every = (draw_flags & kDrawIconsAtEveryOffset) != 0;
    // Unless the flag asks for every offset, the icon is drawn once at the plain position, even
    // when the glyphs are repeated.
    const int count = every ? offset_count : 1;
    const float (*positions)[2] = every ? offsets : kPlain;
    // The icon is a square whose side is the smaller of line height and advance, so it fits the
    // text cell both ways.
    const float s = static_cast<float>(std::min(o.line_height, o.advance));
    for (int i = 0; i < count; ++i) {
      // Centres the square in the cell and rounds to a whole pixel: advance 20, side 16 and pen
      // 100 give floor(102.5) = 102.
      const float left = std::floor((o.advance - s) * 0.5f + pen_x + positions[i][0] + 0.5f);
      const float top = std::floor((o.line_height - s) * 0.5f + pen_y + positions[i][1] + 0.5f);
      D3DFont_UserIcon::DrawIcon(sheet, tovrane::D3DFloatRect{left, top, left + s * scale_x, top + s * scale_y},
                                 index, icon_colour);
    }
  }
  if (o.advance > 0) pen_x += static_cast<float>(o.advance) * scale_x;
}

// Draws with the object's own scale, flags, colours and icon sheet. It passes no scope, so its
// quads are submitted and the device settings put back before it returns.
HRESULT D3DFont::Draw(int x, int y, const WCHAR* begin, const WCHAR* end) {
  static const float kPlain[1][2] = {{0, 0}};
  return Draw(*shared_, x, y, kPlain, 1, begin, end, scale_x, scale_y, draw_flags_, default_colour, &pending_colour,
              &current_colour, user_icon);
}
