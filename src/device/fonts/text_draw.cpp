// Drawing marked-up text: one textured quad per grapheme and offset position, clipped to the
// render target.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_render.h"
#include "device/fonts/text_markup.h"
#include "device/fonts/text_quads.h"
#include "device/fonts/user_icon.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"
#include "tlib/text/grapheme.h"

namespace {

using device_fonts::TextTransform;

using device_fonts::TextVertex;

thread_local std::vector<TextVertex> vertices;
thread_local std::vector<std::uint16_t> indices;

void GrowIndices(std::size_t quads) {
  for (std::size_t q = indices.size() / 6; q < quads; ++q) {
    const auto b = static_cast<std::uint16_t>(4 * q);
    indices.insert(indices.end(), {b, std::uint16_t(b + 1), std::uint16_t(b + 3), std::uint16_t(b + 3),
                                   std::uint16_t(b + 2), b});
  }
}

struct FloatRect {
  float left, top, right, bottom;
};

struct DrawContext {
  IDirect3DDevice9* device;
  FloatRect clip;
  const float (*offsets)[2];
  int offset_count;
  float scale_x, scale_y;
  const TextTransform* transform;  // null = none
};

HRESULT SubmitQuads(const DrawContext& c, IDirect3DTexture9* texture, FloatRect d, FloatRect uv,
                    std::uint32_t colour) {
  const float rotation = c.transform ? c.transform->rotation : 0.0f;
  vertices.clear();
  const float z = tovrane::GetDraw2DDepth();
  for (int i = 0; i < c.offset_count; ++i)
    device_fonts::AppendTextQuad(vertices, {d.left, d.top, d.right, d.bottom}, c.offsets[i][0], c.offsets[i][1],
                                 {uv.left, uv.top, uv.right, uv.bottom}, colour, z, rotation);
  GrowIndices(static_cast<std::size_t>(c.offset_count));
  const HRESULT set = c.device->SetTexture(0, texture);
  if (FAILED(set)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(set));
  c.device->SetFVF(device_fonts::kTextVertexFormat);
  const UINT count = static_cast<UINT>(vertices.size());
  return c.device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices.data(), D3DFMT_INDEX16,
                                          vertices.data(), sizeof(TextVertex));
}

// Draws one source rectangle of a glyph texture at the pen (DrawQuads).
HRESULT DrawQuads(const DrawContext& c, float px, float py, FloatRect s, std::uint32_t colour,
                  IDirect3DTexture9* texture) {
  FloatRect d{px, py, px + (s.right - s.left), py + (s.bottom - s.top)};
  if (c.transform) {
    d = {d.left + c.transform->dx, d.top + c.transform->dy, d.right + c.transform->dx, d.bottom + c.transform->dy};
  }
  d.right = d.left + (d.right - d.left) * c.scale_x;
  d.bottom = d.top + (d.bottom - d.top) * c.scale_y;
  if (d.left >= c.clip.right || d.top >= c.clip.bottom || d.right <= c.clip.left || d.bottom <= c.clip.top) return S_OK;
  if (d.left < c.clip.left) s.left += (c.clip.left - d.left) / c.scale_x, d.left = c.clip.left;
  if (d.top < c.clip.top) s.top += (c.clip.top - d.top) / c.scale_y, d.top = c.clip.top;
  if (d.right > c.clip.right) s.right -= (d.right - c.clip.right) / c.scale_x, d.right = c.clip.right;
  if (d.bottom > c.clip.bottom) s.bottom -= (d.bottom - c.clip.bottom) / c.scale_y, d.bottom = c.clip.bottom;
  if (c.scale_x == 1.0f && c.scale_y == 1.0f) d = {std::trunc(d.left), std::trunc(d.top), std::trunc(d.right), std::trunc(d.bottom)};
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  const bool a8 = desc.Format == D3DFMT_A8;
  DWORD saved_arg = 0, saved_constant = 0, saved_min = 0, saved_mag = 0;
  if (a8) {
    c.device->GetTextureStageState(0, D3DTSS_COLORARG1, &saved_arg);
    c.device->GetTextureStageState(0, D3DTSS_CONSTANT, &saved_constant);
    c.device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
    c.device->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
  }
  const bool filtered = c.transform || c.scale_x != 1.0f || c.scale_y != 1.0f;
  if (filtered) {
    c.device->GetSamplerState(0, D3DSAMP_MINFILTER, &saved_min);
    c.device->GetSamplerState(0, D3DSAMP_MAGFILTER, &saved_mag);
    c.device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    c.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }
  const float w = desc.Width ? static_cast<float>(desc.Width) : 1.0f;
  const float h = desc.Height ? static_cast<float>(desc.Height) : 1.0f;
  const HRESULT hr = SubmitQuads(c, texture, d, {s.left / w, s.top / h, s.right / w, s.bottom / h}, colour);
  if (filtered) {
    c.device->SetSamplerState(0, D3DSAMP_MINFILTER, saved_min);
    c.device->SetSamplerState(0, D3DSAMP_MAGFILTER, saved_mag);
  }
  if (a8) {
    c.device->SetTextureStageState(0, D3DTSS_COLORARG1, saved_arg);
    c.device->SetTextureStageState(0, D3DTSS_CONSTANT, saved_constant);
  }
  return hr;
}

