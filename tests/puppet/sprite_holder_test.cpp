/*
 * These tests drive a sprite holder over a small animated sprite written to disk, and check which
 * animation it shows, where in time it stands and what a draw leaves behind. A play call chooses
 * the animation by its base name, place() then turns the current facing into a direction variant
 * and a mirror flag, and update() moves the time on. The order matters: a new facing shows on the
 * sprite only after the next place(). The later tests call the free functions for direction,
 * alpha, fog and random numbers directly, without a sprite file.
 */
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/sprite/sprite_fixture.h"
#include "core/scene3d/render_state.h"
#include "puppet/holders/sprite_holder.h"

namespace sprite_holder_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

constexpr double pi = std::numbers::pi;

class SpriteHolder : public SpriteTest {
 protected:
  // "RUN" in the five direction variants, each 1 s long (four frames of 250 ms).
  void WriteWalker() {
    std::vector<sprite_pack::Animation> animations;
    for (int d = 0; d < 5; ++d) animations.push_back({"RUN_" + std::to_string(d), "s250p1-4"});
    animations.push_back({"ONE_0", "s250p1-4"});
    Picture("a.png");
    Write("walker", Animated("SPA2", animations));
  }
};

// The facing is set after play(), so it is place() that turns it into a variant. Of the five
// variants, facing 0 shows RUN_4 and a half turn shows RUN_0, both unmirrored. An eighth turn
// shows RUN_3 flipped, and the given tilt of 0.5 then becomes -0.5.
TEST_F(SpriteHolder, FacingPicksTheVariantAndItsMirror) {
  WriteWalker();
  sprite_t holder(wstring_t(u"walker"), 0);
  ASSERT_NE(holder.sprite(), nullptr);
  EXPECT_EQ(holder.sprite()->flags & 0x1u, 0u);
  struct Case {
    float facing;
    const char* shown;
    bool mirrored;
  };
  ASSERT_TRUE(holder.play(string_t("RUN"), NAN, false));
  EXPECT_EQ(holder.direction_mode, 4);
  for (const Case& c : {Case{0.0f, "RUN_4", false}, Case{static_cast<float>(pi / 4), "RUN_3", true},
                        Case{static_cast<float>(pi), "RUN_0", false}}) {
    holder.facing = c.facing;
    holder.place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.5f, 0.0f, NAN, 0xFFFFFFFFu);
    EXPECT_EQ(holder.sprite()->animation_name, c.shown) << c.facing;
    EXPECT_EQ((holder.sprite()->flags & SPRITE_MIRROR_X) != 0, c.mirrored) << c.facing;
    EXPECT_EQ(holder.sprite()->rotation, c.mirrored ? -0.5f : 0.5f) << "the tilt turns with the mirror";
  }
  // No animation is called plain "RUN", so the exact lookup finds nothing and gives 0. The other
  // lookup falls back to the numbered variants and gives 4 x 250 ms = 1 s.
  EXPECT_DOUBLE_EQ(holder.anime_length(string_t("RUN")), 1.0);
  EXPECT_DOUBLE_EQ(holder.anime_length_exact(string_t("RUN")), 0.0);
  EXPECT_DOUBLE_EQ(holder.anime_length(string_t("ONE")), 1.0) << "the 0 variant is tried last";
}

// The calls share one holder and depend on their order, because the side already taken counts near
// the borders. 190 degrees still keeps the side taken at 100, 200 gives the other side, and 10
// then stays on that one.
TEST(SpriteDirection, LeftAndRightKeepTheirSideInsideTheBands) {
  holder_t holder;
  holder.direction_mode = 1;
  const auto degrees = [](double d) { return static_cast<float>(d * pi / 180.0); };
  EXPECT_TRUE(choose_direction(holder, degrees(100), 0.0f, 0.0f));
  EXPECT_TRUE(choose_direction(holder, degrees(190), 0.0f, 0.0f));
  EXPECT_FALSE(choose_direction(holder, degrees(200), 0.0f, 0.0f));
  EXPECT_FALSE(choose_direction(holder, degrees(10), 0.0f, 0.0f));
  EXPECT_EQ(holder.direction_index, 0);
}

