// ID3DXLine over the software device: exact one-pixel lines, width, stipple, antialiased
// edges, the device states left as they were, transformed strips at their depth under the
// caller's depth test, and a forced creation failure.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3dx/d3dx9_line.h"
#include "support/d3d9_device.h"

namespace {

// Draws lines with ID3DXLine into the fixture's device and judges them by reading the back buffer.
// SetUp creates the line object, clears the target to opaque black and opens the scene. A test
// then draws, and BackBuffer closes the scene and copies the pixels out, so drawing has to come
// before that call. TearDown expects the line's last reference to go while the device still
// exists.
class D3DXLineTest : public D3DDeviceTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, since device_ is used on the next line. If creation fails,
    // the assertion leaves SetUp at once and no scene is begun.
    D3DDeviceTest::SetUp();
    ASSERT_EQ(D3DXCreateLine(device_, &line_), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Screen-space lines, as the 2D drawing scope draws them; the line keeps the caller's depth test.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->BeginScene();
  }
  void TearDown() override {
    if (line_) {
      // A count of zero shows that the test and the drawing left no extra reference on the line.
      // It is released before the base TearDown because it was created on that device.
      EXPECT_EQ(line_->Release(), 0u);
    }
    D3DDeviceTest::TearDown();
  }

  raster_test::Canvas BackBuffer() {
    device_->EndScene();
    raster_test::Canvas c(kWidth, kHeight);
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are copied one at a time because Pitch, the distance in bytes between surface rows, may
    // be larger than the kWidth * 4 bytes of pixels in a row.
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&c.color[y * kWidth], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    back->UnlockRect();
    back->Release();
    return c;
  }

  ID3DXLine* line_ = nullptr;
};

TEST_F(D3DXLineTest, OnePixelHorizontalLineCoversItsRowUpToTheEnd) {
  const D3DXVECTOR2 points[2] = {{10, 10}, {20, 10}};
  EXPECT_EQ(line_->Draw(points, 2, 0xFFFF8000), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  for (int x = 0; x < 30; ++x) {
    // The end point is exclusive: a line from 10 to 20 lights the ten pixels 10 to 19, and pixel
    // 20 keeps the clear colour. Rows 9 and 11 show that the line is exactly one row thick.
    EXPECT_EQ(c.At(x, 10), x >= 10 && x < 20 ? 0xFFFF8000u : 0xFF000000u) << x;
    EXPECT_EQ(c.At(x, 9), 0xFF000000u);
    EXPECT_EQ(c.At(x, 11), 0xFF000000u);
  }
}

TEST_F(D3DXLineTest, StipplePatternDrawsOnlyTheSetBits) {
  // The pattern is read from its lowest bit, one bit per pixel at scale 1. Bits 0 to 3 are set and
  // 4 to 7 clear, so pixels 0 to 3 are lit, 4 to 7 stay black and 8 to 11 are lit again, which is
  // what (x & 4) == 0 says.
  line_->SetPattern(0x0F0F0F0F);
  line_->SetPatternScale(1.0f);
  const D3DXVECTOR2 points[2] = {{0, 5}, {16, 5}};
  EXPECT_EQ(line_->Draw(points, 2, 0xFFFFFFFF), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  for (int x = 0; x < 16; ++x) EXPECT_EQ(c.At(x, 5) == 0xFFFFFFFFu, (x & 4) == 0) << x;
}

TEST_F(D3DXLineTest, DrawingLeavesTheDeviceStatesAsTheyWere) {
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
  const D3DXVECTOR2 points[3] = {{1, 1}, {30, 20}, {60, 2}};
  line_->SetWidth(3);
  EXPECT_EQ(line_->Draw(points, 3, 0x80FFFFFF), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
  device_->GetFVF(&value);
  EXPECT_EQ(value, D3DFVF_XYZ | D3DFVF_NORMAL);
  // Draw was called without Begin, and it must not leave a Begin open behind it, so End has
  // nothing to close and is refused.
  EXPECT_EQ(line_->End(), D3DERR_INVALIDCALL);  // not begun
}

TEST_F(D3DXLineTest, WideAntialiasedAndTransformedLines) {
  line_->SetAntialias(TRUE);
  line_->SetWidth(4);
  EXPECT_EQ(line_->Begin(), D3D_OK);
  const D3DXVECTOR2 zigzag[4] = {{4, 26}, {20, 6}, {36, 26}, {60, 8}};
  EXPECT_EQ(line_->Draw(zigzag, 4, 0xFF40C0FF), D3D_OK);
  // The width changes between two draws of the same Begin and End pair, so the zigzag is 4 wide
  // and the diagonal 1.
  line_->SetWidth(1);
  // With an identity transform these points are already in clip space, where x and y run from -1
  // to 1, unlike the pixel coordinates of the zigzag.
  const D3DXVECTOR3 diagonal[2] = {{-0.9f, -0.8f, 0.5f}, {0.9f, 0.8f, 0.5f}};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(line_->DrawTransform(diagonal, 2, &identity, 0xFFFFC040), D3D_OK);
  EXPECT_EQ(line_->End(), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  EXPECT_EQ(raster_test::CheckGolden(c, "d3dx_lines"), "");
}

TEST_F(D3DXLineTest, TransformedStripsKeepTheirDepthUnderTheCallersDepthTest) {
  // The depth buffer holds 0.5: the strip at depth 0.75 is hidden while the test is on.
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Clip y maps to a row as (1 - y) / 2 of the height: 0.5 gives a quarter of the way down, -0.5
  // three quarters and 0 the middle.
  const D3DXVECTOR3 behind[2] = {{-1.0f, 0.5f, 0.75f}, {1.0f, 0.5f, 0.75f}};    // row 8
  const D3DXVECTOR3 in_front[2] = {{-1.0f, -0.5f, 0.25f}, {1.0f, -0.5f, 0.25f}};  // row 24
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // With depth writes off the buffer stays at 0.5 through the draws, so one strip can't affect the
  // test of the next.
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  EXPECT_EQ(line_->DrawTransform(behind, 2, &identity, 0xFFFFFFFF), D3D_OK);
  EXPECT_EQ(line_->DrawTransform(in_front, 2, &identity, 0xFFFF0000), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  // It has the same depth as the hidden strip but is drawn with the test off, so its appearance
  // shows that depth alone hid the first one.
  const D3DXVECTOR3 behind_seen[2] = {{-1.0f, 0.0f, 0.75f}, {1.0f, 0.0f, 0.75f}};  // row 16
  EXPECT_EQ(line_->DrawTransform(behind_seen, 2, &identity, 0xFF00FF00), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  EXPECT_EQ(c.At(30, 8), 0xFF000000u);
  EXPECT_EQ(c.At(30, 24), 0xFFFF0000u);
  EXPECT_EQ(c.At(30, 16), 0xFF00FF00u);
}

TEST_F(D3DXLineTest, AForcedCreationFailureMakesNoLine) {
  platform::test::SetLineCreationFailure(E_OUTOFMEMORY);
  // The pointer starts as a non-null dummy, so finding null afterwards proves that the failed call
  // wrote it.
  ID3DXLine* other = reinterpret_cast<ID3DXLine*>(1);
  EXPECT_EQ(D3DXCreateLine(device_, &other), E_OUTOFMEMORY);
  EXPECT_EQ(other, nullptr);
  // The forced result stays in effect until it is reset, and without this line the creation below
  // would fail too.
  platform::test::SetLineCreationFailure(S_OK);
  ASSERT_EQ(D3DXCreateLine(device_, &other), D3D_OK);
  EXPECT_EQ(other->Release(), 0u);
}

}  // namespace
