// The effect drawing tests' frame: a 256 x 144 software device with a depth buffer, the
// project's own effect textures copied into the program folder from the build, the global random
// state fixed (and put back afterwards), and the frame read back as a picture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "effect/particles/particle_fixture.h"
#include "support/app_device.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"
#include "tlib/sys/random.h"

class EffectGoldenTest : public ParticleTest {
 protected:
  static constexpr int Width = 256;
  static constexpr int Height = 144;

  void SetUp() override {
    ParticleTest::SetUp();
    saved_random_ = global_xorshift128();
    global_xorshift128() = {123456789u, 362436069u, 521288629u, 88675123u};
    const D3DPRESENT_PARAMETERS p =
        test_support::AppDeviceParameters({.width = Width, .height = Height, .lockable = true});
    ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
    device_ = tovrane::GetD3DDevice();
  }

  void TearDown() override {
    global_xorshift128() = saved_random_;
    ParticleTest::TearDown();
  }

  // The named effect textures ("bmp/effect/<name>.png") as the build ships them.
  void CopyEffectTextures(const std::initializer_list<const char*> names) const {
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / "bmp" / "effect";
    std::filesystem::create_directories(program() / "bmp" / "effect");
    for (const char* name : names) {
      const std::string file = std::string(name) + ".png";
      std::filesystem::copy_file(built / file, program() / "bmp" / "effect" / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // Clears the frame and begins a scene with the alpha blending the scenes draw their effects
  // with (`dest_blend` ONE adds, INVSRCALPHA covers) and depth writes off.
  void BeginEffectScene(const D3DCOLOR clear, const D3DBLEND dest_blend) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, dest_blend);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  }

  test_support::Picture Frame() {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
    test_support::Picture frame = test_support::RenderTargetPicture(device_, target);
    target->Release();
    return frame;
  }

 private:
  xorshift128_t saved_random_{};
};