// Facing 0 is a straight direction with no side of its own, so the answer is whatever the holder's
// mirrored flag says: false at first, true once the flag is set. Three quarters of a turn is a
// diagonal here and gives false even though the flag was true.
TEST(SpriteDirection, DiagonalsOnlyKeepTheSideForStraightDirections) {
  holder_t holder;
  holder.direction_mode = 2;
  EXPECT_FALSE(choose_direction(holder, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(holder.direction_index, 3);
  holder.mirrored = true;
  EXPECT_TRUE(choose_direction(holder, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(holder.direction_index, 3);
  EXPECT_FALSE(choose_direction(holder, static_cast<float>(pi / 2 + pi), 0.0f, 0.0f));
  EXPECT_EQ(holder.direction_index, 1);
}

// The walk must not start over when the figure turns. The time reaches 0.4 s in the first variant,
// and the place() after the half turn swaps the animation but carries those 0.4 s across.
TEST_F(SpriteHolder, ATurnKeepsThePhase) {
  WriteWalker();
  sprite_t holder(wstring_t(u"walker"), 0);
  ASSERT_TRUE(holder.play_range(string_t("RUN"), NAN, 0.0));
  holder.place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.0f, 0.0f, NAN, 0xFFFFFFFFu);
  holder.update(0.4);
  holder.facing = static_cast<float>(pi);
  holder.place(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR2(1, 1), 0.0f, 0.0f, NAN, 0xFFFFFFFFu);
  EXPECT_EQ(holder.sprite()->animation_name, "RUN_0");
  EXPECT_NEAR(holder.sprite()->elapsed, 0.4, 1e-9);
  EXPECT_EQ(holder.sprite()->flags & SPRITE_PLAYING, 0u) << "only the holder advances the sprite";
}

// RUN lasts 1 s, so three quarters of it is 0.75 s. The last check needs two holders of the same
// sprite to get different starting points, which keeps a group of them from moving in step.
TEST_F(SpriteHolder, LoopingPlaysStartAtTheirOwnPointOfTheFirstThreeQuarters) {
  WriteWalker();
  sprite_t first(wstring_t(u"walker"), 0);
  sprite_t second(wstring_t(u"walker"), 0);
  ASSERT_TRUE(first.play(string_t("RUN"), NAN, true));
  ASSERT_TRUE(second.play(string_t("RUN"), NAN, true));
  EXPECT_LT(first.sprite()->elapsed, 0.75);
  EXPECT_LT(second.sprite()->elapsed, 0.75);
  EXPECT_NE(first.sprite()->elapsed, second.sprite()->elapsed);
}

TEST_F(SpriteHolder, CountedPlaysTakeWholePeriodsAndStandAtTheEnd) {
  WriteWalker();
  sprite_t holder(wstring_t(u"walker"), 0);
  // A start past the end is no failure: the call still returns true and leaves the holder stopped.
  // Only an unknown name, as in the last check, returns false.
  ASSERT_TRUE(holder.play_repeat(string_t("RUN"), NAN, 1e300, 2));
  EXPECT_FALSE(holder.playing) << "a start beyond every period stands at the end";
  // With a period of 1 s and a count of 2, the holder still plays after 0.25 + 0.75 = 1 s of
  // updates and has stopped after 2 s.
  ASSERT_TRUE(holder.play_repeat(string_t("RUN"), NAN, 0.5, 2));
  EXPECT_TRUE(holder.playing);
  holder.update(0.25);
  EXPECT_TRUE(holder.playing) << holder.sprite()->elapsed;
  holder.update(0.75);
  EXPECT_TRUE(holder.playing);
  holder.update(1.0);
  EXPECT_FALSE(holder.playing);
  EXPECT_FALSE(holder.play(string_t("MISSING"), NAN, true));
}

TEST_F(SpriteHolder, DrawingInEveryStagePutsTheDeviceStatesBack) {
  WriteWalker();
  sprite_t holder(wstring_t(u"walker"), 0);
  holder.set_fog_fade(true);
  ASSERT_TRUE(holder.play(string_t("RUN"), NAN, false));
  holder.place(nullptr, D3DXVECTOR3(0, 0, 25), D3DXVECTOR2(1, 1), 0.0f, 0.0f, NAN, 0xC8FFFFFFu);
  IDirect3DDevice9* const device = GetD3DDevice();
  const float start = 10.0f, end = 30.0f;
  // The fog distances are floats, but render states are passed as DWORDs, so their bits are copied
  // over unchanged. A plain conversion would store the number 10 instead of the bits of 10.0f.
  DWORD start_bits, end_bits;
  std::memcpy(&start_bits, &start, 4);
  std::memcpy(&end_bits, &end, 4);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, start_bits);
  device->SetRenderState(D3DRS_FOGEND, end_bits);
  // 0x10 differs from both references that sprite_alpha_reference gives in the test below, so a
  // value left behind by the draw would be noticed.
  device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  for (const int stage : {1, 3, 5, 6}) {
    const render::state_t pass{&core::view_record().current, static_cast<core::has_3d_t::LAYER>(stage), 1, 1};
    holder.draw(&pass, 200, nullptr);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 0x10u) << stage;
    device->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE)) << stage;
    device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE)) << stage;
    // Besides the device, the sprite itself must come back unchanged, or one stage's settings
    // would leak into the next pass of this loop.
    EXPECT_EQ(holder.sprite()->flags & 0x1u, 0u) << stage;
    EXPECT_EQ(holder.sprite()->colour, 0xC8FFFFFFu) << stage;
  }
}

