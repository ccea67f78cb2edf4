// D3DXSaveSurfaceToFile: a surface (or a rectangle of it) converted to 8-bit RGB(A) and
// written as PNG through libpng, or as BMP, JPEG or TGA through stb_image_write. Surfaces with
// an alpha channel keep it in PNG and TGA. Paths cross to the host through HostPath.
// D3DXSaveTextureToFileInMemory encodes a texture's top level the same way into a buffer.
#include <png.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/d3dx/d3dx9_effect.h"
#include "platform/files/paths.h"

namespace {

using platform::d3d9::SurfaceView;
// Both exports share one path: TakePicture checks the surface and repacks its pixels, Encode turns
// them into a complete file image in a byte vector, and that goes to disk or into a D3DX buffer.
// Encoding ends before the output file is opened, so a bad rectangle, a refused format or an
// encoder failure leaves an existing file untouched. The A and W entries differ just in how they
// convert the path.
constexpr int kJpegQuality = 90;

// Rows run top to bottom with no padding, so the stride is width * channels. The encoders are
// called on that assumption.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 4;  // RGBA, or RGB when the surface has no alpha
  std::vector<BYTE> pixels;
};

// Depth formats are refused, and a given rectangle must be non-empty and inside the surface. A
// null one takes the whole surface.
HRESULT TakePicture(IDirect3DSurface9* surface, const RECT* rect, Picture& out) {
  const SurfaceView view = platform::d3d9::ViewOf(surface);
  if (!view || !platform::d3d9::IsColorFormat(view.format)) return D3DERR_INVALIDCALL;
  RECT r{0, 0, static_cast<LONG>(view.width), static_cast<LONG>(view.height)};
  if (rect) {
    r = *rect;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > static_cast<LONG>(view.width) ||
        r.bottom > static_cast<LONG>(view.height))
      return D3DERR_INVALIDCALL;
  }
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  out.channels = platform::d3d9::HasAlpha(view.format) ? 4 : 3;
  // A 5x2 picture without alpha takes 5 * 2 * 3 = 30 bytes. The loop below writes through a bare
  // pointer, so this size must match what it emits per pixel.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.channels);
  const UINT bpp = platform::d3d9::BytesPerPixel(view.format);
  BYTE* dst = out.pixels.data();
  for (LONG y = r.top; y < r.bottom; ++y) {
    const BYTE* src = view.Row(y) + static_cast<std::size_t>(r.left) * bpp;
    for (LONG x = r.left; x < r.right; ++x, src += bpp) {
      // ReadArgb gives alpha in the top byte, while the encoders want red first: 0x80FF4020 is
      // stored as FF 40 20 80, or FF 40 20 with three channels.
      const D3DCOLOR c = platform::d3d9::ReadArgb(view.format, src);
      *dst++ = static_cast<BYTE>(c >> 16);
      *dst++ = static_cast<BYTE>(c >> 8);
      *dst++ = static_cast<BYTE>(c);
      if (out.channels == 4) *dst++ = static_cast<BYTE>(c >> 24);
    }
  }
  return D3D_OK;
}

// stb's write callback. It may be called many times for one image, each time with the next piece,
// so it appends; the vector must be empty when encoding starts.
void Collect(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<BYTE>*>(context);
  const BYTE* p = static_cast<const BYTE*>(data);
  bytes->insert(bytes->end(), p, p + size);
}

bool EncodePng(const Picture& picture, std::vector<BYTE>& bytes) {
  // libpng's simplified API needs this struct zeroed, with the version set, before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const png_int_32 stride = picture.width * picture.channels;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing out and reports the size needed in size. The second
  // call then encodes into a buffer of that size.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), stride, nullptr)) return false;
  bytes.resize(size);
  const bool ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), stride, nullptr);
  // libpng updates size to the bytes really written, so this trims any excess.
  bytes.resize(size);
  return ok;
}

HRESULT Encode(D3DXIMAGE_FILEFORMAT format, const Picture& p, std::vector<BYTE>& bytes) {
  // stb's writers return 0 on failure, and the PNG result is converted to match.
  int ok = 0;
  switch (format) {
    case D3DXIFF_PNG: ok = EncodePng(p, bytes); break;
    case D3DXIFF_BMP:
    // DIB gets the same bytes as BMP, file header included.
    case D3DXIFF_DIB: ok = stbi_write_bmp_to_func(Collect, &bytes, p.width, p.height, p.channels, p.pixels.data()); break;
    case D3DXIFF_JPG:
      // stb ignores the fourth channel for JPEG, so alpha is lost here even when the picture
      // carries it.
      ok = stbi_write_jpg_to_func(Collect, &bytes, p.width, p.height, p.channels, p.pixels.data(), kJpegQuality);
      break;
    case D3DXIFF_TGA: ok = stbi_write_tga_to_func(Collect, &bytes, p.width, p.height, p.channels, p.pixels.data()); break;
    // A format with no encoder is the caller's error, kept apart from E_FAIL for an encoder that
    // failed.
    default: return D3DERR_INVALIDCALL;
  }
  return ok ? D3D_OK : E_FAIL;
}

HRESULT EncodeSurface(IDirect3DSurface9* surface, D3DXIMAGE_FILEFORMAT format, const RECT* rect,
                      std::vector<BYTE>& bytes) {
  Picture picture;
  const HRESULT hr = TakePicture(surface, rect, picture);
  return FAILED(hr) ? hr : Encode(format, picture, bytes);
}

// host_path: already crossed to the host through HostPath.
HRESULT Save(const std::string& host_path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
             const RECT* rect) {
  if (host_path.empty() || !surface) return D3DERR_INVALIDCALL;
  std::vector<BYTE> bytes;
  const HRESULT hr = EncodeSurface(surface, format, rect, bytes);
  if (FAILED(hr)) return hr;
  std::ofstream file(host_path, std::ios::binary | std::ios::trunc);
  if (!file) return E_FAIL;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.good() ? D3D_OK : E_FAIL;
}

}  // namespace

HRESULT D3DXSaveSurfaceToFileA(LPCSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* source_rect) {
  // A null or empty path skips the conversion and reaches Save as an empty string, which it
  // refuses.
  return Save(path && *path ? platform::HostPath(path) : std::string(), format, surface, source_rect);
}

HRESULT D3DXSaveSurfaceToFileW(LPCWSTR path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* source_rect) {
  return Save(path && *path ? platform::HostPath(std::u16string_view(path)) : std::string(), format, surface,
              source_rect);
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** out, D3DXIMAGE_FILEFORMAT format, IDirect3DBaseTexture9* texture,
                                      const PALETTEENTRY*) {
  // Cleared before the other checks, so a refused call leaves the caller with null rather than a
  // stale pointer.
  if (out) *out = nullptr;
  // The type check is what makes the cast to IDirect3DTexture9 below valid; cube and volume
  // textures stop here.
  if (!out || !texture || texture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &surface);
  if (FAILED(hr)) return hr;
  std::vector<BYTE> bytes;
  hr = EncodeSurface(surface, format, nullptr, bytes);
  // GetSurfaceLevel added a reference. Dropping it before hr is tested covers both success and
  // failure.
  surface->Release();
  if (FAILED(hr)) return hr;
  hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), out);
  if (FAILED(hr)) return hr;
  std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>((*out)->GetBufferPointer()));
  return D3D_OK;
}
