// The fixture of the sprite drawing tests: a 128 x 64 lockable target on the software device,
// sprites over a 32 x 32 picture red on its left half and blue on its right, drawing with the
// owners' states, reading the target back, and a fixed 3D camera.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/sprite/sprite_fixture.h"
#include "platform/d3dx/d3dx9.h"
#include "support/golden_picture.h"

namespace sprite_draw_test {

using tovrane::ISprite;

constexpr UINT kWidth = 128, kHeight = 64;

class SpriteDrawTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
    device_ = tovrane::GetD3DDevice();
  }

  // A 32 x 32 picture, red on its left half and blue on its right.
  void TwoColourPicture(const std::string& name) const {
    test_support::PngLayout layout;
    layout.width = 32;
    layout.height = 32;
    layout.color_type = 6;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) samples.insert(samples.end(), {std::uint16_t(x < 16 ? 255 : 0), 0,
                                                                 std::uint16_t(x < 16 ? 0 : 255), 255});
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("sprite/" + name, std::string(png.begin(), png.end()));
  }

  // A sprite whose cell 1 has the given parts over one texture of the given mode, showing cell 1.
  std::unique_ptr<ISprite> Sprite(std::vector<sprite_pack::Part> parts, std::int32_t texture_mode = 0,
                                  std::vector<sprite_pack::Transform> transforms = {}) {
    TwoColourPicture("two.png");
    sprite_pack::SpriteFile s;
    s.magic = transforms.empty() ? "SPA2" : "SPA5";
    s.textures = {{"two.png", texture_mode}};
    s.parts = std::move(parts);
    s.transforms = std::move(transforms);
    s.animations = {{"a", "s40p1"}};
    Write("drawn", s);
    std::unique_ptr<ISprite> sprite(ISprite::create(u"drawn", 1));
    sprite->cell = 1;
    sprite->scale = {1.0f, 1.0f};
    sprite->colour = 0xFFFFFFFF;
    return sprite;
  }

  test_support::Picture Draw(tovrane::ISprite& sprite, D3DCOLOR background = 0xFF000000) {
    return Render(background, [&] { sprite.draw(true); });
  }

  // Clears the target, sets the states the sprite owners draw with, runs `drawing` inside a
  // scene and reads the target back.
  test_support::Picture Render(D3DCOLOR background, const std::function<void()>& drawing) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    drawing();
    device_->EndScene();
    return ReadTarget();
  }

  test_support::Picture ReadTarget() {
    IDirect3DSurface9* target = nullptr;
    device_->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (!locked.pBits) {
      target->Release();
      return {static_cast<int>(kWidth), static_cast<int>(kHeight), std::vector<std::uint32_t>(kWidth * kHeight)};
    }
    test_support::Picture picture{static_cast<int>(kWidth), static_cast<int>(kHeight), {}};
    picture.pixels.resize(kWidth * kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&picture.pixels[y * kWidth], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    target->UnlockRect();
    target->Release();
    for (std::uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
    return picture;
  }

  // A camera at (0, 0, -10) looking at the origin with a 90-degree field of view over the
  // 128 x 64 target: the pixel scale is 32, a world unit at distance 10 spans 3.2 pixels. The
  // device gets the same transforms and viewport.
  void Camera() {
    tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
    const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&app.view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&app.projection, D3DX_PI / 2, 2.0f, 1.0f, 100.0f);
    D3DXMatrixIdentity(&app.world);
    app.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    app.eye = eye;
    app.look_at = at;
    tovrane::UpdateDerivedCamera();
    device_->SetTransform(D3DTS_VIEW, &app.view);
    device_->SetTransform(D3DTS_PROJECTION, &app.projection);
    device_->SetTransform(D3DTS_WORLD, &app.world);
    device_->SetViewport(&app.viewport);
  }

  static std::uint32_t At(const test_support::Picture& p, int x, int y) { return p.pixels[y * p.width + x]; }
  static void ExpectBounds(const ISprite& sprite, LONG l, LONG t, LONG r, LONG b) {
    EXPECT_EQ(sprite.bounds.left, l);
    EXPECT_EQ(sprite.bounds.top, t);
    EXPECT_EQ(sprite.bounds.right, r);
    EXPECT_EQ(sprite.bounds.bottom, b);
  }

  IDirect3DDevice9Ex* device_ = nullptr;
};

}  // namespace sprite_draw_test