HRESULT DrawGlyph(D3DFont::SSharedObject& o, const DrawContext& c, float px, float py,
                  const device_fonts::GlyphKey& key, std::uint32_t colour, float* advance) {
  *advance = 0;
  if (!o.glyph_texture) return S_OK;
  const std::size_t cell = device_fonts::FindOrRenderGlyph(o, key);
  if (cell >= o.cells.size()) return S_OK;
  *advance = o.cells[cell].advance;
  if (o.glyph_dirty) {
    o.glyph_dirty = false;
    if (o.glyph_staging && o.glyph_texture) c.device->UpdateTexture(o.glyph_staging, o.glyph_texture);
  }
  const RECT& r = o.cells[cell].rect;
  return DrawQuads(c, px, py,
                   {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                    static_cast<float>(r.bottom)},
                   colour, o.glyph_texture);
}

}  // namespace

HRESULT D3DFont::Draw(SSharedObject& o, int x, int y, const float (*offsets)[2], int offset_count,
                      const WCHAR* begin, const WCHAR* end, float scale_x, float scale_y, std::uint32_t draw_flags,
                      std::uint32_t default_colour, std::uint32_t* pending_colour, std::uint32_t* current_colour,
                      const std::shared_ptr<D3DFont_UserIcon>& sheet) {
  std::uint32_t colour = default_colour;
  if (pending_colour && *pending_colour != 0) {
    colour = *pending_colour;
    *pending_colour = 0;
  }
  if (current_colour) *current_colour = colour;
  if (!begin || end <= begin) return S_OK;
  if (o.vertical_offset == INT_MIN) device_fonts::GetGdiplusFont(o.description.logfont, &o.vertical_offset, nullptr);
  const int y2 = y + o.vertical_offset;
  IDirect3DDevice9* device = D3DFont::Device();
  IDirect3DSurface9* target = nullptr;
  D3DSURFACE_DESC desc{};
  HRESULT hr = device ? device->GetRenderTarget(0, &target) : D3DERR_INVALIDCALL;
  if (SUCCEEDED(hr)) {
    hr = target->GetDesc(&desc);
    target->Release();
  }
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3DFont::Draw", GetHResultText(hr));
    return hr;
  }
  if (x > static_cast<int>(desc.Width) || y2 > static_cast<int>(desc.Height)) return S_OK;
  static const float kPlain[1][2] = {{0, 0}};
  if (!offsets || offset_count <= 0) offsets = kPlain, offset_count = 1;
  TextTransform transform;
  bool transformed = false;
  DrawContext c{device, {0, 0, float(desc.Width), float(desc.Height)}, offsets, offset_count, scale_x, scale_y, nullptr};
  std::uint32_t icon_colour = device_fonts::IconColour(colour, draw_flags);
  float pen_x = static_cast<float>(x), pen_y = static_cast<float>(y2);
  HRESULT result = S_OK;
  const LOGFONTW& lf = o.description.logfont;
  const auto grapheme = [&](const GRAPHEME::SSEGMENT& g) {
    const bool single = g.end - g.start == 1 && begin[g.start] <= 128;
    const device_fonts::GlyphKey key = device_fonts::MakeGlyphKey(std::u16string(begin + g.start, begin + g.end), single);
    c.transform = transformed ? &transform : nullptr;
    float advance = 0;
    const RECT* ascii = key.printable ? &o.ascii_rects[key.text[0] - 32] : nullptr;
    const bool from_sheet = ascii && o.ascii_texture;
    if (from_sheet) {
      result = DrawQuads(c, pen_x, pen_y,
                         {float(ascii->left), float(ascii->top), float(ascii->right), float(ascii->bottom)}, colour,
                         o.ascii_texture);
    }
    if (o.description.flags & kFontProportional) {
      if (from_sheet) advance = float(ascii->right - ascii->left - 2);
      else result = DrawGlyph(o, c, pen_x, pen_y, key, colour, &advance);
    } else if (single) {
      float cell_advance = 0;
      if (!from_sheet) result = DrawGlyph(o, c, pen_x, pen_y, key, colour, &cell_advance);
      advance = key.printable && lf.lfCharSet == 0 ? float(ascii->right - ascii->left - 2) : o.advance * 0.5f;
    } else {
      float cell_advance = 0;
      if (lf.lfCharSet != 0) result = DrawGlyph(o, c, pen_x, pen_y, key, colour, &cell_advance);
      advance = static_cast<float>(o.advance);
    }
    if (advance > 0) pen_x += advance * scale_x;
    return true;
  };
  const auto line_break = [&](const GRAPHEME::SSEGMENT&) {
    pen_x = static_cast<float>(x);
    pen_y += static_cast<float>(o.ascii_rects[0].bottom - o.ascii_rects[0].top) * scale_y;
    return true;
  };
  const auto span = [&](int closing, const GRAPHEME::SSEGMENT& s) {
    const std::u16string_view content(begin + s.start, static_cast<std::size_t>(s.end - s.start));
    if (closing == u']') {
      colour = device_fonts::ColourFromSpan(content, default_colour, draw_flags);
      icon_colour = device_fonts::IconColour(colour, draw_flags);
    } else if (closing == u'}') {
      DrawIconSpan(o, sheet, content, draw_flags, offsets, offset_count, pen_x, pen_y, scale_x, scale_y, icon_colour);
    } else if (closing == u'>') {
      transformed = device_fonts::TransformFromSpan(content, lf.lfHeight, &transform);
    }
    return true;
  };
  const GRAPHEME::Selector selector = device_fonts::QualifySelector(draw_flags);
  GRAPHEME::SplitGraphemes(begin, static_cast<int>(end - begin), grapheme, line_break, &selector, span);
  if (current_colour) *current_colour = colour;
  if (FAILED(result)) LogPrintfA("%s: %s", "D3DFont::Draw", GetHResultText(result));
  return result;
}

