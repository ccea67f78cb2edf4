// The D3DX surface loaders: from a surface, from memory and from a file in memory, all
// through one loader of views that applies the filter and the colour key.
#include "platform/d3dx/surface_load.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/copy.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/image_file.h"
#include "platform/files/paths.h"

namespace platform::d3dx {
namespace {

using d3d9::SurfaceView;

// Serves each public load in the same order: resolve the destination with Destination, build a
// source view from a surface, the caller's memory or a decoded image, check the source rectangle,
// then call LoadView for the pixel work. LoadView doesn't check rectangles against their views, so
// that has to happen before it is called. FilterChain calls LoadView again to make each mip level
// out of the one above it. The image-info calls at the end touch no surface.
LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A null rectangle means the whole view. Any other must be non-empty and lie inside it, with right
// and bottom exclusive: on a view 64 wide, right = 64 passes and 65 fails. out is written even
// when the answer is false.
bool CheckedRect(const RECT* rect, const SurfaceView& view, RECT& out) {
  if (!rect) {
    out = {0, 0, static_cast<LONG>(view.width), static_cast<LONG>(view.height)};
    return true;
  }
  out = *rect;
  return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom &&
         out.right <= static_cast<LONG>(view.width) && out.bottom <= static_cast<LONG>(view.height);
}

// A copy of the source rectangle as A8R8G8B8 with the colour key applied.
std::vector<DWORD> KeyedCopy(const SurfaceView& src, const RECT& sr, D3DCOLOR key) {
  std::vector<DWORD> pixels(static_cast<std::size_t>(Width(sr)) * Height(sr));
  const UINT bpp = d3d9::BytesPerPixel(src.format);
  std::size_t i = 0;
  for (LONG y = sr.top; y < sr.bottom; ++y) {
    // Rows are reached through Row and columns by byte offset, so left = 3 in a 2-byte format
    // starts 6 bytes into the row.
    const BYTE* p = src.Row(y) + static_cast<std::size_t>(sr.left) * bpp;
    for (LONG x = sr.left; x < sr.right; ++x, p += bpp) {
      // All 32 bits are compared, alpha included: a key of 0xFF00FF00 leaves a pixel of 0x8000FF00
      // as it is.
      const D3DCOLOR c = d3d9::ReadArgb(src.format, p);
      pixels[i++] = c == key ? 0 : c;
    }
  }
  return pixels;
}

// Triangle and box have no filter of their own here and run as linear. D3DX_FILTER_NONE doesn't
// reach this point, because LoadView returns before the call.
d3d9::CopyFilter FilterOf(DWORD filter) {
  return (filter & 0xFF) == D3DX_FILTER_POINT ? d3d9::CopyFilter::kPoint : d3d9::CopyFilter::kLinear;
}

}  // namespace

HRESULT LoadView(const SurfaceView& dst, const RECT& dr, const SurfaceView& src, const RECT& sr, DWORD filter,
                 D3DCOLOR color_key) {
  if (!dst || !src) return D3DERR_INVALIDCALL;
  if (!d3d9::IsColorFormat(src.format) || !d3d9::IsColorFormat(dst.format)) {
    // Depth surfaces only copy as they are.
    if (src.format != dst.format || Width(sr) != Width(dr) || Height(sr) != Height(dr)) return D3DERR_INVALIDCALL;
    // The filter and the colour key play no part on this path.
    d3d9::CopyRect(src, sr, dst, dr, d3d9::CopyFilter::kPoint);
    return D3D_OK;
  }
  // D3DX_DEFAULT has to be compared whole: masked to its low byte it would be 0xFF, above
  // D3DX_FILTER_BOX, and be refused. The mask drops flag bits such as mirror and dither. A filter
  // of 0 is below D3DX_FILTER_NONE and fails the next check.
  const DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;

  SurfaceView from = src;
  RECT from_rect = sr;
  // Declared at this level because from points into its storage until the last CopyRect returns.
  std::vector<DWORD> keyed;
  if (color_key != 0) {
    keyed = KeyedCopy(src, sr, color_key);
    from = {D3DFMT_A8R8G8B8, static_cast<UINT>(Width(sr)), static_cast<UINT>(Height(sr)), Width(sr) * 4,
            reinterpret_cast<BYTE*>(keyed.data())};
    // The keyed copy holds just the source rectangle, so its coordinates start again at zero: {8,
    // 8, 24, 24} becomes {0, 0, 16, 16}.
    from_rect = {0, 0, Width(sr), Height(sr)};
  }
  if (kind == D3DX_FILTER_NONE) {
    // Clearing has to come before the copy, or it would wipe the pixels just loaded.
    d3d9::FillRect(dst, dr, 0);
    // The overlap takes the smaller size on each axis: a 16x16 source into a 32x8 destination
    // copies 16x8 and leaves the right 16 columns at zero.
    const RECT to{dr.left, dr.top, dr.left + std::min(Width(dr), Width(from_rect)),
                  dr.top + std::min(Height(dr), Height(from_rect))};
    const RECT part{from_rect.left, from_rect.top, from_rect.left + Width(to), from_rect.top + Height(to)};
    d3d9::CopyRect(from, part, dst, to, d3d9::CopyFilter::kPoint);
    return D3D_OK;
  }
  d3d9::CopyRect(from, from_rect, dst, dr, FilterOf(kind));
  return D3D_OK;
}

HRESULT FilterChain(const std::vector<SurfaceView>& levels, UINT first, DWORD filter) {
  // The default differs from LoadView's own, which is triangle. D3DX_FILTER_NONE leaves the lower
  // levels untouched and still succeeds.
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  if ((filter & 0xFF) == D3DX_FILTER_NONE) return D3D_OK;
  // Largest first matters, since each level reads the one just written. If first is the last
  // level, the loop doesn't run. A failure midway leaves the levels already rebuilt as they are.
  for (std::size_t i = first + 1; i < levels.size(); ++i) {
    const SurfaceView& from = levels[i - 1];
    const SurfaceView& to = levels[i];
    const HRESULT hr = LoadView(to, {0, 0, static_cast<LONG>(to.width), static_cast<LONG>(to.height)}, from,
                                {0, 0, static_cast<LONG>(from.width), static_cast<LONG>(from.height)}, filter, 0);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

}  // namespace platform::d3dx

using platform::d3d9::SurfaceView;

namespace {

// The destination view of a D3DX load; a locked surface can't be written behind its owner.
HRESULT Destination(IDirect3DSurface9* dest, const RECT* dest_rect, SurfaceView& view, RECT& rect) {
  view = platform::d3d9::ViewOf(dest);
  if (!view) return D3DERR_INVALIDCALL;
  if (!dest_rect) {
    rect = {0, 0, static_cast<LONG>(view.width), static_cast<LONG>(view.height)};
    return D3D_OK;
  }
  rect = *dest_rect;
  const bool inside = rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
                      rect.right <= static_cast<LONG>(view.width) && rect.bottom <= static_cast<LONG>(view.height);
  return inside ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const PALETTEENTRY*, const RECT* dest_rect,
                                   IDirect3DSurface9* source, const PALETTEENTRY*, const RECT* source_rect,
                                   DWORD filter, D3DCOLOR color_key) {
  SurfaceView dst;
  RECT dr;
  HRESULT hr = Destination(dest, dest_rect, dst, dr);
  if (FAILED(hr)) return hr;
  const SurfaceView src = platform::d3d9::ViewOf(source);
  RECT sr;
  if (!src || !platform::d3dx::CheckedRect(source_rect, src, sr)) return D3DERR_INVALIDCALL;
  // Reading and writing the same pixels would let an overlapping load pick up values it had
  // already overwritten.
  if (dest == source) {
    // Loading a surface onto itself works from a copy.
    std::vector<BYTE> copy(src.bits, src.bits + static_cast<std::size_t>(src.pitch) * src.height);
    // The copy keeps the full size and pitch, so sr stays valid without being shifted.
    const SurfaceView snapshot{src.format, src.width, src.height, src.pitch, copy.data()};
    return platform::d3dx::LoadView(dst, dr, snapshot, sr, filter, color_key);
  }
  return platform::d3dx::LoadView(dst, dr, src, sr, filter, color_key);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const PALETTEENTRY*, const RECT* dest_rect, LPCVOID source,
                                  D3DFORMAT source_format, UINT source_pitch, const PALETTEENTRY*,
                                  const RECT* source_rect, DWORD filter, D3DCOLOR color_key) {
  SurfaceView dst;
  RECT dr;
  HRESULT hr = Destination(dest, dest_rect, dst, dr);
  if (FAILED(hr)) return hr;
  // Raw memory has no size of its own, so the source rectangle is required here, unlike in the
  // other loaders.
  if (!source || !source_rect || platform::d3d9::BytesPerPixel(source_format) == 0) return D3DERR_INVALIDCALL;
  const RECT sr = *source_rect;
  // There is no upper bound to test: the caller must supply rows up to bottom, source_pitch bytes
  // apart. A rectangle of {4, 4, 20, 20} gives a view of 20x20.
  if (sr.left < 0 || sr.top < 0 || sr.left >= sr.right || sr.top >= sr.bottom) return D3DERR_INVALIDCALL;
  // The caller's memory starts at row 0, column 0 of the rectangle's coordinates.
  const SurfaceView src{source_format, static_cast<UINT>(sr.right), static_cast<UINT>(sr.bottom),
                        static_cast<INT>(source_pitch), static_cast<BYTE*>(const_cast<void*>(source))};
  return platform::d3dx::LoadView(dst, dr, src, sr, filter, color_key);
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* dest, const PALETTEENTRY*, const RECT* dest_rect,
                                        LPCVOID data, UINT size, const RECT* source_rect, DWORD filter,
                                        D3DCOLOR color_key, D3DXIMAGE_INFO* info) {
  SurfaceView dst;
  RECT dr;
  HRESULT hr = Destination(dest, dest_rect, dst, dr);
  if (FAILED(hr)) return hr;
  platform::d3dx::DecodedImage image;
  hr = platform::d3dx::DecodeImage(data, size, image);
  if (FAILED(hr)) return hr;
  // Just the first face's top level is loaded; any further mips or faces in the file are ignored.
  const SurfaceView src = image.View(0, 0);
  RECT sr;
  if (!platform::d3dx::CheckedRect(source_rect, src, sr)) return D3DERR_INVALIDCALL;
  // Filled before the load, so a caller can get the info even when LoadView then fails.
  if (info) *info = image.info;
  return platform::d3dx::LoadView(dst, dr, src, sr, filter, color_key);
}

HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID data, UINT size, D3DXIMAGE_INFO* info) {
  if (!info) return D3DERR_INVALIDCALL;
  return platform::d3dx::ReadImageInfo(data, size, *info);
}

HRESULT D3DXGetImageInfoFromFileW(LPCWSTR file, D3DXIMAGE_INFO* info) {
  if (!file || !info) return D3DERR_INVALIDCALL;
  constexpr std::streamoff kMostBytes = 256 * 1024 * 1024;
  std::ifstream in(platform::HostPath(file), std::ios::binary | std::ios::ate);
  if (!in) return D3DXERR_INVALIDDATA;
  // The file was opened at its end, so the position is its size. A failed tellg gives -1, which
  // the next check turns away along with empty files. The upper limit also keeps the size within
  // the UINT passed on below.
  const std::streamoff size = in.tellg();
  if (size <= 0 || size > kMostBytes) return D3DXERR_INVALIDDATA;
  in.seekg(0);
  std::vector<char> bytes(static_cast<std::size_t>(size));
  if (!in.read(bytes.data(), size)) return D3DXERR_INVALIDDATA;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), info);
}
