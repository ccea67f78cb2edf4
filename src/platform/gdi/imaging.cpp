// The imaging factory over the D3DX image decoder: decode frame 0, write it as a BMP with a
// V4 header (bit-field masks, so an alpha channel survives the round trip) into global memory.
#include "platform/gdi/imaging.h"

#include <atomic>
#include <cstring>

#include "platform/d3d9/format.h"
#include "platform/d3dx/image_file.h"

namespace {

// Hands out a reference-counted factory that re-encodes a picture as a BMP. CreateImagingFactory
// makes the object, and TranscodeToBmp identifies the data, decodes it and passes the first level
// to WriteBmp, which fills a global block with headers and pixels. The two atomics here are shared
// by the process: one makes creation fail on request, the other counts the factories alive.
std::atomic<bool> g_missing{false};
std::atomic<int> g_live{0};

constexpr UINT kFileHeader = 14;
constexpr UINT kInfoHeader = 108;  // BITMAPV4HEADER

void Put16(BYTE* p, UINT v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
// Values are written byte by byte, lowest first, since BMP fields such as the size at offset 2 are
// not aligned for a DWORD store.
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Fields not written here must be zero already, so WriteBmp clears the header area first. The
// pixel size is derived from the total: a 2 x 2 picture has a total of 14 + 108 + 16 = 138, which
// leaves 16.
void WriteHeaders(BYTE* p, UINT width, UINT height, bool alpha, DWORD total) {
  const DWORD pixels = total - kFileHeader - kInfoHeader;
  p[0] = 'B';
  p[1] = 'M';
  Put32(p + 2, total);
  Put32(p + 10, kFileHeader + kInfoHeader);
  BYTE* h = p + kFileHeader;
  Put32(h + 0, kInfoHeader);
  Put32(h + 4, width);
  Put32(h + 8, height);  // bottom-up rows
  Put16(h + 12, 1);
  Put16(h + 14, 32);
  // This mode makes readers use the four channel masks written below.
  Put32(h + 16, 3);  // BI_BITFIELDS
  Put32(h + 20, pixels);
  Put32(h + 24, 2835);  // 72 dpi
  Put32(h + 28, 2835);
  Put32(h + 40, 0x00FF0000);
  Put32(h + 44, 0x0000FF00);
  Put32(h + 48, 0x000000FF);
  Put32(h + 52, alpha ? 0xFF000000 : 0);
  Put32(h + 56, 0x73524742);  // 'sRGB'
}

HRESULT WriteBmp(platform::d3dx::DecodedImage& image, HGLOBAL* block) {
  const platform::d3dx::ImageLevel& level = image.levels[0];
  // Alpha is judged by the format in the picture's info, because the decoded pixels are A8R8G8B8
  // whether or not the source had alpha.
  const bool alpha = platform::d3d9::HasAlpha(image.info.Format);
  const DWORD total = kFileHeader + kInfoHeader + level.width * level.height * 4;
  HGLOBAL made = GlobalAlloc(GMEM_MOVEABLE, total);
  if (!made) return E_OUTOFMEMORY;
  BYTE* p = static_cast<BYTE*>(GlobalLock(made));
  std::memset(p, 0, kFileHeader + kInfoHeader);
  WriteHeaders(p, level.width, level.height, alpha, total);
  BYTE* out = p + kFileHeader + kInfoHeader;
  // Rows are copied last to first for the bottom-up layout; testing before the decrement lets the
  // unsigned counter end cleanly after row 0. Source rows are level.pitch apart, while output rows
  // are packed, as four-byte pixels need no row padding.
  for (UINT y = level.height; y-- > 0;) {
    const BYTE* row = level.bits.data() + static_cast<std::size_t>(y) * level.pitch;
    std::memcpy(out, row, level.width * 4);
    // Pictures without alpha are made opaque, so a reader that ignores the zero mask still shows
    // them.
    if (!alpha)
      for (UINT x = 0; x < level.width; ++x) out[x * 4 + 3] = 0xFF;
    out += level.width * 4;
  }
  GlobalUnlock(made);
  *block = made;
  return S_OK;
}

class ImagingFactory final : public IWICImagingFactory {
 public:
  ImagingFactory() { ++g_live; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IWICImagingFactory) {
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT TranscodeToBmp(const void* data, UINT size, HGLOBAL* block) override {
    if (!block) return E_POINTER;
    *block = nullptr;
    D3DXIMAGE_INFO info{};
    // Data that is not recognised fails here, before any decoding. Once the header was accepted,
    // later failures mean a damaged picture.
    if (FAILED(platform::d3dx::ReadImageInfo(data, size, info)) || info.ImageFileFormat == D3DXIFF_DDS)
      return WINCODEC_ERR_COMPONENTNOTFOUND;
    platform::d3dx::DecodedImage image;
    // WriteBmp copies four bytes per pixel from levels[0], so other pixel formats and an empty
    // level list must be stopped here.
    if (FAILED(platform::d3dx::DecodeImage(data, size, image)) || image.levels.empty() ||
        image.format != D3DFMT_A8R8G8B8)
      return WINCODEC_ERR_BADIMAGE;
    return WriteBmp(image, block);
  }

 private:
  ~ImagingFactory() override { --g_live; }
  // The count starts at 1 for the creator. The destructor is private, so the object ends through
  // Release.
  std::atomic<ULONG> count_{1};
};

}  // namespace

HRESULT CreateImagingFactory(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (g_missing || !(clsid == CLSID_WICImagingFactory)) return REGDB_E_CLASSNOTREG;
  auto* factory = new ImagingFactory();
  // QueryInterface adds the caller's reference and Release drops the creator's. On success one is
  // left; for an unknown interface the factory is deleted and the caller's pointer stays null.
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

namespace platform::test {
void SetImagingFactoryMissing(bool missing) { g_missing = missing; }
int LiveImagingFactories() { return g_live; }
}  // namespace platform::test
