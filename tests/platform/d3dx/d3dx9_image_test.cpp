/*
 * Builds small pictures in memory, byte by byte or through the D3DX save functions, and checks
 * what the D3DX loaders make of them. A picture typically goes first to the info call, then into a
 * surface or texture, whose pixels are read back as ARGB or as raw words and compared with known
 * values. Damaged and shortened copies take the same path and must yield error codes, or in the
 * random test merely leave the process running. The parameterised suites share the device and the
 * surface helper of one fixture. Surfaces, textures and buffers are reference counted, and the
 * tests release what they obtain.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/d3dx/d3dx9_effect.h"
#include "support/d3d9_device.h"
#include "support/picture_files.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

using Bytes = std::vector<BYTE>;

// Writes the low byte first, as BMP, TGA and DDS headers require on any host. Bits above the
// sixteenth are dropped by the casts.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
// The low half goes first, so the four bytes come out in little-endian order: 0x80FF0000 is stored
// as 00 00 FF 80.
void Put32(Bytes& b, DWORD v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP of 2x2 pixels: red, green on top; blue, white below.
Bytes SmallBmp() {
  Bytes b = {'B', 'M'};
  // The file size is 14 + 40 header bytes plus two rows of 8. The third value after it, 54, is
  // where the pixel rows begin.
  Put32(b, 54 + 16);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, 2);
  // A positive height means that the bottom row is stored first, which is why the rows below are
  // in reverse order.
  Put32(b, 2);
  Put16(b, 1);
  Put16(b, 24);
  // The 24 zero bytes complete the 40-byte header. The first four are the compression field, where
  // 0 means uncompressed.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Two pixels take 6 bytes, and BMP rows are padded to a multiple of 4, hence 8 bytes for each
  // row.
  const BYTE rows[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,    // bottom row: blue, white (BGR) + pad
                       0, 0, 0xFF, 0, 0xFF, 0, 0, 0};          // top row: red, green + pad
  b.insert(b.end(), std::begin(rows), std::end(rows));
  return b;
}

// A 32-bit BMP of one half-transparent red pixel, with an alpha mask in its 56-byte header.
Bytes AlphaBmp() {
  Bytes b = {'B', 'M'};
  Put32(b, 14 + 56 + 4);
  Put32(b, 0);
  Put32(b, 14 + 56);
  // The header size is 40 bytes plus four masks of 4 bytes. It has to match what is written below,
  // because the pixel offset of 70 depends on it.
  Put32(b, 56);
  Put32(b, 1);
  Put32(b, 1);
  Put16(b, 1);
  Put16(b, 32);
  Put32(b, 3);  // bit fields
  for (int i = 0; i < 5; ++i) Put32(b, 0);
  // The masks follow in the order red, green, blue, alpha. The last one gives the top byte of the
  // pixel a meaning, so that 0x80 is read as alpha.
  for (DWORD mask : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) Put32(b, mask);
  Put32(b, 0x80FF0000u);
  return b;
}

// A 32-bit top-left TGA of 2x1 pixels: half-transparent red, opaque blue.
Bytes SmallTga() {
  // Byte 2 is the image type, and 2 means uncompressed true colour. These 12 bytes, the two sizes,
  // the depth and the descriptor add up to the 18-byte TGA header.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, 2);
  Put16(b, 1);
  b.push_back(32);
  b.push_back(0x28);  // 8 alpha bits, top-left origin
  const BYTE pixels[] = {0, 0, 0xFF, 0x80, 0xFF, 0, 0, 0xFF};  // B, G, R, A
  b.insert(b.end(), std::begin(pixels), std::end(pixels));
  return b;
}

// An uncompressed A4R4G4B4 DDS of 4x4 with its three mip levels, each filled with one value.
Bytes SmallDds(bool cube = false) {
  // The magic is followed by a header of 31 double words, or 124 bytes, so the pixels start at
  // byte 128. Tests that patch or shorten this file depend on that layout.
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  // The flags announce the caps, height, width, pixel format and mip count fields.
  Put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
  Put32(b, 4);  // height
  Put32(b, 4);  // width
  // Four pixels of 2 bytes each make a row of 8 bytes.
  Put32(b, 8);  // pitch
  Put32(b, 0);
  Put32(b, 3);  // mips
  // Eleven reserved double words bring the 32-byte pixel format block to byte 76 of the file.
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  Put32(b, 0x41);  // RGB | alpha pixels
  Put32(b, 0);
  Put32(b, 16);
  // The masks are in the order red, green, blue, alpha, with four bits for each channel.
  Put32(b, 0xF00);
  Put32(b, 0xF0);
  Put32(b, 0xF);
  Put32(b, 0xF000);
  // Texture, mipmap and complex caps. The complex flag belongs to files that hold more than one
  // surface, as this one does through its mip levels.
  Put32(b, 0x1000 | 0x400000 | 0x8);
  // 0xFE00 is the cube map flag 0x200 plus the six face flags from 0x400 to 0x8000.
  Put32(b, cube ? 0xFE00 : 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  const int faces = cube ? 6 : 1;
  // A face stores its whole mip chain before the next face begins, in 21 words or 42 bytes.
  for (int face = 0; face < faces; ++face) {
    // Only the top level differs between faces: face 0 holds 0xF123 and face 5 holds 0xF128. The
    // counts are the texels of the 4x4, 2x2 and 1x1 levels.
    for (const auto& [count, value] : {std::pair{16, 0xF123 + face}, {4, 0x8456}, {1, 0x0789}})
      for (int i = 0; i < count; ++i) Put16(b, static_cast<unsigned>(value));
  }
  return b;
}

// Finds the pixel from its row pointer and the format's bytes per pixel, then converts it to ARGB,
// so surfaces of different formats can be compared with the same constants. The caller keeps x and
// y inside the surface.
DWORD ImageArgbAt(IDirect3DSurface9* surface, UINT x, UINT y) {
  const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(surface);
  return platform::d3d9::ReadArgb(v.format, v.Row(y) + x * platform::d3d9::BytesPerPixel(v.format));
}

// Binary mode matters because text mode may translate line endings and corrupt picture bytes. A
// file that cannot be opened gives an empty vector.
Bytes ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class D3DXImageTest : public D3DDeviceTest {
 protected:
  // The caller owns the returned surface and must release it. System memory surfaces can be
  // locked, so tests can fill and read them directly. EXPECT is used because a gtest ASSERT cannot
  // appear in a function that returns a value.
  IDirect3DSurface9* Surface(D3DFORMAT format, UINT width, UINT height) {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
    return s;
  }
};

TEST_F(D3DXImageTest, WhatIsNotAnImageIsAnErrorNotACrash) {
  const std::string text = "this is not a picture at all";
  // The PNG signature and the length of the first chunk, 13, with nothing behind them.
  Bytes truncated_png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  Bytes lying_dds = SmallDds();
  // The last 10 bytes are exactly the 2x2 level (8 bytes) and the 1x1 level (2 bytes), so the top
  // level is still complete.
  lying_dds.resize(lying_dds.size() - 10);  // levels announced beyond the data
  Bytes bmp = SmallBmp();
  // Forty bytes end inside the 54 bytes of headers.
  bmp.resize(40);
  const std::vector<Bytes> cases = {Bytes(text.begin(), text.end()), truncated_png, lying_dds, bmp,
                                    Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}};
  for (const Bytes& data : cases) {
    D3DXIMAGE_INFO info{};
    EXPECT_TRUE(FAILED(D3DXGetImageInfoFromFileInMemory(data.data(), static_cast<UINT>(data.size()), &info)));
    // A non-null start value shows that the failing call itself writes null. The pointer is never
    // dereferenced or released.
    IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileInMemoryEx(device_, data.data(), static_cast<UINT>(data.size()), 0, 0,
                                                           1, 0, D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE,
                                                           D3DX_DEFAULT, 0, nullptr, nullptr, &texture)));
    EXPECT_EQ(texture, nullptr);
  }
  // The loop accepts any failure code. Here the exact ones are checked: unrecognised bytes are
  // invalid data, while a null pointer is an invalid call.
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(text.data(), static_cast<UINT>(text.size()), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(nullptr, 0, &info), D3DERR_INVALIDCALL);
}

TEST_F(D3DXImageTest, BmpAndTgaLoadWithTheirPixels) {
  const Bytes bmp = SmallBmp();
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), static_cast<UINT>(bmp.size()), &info), D3D_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bmp.data(), static_cast<UINT>(bmp.size()), 2, 2, 1, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);  // 24-bit pictures become 32-bit textures
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  // Row 0 must be the top row, red and green, although the file stores it last. The source has no
  // alpha, so the pixels read as opaque.
  EXPECT_EQ(ImageArgbAt(level, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(ImageArgbAt(level, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(ImageArgbAt(level, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(ImageArgbAt(level, 1, 1), 0xFFFFFFFFu);
  level->Release();
  texture->Release();

  const Bytes alpha_bmp = AlphaBmp();
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(alpha_bmp.data(), static_cast<UINT>(alpha_bmp.size()), &info), D3D_OK);
  // The alpha mask in the header decides this format; the 32-bit depth alone leaves the top byte
  // without a defined meaning.
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);

  const Bytes tga = SmallTga();
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(tga.data(), static_cast<UINT>(tga.size()), &info), D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_TGA);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  IDirect3DSurface9* surface = Surface(D3DFMT_A8R8G8B8, 2, 1);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  // The stored bytes 00 00 FF 80 are blue, green, red, alpha and read as 0x80FF0000.
  EXPECT_EQ(ImageArgbAt(surface, 0, 0), 0x80FF0000u);
  EXPECT_EQ(ImageArgbAt(surface, 1, 0), 0xFF0000FFu);
  surface->Release();
}

TEST_F(D3DXImageTest, UncompressedDdsKeepsFormatAndMipLevels) {
  const Bytes dds = SmallDds();
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(dds.data(), static_cast<UINT>(dds.size()), &info), D3D_OK);
  EXPECT_EQ(info.Format, D3DFMT_A4R4G4B4);
  EXPECT_EQ(info.MipLevels, 3u);
  IDirect3DTexture9* texture = nullptr;
  // The FROM_FILE values take size, mip count and format from the header, and without filtering
  // the stored levels must arrive unchanged.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, dds.data(), static_cast<UINT>(dds.size()), D3DX_FROM_FILE,
                                                D3DX_FROM_FILE, D3DX_FROM_FILE, 0, D3DFMT_FROM_FILE, D3DPOOL_SYSTEMMEM,
                                                D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
            D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  for (const auto& [level, value] : {std::pair{0u, 0xF123}, {1u, 0x8456}, {2u, 0x0789}}) {
    const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(texture, level);
    EXPECT_EQ(v.format, D3DFMT_A4R4G4B4);
    // The raw word is compared instead of an ARGB value, which proves that the 4-bit channels were
    // copied without conversion.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(v.Row(0)), value);
  }
  texture->Release();

  const Bytes cube = SmallDds(true);
  IDirect3DCubeTexture9* cube_texture = nullptr;
  ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device_, cube.data(), static_cast<UINT>(cube.size()),
                                                    D3DX_FROM_FILE, D3DX_FROM_FILE, 0, D3DFMT_FROM_FILE,
                                                    D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info,
                                                    nullptr, &cube_texture),
            D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  const platform::d3d9::SurfaceView face5 = platform::d3d9::ViewOf(cube_texture, 0, 5);
  // The last row of the top level of the sixth face holds 0xF123 + 5. A loader that skipped too
  // few or too many bytes between faces would find another value here.
  EXPECT_EQ(*reinterpret_cast<const WORD*>(face5.Row(3)), 0xF128);
  cube_texture->Release();
}

TEST_F(D3DXImageTest, LoadedConvertedSavedAndLoadedAgain) {
  test_support::TempDir folder;
  const Bytes bmp = SmallBmp();
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, bmp.data(), static_cast<UINT>(bmp.size()), 2, 2, 1, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_NONE, D3DX_DEFAULT, 0,
                                                nullptr, nullptr, &texture),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  IDirect3DSurface9* r565 = Surface(D3DFMT_R5G6B5, 2, 2);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(r565, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  // Pure red sets just the top five bits of a 5-6-5 pixel.
  EXPECT_EQ(*reinterpret_cast<const WORD*>(platform::d3d9::ViewOf(r565).Row(0)), 0xF800);

  struct Case {
    D3DXIMAGE_FILEFORMAT format;
    const char* name;
    // False for JPEG, whose compression is lossy, so its pixels are not compared.
    bool exact;
  };
  // The colours have every channel at 0 or full, so the trip through 5-6-5 loses nothing and the
  // lossless formats must return the exact values.
  for (const Case c : {Case{D3DXIFF_PNG, "converted.png", true}, Case{D3DXIFF_BMP, "converted.bmp", true},
                       Case{D3DXIFF_JPG, "converted.jpg", false}}) {
    const std::filesystem::path path = folder.path() / c.name;
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.string().c_str(), c.format, r565, nullptr, nullptr), D3D_OK) << c.name;
    const Bytes saved = ReadWholeFile(path);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(saved.data(), static_cast<UINT>(saved.size()), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, c.format);
    EXPECT_EQ(info.Width, 2u);
    IDirect3DSurface9* again = Surface(D3DFMT_A8R8G8B8, 2, 2);
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(again, nullptr, nullptr, saved.data(), static_cast<UINT>(saved.size()),
                                              nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    if (c.exact) {
      EXPECT_EQ(ImageArgbAt(again, 0, 0), 0xFFFF0000u) << c.name;
      EXPECT_EQ(ImageArgbAt(again, 1, 1), 0xFFFFFFFFu) << c.name;
    }
    again->Release();
  }
  // The format argument is what is refused here, with a valid surface and path.
  EXPECT_EQ(D3DXSaveSurfaceToFileA((folder.path() / "x.dds").string().c_str(), D3DXIFF_HDR, r565, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  r565->Release();
  level->Release();
  texture->Release();
}

TEST_F(D3DXImageTest, FiltersAndColourKeyFollowTheLoaderRules) {
  IDirect3DSurface9* source = Surface(D3DFMT_A8R8G8B8, 2, 2);
  device_->ColorFill(source, nullptr, 0xFF00FF00);  // SYSTEMMEM: refused, fill by hand below
  D3DLOCKED_RECT lr{};
  source->LockRect(&lr, nullptr, 0);
  auto* px = static_cast<DWORD*>(lr.pBits);
  px[0] = 0xFFFF00FF;  // the key colour
  px[1] = 0xFF000000;
  // Pitch counts bytes and px points to 4-byte pixels, so Pitch / 4 is the index of the second
  // row's first pixel. The pitch may exceed the width, so a fixed index of 2 would not be
  // reliable.
  px[lr.Pitch / 4] = 0xFFFFFFFF;
  px[lr.Pitch / 4 + 1] = 0xFF000000;
  source->UnlockRect();

  IDirect3DSurface9* big = Surface(D3DFMT_A8R8G8B8, 4, 4);
  // Without a filter the 2x2 source lands unscaled in the top-left corner, and the pixel equal to
  // the key becomes transparent black.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(big, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_NONE, 0xFFFF00FF),
            D3D_OK);
  EXPECT_EQ(ImageArgbAt(big, 0, 0), 0u);            // keyed out
  EXPECT_EQ(ImageArgbAt(big, 0, 1), 0xFFFFFFFFu);   // copied unscaled
  EXPECT_EQ(ImageArgbAt(big, 3, 3), 0u);            // outside the source: transparent black
  // Point filtering stretches the source so that one pixel covers 2x2 in the target: (1, 1) comes
  // from (0, 0) and (0, 3) from (0, 1). A key of 0 turns keying off, so the magenta pixel now
  // survives.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(big, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_POINT, 0), D3D_OK);
  EXPECT_EQ(ImageArgbAt(big, 1, 1), 0xFFFF00FFu);
  EXPECT_EQ(ImageArgbAt(big, 0, 3), 0xFFFFFFFFu);
  // A target rectangle of 5x5 reaches past the 4x4 surface and must be refused, not clipped.
  const RECT outside{0, 0, 5, 5};
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(big, nullptr, &outside, source, nullptr, nullptr, D3DX_FILTER_POINT, 0),
            D3DERR_INVALIDCALL);
  big->Release();
  source->Release();
}

TEST_F(D3DXImageTest, CreateTextureFallsBackToASupportedFormat) {
  // Makes the device report the requested format as unsupported, so the creation below has to
  // choose another one with alpha.
  platform::test::SetFormatUnsupported(D3DFMT_A8R8G8B8, true);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 64, 32, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
  // A level count of 0 asks for the full chain, which ends when both sides are 1: 64x32, 32x16,
  // 16x8, 8x4, 4x2, 2x1, 1x1.
  EXPECT_EQ(texture->GetLevelCount(), 7u);
  texture->Release();
}

TEST_F(D3DXImageTest, ClearedRenderTargetIsSavedAsPng) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
  device_->SetDepthStencilSurface(nullptr);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0), D3D_OK);
  // The second clear covers x 16 to 47 and y 12 to 35. The checks below take (0, 0) from outside
  // it and (32, 24) from its middle, so both colours must survive the PNG file.
  const D3DRECT inner{16, 12, 48, 36};
  ASSERT_EQ(device_->Clear(1, &inner, D3DCLEAR_TARGET, 0xFFF0C020, 1.0f, 0), D3D_OK);
  const std::filesystem::path path = test_support::TestOutputDir() / "d3d9_cleared_target.png";
  ASSERT_EQ(D3DXSaveSurfaceToFileW(path.u16string().c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
  const Bytes saved = ReadWholeFile(path);
  IDirect3DSurface9* check = Surface(D3DFMT_A8R8G8B8, 64, 48);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(check, nullptr, nullptr, saved.data(), static_cast<UINT>(saved.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  EXPECT_EQ(ImageArgbAt(check, 0, 0), 0xFF2060A0u);
  EXPECT_EQ(ImageArgbAt(check, 32, 24), 0xFFF0C020u);
  check->Release();
  // The device holds its own reference to the current render target. Binding the back buffer again
  // ends that before the texture is released. GetBackBuffer adds a reference, so it needs a
  // release too.
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, back);
  back->Release();
  surface->Release();
  target->Release();
}

TEST_F(D3DXImageTest, FilterTextureAveragesEachLevelFromTheOneAbove) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  D3DLOCKED_RECT lr{};
  texture->LockRect(0, &lr, nullptr, 0);
  // A checkerboard puts two white and two black pixels into every 2x2 block.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  texture->UnlockRect(0);
  ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  IDirect3DSurface9* smallest = nullptr;
  texture->GetSurfaceLevel(2, &smallest);
  // The average of 0 and 255 is 127.5, which rounds up to 0x80 on the 2x2 level. The last level
  // averages four equal values and keeps it.
  EXPECT_EQ(ImageArgbAt(smallest, 0, 0), 0xFF808080u);
  smallest->Release();
  texture->Release();
}

TEST_F(D3DXImageTest, DamagedPicturesNeverCrashTheLoaders) {
  // Valid pictures of every kind, then each with bytes overwritten or cut off at random.
  test_support::TempDir folder;
  // This surface first supplies the PNG and JPEG originals and is later the target of every
  // damaged load. The files are read into memory before the loads overwrite it.
  IDirect3DSurface9* picture = Surface(D3DFMT_A8R8G8B8, 8, 8);
  std::vector<Bytes> originals = {SmallBmp(), AlphaBmp(), SmallTga(), SmallDds(), SmallDds(true)};
  for (const auto& [format, name] : {std::pair{D3DXIFF_PNG, "p.png"}, {D3DXIFF_JPG, "p.jpg"}}) {
    ASSERT_EQ(D3DXSaveSurfaceToFileA((folder.path() / name).string().c_str(), format, picture, nullptr, nullptr), D3D_OK);
    originals.push_back(ReadWholeFile(folder.path() / name));
  }
  // A fixed seed repeats the same damage on every run, so a crash can be reproduced.
  DWORD seed = 0x2468ACE;
  auto next = [&seed] {
    // A linear congruential generator that wraps at 32 bits. Its lowest bits repeat after short
    // periods, so the shift discards eight of them before the callers take a remainder.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const Bytes& original : originals) {
    for (int round = 0; round < 150; ++round) {
      Bytes damaged = original;
      // One to four bytes are overwritten; a position may be hit twice.
      for (int hits = 1 + next() % 4; hits > 0; --hits) damaged[next() % damaged.size()] = static_cast<BYTE>(next());
      // Every third round also shortens the file to between 1 byte and its full size, so it is
      // never empty.
      if (round % 3 == 0) damaged.resize(1 + next() % damaged.size());
      D3DXIMAGE_INFO info{};
      // The results are ignored on purpose: some damage still leaves a readable picture. The
      // default filter in the load also exercises scaling whenever the decoded size is not 8x8.
      D3DXGetImageInfoFromFileInMemory(damaged.data(), static_cast<UINT>(damaged.size()), &info);
      D3DXLoadSurfaceFromFileInMemory(picture, nullptr, nullptr, damaged.data(), static_cast<UINT>(damaged.size()),
                                      nullptr, D3DX_DEFAULT, 0, nullptr);
    }
  }
  picture->Release();
}

// ---- PNG: the stored values, whatever the layout ------------------------------------------

namespace {

// Pairs the layout of the PNG to build with the format that the info call must report for it.
struct PngCase {
  const char* name;
  test_support::PngLayout layout;
  D3DFORMAT format;
};

// Sample c of pixel (x, y), within the layout's bit depth.
std::uint16_t PngSample(const test_support::PngLayout& layout, int x, int y, int c) {
  // A fixed formula gives neighbouring pixels and channels different values, so swapped or shifted
  // samples show up. At 8 bits, x = y = 1 and c = 0 give 0x2345 + 0x5F3B + 0x91 = 0x8311, masked
  // to 0x11. With a 2-bit palette the mask keeps indices within 0 to 3.
  const std::uint32_t mixed = static_cast<std::uint32_t>(x * 0x2345 + y * 0x5F3B + c * 0x1B7 + x * y * 0x91);
  return static_cast<std::uint16_t>(mixed & ((1u << layout.bit_depth) - 1));
}

// What the picture should read as: 16-bit samples rounded to 8 bits, the rest as stored.
D3DCOLOR ExpectedPngPixel(const test_support::PngLayout& layout, const std::vector<std::uint16_t>& samples, int x,
                          int y) {
  const int channels = test_support::PngChannels(layout.color_type);
  // Samples are interleaved row by row, in the same order as the test fills them.
  const std::uint16_t* s = &samples[(static_cast<std::size_t>(y) * layout.width + x) * channels];
  // Rounds v / 257 to the nearest integer without a division: 128 gives 0, 129 gives 1 and 65535
  // gives 255. Taking just the high byte would turn 129 into 0.
  auto eight = [&](std::uint16_t v) -> DWORD { return layout.bit_depth == 16 ? (v * 255u + 32895u) >> 16 : v; };
  // The cases are the PNG colour types: 0 grey, 2 RGB, 4 grey with alpha, 6 RGBA, and the default
  // is the palette. Multiplying by 0x010101 copies grey into all three colour channels. Gamma
  // plays no part, so a loader that applied it would fail.
  switch (layout.color_type) {
    case 0: return 0xFF000000u | eight(s[0]) * 0x010101u;
    case 4: return eight(s[1]) << 24 | eight(s[0]) * 0x010101u;
    case 2: return 0xFF000000u | eight(s[0]) << 16 | eight(s[1]) << 8 | eight(s[2]);
    case 6: return eight(s[3]) << 24 | eight(s[0]) << 16 | eight(s[1]) << 8 | eight(s[2]);
    default: {
      const std::uint8_t* entry = &layout.palette[s[0] * 3u];
      // The transparency list may be shorter than the palette; entries beyond its end are opaque.
      const DWORD alpha = s[0] < layout.transparency.size() ? layout.transparency[s[0]] : 0xFF;
      return alpha << 24 | DWORD{entry[0]} << 16 | DWORD{entry[1]} << 8 | entry[2];
    }
  }
}

test_support::PngLayout PngLayoutOf(int width, int height, int bit_depth, int color_type, bool interlaced,
                               std::uint32_t gamma = 0) {
  test_support::PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bit_depth = bit_depth;
  layout.color_type = color_type;
  layout.interlaced = interlaced;
  layout.gamma = gamma;
  return layout;
}

// Two bits per index allow four colours, and only the first two have alpha values. Index 1 reads
// as 0x80F08000, index 2 as the opaque 0xFF00FF7F.
test_support::PngLayout PaletteLayout() {
  test_support::PngLayout layout = PngLayoutOf(6, 3, 2, 3, false, 100000);
  layout.palette = {0x10, 0x20, 0x30, 0xF0, 0x80, 0x00, 0x00, 0xFF, 0x7F, 0x99, 0x99, 0x99};
  layout.transparency = {0x00, 0x80};
  return layout;
}

}  // namespace

class PngStoredValues : public D3DXImageTest, public testing::WithParamInterface<PngCase> {};

TEST_P(PngStoredValues, ReadAsStoredWithSixteenBitsRounded) {
  const test_support::PngLayout& layout = GetParam().layout;
  const int channels = test_support::PngChannels(layout.color_type);
  // The order of row, pixel and channel must stay as it is, because the expected pixel is found by
  // that index.
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      for (int c = 0; c < channels; ++c) samples.push_back(PngSample(layout, x, y, c));
  const Bytes png = test_support::MakePng(layout, samples);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(png.data(), static_cast<UINT>(png.size()), &info), D3D_OK);
  EXPECT_EQ(info.Format, GetParam().format);
  EXPECT_EQ(info.Width, static_cast<UINT>(layout.width));
  // Whatever format the info call reports, the picture is converted to A8R8G8B8, so grey and
  // palette cases can be compared as ARGB.
  IDirect3DSurface9* surface = Surface(D3DFMT_A8R8G8B8, layout.width, layout.height);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, png.data(), static_cast<UINT>(png.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  // ASSERT stops at the first wrong pixel, so a decoding error does not report the whole picture.
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x)
      ASSERT_EQ(ImageArgbAt(surface, x, y), ExpectedPngPixel(layout, samples, x, y)) << "at " << x << ", " << y;
  surface->Release();
}

// The interlaced sizes are not multiples of 8, so the 8x8 pattern of PNG interlacing is cut at the
// edges and some passes have short rows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PngStoredValues,
    testing::Values(PngCase{"SixteenBitRgbWithoutGamma", PngLayoutOf(5, 3, 16, 2, false), D3DFMT_X8R8G8B8},
                    PngCase{"SixteenBitRgbaInterlaced", PngLayoutOf(11, 9, 16, 6, true), D3DFMT_A8R8G8B8},
                    PngCase{"SixteenBitGreyAndAlphaInterlaced", PngLayoutOf(5, 7, 16, 4, true), D3DFMT_A8L8},
                    PngCase{"SixteenBitGreyWithGamma", PngLayoutOf(4, 4, 16, 0, false, 100000), D3DFMT_L8},
                    PngCase{"EightBitRgbWithGamma", PngLayoutOf(4, 3, 8, 2, false, 100000), D3DFMT_X8R8G8B8},
                    PngCase{"EightBitRgbaInterlacedWithGamma", PngLayoutOf(9, 9, 8, 6, true, 220000), D3DFMT_A8R8G8B8},
                    PngCase{"PaletteWithTransparency", PaletteLayout(), D3DFMT_A8R8G8B8}),
    test_support::ByName());

// ---- Files cut short ------------------------------------------------------------------------

namespace {

// A 24-bit TGA of 4x4 pixels, run-length coded as four runs of one row each.
Bytes RunLengthTga() {
  // Image type 10 is run-length coded true colour.
  Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, 4);
  Put16(b, 4);
  b.push_back(24);
  b.push_back(0x20);
  // In 0x83 the high bit marks a run and the low bits hold the count minus one, so four pixels
  // share the blue, green and red bytes that follow. Blue rises by 60 per row, and a packet takes
  // 4 bytes.
  for (int row = 0; row < 4; ++row) b.insert(b.end(), {0x83, static_cast<BYTE>(row * 60), 0x40, 0xC0});
  return b;
}

struct ShortFileCase {
  const char* name;
  Bytes (*make)();
  std::size_t cut;  // bytes taken off the end
};

}  // namespace

class ShortPictureFiles : public D3DXImageTest, public testing::WithParamInterface<ShortFileCase> {};

TEST_P(ShortPictureFiles, AreInvalidData) {
  const Bytes whole = GetParam().make();
  IDirect3DSurface9* surface = Surface(D3DFMT_A8R8G8B8, 4, 4);
  // The whole file must load first, which proves that the later failure comes from the cut alone.
  // Without a filter, pictures smaller than 4x4 fit the surface as well.
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, whole.data(), static_cast<UINT>(whole.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  const Bytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(GetParam().cut));
  D3DXIMAGE_INFO info{};
  // The header is intact in these copies, so the info call has to check the pixel data too and not
  // just the sizes.
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(cut.data(), static_cast<UINT>(cut.size()), &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, cut.data(), static_cast<UINT>(cut.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3DXERR_INVALIDDATA);
  surface->Release();
}

// The cuts follow the layouts: 8 bytes are one padded BMP row, and 4 are one TGA pixel or one run
// packet. The last byte of the BMP is mere padding, yet a file without it must still be rejected.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortPictureFiles,
    testing::Values(ShortFileCase{"BmpWithoutItsLastRow", SmallBmp, 8}, ShortFileCase{"BmpShortByOneByte", SmallBmp, 1},
                    ShortFileCase{"TgaWithoutItsLastPixel", SmallTga, 4},
                    ShortFileCase{"RunLengthTgaWithoutItsLastRun", RunLengthTga, 4},
                    ShortFileCase{"RunLengthTgaWithoutItsLastColour", RunLengthTga, 1}),
    test_support::ByName());

// ---- JPEG through libjpeg-turbo ------------------------------------------------------------------

TEST_F(D3DXImageTest, JpegDecodesCloseToWhatWasSavedAndACutFileIsInvalid) {
  test_support::TempDir folder;
  IDirect3DSurface9* picture = Surface(D3DFMT_A8R8G8B8, 32, 16);
  D3DLOCKED_RECT lr{};
  picture->LockRect(&lr, nullptr, 0);
  // Red rises by 8 per column and green by 16 per row while blue stays constant. So smooth a
  // gradient loses little in JPEG compression, which keeps the tolerance below small.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF000000u | (x * 8u) << 16 | (y * 16u) << 8 | 0x60u;
  picture->UnlockRect();
  const std::filesystem::path path = folder.path() / "gradient.jpg";
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.string().c_str(), D3DXIFF_JPG, picture, nullptr, nullptr), D3D_OK);
  const Bytes jpeg = ReadWholeFile(path);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(jpeg.data(), static_cast<UINT>(jpeg.size()), &info), D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  IDirect3DSurface9* decoded = Surface(D3DFMT_A8R8G8B8, 32, 16);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(decoded, nullptr, nullptr, jpeg.data(), static_cast<UINT>(jpeg.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  // Steps of 5 and 7 sample 20 pixels at varying positions within the 8x8 blocks of JPEG.
  for (int y = 0; y < 16; y += 5)
    for (int x = 0; x < 32; x += 7) {
      const DWORD want = ImageArgbAt(picture, x, y), got = ImageArgbAt(decoded, x, y);
      EXPECT_EQ(got >> 24, 0xFFu);
      // The channels are compared one by one, since a difference of whole ARGB values would be
      // dominated by the highest channel.
      for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 12);
    }
  // Two thirds of the file keep the headers but end within the compressed data. libjpeg by default
  // treats such an end as a warning and fills in the rest, so the loader must itself report it as
  // an error.
  const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(decoded, nullptr, nullptr, cut.data(), static_cast<UINT>(cut.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3DXERR_INVALIDDATA);
  decoded->Release();
  picture->Release();
}

// ---- DDS: format codes ------------------------------------------------------------------------

namespace {

// The code goes into the header's FourCC field, and the result is what the info call must return.
struct FourCCCase {
  const char* name;
  DWORD code;
  HRESULT result;
};

}  // namespace

class DdsFormatCodes : public D3DXImageTest, public testing::WithParamInterface<FourCCCase> {};

// The pixel format's code is taken for a format only when it names an uncompressed one.
TEST_P(DdsFormatCodes, NameAFormatOnlyWhenTheyAreOne) {
  Bytes dds = SmallDds();
  // The pixel format block starts after the 4-byte magic and 72 bytes of header. Its flags are at
  // offset 4 and its code at offset 8.
  const std::size_t pixel_format = 4 + 72;
  // Overwrites the RGB and alpha flags with the FourCC flag alone, so the loader must go by the
  // code and not by the masks still in the header.
  for (int i = 0; i < 4; ++i) dds[pixel_format + 4 + i] = static_cast<BYTE>(0x4 >> (8 * i));  // FourCC only
  for (int i = 0; i < 4; ++i) dds[pixel_format + 8 + i] = static_cast<BYTE>(GetParam().code >> (8 * i));
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(dds.data(), static_cast<UINT>(dds.size()), &info), GetParam().result);
}

// DXT1 and D16 are real formats but compressed and depth ones, so they are refused like unknown
// codes. The refusal is D3DERR_NOTAVAILABLE and not invalid data. Codes with the top bit set would
// turn negative if handled as signed numbers.
INSTANTIATE_TEST_SUITE_P(
    Codes, DdsFormatCodes,
    testing::Values(FourCCCase{"A4R4G4B4ByNumber", D3DFMT_A4R4G4B4, D3D_OK},
                    FourCCCase{"HighBitCode", 0xFFFFFFFFu, D3DERR_NOTAVAILABLE},
                    FourCCCase{"UnknownLettersWithTheHighBit", 0x9F5A5A5Au, D3DERR_NOTAVAILABLE},
                    FourCCCase{"Compressed", MAKEFOURCC('D', 'X', 'T', '1'), D3DERR_NOTAVAILABLE},
                    FourCCCase{"DepthFormat", D3DFMT_D16, D3DERR_NOTAVAILABLE}),
    test_support::ByName());

TEST_F(D3DXImageTest, TextureSavedInMemoryAsBmpLoadsBackWithItsPixels) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 8, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
  D3DLOCKED_RECT lr{};
  texture->LockRect(0, &lr, nullptr, 0);
  // Red depends on the column and blue on the row, so a flipped picture or swapped channels would
  // change the pixel checked below.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF000000u | (x * 30) << 16 | y * 60;
  texture->UnlockRect(0);
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, texture, nullptr), D3D_OK);
  const auto* bytes = static_cast<const BYTE*>(buffer->GetBufferPointer());
  // The BMP headers take 54 bytes, so a larger buffer must hold pixel data as well.
  ASSERT_GT(buffer->GetBufferSize(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  IDirect3DSurface9* check = Surface(D3DFMT_A8R8G8B8, 8, 4);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(check, nullptr, nullptr, bytes, buffer->GetBufferSize(), nullptr,
                                            D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  // The last column of the bottom row has red 210 and blue 180, which is 0xFFD200B4.
  EXPECT_EQ(ImageArgbAt(check, 7, 3), 0xFF000000u | (7 * 30) << 16 | 3 * 60);
  check->Release();
  // The bytes pointer refers to the buffer's own memory, so it must not be used after this
  // release.
  buffer->Release();
  // The variable still holds the old, released pointer. The null check after the refused DDS save
  // therefore proves that the call clears its output on failure.
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_DDS, texture, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(buffer, nullptr);
  texture->Release();
}