void D3DFont::DrawIconSpan(SSharedObject& o, const std::shared_ptr<D3DFont_UserIcon>& given,
                           std::u16string_view content, std::uint32_t draw_flags, const float (*offsets)[2],
                           int offset_count, float& pen_x, float pen_y, float scale_x, float scale_y,
                           std::uint32_t icon_colour) {
  const D3DFont_UserIcon& sheet = given ? *given : device_fonts::GlobalUserIcon();
  if (!sheet.texture) return;
  if (!(draw_flags & kDrawNoIcons)) {
    const int index = static_cast<int>(device_fonts::ReadHex(content));
    static const float kPlain[1][2] = {{0, 0}};
    const bool every = (draw_flags & kDrawIconsAtEveryOffset) != 0;
    const int count = every ? offset_count : 1;
    const float (*positions)[2] = every ? offsets : kPlain;
    const float s = static_cast<float>(std::min(o.line_height, o.advance));
    for (int i = 0; i < count; ++i) {
      const float left = std::floor((o.advance - s) * 0.5f + pen_x + positions[i][0] + 0.5f);
      const float top = std::floor((o.line_height - s) * 0.5f + pen_y + positions[i][1] + 0.5f);
      D3DFont_UserIcon::DrawIcon(sheet, tovrane::D3DFloatRect{left, top, left + s * scale_x, top + s * scale_y},
                                 index, icon_colour);
    }
  }
  if (o.advance > 0) pen_x += static_cast<float>(o.advance) * scale_x;
}

HRESULT D3DFont::Draw(int x, int y, const WCHAR* begin, const WCHAR* end) {
  static const float kPlain[1][2] = {{0, 0}};
  return Draw(*shared_, x, y, kPlain, 1, begin, end, scale_x, scale_y, draw_flags_, default_colour, &pending_colour,
              &current_colour, user_icon);
}
