// The draw record of the software device: each draw call as called, before draws are joined,
// and nothing once it is off or the controls are reset.
#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"
#include "support/d3d9_device.h"

namespace {

struct Vertex {
  float x, y, z, rhw;
  DWORD color;
};

class D3DDrawRecordTest : public D3DDeviceTest {
 protected:
  void DrawTwoJoinableTriangles() {
    const Vertex tri[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {8, 0, 0, 1, 0xFFFFFFFF}, {0, 8, 0, 1, 0xFFFFFFFF}};
    const WORD indices[3] = {0, 1, 2};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device_->BeginScene();
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(Vertex));
    device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, tri, sizeof(Vertex));
    device_->EndScene();
  }
};

TEST_F(D3DDrawRecordTest, KeepsEveryCallWhileOn) {
  platform::test::RecordDraws(true);
  DrawTwoJoinableTriangles();
  const auto draws = platform::test::RecordedDraws();
  ASSERT_EQ(draws.size(), 2u);  // the device joins them; the record does not
  EXPECT_STREQ(draws[0].call, "DrawPrimitiveUP");
  EXPECT_EQ(draws[0].vertex_count, 3u);
  EXPECT_STREQ(draws[1].call, "DrawIndexedPrimitiveUP");
  EXPECT_EQ(draws[1].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draws[1].primitive_count, 1u);
  EXPECT_EQ(draws[1].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  EXPECT_EQ(draws[1].stride, sizeof(Vertex));
  EXPECT_EQ(draws[1].texture, nullptr);
  platform::test::ResetDirect3DControls();
  EXPECT_TRUE(platform::test::RecordedDraws().empty());
}

TEST_F(D3DDrawRecordTest, KeepsNothingWhileOff) {
  DrawTwoJoinableTriangles();
  EXPECT_TRUE(platform::test::RecordedDraws().empty());
}

}  // namespace
