// ISprite::draw on the software device: the pixels and bounds of placed, mirrored and rotated
// parts, the blend category of each part, and a sprite without data.
#include "core/sprite/sprite_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/sprite/sprite_fixture.h"
#include "support/golden_picture.h"

namespace {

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

  test_support::Picture Draw(ISprite& sprite, D3DCOLOR background = 0xFF000000) {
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
    sprite.draw(true);
    device_->EndScene();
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

  static std::uint32_t At(const test_support::Picture& p, int x, int y) { return p.pixels[y * p.width + x]; }
  static void ExpectBounds(const ISprite& sprite, LONG l, LONG t, LONG r, LONG b) {
    EXPECT_EQ(sprite.bounds.left, l);
    EXPECT_EQ(sprite.bounds.top, t);
    EXPECT_EQ(sprite.bounds.right, r);
    EXPECT_EQ(sprite.bounds.bottom, b);
  }

  IDirect3DDevice9Ex* device_ = nullptr;
};

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

TEST_F(SpriteDrawTest, APartCoversItsWholePixelRectangle) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}});
  sprite->position = {100.7f, 50.2f};
  const test_support::Picture p = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);
  EXPECT_EQ(sprite->drawn, 1);
  EXPECT_EQ(At(p, 84, 18), kRed);
  EXPECT_EQ(At(p, 115, 49), kBlue);
  EXPECT_EQ(At(p, 83, 18), kBlack);
  EXPECT_EQ(At(p, 116, 49), kBlack);
  EXPECT_EQ(At(p, 84, 17), kBlack);
  EXPECT_EQ(At(p, 84, 50), kBlack);
  sprite->flags = tovrane::SPRITE_PRECISE;
  const test_support::Picture precise = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);  // (84.7, 18.2)-(116.7, 50.2) cut to whole numbers
  // Pixel centres lie at whole numbers: the precise quad starts past pixel 84's and ends past 116's.
  EXPECT_EQ(At(precise, 84, 18), kBlack);
  EXPECT_EQ(At(precise, 85, 18), kRed);
  EXPECT_EQ(At(precise, 116, 49), kBlue);
}

TEST_F(SpriteDrawTest, MirroredXCoversTheSamePixelsWithTheTextureFlipped) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}});
  sprite->position = {100.7f, 50.2f};
  sprite->flags = tovrane::SPRITE_MIRROR_X;
  const test_support::Picture p = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);
  EXPECT_EQ(At(p, 84, 18), kBlue);
  EXPECT_EQ(At(p, 115, 49), kRed);
  EXPECT_EQ(At(p, 83, 18), kBlack);
  EXPECT_EQ(At(p, 116, 18), kBlack);
}

TEST_F(SpriteDrawTest, TwoPartsGrowTheBoundsOverBoth) {
  auto sprite = Sprite({{0, 1, 0, 0, 10, 10, 10, 10}, {0, 1, 0, 0, 15, 7, 15, 5}, {0, 2, 0, 0, 90, 90, 0, 0}});
  Draw(*sprite);
  ExpectBounds(*sprite, 10, 5, 30, 20);
}

TEST_F(SpriteDrawTest, AnAdditiveTextureAddsWhateverTheSpritesBlend) {
  auto sprite = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 2);
  sprite->blend = 0;
  sprite->colour = 0xFF404040;
  sprite->position = {8.0f, 8.0f};
  EXPECT_EQ(At(Draw(*sprite, 0xFF202020), 10, 10), 0xFF602020u);  // red half: 0x40 + 0x20 in red only
  sprite.reset();  // the next sprite reads its file again
  auto plain = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 1);
  plain->blend = 0;
  plain->colour = 0xFF404040;
  plain->position = {8.0f, 8.0f};
  EXPECT_EQ(At(Draw(*plain, 0xFF202020), 10, 10), 0xFF400000u);  // mode 1 takes the sprite's blend 0
}

