// The toolkit's drawing scopes: the 2D state and its full restore (a saved divisor of 0 comes
// back as 1), and the clip scope by scissor test or, without scissor caps, by viewport.
#include "device/d3d/texture.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2_test::Menu2Test;

// Sets device and toolkit state, opens a drawing scope in an inner block, checks what the scope
// applied, and checks after the block that the earlier state is back. The fixture starts a device
// for each test and reads the viewport and the scissor rectangle from it. Some of the state, such
// as the size divisor and the 2D depth, is reached through free functions and not through the
// device, so the tests set and check it separately. The clip scope is tried on both of its paths,
// chosen by a capability bit that one test clears.
class DrawScopesTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
  D3DVIEWPORT9 Viewport() {
    D3DVIEWPORT9 v{};
    Device()->GetViewport(&v);
    return v;
  }
  RECT Scissor() {
    // Zeroed first, so a failed read gives an empty rectangle and not leftover stack contents.
    RECT r{};
    Device()->GetScissorRect(&r);
    return r;
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DrawScopesTest, The2DScopeSetsTheToolkitStateAndPutsEverythingBack) {
  // The values set here differ from the ones checked inside the scope (NONE against CCW, LINEAR
  // against POINT, divisor 2 against 1), so both the change and the restore are visible.
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device()->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  Device()->SetFVF(D3DFVF_XYZ);
  tovrane::SetTextureSizeDivisor(2);
  {
    const menu2::draw_2d_scope_t scope(false);
    EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(Render(D3DRS_STENCILENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Render(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
    EXPECT_EQ(Render(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    DWORD filter = 0;
    Device()->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 1u);
  }
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(Render(D3DRS_STENCILENABLE), static_cast<DWORD>(TRUE));
  DWORD filter = 0, fvf = 0;
  Device()->GetSamplerState(0, D3DSAMP_MINFILTER, &filter);
  Device()->GetFVF(&fvf);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZ));
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 2u);
}

TEST_F(DrawScopesTest, ASavedDivisorOfZeroComesBackAsOne) {
  // The scope opens and closes within the braces of the next line, so the divisor is saved and
  // restored before the check.
  tovrane::SetTextureSizeDivisor(0);
  { const menu2::draw_2d_scope_t scope(true); }
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 1u);
}

TEST_F(DrawScopesTest, TheClipScopeUsesTheScissorTestWhenTheDeviceHasIt) {
  const RECT before{1, 2, 3, 4};
  Device()->SetScissorRect(&before);
  const RECT clip{100, 50, 300, 150};
  {
    const menu2::clip_scope_t scope(&clip);
    EXPECT_TRUE(scope.scissor_applied());
    EXPECT_FALSE(scope.viewport_applied());
    EXPECT_TRUE(SameRect(Scissor(), clip));
    EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), static_cast<DWORD>(TRUE));
  }
  EXPECT_TRUE(SameRect(Scissor(), before));
  EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(DrawScopesTest, WithoutScissorCapsTheClipScopeUsesAViewportAndRestoresItBeforeANewRectangle) {
  // Clears just the scissor bit in the application's copy of the caps and leaves the others. It
  // has to happen before the scope is built, which then takes the viewport path.
  tovrane::GetD3DApplication()->caps.RasterCaps &= ~static_cast<DWORD>(D3DPRASTERCAPS_SCISSORTEST);
  const D3DVIEWPORT9 full = Viewport();
  const RECT first{100, 50, 300, 150};
  const RECT second{10, 20, 30, 40};
  {
    menu2::clip_scope_t scope(&first);
    EXPECT_FALSE(scope.scissor_applied());
    EXPECT_TRUE(scope.viewport_applied());
    EXPECT_EQ(Viewport().X, 100u);
    // The viewport is the size of the rectangle: 300 - 100 = 200 wide and 150 - 50 = 100 high.
    EXPECT_EQ(Viewport().Width, 200u);
    EXPECT_EQ(Viewport().Height, 100u);
    EXPECT_EQ(Viewport().MaxZ, 1000.0f);
    // The second rectangle lies wholly outside the first (x from 10 to 30 against 100 to 300). Cut
    // against the first viewport it would be empty; the full width of 20 shows that the old
    // viewport was put back first.
    scope.SetRect(&second);
    EXPECT_EQ(Viewport().X, 10u);
    EXPECT_EQ(Viewport().Y, 20u);
    EXPECT_EQ(Viewport().Width, 20u);
  }
  EXPECT_EQ(Viewport().Width, full.Width);
  EXPECT_EQ(Viewport().Height, full.Height);
  EXPECT_EQ(Render(D3DRS_SCISSORTESTENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(DrawScopesTest, RestoreHoldersWriteBackTheDepthAndTheScissorRectangle) {
  tovrane::SetDraw2DDepth(0.25f);
  const RECT before{5, 6, 7, 8};
  Device()->SetScissorRect(&before);
  {
    const menu2::depth_2d_holder_t depth(0.0f);
    // This holder takes no rectangle and only saves the current one, so the test sets another
    // itself to give it something to undo.
    const menu2::scissor_rect_holder_t scissor;
    EXPECT_EQ(tovrane::GetDraw2DDepth(), 0.0f);
    const RECT other{0, 0, 1, 1};
    Device()->SetScissorRect(&other);
  }
  EXPECT_EQ(tovrane::GetDraw2DDepth(), 0.25f);
  EXPECT_TRUE(SameRect(Scissor(), before));
  // The 2D depth is set through a free function and not by the fixture, so it is put back to 0 for
  // later tests.
  tovrane::SetDraw2DDepth(0.0f);
}

}  // namespace