TEST(SpriteDrawing, TranslucentSpritesTestAlphaHigher) {
  EXPECT_EQ(sprite_alpha_reference(200), 0xF7u);
  EXPECT_EQ(sprite_alpha_reference(255), 0x80u);
}

// The factor is (end - distance) / (end - start), here (30 - 25) / 20 = 0.25. The sprite keeps 255
// x 0.25 = 63.75, rounded to 64, and the tint gets 200 x 0.75 = 150. Equal start and end would
// divide by zero, so that case returns false.
TEST(SpriteDrawing, LinearFogFadesTheSoftPartAndTintsTheRest) {
  float factor = 0.0f;
  ASSERT_TRUE(linear_fog_factor(10.0f, 30.0f, 25.0f, factor));
  EXPECT_FLOAT_EQ(factor, 0.25f);
  EXPECT_EQ(faded(255, factor), 64);
  EXPECT_EQ(fog_tint_alpha(200, factor, 255), 150) << "0.75 of the fog's alpha";
  EXPECT_FALSE(linear_fog_factor(30.0f, 30.0f, 25.0f, factor));
  ASSERT_TRUE(linear_fog_factor(10.0f, 30.0f, -100.0f, factor));
  EXPECT_EQ(faded(255, factor), 255) << "nearer than the fog's start: clamped";
  EXPECT_EQ(fog_tint_alpha(200, factor, 255), 0);
  ASSERT_TRUE(linear_fog_factor(10.0f, 30.0f, 100.0f, factor));
  EXPECT_EQ(faded(255, factor), 0);
  EXPECT_EQ(fog_tint_alpha(200, factor, 255), 200);
}

// The upper bound has to be strict. A float cannot hold every 32-bit integer, so dividing a large
// one by 2^32 can round up to exactly 1.
TEST(SpriteRandom, UnitFloatsStayBelowOne) {
  Xorshift::xorshift_t<64> generator(0xFFFFFFFFull);
  for (int i = 0; i < 1000; ++i) {
    const float u = random_unit_float(generator);
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

}  // namespace

}  // namespace sprite_holder_test
