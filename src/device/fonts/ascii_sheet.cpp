// The ASCII sheet: the 95 printable ASCII characters drawn once into their own texture when a
// font is created, so that drawing them needs no search of the glyph cache.
#include "device/fonts/ascii_sheet.h"

#include <algorithm>
#include <unordered_map>

#include "device/d3d/shell_globals.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_coverage.h"
#include "device/fonts/glyph_textures.h"

namespace device_fonts {

namespace {

struct LogfontHash {
  std::size_t operator()(const LOGFONTW& f) const {
    std::uint32_t hash = 0x811C9DC5u;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&f);
    // Hashes up to the end of the face name, because the rest of the array may hold leftover
    // characters that would separate equal fonts. On Windows the name starts at byte 28, so
    // "Arial" gives 28 + 10 = 38 bytes.
    const std::size_t face_end = offsetof(LOGFONTW, lfFaceName) + 2 * std::u16string_view(f.lfFaceName).size();
    for (std::size_t i = 0; i < face_end; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
  }
};
struct LogfontEqual {
  bool operator()(const LOGFONTW& a, const LOGFONTW& b) const { return SameLogicalFont(a, b); }
};

// Width every character of a fixed-pitch face takes; 0 for proportional faces.
std::int32_t FixedAdvance(GpGraphics* graphics, GpFont* font) {
  // Keeps the result for each logical font for the life of the process, including 0 for
  // proportional faces, so GDI is asked once per description. A font whose description cannot be
  // read returns 0 without an entry.
  static std::unordered_map<LOGFONTW, std::int32_t, LogfontHash, LogfontEqual> cache;
  LOGFONTW lf{};
  if (GdipGetLogFontW(font, graphics, &lf) != Gdiplus::Ok) return 0;
  if (const auto it = cache.find(lf); it != cache.end()) return it->second;
  std::int32_t advance = 0;
  const HWND window = tovrane::ShellGlobals().MainWindow;
  const HDC dc = GetDC(window);
  const HFONT gdi_font = CreateFontIndirectW(&lf);
  if (dc && gdi_font) {
    const HGDIOBJ old = SelectObject(dc, gdi_font);
    TEXTMETRICW tm{};
    // A face counts as fixed if its widest character exceeds the average by at most one pixel.
    // Widths of 8 and 8 give 8, while an average of 7 with a maximum of 15 gives 0.
    if (old && GetTextMetricsW(dc, &tm) && tm.tmMaxCharWidth - tm.tmAveCharWidth <= 1 &&
        tm.tmMaxCharWidth - tm.tmAveCharWidth >= 0)
      advance = tm.tmAveCharWidth;
    // GDI cannot delete a font that is still selected into a device context, so the old one goes
    // back first.
    if (old) SelectObject(dc, old);
  }
  if (gdi_font) DeleteObject(gdi_font);
  if (dc) ReleaseDC(window, dc);
  cache.emplace(lf, advance);
  return advance;
}

}  // namespace

// Used twice: without a brush it finds out whether the characters fit, and with one it draws them
// and records their rectangles. Characters are placed left to right in rows, and the position and
// row height decide when a new row or a larger sheet is needed.
HRESULT BuildAsciiSheet(D3DFont::SSharedObject& o, int width, int height, GpGraphics* graphics, GpFont* font,
                        GpStringFormat* format, GpSolidFill* brush) {
  const std::int32_t fixed = FixedAdvance(graphics, font);
  const GpRectF layout{0, 0, static_cast<float>(width), static_cast<float>(height)};
  // The space between characters grows with the sheet: 5 pixels at width 128, 8 at width 256.
  const int gap = width / 40 + 2;
  int x = 0, y = 0;
  for (int code = 32; code <= 126; ++code) {
    const WCHAR c = static_cast<WCHAR>(code);
    GpRegion* region = nullptr;
    if (GdipCreateRegion(&region) != Gdiplus::Ok) return E_FAIL;
    BOOL empty = TRUE;
    GpRect b{};
    bool ok = GdipMeasureCharacterRanges(graphics, &c, 1, font, layout, format, 1, &region) == Gdiplus::Ok &&
              GdipIsEmptyRegion(region, graphics, &empty) == Gdiplus::Ok;
    if (ok && !empty) {
      ok = GdipGetRegionBoundsI(region, graphics, &b) == Gdiplus::Ok;
    } else if (ok) {
      // A character without visible extent, such as the space, has an empty region. Its size comes
      // from the string measurement instead, rounded to the nearest pixel, so it still gets an
      // advance.
      const GpRectF none{0, 0, 0, 0};
      GpRectF box{};
      ok = GdipMeasureString(graphics, &c, 1, font, &none, format, &box, nullptr, nullptr) == Gdiplus::Ok;
      b = {static_cast<INT>(box.X), static_cast<INT>(box.Y), static_cast<INT>(box.Width + 0.5f),
           static_cast<INT>(box.Height + 0.5f)};
    }
    if (!ok) {
      GdipDeleteRegion(region);
      return E_FAIL;
    }
    // Two pixels of padding, one of them on the left because drawing aims at x + 1. A fixed
    // advance replaces the measured width so that all columns stay equal.
    const int w = (fixed != 0 ? fixed : b.Width) + 2;
    // Kept in the shared object and never lowered here, so the height found while measuring, even
    // at a smaller sheet size, is the starting row height of the next pass.
    o.tallest_glyph = std::max<std::int32_t>(o.tallest_glyph, b.Height);
    int next_x = x + gap + w;
    // At width 128 with gap 5 and w 10, a character takes 15 pixels. The eighth ends at 120, and
    // the ninth would end at 135, so it starts a new row.
    if (next_x > width) {
      y += o.tallest_glyph;
      x = 0;
      next_x = gap + w;
    }
    if (y + o.tallest_glyph > height) {
      GdipDeleteRegion(region);
      // Tells BuildAsciiTextures to try again with a sheet of twice the side.
      return D3DERR_MOREDATA;
    }
    if (brush) {
      // Moves the drawing origin so that the measured left edge lands on x + 1 and the top on y.
      // At x 15 with b.X 3 the origin is 13 and the glyph starts at 16.
      const int t = x - b.X + 1, d = y - b.Y;
      const GpRectF at{static_cast<float>(t >= 1 ? t : 0), static_cast<float>(d >= 1 ? d : 0), 0, 0};
      if (GdipDrawString(graphics, &c, 1, font, &at, format, brush) != Gdiplus::Ok) {
        GdipDeleteRegion(region);
        return E_FAIL;
      }
      // Makes up for an origin that was clamped to 0. At x 0 with b.X 3, t is -2, the glyph lands
      // at 3 and the rectangle starts at 2, again one pixel before it.
      const int left = x + std::max(-t, 0);
      // The same correction for the top. The lowered y stays in force for the characters that
      // follow.
      y += std::max(-d, 0);
      o.ascii_rects[code - 32] = {left, y, left + w, y + b.Height};
    }
    x = next_x;
    GdipDeleteRegion(region);
  }
  return S_OK;
}

// Measures at growing sizes first, then makes the textures, draws into a GDI+ bitmap, converts
// that into the lockable texture and uploads it. Each stage runs only if the previous one
// succeeded, and the cleanup at the end serves failures after the size has been found.
HRESULT BuildAsciiTextures(D3DFont::SSharedObject& o, GpGraphics* measuring, GpFont* font, GpStringFormat* format) {
  int side = 128;
  HRESULT hr;
  while ((hr = BuildAsciiSheet(o, side, side, measuring, font, format, nullptr)) == D3DERR_MOREDATA) side *= 2;
  if (FAILED(hr)) return hr;
  hr = CreateGlyphTextures(&o.ascii_texture, &o.ascii_staging, static_cast<UINT>(side),
                           o.description.logfont.lfQuality != 3);
  const std::shared_ptr<GpBitmap> bitmap = SUCCEEDED(hr) ? GetScratchBitmap(side, side) : nullptr;
  GpGraphics* graphics = nullptr;
  if (bitmap && GdipGetImageGraphicsContext(bitmap.get(), &graphics) == Gdiplus::Ok) {
    // These settings repeat those D3DFont::Create gives the measuring graphics. If they differed,
    // the drawn characters could have other widths than the layout was sized for.
    GdipSetTextRenderingHint(graphics, static_cast<Gdiplus::TextRenderingHint>(o.rendering_hint));
    GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    GdipSetPageScale(graphics, 1.0f);
    // The bitmap comes from a shared scratch supply and may hold earlier drawing, which would
    // otherwise end up as coverage.
    GdipFillRectangleI(graphics, GdiplusBlackBrush(), 0, 0, side, side);
    hr = BuildAsciiSheet(o, side, side, graphics, font, format, GdiplusWhiteBrush());
    // Waits until GDI+ has finished drawing, so that the lock below reads complete pixels.
    GdipFlush(graphics, Gdiplus::FlushIntentionSync);
    GdipDeleteGraphics(graphics);
  } else if (SUCCEEDED(hr)) {
    hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) {
    const GpRect area{0, 0, side, side};
    Gdiplus::BitmapData data{};
    // With a staging texture the pixels go there and are uploaded afterwards. Without one the
    // final texture is locked and written directly.
    IDirect3DTexture9* target = o.ascii_staging ? o.ascii_staging : o.ascii_texture;
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    hr = E_FAIL;
    if (GdipBitmapLockBits(bitmap.get(), &area, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat16bppRGB565, &data) ==
        Gdiplus::Ok) {
      if (SUCCEEDED(target->GetLevelDesc(0, &desc)) && SUCCEEDED(target->LockRect(0, &locked, nullptr, 0))) {
        hr = ConvertCoverage(locked.pBits, locked.Pitch, desc.Format, data.Scan0, data.Stride, data.Width, data.Height,
                             o.gamma);
        const RECT sheet{0, 0, static_cast<LONG>(data.Width), static_cast<LONG>(data.Height)};
        o.ascii_ink.clear();
        for (const RECT& r : o.ascii_rects) {
          const bool inside = r.left >= sheet.left && r.top >= sheet.top && r.right <= sheet.right &&
                              r.bottom <= sheet.bottom && r.left < r.right && r.top < r.bottom;
          // One entry is added per character so that the ink list stays parallel to ascii_rects. A
          // rectangle that is empty or leaves the sheet is stored unchanged, which keeps the scan
          // inside the locked bits.
          o.ascii_ink.push_back(inside ? CoverageBounds(data.Scan0, data.Stride, r) : r);
        }
        target->UnlockRect(0);
      }
      GdipBitmapUnlockBits(bitmap.get(), &data);
    }
  }
  if (SUCCEEDED(hr) && o.ascii_staging) {
    // UpdateTexture copies only dirty regions, so the whole staging texture is marked first.
    o.ascii_staging->AddDirtyRect(nullptr);
    IDirect3DDevice9* device = D3DFont::Device();
    hr = device && o.ascii_texture ? device->UpdateTexture(o.ascii_staging, o.ascii_texture) : E_INVALIDARG;
  }
  if (FAILED(hr)) {
    if (o.ascii_texture) o.ascii_texture->Release();
    if (o.ascii_staging) o.ascii_staging->Release();
    // D3DFont::Create recognises a missing sheet by the null ascii_texture and then measures the
    // characters separately.
    o.ascii_texture = o.ascii_staging = nullptr;
  }
  return hr;
}

}  // namespace device_fonts
