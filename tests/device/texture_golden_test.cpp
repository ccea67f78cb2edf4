// A picture file drawn through the image-bytes cache, the texture cache, the 2D blit and a
// mirrored, turned plane into a 1280 x 720 frame, compared with a reference picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/d3d/plane.h"
#include "texture_fixture.h"

namespace {

using tovrane::D3DPlane;
using tovrane::D3DTexture;

// Draws one generated picture three times into a single frame and compares the frame with a stored
// PNG. The bitmap is loaded with the image cache on, drawn whole and in part through
// D3D_SetTexture, then drawn once more through a plane. Frame copies the back buffer into system
// memory, where it is saved as a picture and measured by LargestDifference against the reference.
// The size 1280 x 720 is repeated in SetUp, Frame, LargestDifference and the test, so these must
// change together.
std::uint32_t Checks(int x, int y) {
  // Blue flips every 8 pixels in both directions: (8, 0) sums to 1, odd, and gives 0xC0; (8, 8)
  // sums to 2, even, and gives 0x40.
  const std::uint32_t blue = ((x / 8 + y / 8) % 2) ? 0xC0 : 0x40;
  // Red and green grow with the position, so a mirrored or shifted picture has different colours.
  // At 64 x 48 they reach 63 * 4 = 252 and 47 * 5 = 235, which still fit a byte.
  return (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 5) << 8) | blue;
}

std::vector<BYTE> ReadAll(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, which the test reports as a missing
  // reference.
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class TextureGoldenTest : public TextureTest {
 protected:
  void SetUp() override { StartDevice(1280, 720); }

  // The frame's pixels as A8R8G8B8 in a system-memory surface.
  IDirect3DSurface9* Frame() {
    IDirect3DSurface9 *back = nullptr, *copy = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, back, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    // Only the back buffer's reference is given back here; the caller owns the copy and must
    // release it.
    back->Release();
    return copy;
  }

  // The largest per-channel difference between two surfaces of the frame's size.
  static int LargestDifference(IDirect3DSurface9* a, IDirect3DSurface9* b) {
    D3DLOCKED_RECT la{}, lb{};
    a->LockRect(&la, nullptr, D3DLOCK_READONLY);
    b->LockRect(&lb, nullptr, D3DLOCK_READONLY);
    int largest = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        const BYTE* pa = static_cast<BYTE*>(la.pBits) + y * la.Pitch + x * 4;
        const BYTE* pb = static_cast<BYTE*>(lb.pBits) + y * lb.Pitch + x * 4;
        // Bytes 0 to 2 are blue, green and red in memory; byte 3, alpha, is not compared.
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(pa[c] - pb[c]));
      }
    a->UnlockRect();
    b->UnlockRect();
    return largest;
  }
};

TEST_F(TextureGoldenTest, APictureThroughTheTextureCacheAndAPlane) {
  tovrane::ShellGlobals().EnableImageCache = 1;
  const std::u16string path = Picture("emblem.bmp", 64, 48, Checks);
  D3DTexture* texture = nullptr;
  ASSERT_EQ(tovrane::D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  D3DPlane* plane = nullptr;
  ASSERT_EQ(D3DPlane::CreateForTexture(texture, &plane, nullptr), S_OK);
  // The pivot is the middle of the 64 x 48 picture, so mirroring, scaling and turning happen
  // around its centre. The scale makes it 192 x 144 before the turn of 30 degrees.
  plane->pivot[0] = 32;
  plane->pivot[1] = 24;
  plane->position[0] = 900;
  plane->position[1] = 360;
  plane->scale[0] = -3;
  plane->scale[1] = 3;
  plane->rotation = D3DX_PI / 6;
  // The fields above are written directly, so the flag that marks the positions as changed has to
  // be raised by hand.
  plane->flags |= tovrane::PlanePositionsChanged | tovrane::PlaneDrawnEachFrame;

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF182030, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);  // a mirrored plane turns its triangles over
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // 256 x 192 is the whole picture at four times its size. The second blit also enlarges four
  // times, from a 32 x 24 part to 128 x 96, at about half opacity.
  const tovrane::D3DFloatRect whole{100, 100, 356, 292};
  EXPECT_EQ(tovrane::D3D_SetTexture(texture, &whole, nullptr, 0xFFFFFFFF, 0.0f), D3D_OK);
  const tovrane::D3DFloatRect corner{100, 400, 228, 496};
  const tovrane::D3DFloatRect part{16, 8, 48, 32};
  EXPECT_EQ(tovrane::D3D_SetTexture(texture, &corner, &part, 0x80FFFFFF, 0.0f), D3D_OK);
  tovrane::DrawPlanes();
  ASSERT_EQ(device_->EndScene(), D3D_OK);

  IDirect3DSurface9* frame = Frame();
  // Saved before the comparison, so a failing run leaves its frame to look at.
  const auto drawn = test_support::TestOutputDir() / "textured_plane_frame.png";
  std::filesystem::create_directories(drawn.parent_path());
  ASSERT_EQ(D3DXSaveSurfaceToFileW(test_support::U16Path(drawn).c_str(), D3DXIFF_PNG, frame, nullptr, nullptr),
            D3D_OK);
  const auto golden = std::filesystem::path(ZERIN_TEST_DATA) / "golden" / "textured_plane_frame.png";
  // A reference is created only when none exists and the variable is set. An existing one is not
  // overwritten: to renew it, delete it first. The comparison after a creation reads the copy just
  // made.
  if (!std::filesystem::exists(golden) && std::getenv("ZERIN_UPDATE_GOLDEN"))
    std::filesystem::copy_file(drawn, golden);
  const std::vector<BYTE> reference = ReadAll(golden);
  ASSERT_FALSE(reference.empty()) << "no reference picture " << golden;
  IDirect3DSurface9* expected = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &expected, nullptr),
            D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(expected, nullptr, nullptr, reference.data(),
                                            static_cast<UINT>(reference.size()), nullptr, D3DX_FILTER_NONE, 0,
                                            nullptr),
            D3D_OK);
  // A difference of up to 2 in a colour channel is accepted, so small rounding differences do not
  // fail the test.
  EXPECT_LE(LargestDifference(frame, expected), 2) << "see " << drawn;
  expected->Release();
  frame->Release();
  plane->Release();
  texture->Release();
}

}  // namespace
