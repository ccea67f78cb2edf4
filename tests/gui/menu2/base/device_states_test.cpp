// Single-state holders: every state comes back after a drawing step, also when the step ends
// by an exception; a holder whose read failed writes nothing at its end.
#include <stdexcept>

#include "gui/menu2/base/device_states.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2_test::Menu2Test;

// Puts known values on a running device, lets holders from device_states.h change them inside an
// inner scope, and reads the device back once that scope has closed. The fixture starts a device
// for each test and adds a read of sampler 0; StepThatThrows supplies the scope that ends by an
// exception. Inside the scope the checks mostly read the held values as well, so a holder that
// never wrote anything cannot pass as one that restored. The last test does the same for a texture
// and a vertex buffer, whose reference counts the test has to balance itself.
class DeviceStatesTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
  DWORD Sampler(const D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    Device()->GetSamplerState(0, type, &value);
    return value;
  }
  // A drawing step that sets blending, depth and culling through holders, then throws.
  void StepThatThrows() {
    // The holders are named locals, so each lives until the function is left and they unwind in
    // reverse order. As unnamed temporaries they would restore at the end of their own statement.
    const menu2::hold_alpha_blend_t blend;
    const menu2::hold_src_blend_t source;
    const menu2::hold_dest_blend_t destination(D3DBLEND_ONE);
    // The values passed here and below differ from what the test set before the call (FALSE
    // against TRUE, NEVER against LESS, NONE against CW), so a missing restore shows.
    const menu2::hold_z_enable_t z(FALSE);
    const menu2::hold_z_write_t z_write;
    const menu2::hold_z_func_t z_func(D3DCMP_NEVER);
    const menu2::hold_cull_mode_t cull(D3DCULL_NONE);
    const menu2::hold_address_u_t address(D3DTADDRESS_CLAMP);
    // EXPECT and not ASSERT: a failed ASSERT would return from this function before the throw, and
    // the caller would then report a missing exception as well.
    EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    throw std::runtime_error("step failed");
  }
};

TEST_F(DeviceStatesTest, EveryHeldStateComesBackAlsoAfterAnException) {
  Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  Device()->SetRenderState(D3DRS_ZENABLE, TRUE);
  Device()->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_THROW(StepThatThrows(), std::runtime_error);
  EXPECT_EQ(Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(Render(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(Render(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(Render(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(Render(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(Render(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESS));
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  // The test never sets this one; WRAP is Direct3D's default address mode, so the expected value
  // is what a fresh device has.
  EXPECT_EQ(Sampler(D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(DeviceStatesTest, NestedHoldersOfOneStateUnwindInOrder) {
  Device()->SetRenderState(D3DRS_ALPHAREF, 7);
  {
    const menu2::hold_alpha_ref_t outer(20);
    {
      // The inner holder saves 20, the value of the outer one, and not the original 7. Going back
      // 30, 20, 7 therefore depends on the holders ending in reverse order of their creation.
      const menu2::hold_alpha_ref_t inner(30);
      EXPECT_EQ(Render(D3DRS_ALPHAREF), 30u);
    }
    EXPECT_EQ(Render(D3DRS_ALPHAREF), 20u);
  }
  EXPECT_EQ(Render(D3DRS_ALPHAREF), 7u);
}

TEST_F(DeviceStatesTest, AHolderWhoseReadFailedSetsItsValueAndWritesNothingAtItsEnd) {
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // The failure is switched on after the state is set to CW and before the holder is built, so it
  // hits the holder's own read.
  platform::test::FailRenderStateGet(D3DRS_CULLMODE);
  {
    const menu2::hold_cull_mode_t cull(D3DCULL_NONE);
    EXPECT_FALSE(cull.saved());
  }
  // The forced failure has to go before the state is read back. NONE is then still there, since
  // the holder had no saved value to write.
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(Render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(DeviceStatesTest, FixedHoldersTakeTheirOwnValueAndRestoreOnlyHoldersSetNothing) {
  Device()->SetRenderState(D3DRS_STENCILMASK, 0x0F);
  Device()->SetRenderState(D3DRS_STENCILREF, 3);
  {
    const menu2::hold_stencil_mask_t mask;
    const menu2::hold_stencil_ref_t ref;
    EXPECT_EQ(Render(D3DRS_STENCILMASK), 0xFFFFFFFFu);
    EXPECT_EQ(Render(D3DRS_STENCILREF), 3u);
    // Changes the state behind the holder's back. Without this write the reference value would be
    // 3 at the end whether or not the holder restored it.
    Device()->SetRenderState(D3DRS_STENCILREF, 9);
  }
  EXPECT_EQ(Render(D3DRS_STENCILMASK), 0x0Fu);
  EXPECT_EQ(Render(D3DRS_STENCILREF), 3u);
}

TEST_F(DeviceStatesTest, TextureAndStreamHoldersGiveBackTheirBindings) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(Device()->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
  Device()->SetTexture(0, texture);
  // Offset and stride differ (16 and 20), so a restore that swapped them would fail the checks at
  // the end.
  Device()->SetStreamSource(0, buffer, 16, 20);
  {
    const menu2::hold_texture_t held(nullptr);
    const menu2::hold_stream_source_t stream(true);
    IDirect3DBaseTexture9* bound = nullptr;
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
  }
  IDirect3DBaseTexture9* bound = nullptr;
  Device()->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  // GetTexture adds a reference to the texture it returns, and GetStreamSource does so for the
  // buffer; each has to be given back here.
  if (bound) bound->Release();
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0;
  Device()->GetStreamSource(0, &stream, &offset, &stride);
  EXPECT_EQ(stream, buffer);
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(stride, 20u);
  if (stream) stream->Release();
  // Unbinding comes before the test drops its own references, so the device does not keep the two
  // resources bound after the test.
  Device()->SetTexture(0, nullptr);
  Device()->SetStreamSource(0, nullptr, 0, 0);
  texture->Release();
  buffer->Release();
}

}  // namespace
