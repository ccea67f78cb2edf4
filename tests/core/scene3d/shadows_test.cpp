// Round shadows: the fog fade of their alpha, one draw per draw stamp, and the shadow pass
// dropping expired shadows and putting every state back.
#include "core/scene3d/shadows.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/core_device_fixture.h"
#include "core/graphic/matrices.h"
#include "scene3d_fakes.h"
#include "support/test_names.h"

namespace {

using tovrane::core::ROUND_SHADOW::fog_faded_alpha;

// One row of the tables: the arguments of fog_faded_alpha in call order, then the alpha it must
// return.
struct fade_case_t {
  std::string name;
  std::uint32_t alpha;
  float distance, start, end;
  std::uint32_t expected;
};

class FogFade : public ::testing::TestWithParam<fade_case_t> {};

// The expected values follow alpha * (end - distance) / (end - start), with the factor held
// between 0 and 1. Halfway: (200 - 150) / (200 - 100) = 0.5, so 200 becomes 100. A range that is
// empty or reversed leaves the alpha as it was, which also keeps the division away from zero.
TEST_P(FogFade, FadesTheAlphaByTheDistanceToTheEye) {
  const fade_case_t& c = GetParam();
  EXPECT_EQ(fog_faded_alpha(c.alpha, c.distance, c.start, c.end), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FogFade,
                         ::testing::Values(fade_case_t{"halfway", 200, 150.0f, 100.0f, 200.0f, 100},
                                           fade_case_t{"beyond the end", 200, 250.0f, 100.0f, 200.0f, 0},
                                           fade_case_t{"before the start", 200, 50.0f, 100.0f, 200.0f, 200},
                                           fade_case_t{"at the start", 200, 100.0f, 100.0f, 200.0f, 200},
                                           fade_case_t{"end equal to start", 200, 150.0f, 100.0f, 100.0f, 200},
                                           fade_case_t{"end before start", 200, 150.0f, 200.0f, 100.0f, 200}),
                         test_support::ByName());

// Fog values come from field settings texts: whatever they hold, the answer is defined, and NaN
// fades the shadow out.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The factor has to be limited before it becomes an integer, as converting an out-of-range float
// is undefined. With the tiny range, near, it is 150 / 1e-30 = 1.5e32 and must count as 1. An
// infinite end gives infinity over infinity, which is NaN and counts as 0. A NaN start makes the
// range itself unusable, so the alpha stays 200. The huge range still divides properly: 1e30 /
// 2e30 = 0.5 gives 100.
INSTANTIATE_TEST_SUITE_P(OutsideValues, FogFade,
                         ::testing::Values(fade_case_t{"tiny range, far", 200, 150.0f, 0.0f, 1e-30f, 0},
                                           fade_case_t{"tiny range, near", 200, -150.0f, 0.0f, 1e-30f, 200},
                                           fade_case_t{"NaN distance", 200, kNaN, 100.0f, 200.0f, 0},
                                           fade_case_t{"NaN start", 200, 150.0f, kNaN, 200.0f, 200},
                                           fade_case_t{"infinite distance", 200, kInf, 100.0f, 200.0f, 0},
                                           fade_case_t{"minus infinite distance", 200, -kInf, 100.0f, 200.0f, 200},
                                           fade_case_t{"infinite end", 200, 150.0f, 100.0f, kInf, 0},
                                           fade_case_t{"huge distance", 200, 1e30f, 100.0f, 200.0f, 0},
                                           fade_case_t{"minus huge distance", 200, -1e30f, 100.0f, 200.0f, 200},
                                           fade_case_t{"huge range", 200, 0.0f, -1e30f, 1e30f, 100}),
                         test_support::ByName());

class ShadowTest : public CoreDeviceTest {
 protected:
  // One matrix goes into both the view and the projection transform, so that the tests can give
  // positions directly in clip space.
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(32, 32);
    const D3DXMATRIX identity = *tovrane::graphic::shared_view_matrix();
    Device()->SetTransform(D3DTS_VIEW, &identity);
    Device()->SetTransform(D3DTS_PROJECTION, &identity);
    shadow_ = std::make_shared<tovrane::core::ROUND_SHADOW::shadow_t>(std::make_shared<disc_texture_t>());
  }

  // The shadow's texture goes before the device: shutting the device down destroys every texture
  // still alive, so a holder released afterwards would release freed memory.
  void TearDown() override {
    shadow_.reset();
    CoreDeviceTest::TearDown();
  }

  // A quad over the middle of the target, in clip space.
  void AddQuad() {
    const std::uint32_t color = 0xFFFFFFFF;
    shadow_->vertices = {{{-0.5f, -0.5f, 0.5f, color}, 0.0f, 1.0f},
                         {{-0.5f, 0.5f, 0.5f, color}, 0.0f, 0.0f},
                         {{0.5f, 0.5f, 0.5f, color}, 1.0f, 0.0f},
                         {{0.5f, -0.5f, 0.5f, color}, 1.0f, 1.0f}};
    shadow_->indices = {0, 1, 2, 0, 2, 3};
  }

  // Draws one shadow pass with that stamp onto white; the centre pixel afterwards.
  std::uint32_t DrawWithStamp(const std::uint32_t stamp) {
    // Subtractive blending can only darken, so white shows it best. Depth is cleared to 1 to let
    // the quad at 0.5 pass the depth test.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    // The list is new on each call, while the shadow keeps its last stamp between calls; that is
    // what lets a test repeat a stamp.
    std::vector<std::weak_ptr<tovrane::core::SHADOW::shadow_t>> list{shadow_};
    const tovrane::render::state_t state{&tovrane::core::view_record().current, {}, stamp, 0};
    Device()->BeginScene();
    tovrane::core::SHADOW::draw_shadow_pass(list, state);
    Device()->EndScene();
    return CentrePixel();
  }

  // Steps 16 rows down by the pitch, which may be wider than 32 pixels, then 16 pixels across.
  // Alpha is masked off so that results compare with plain colours.
  std::uint32_t CentrePixel() {
    IDirect3DSurface9* target = nullptr;
    Device()->GetRenderTarget(0, &target);
    const platform::d3d9::SurfaceView view = platform::d3d9::ViewOf(target);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(view.bits + 16 * view.pitch)[16];
    target->Release();
    return pixel & 0x00FFFFFFu;
  }

  std::shared_ptr<tovrane::core::ROUND_SHADOW::shadow_t> shadow_;
};

// The stamp marks a draw already done. The first pass with 7 draws, records the stamp and empties
// the lists; the second finds the same stamp and just empties them, so new quads do not pile up.
// The target stays white and draw_calls stays at 1.
TEST_F(ShadowTest, ASecondDrawWithTheSameStampEmptiesTheListsWithoutDrawing) {
  AddQuad();
  EXPECT_LT(DrawWithStamp(7), 0x00808080u);  // darkened by the subtractive blend
  EXPECT_EQ(shadow_->texture->resolution_state, 1);
  EXPECT_TRUE(shadow_->indices.empty());
  EXPECT_EQ(shadow_->last_stamp, 7u);
  AddQuad();
  // An unchanged capacity proves that the list was cleared and not replaced, so the next frame can
  // fill it without allocating.
  const std::size_t capacity = shadow_->vertices.capacity();
  EXPECT_EQ(DrawWithStamp(7), 0x00FFFFFFu);
  EXPECT_TRUE(shadow_->vertices.empty());
  EXPECT_EQ(shadow_->vertices.capacity(), capacity);
  EXPECT_EQ(shadow_->draw_calls, 1);
}

// No quad is added, so the index list is empty. The stamp stays at its starting value of
// 0xFFFFFFFF: a pass that drew nothing does not use up its stamp.
TEST_F(ShadowTest, AnEmptyIndexListDrawsNothingAndKeepsTheStamp) {
  EXPECT_EQ(DrawWithStamp(3), 0x00FFFFFFu);
  EXPECT_EQ(shadow_->last_stamp, 0xFFFFFFFFu);
  EXPECT_EQ(shadow_->draw_calls, 0);
}

TEST_F(ShadowTest, ThePassDropsExpiredShadowsAndPutsEveryStateBack) {
  AddQuad();
  std::vector<std::weak_ptr<tovrane::core::SHADOW::shadow_t>> list;
  {
    // This shadow dies at the end of the block, leaving two expired entries round the live one.
    // The pass therefore has to remove from both the front and the back without skipping the entry
    // between them. Its null texture is not reached, as the object is gone before the pass.
    auto gone = std::make_shared<tovrane::core::ROUND_SHADOW::shadow_t>(nullptr);
    list = {gone, shadow_, gone};
  }
  // Taken after the quad is added, so the comparison covers a pass that really has something to
  // draw.
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  const tovrane::render::state_t state{&tovrane::core::view_record().current, {}, 1, 0};
  Device()->BeginScene();
  tovrane::core::SHADOW::draw_shadow_pass(list, state);
  Device()->EndScene();
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().lock(), shadow_);
}

}  // namespace