TEST_F(SpriteDrawTest, EffectiveModeTable) {
  auto sprite = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 3);
  const tovrane::SpritePart& part = sprite->data->parts[0];
  sprite->blend = 4;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 3);
  sprite->data->texture_modes[0] = 1;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 4);
  sprite->blend = 5;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 1);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(3).destination, D3DBLEND_INVSRCCOLOR);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(4).destination, D3DBLEND_INVDESTCOLOR);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(5).destination, D3DBLEND_INVSRCALPHA);
}

TEST_F(SpriteDrawTest, ARotatedSpriteWithARotatedPartMatchesItsPicture) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}, {0, 1, 0, 0, 16, 16, 8, -16}}, 0,
                       {{1, 1, {0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}}});
  sprite->position = {64.0f, 48.0f};
  sprite->rotation = 0.3f;
  EXPECT_TRUE(test_support::MatchesGolden(Draw(*sprite), "sprite_draw_rotated.png", 2, 0.002));
}

TEST_F(SpriteDrawTest, TheLateDrawDrawsAVisibleSpriteNobodyDrewOnce) {
  auto late = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}});
  ISprite drawn_by_scene, hidden;
  drawn_by_scene.data = late->data;
  ++late->data->ref_count;  // its own reference, dropped by its destructor
  drawn_by_scene.flags = 1;
  drawn_by_scene.drawn = 1;
  drawn_by_scene.bounds = {1, 2, 3, 4};
  late->flags = 1;
  late->position = {8.0f, 8.0f};
  tovrane::DrawUndrawnSprites();
  EXPECT_EQ(late->drawn, 1);
  EXPECT_EQ(late->bounds.right, 24);
  EXPECT_EQ(drawn_by_scene.bounds.right, 3);  // not drawn again
  EXPECT_EQ(hidden.drawn, 0);                 // no data, no visible bit
  late->bounds = {};
  tovrane::DrawUndrawnSprites();
  EXPECT_EQ(late->bounds.right, 0);  // once per frame
}

// A camera at (0, 0, -10) looking at the origin with a 90-degree field of view over the 128 x 64
// target: the pixel scale is 32, a world unit at distance 10 spans 3.2 pixels.
TEST_F(SpriteDrawTest, ProjectedPartsGiveTheirRectanglesAndTheGreatestDepth) {
  tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
  const D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&app.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&app.projection, D3DX_PI / 2, 2.0f, 1.0f, 100.0f);
  app.viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
  app.eye = eye;
  app.look_at = at;
  tovrane::UpdateDerivedCamera();
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}, {0, 1, 0, 0, 16, 16, 0, 0}});
  sprite->pixels_per_unit = 32.0f;  // the 32-pixel part is one world unit
  std::vector<std::array<float, 4>> rectangles;
  const float depth = sprite->project_parts(0, rectangles);
  EXPECT_NEAR(depth, (10.0f * 100.0f / 99.0f - 100.0f / 99.0f) / 10.0f, 1e-5f);
  ASSERT_EQ(rectangles.size(), 2u);
  EXPECT_NEAR(rectangles[0][0], 64.0f - 1.6f, 1e-4f);  // anchored at its bottom centre
  EXPECT_NEAR(rectangles[0][1], 32.0f - 3.2f, 1e-4f);
  EXPECT_NEAR(rectangles[0][2], 64.0f + 1.6f, 1e-4f);
  EXPECT_NEAR(rectangles[0][3], 32.0f, 1e-4f);
  EXPECT_NEAR(rectangles[1][0], 64.0f, 1e-4f);  // anchored at its top-left corner
  EXPECT_NEAR(rectangles[1][3], 32.0f + 1.6f, 1e-4f);
  EXPECT_EQ(sprite->project_parts(2, rectangles), 0.0f);  // no part of that category
  sprite->position_3d = {0.0f, 0.0f, -20.0f};  // behind the camera
  rectangles.clear();
  EXPECT_EQ(sprite->project_parts(0, rectangles), 0.0f);
  EXPECT_TRUE(rectangles.empty());
}

TEST_F(SpriteDrawTest, ASpriteWithoutDataDrawsNothingAndIsDrawn) {
  ISprite bare;
  bare.cell = 1;
  EXPECT_EQ(At(Draw(bare), 0, 0), kBlack);
  EXPECT_EQ(bare.drawn, 1);
}

}  // namespace
