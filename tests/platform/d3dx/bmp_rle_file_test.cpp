// Run-length BMPs (BI_RLE8, BI_RLE4): they decode as their uncompressed twins, and cut or
// damaged runs are D3DXERR_INVALIDDATA.
//
// tests/data/picture/rle8.bmp and its twin rle8_twin.bmp were written by ImageMagick from a 13x7
// picture of six colours:
//   convert -size 13x7 xc:white -fill red -draw "rectangle 0,0 5,2" -fill blue
//     -draw "rectangle 6,3 12,6" -fill '#00ff00' -draw "point 3,5" -fill black -draw "point 12,0"
//     -draw "point 7,1" -fill yellow -draw "line 0,6 4,6" src.png
//   convert src.png -type Palette -compress RLE BMP3:rle8.bmp
//   convert rle8.bmp -compress None BMP3:rle8_twin.bmp
// (its runs also cover each row's padding). ImageMagick writes no RLE4, so the 4-bit file is the
// 4-bit twin 4bit_twin.bmp (convert src.png -colors 16 -type Palette -compress None BMP3:...)
// with the runs below written by hand in place of the pixel rows.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/d3dx9.h"
#include "support/d3d9_device.h"
#include "support/test_names.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr UINT kSide = 16;  // surfaces large enough for the 13x7 pictures

Bytes Picture(const char* name) {
  std::ifstream in(std::filesystem::path(ZERIN_TEST_DATA) / "picture" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Rle8() { return Picture("rle8.bmp"); }
Bytes Rle8Twin() { return Picture("rle8_twin.bmp"); }
Bytes Rle4Twin() { return Picture("4bit_twin.bmp"); }

// The 4-bit twin's header and palette with its rows as BI_RLE4 runs: encoded runs of one and
// two nibbles, absolute blocks of odd and even length, a delta over an index-0 pixel and an
// early end of picture that leaves the last pixel at index 0.
Bytes Rle4() {
  const Bytes twin = Rle4Twin();
  const DWORD data = twin[10] | (twin[11] << 8);
  Bytes b(twin.begin(), twin.begin() + data);
  b[30] = 2;  // BI_RLE4
  const BYTE runs[] = {
      0x05, 0x33, 0x00, 0x03, 0x54, 0x40, 0x05, 0x44, 0x00, 0x00,        // 3 3 3 3 3 5 4 4 4 4 4 4 4
      0x00, 0x06, 0x55, 0x52, 0x55, 0x00, 0x07, 0x44, 0x00, 0x00,        // 5 5 5 2 5 5 4 ...
      0x06, 0x55, 0x07, 0x44, 0x00, 0x00,                                // 5 x6, 4 x7
      0x06, 0x55, 0x07, 0x44, 0x00, 0x00,                                //
      0x06, 0x11, 0x07, 0x55, 0x00, 0x00,                                // 1 x6, 5 x7
      0x06, 0x11, 0x01, 0x50, 0x00, 0x02, 0x01, 0x00, 0x05, 0x55, 0x00, 0x00,  // 1 x6, 5, (0), 5 x5
      0x06, 0x11, 0x06, 0x55, 0x00, 0x01};                               // 1 x6, 5 x6, (0)
  b.insert(b.end(), std::begin(runs), std::end(runs));
  return b;
}

// The RLE4 file with its first run replaced: `bytes` stand where "05 33" stood.
Bytes Rle4Starting(std::initializer_list<BYTE> bytes) {
  Bytes b = Rle4();
  const DWORD data = b[10] | (b[11] << 8);
  b.erase(b.begin() + data, b.begin() + data + 2);
  b.insert(b.begin() + data, bytes);
  return b;
}

struct RleCase {
  const char* name;
  Bytes (*make)();
  Bytes (*twin)();  // null for a damaged file
};

class RunLengthBmps : public D3DDeviceTest, public testing::WithParamInterface<RleCase> {
 protected:
  HRESULT Load(const Bytes& file, IDirect3DSurface9* surface) {
    return D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, file.data(), static_cast<UINT>(file.size()),
                                           nullptr, D3DX_FILTER_NONE, 0, nullptr);
  }
  IDirect3DSurface9* Surface() {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(kSide, kSide, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr),
              D3D_OK);
    return s;
  }
};

DWORD ArgbAt(IDirect3DSurface9* surface, UINT x, UINT y) {
  const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(surface);
  return platform::d3d9::ReadArgb(v.format, v.Row(y) + x * platform::d3d9::BytesPerPixel(v.format));
}

}  // namespace

TEST_P(RunLengthBmps, DecodeAsTheirTwinOrAreInvalidAndEveryCutCopyIsInvalid) {
  const Bytes file = GetParam().make();
  IDirect3DSurface9* surface = Surface();
  D3DXIMAGE_INFO info{};
  if (GetParam().twin) {
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 13u);
    EXPECT_EQ(info.Height, 7u);
    EXPECT_EQ(info.Format, D3DFMT_P8);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    ASSERT_EQ(Load(file, surface), D3D_OK);
    IDirect3DSurface9* twin = Surface();
    ASSERT_EQ(Load(GetParam().twin(), twin), D3D_OK);
    for (UINT y = 0; y < 7; ++y)
      for (UINT x = 0; x < 13; ++x) EXPECT_EQ(ArgbAt(surface, x, y), ArgbAt(twin, x, y)) << x << "," << y;
    twin->Release();
  } else {
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), static_cast<UINT>(file.size()), &info),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(Load(file, surface), D3DXERR_INVALIDDATA);
  }
  for (std::size_t length = 1; length < file.size(); ++length) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(cut.data(), static_cast<UINT>(cut.size()), &info),
              D3DXERR_INVALIDDATA)
        << length;
    EXPECT_EQ(Load(cut, surface), D3DXERR_INVALIDDATA) << length;
  }
  surface->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunLengthBmps,
    testing::Values(
        RleCase{"Rle8ByImageMagick", Rle8, Rle8Twin}, RleCase{"Rle4ByHand", Rle4, Rle4Twin},
        RleCase{"RunPastTheRightEdge", [] { return Rle4Starting({0x11, 0x33}); }, nullptr},
        RleCase{"AbsoluteBlockPastTheRightEdge",
                [] { return Rle4Starting({0x00, 0x11, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x00}); }, nullptr},
        RleCase{"DeltaPastTheRightEdge", [] { return Rle4Starting({0x00, 0x02, 0x0E, 0x00}); }, nullptr},
        RleCase{"DeltaPastTheTop", [] { return Rle4Starting({0x00, 0x02, 0x00, 0x08}); }, nullptr},
        RleCase{"AbsoluteBlockPastTheData",
                [] {
                  Bytes b = Rle8();
                  b.resize(b.size() - 2);
                  b.insert(b.end(), {0x00, 0x40, 0x01});
                  return b;
                },
                nullptr},
        RleCase{"NoEndOfPicture",
                [] {
                  Bytes b = Rle8();
                  b.resize(b.size() - 2);
                  return b;
                },
                nullptr},
        RleCase{"MoreLinesThanThePicture",
                [] { return Rle4Starting({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); },
                nullptr},
        RleCase{"NegativeHeight",
                [] {
                  Bytes b = Rle8();
                  b[22] = 0xF9;  // -7: rows stored top-down, which run-length pictures never are
                  b[23] = b[24] = b[25] = 0xFF;
                  return b;
                },
                nullptr}),
    test_support::ByName());
