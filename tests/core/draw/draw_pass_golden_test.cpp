// A small draw list drawn through a pass scope at 1920 x 1200 (the logical screen scaled by
// 1.5 and moved down by 60, filtered linearly): a translucent panel, a magnified checker
// texture and an additive bar drawn with its own blend holder. Every device state reads back
// afterwards as it was before.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/core_device_fixture.h"
#include "core/draw/draw_pass.h"
#include "core/draw/scene_draw.h"
#include "support/golden_picture.h"

namespace {

// Edges in logical screen units, before the screen transform is applied; Corners turns them into
// client pixels.
struct rect_t {
  float left, top, right, bottom;
};

// The field order has to follow the FVF the nodes set: position with rhw, then the diffuse colour,
// then one texture coordinate pair. Its size is also the stride given to DrawPrimitiveUP, so a
// field added here without changing the FVF would shift every later vertex.
struct screen_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// The four corners of a logical rectangle in client pixels, as a triangle strip.
std::array<screen_vertex_t, 4> Corners(const tovrane::draw::state_t& state, const rect_t& r, const D3DCOLOR color) {
  // The corners run top left, top right, bottom left, bottom right, the order in which a strip of
  // two triangles covers the rectangle.
  const float xs[] = {r.left, r.right, r.left, r.right};
  const float ys[] = {r.top, r.top, r.bottom, r.bottom};
  std::array<screen_vertex_t, 4> corners{};
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR3 logical(xs[i], ys[i], 0.0f);
    D3DXVECTOR3 client;
    // At 1920 x 1200 the panel's corner (40, 40) becomes (60, 120), since 40 * 1.5 + 60 = 120, and
    // its corner (1240, 680) becomes (1860, 1080).
    D3DXVec3TransformCoord(&client, &logical, state.transform.get());
    // With rhw at 1 the device takes these as finished pixel positions. Odd corners are the
    // right-hand ones and get u = 1; the last two are the bottom ones and get v = 1.
    corners[i] = {client.x, client.y, 0.0f, 1.0f, color, i % 2 ? 1.0f : 0.0f, i < 2 ? 0.0f : 1.0f};
  }
  return corners;
}

// A rectangle of one colour that brings its own blend, so panels with different blends can share
// one pass.
class panel_node_t : public tovrane::draw::node_t {
 public:
  panel_node_t(const tovrane::draw::priority_id priority, const rect_t rect, const D3DCOLOR color,
               const std::int32_t blend)
      : node_t(priority), rect_(rect), color_(color), blend_(blend) {}
  void draw(const tovrane::draw::state_t& state) override {
    // The holder is told which blend the pass has in force and which one this node wants. It has
    // to stay alive until the draw call is done, because it puts the blend back when it is
    // destroyed at the end of this method.
    const tovrane::draw::pass_blend_holder_t blend(state.blend, blend_);
    const auto corners = Corners(state, rect_, color_);
    IDirect3DDevice9* const device = tovrane::GetD3DDevice();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Unbinds what an earlier node left in stage 0; without this the bar, drawn after the checker,
    // would be covered with its texture.
    device->SetTexture(0, nullptr);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners.data(), sizeof(screen_vertex_t));
  }

 private:
  rect_t rect_;
  D3DCOLOR color_;
  std::int32_t blend_;
};

// Draws its texture over a rectangle with the filter and blend of the surrounding pass, taking no
// holder of its own.
class checker_node_t : public tovrane::draw::node_t {
 public:
  checker_node_t(const tovrane::draw::priority_id priority, IDirect3DTexture9* texture, const rect_t rect)
      : node_t(priority), texture_(texture), rect_(rect) {}
  void draw(const tovrane::draw::state_t& state) override {
    // Opaque white, so that modulating by the vertex colour leaves the texels as they are.
    const auto corners = Corners(state, rect_, 0xFFFFFFFF);
    IDirect3DDevice9* const device = tovrane::GetD3DDevice();
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture_);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners.data(), sizeof(screen_vertex_t));
  }

 private:
  // Held without a reference of its own: the test that made the texture must release it only after
  // the last draw.
  IDirect3DTexture9* texture_;
  rect_t rect_;
};

class DrawPassGoldenTest : public CoreDeviceTest {
 protected:
  // Makes the 4 x 4 texture and hands its single reference to the caller, who must release it.
  IDirect3DTexture9* Checker() {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Device()->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 4; ++y) {
      // Pitch counts bytes and may be larger than the 16 bytes of a row, so the step is made on a
      // byte pointer before the cast to texels.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      // The top-left texel has an even sum and gets the blue. On screen each texel covers 36
      // pixels, as 96 * 1.5 / 4 = 36, which makes the linear filtering between the two colours
      // plain to see.
      for (int x = 0; x < 4; ++x) row[x] = (x + y) % 2 ? 0xFFF0C040u : 0xFF2040A0u;
    }
    texture->UnlockRect(0);
    return texture;
  }

  // Copies the render target into system memory and from there into a picture. The size passed in
  // must be that of the render target, since GetRenderTargetData needs two surfaces of equal size
  // and format.
  test_support::Picture Frame(const UINT width, const UINT height) {
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    EXPECT_EQ(Device()->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(Device()->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(Device()->GetRenderTargetData(target, copy), D3D_OK);
    test_support::Picture frame;
    frame.width = static_cast<int>(width);
    frame.height = static_cast<int>(height);
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      // The top byte of an X8R8G8B8 pixel carries no meaning, so it is set to opaque to make
      // pixels comparable with plain colour values.
      for (UINT x = 0; x < width; ++x) frame.pixels[y * width + x] = row[x] | 0xFF000000u;
    }
    copy->UnlockRect();
    copy->Release();
    // GetRenderTarget added a reference, which is given back here.
    target->Release();
    return frame;
  }
};

TEST_F(DrawPassGoldenTest, ASmallDrawListAt1920x1200) {
  CreateScreen(1920, 1200);
  IDirect3DTexture9* const texture = Checker();
  ASSERT_NE(texture, nullptr);
  tovrane::draw::container_t list;
  const auto panel = std::make_shared<panel_node_t>(0, rect_t{40, 40, 1240, 680}, 0x802060A0, 1);
  const auto checker = std::make_shared<checker_node_t>(5, texture, rect_t{100, 100, 196, 196});
  // The bar lands on (450, 810) to (1650, 900), wholly inside the panel, so a wrong drawing order
  // would change the picture.
  const auto bar = std::make_shared<panel_node_t>(10, rect_t{300, 500, 1100, 560}, 0xC000A000, 2);
  // Added in the reverse of their priorities: the panel comes out at the bottom only if the list
  // sorts by priority and not by insertion.
  list.add(bar);
  list.add(checker);
  list.add(panel);

  ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF181818, 1.0f, 0), D3D_OK);
  // Taken after the clear and before the scene, so the comparison below covers just what drawing
  // the list did to the device.
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  ASSERT_EQ(Device()->BeginScene(), D3D_OK);
  tovrane::core::draw_2d_scene(list);
  ASSERT_EQ(Device()->EndScene(), D3D_OK);
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);

  const test_support::Picture frame = Frame(1920, 1200);
  // The logical screen's top-left corner lands at (0, 60): above it nothing was drawn.
  EXPECT_EQ(frame.pixels[30 * 1920 + 100], 0xFF181818u);
  EXPECT_TRUE(test_support::MatchesGolden(frame, "draw_pass_1920x1200.png", 8, 1.0 / 1000));
  texture->Release();
}

}  // namespace
