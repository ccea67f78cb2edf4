// ISprite::draw_ex on the software device under the fixture's camera: depth culling, alpha 0,
// the blend category test, the billboard's pixels, the upright part's rows and a lit sprite.
#include <gtest/gtest.h>

#include <vector>

#include "core/sprite/sprite_draw.h"
#include "core/sprite/sprite_draw_fixture.h"

namespace {

using sprite_draw_test::SpriteDrawTest;
using tovrane::ISprite;

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

class SpriteDraw3DTest : public SpriteDrawTest {
 protected:
  void SetUp() override {
    SpriteDrawTest::SetUp();
    Camera();
  }

  // A 32 x 32 part anchored `anchor_y` pixels above its top (-32: at its bottom), at the
  // origin, at a size where one texture pixel is one screen pixel.
  std::unique_ptr<ISprite> Standing(std::int16_t anchor_y = -32, std::int32_t texture_mode = 0) {
    auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, anchor_y}}, texture_mode);
    sprite->pixels_per_unit = 3.2f;  // 10 world units at distance 10: 32 pixels
    return sprite;
  }

  // The draws of one draw_ex (the record keeps growing while on).
  std::vector<platform::test::RecordedDraw> Record(ISprite& sprite, int mode = 0) {
    const std::size_t before = platform::test::RecordedDraws().size();
    platform::test::RecordDraws(true);
    Render(kBlack, [&] { sprite.draw_ex(mode); });
    platform::test::RecordDraws(false);
    std::vector<platform::test::RecordedDraw> draws = platform::test::RecordedDraws();
    draws.erase(draws.begin(), draws.begin() + static_cast<std::ptrdiff_t>(before));
    return draws;
  }
};

TEST_F(SpriteDraw3DTest, ABillboardStandsOnItsAnchorAtPerspectiveSize) {
  auto sprite = Standing();
  const test_support::Picture p = Render(kBlack, [&] { sprite->draw_ex(0); });
  EXPECT_EQ(sprite->drawn, 1);
  EXPECT_EQ(At(p, 49, 2), kRed);
  EXPECT_EQ(At(p, 78, 30), kBlue);
  EXPECT_EQ(At(p, 45, 20), kBlack);
  EXPECT_EQ(At(p, 64, 34), kBlack);
}

TEST_F(SpriteDraw3DTest, ASpriteBehindTheCameraIsSkippedUnlessDepthCullIsOff) {
  auto sprite = Standing();
  sprite->position_3d = {0.0f, 0.0f, -20.0f};
  EXPECT_TRUE(Record(*sprite).empty());
  EXPECT_EQ(sprite->drawn, 1);
  sprite->flags |= tovrane::SPRITE_NO_DEPTH_CULL;
  EXPECT_EQ(Record(*sprite).size(), 1u);
}

TEST_F(SpriteDraw3DTest, AlphaZeroDrawsNothingAndSetsDrawn) {
  auto sprite = Standing();
  sprite->colour = 0x00FFFFFF;
  EXPECT_TRUE(Record(*sprite).empty());
  EXPECT_EQ(sprite->drawn, 1);
}

TEST_F(SpriteDraw3DTest, OnlyThePartsOfTheAskedCategoryDraw) {
  auto sprite = Standing(-32, 2);
  sprite->blend = 0;
  EXPECT_TRUE(Record(*sprite, 0).empty());
  EXPECT_EQ(Record(*sprite, 2).size(), 1u);
  EXPECT_EQ(Record(*sprite, 5).size(), 1u);  // the texture's own mode is below 5
}

struct UprightCase {
  std::string name;
  std::int16_t anchor_y;
  UINT vertices;
};

class UprightTest : public SpriteDraw3DTest, public testing::WithParamInterface<UprightCase> {};

TEST_P(UprightTest, RowsFollowTheAnchorLine) {
  auto sprite = Standing(GetParam().anchor_y);
  sprite->flags |= tovrane::SPRITE_UPRIGHT;
  sprite->scale = {0.25f, 0.25f};  // small enough that the ground point stays before the camera
  const std::vector<platform::test::RecordedDraw> draws = Record(*sprite);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(draws[0].primitive_count, GetParam().vertices - 2);
}

INSTANTIATE_TEST_SUITE_P(Anchors, UprightTest,
                         testing::Values(UprightCase{"AtTheBottomEdgeFourVertices", -32, 4},
                                         UprightCase{"InTheMiddleSixVertices", -16, 6}),
                         [](const testing::TestParamInfo<UprightCase>& info) { return info.param.name; });

TEST_F(SpriteDraw3DTest, AnUprightPartWhoseGroundPointIsBehindTheCameraIsSkippedWhileCulling) {
  auto sprite = Standing(-16);  // the ground point comes 15.7 units forward, past the eye
  sprite->flags |= tovrane::SPRITE_UPRIGHT;
  EXPECT_TRUE(Record(*sprite).empty());
  sprite->flags |= tovrane::SPRITE_NO_DEPTH_CULL;
  EXPECT_EQ(Record(*sprite).size(), 1u);
}

// A sprite standing one unit below the eye over a ground two units below where the screen
// points are: the bottom corners' lines from the eye meet the anchor's level a third of the way,
// at depth 0.70, so the lower part passes a depth buffer cleared to 0.85 that the unclamped
// depths (0.91 to 0.92) fail.
TEST_F(SpriteDraw3DTest, APreciseSpriteOverAGroundPullsItsBottomRowIn) {
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  Camera();
  tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
  D3DXMATRIX ground, lower;
  D3DXMatrixInverse(&ground, nullptr, &app.view_projection_screen);
  D3DXMatrixTranslation(&lower, 0.0f, -2.0f, 0.0f);
  ground *= lower;
  auto sprite = Standing();
  sprite->flags |= tovrane::SPRITE_PRECISE;
  sprite->position_3d = {0.0f, -1.0f, 0.0f};
  const auto draw = [&] {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.85f, 0);
    sprite->draw_ex(0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  };
  const test_support::Picture flat = Render(kBlack, draw);
  EXPECT_EQ(At(flat, 50, 30), kBlack);
  app.ground_matrix = &ground;
  const test_support::Picture grounded = Render(kBlack, draw);
  app.ground_matrix = nullptr;
  EXPECT_EQ(At(grounded, 50, 30), kRed);
  EXPECT_EQ(At(grounded, 50, 5), kBlack);
}

TEST_F(SpriteDraw3DTest, ALitSpriteUnderOneDirectionalLightMatchesItsPicture) {
  auto sprite = Standing();
  sprite->flags |= tovrane::SPRITE_LIT;
  sprite->colour = 0xFFFFC080;
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, -0.6f, 0.8f};
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  D3DMATERIAL9 before{};
  before.Power = 7.0f;
  device_->SetMaterial(&before);
  const test_support::Picture p = Render(kBlack, [&] { sprite->draw_ex(0); });
  D3DMATERIAL9 after{};
  device_->GetMaterial(&after);
  EXPECT_EQ(after.Power, 7.0f);  // the material comes back
  EXPECT_EQ(At(p, 64, 34), kBlack);
  // The normal leans half-way from the light to the line of sight: N.-L = 0.9487 of red 255.
  EXPECT_NEAR(static_cast<int>((At(p, 49, 2) >> 16) & 0xFF), 242, 2);
  EXPECT_TRUE(test_support::MatchesGolden(p, "sprite_draw_lit.png", 2, 0.002));
}

}  // namespace
