// The scene darkness on the rig's 3D part (its fades, light slots and ambient colour, the
// requests that replace it) and the HUD loss on the cockpit's panels and the actors' footers.
#include "battle/hud/darkness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/cockpit_fixture.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/overlays/footer.h"
#include "core/graphic/camera.h"
#include "core/scene3d/has_3d.h"

namespace {

namespace ui = tovrane::Interface;

// Sixteenths of a second add up without rounding, so the tests can name the very frame on which a
// fade ends: 12 frames are 0.75 s and 24 are 1.5 s. They also let the loss ratios be compared with
// EXPECT_EQ.
constexpr double kDarkFrame = 1.0 / 16.0;  // exact in binary
// The three colours differ, so a swapped channel would show, and each halves evenly: 0x80, 0x60
// and 0x40 become 0x40, 0x30 and 0x20 at a level of 0.5. The alpha is neither 0 nor 0xFF, so a
// change to it would show as well.
constexpr D3DCOLOR kDarkBaseAmbient = 0xC0806040u;

// Drives the cockpit's darkness and loss calls on a running rig. A test makes a request, steps
// whole frames and then reads the result from the applied scene setting, from the darkness node
// itself or from the panels.
class HudDarknessTest : public cockpit_fixture::CockpitTest {
 protected:
  // Loaded and applied ambient start equal, so a finished darkness can be checked against one
  // known value. Every light slot starts free for a darkness to take. The suppression tokens live
  // outside the fixture, and one left by another test would keep footers hidden here.
  void SetUp() override {
    CockpitTest::SetUp();
    tovrane::SFieldSetting& applied = Context().applied;
    Context().loaded.ambient = kDarkBaseAmbient;
    applied.ambient = kDarkBaseAmbient;
    applied.light_enabled.fill(0);
    // The camera the applied one approaches.
    tovrane::graphic::raw_camera_t& camera = *tovrane::graphic::unshare_camera(Context().camera);
    // The camera needs a real distance and angles, because the light's direction is later compared
    // with one computed from them.
    camera.yaw = 0.5f;
    camera.pitch = 0.4f;
    camera.distance = 120.0f;
    ui::suppression_tokens().clear();
  }
  void TearDown() override {
    ui::suppression_tokens().clear();
    CockpitTest::TearDown();
  }

  tovrane::core::has_3d_t::context_t& Context() { return rig_->scene3d().part().context(); }
  // Steps one frame at a time, since a release is taken up on one frame and a removal happens on
  // another; a single long step would not show that order.
  void Frames(int count, double seconds = kDarkFrame) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }
  // The darknesses alive in the scene, oldest first.
  std::vector<std::shared_ptr<ui::dark_t>> Darknesses() {
    // Only nodes still in the core's holder list count. A darkness that has removed itself is
    // missing here even while a test keeps it alive through its own pointer.
    std::vector<std::shared_ptr<ui::dark_t>> found;
    for (const auto& node : rig_->core().holder_list())
      if (auto darkness = std::dynamic_pointer_cast<ui::dark_t>(node)) found.push_back(darkness);
    return found;
  }
  // A darkness without a light has slot -1, so the sign is tested before the cast; as a size_t, -1
  // would index far outside the array.
  bool SlotInUse(std::int32_t slot) {
    return slot >= 0 && Context().applied.light_enabled[static_cast<std::size_t>(slot)] != 0;
  }
};

TEST(DarkenedAmbient, ScalesRedGreenAndBlueRoundingAndKeepsAlpha) {
  EXPECT_EQ(ui::darkened_ambient(0xC0806040u, 0.0), 0xC0806040u);
  // 128, 96 and 64 times 0.5 give 64, 48 and 32, which are 0x40, 0x30 and 0x20, under an untouched
  // alpha of 0xC0.
  EXPECT_EQ(ui::darkened_ambient(0xC0806040u, 0.5), 0xC0403020u);
  EXPECT_EQ(ui::darkened_ambient(0xFF808080u, 0.6), 0xFF333333u);  // 128 x 0.4 + 0.5 = 51.7
  // A level above 1 would make the factor negative (1 - 1.5 = -0.5), so the colours stop at 0.
  // Below 0 the factor is 2, and 255 x 2 must not spill into the alpha.
  EXPECT_EQ(ui::darkened_ambient(0xFFFFFFFFu, 1.5), 0xFF000000u);
  EXPECT_EQ(ui::darkened_ambient(0x80FF0000u, -1.0), 0x80FF0000u) << "held at 255";
}

// The second argument is the key of a request. With two keys alive the greatest level is the
// target, not the sum of 0.9 nor simply the first one made.
TEST_F(HudDarknessTest, RequestsOfPointThreeAndPointSixTargetPointSix) {
  Cockpit().request_darkness(0.3f, 1);
  Cockpit().request_darkness(0.6f, 2);
  const std::shared_ptr<ui::dark_t> shown = Cockpit().darkness.lock();
  ASSERT_TRUE(shown);
  EXPECT_FLOAT_EQ(shown->target, 0.6);
  EXPECT_TRUE(shown->holding);
  Frames(12);  // 0.75 s
  // The fade-in lasts 0.75 s, so the twelfth frame reaches the full level and the darkness enters
  // state 1, where it holds.
  EXPECT_EQ(shown->state, 1);
  EXPECT_FLOAT_EQ(shown->level, 0.6);
}

TEST_F(HudDarknessTest, RemovingTheGreaterRequestFadesAPointThreeInWhileThePointSixFadesOutEachInItsSlot) {
  Cockpit().request_darkness(0.3f, 1);
  Cockpit().request_darkness(0.6f, 2);
  // 40 frames are 2.5 s, enough for the replaced darkness to take up its release, fade for 1.5 s
  // and leave the list.
  Frames(40);  // the replaced 0.3 has gone, the 0.6 holds
  const std::shared_ptr<ui::dark_t> strong = Cockpit().darkness.lock();
  ASSERT_EQ(Darknesses().size(), 1u);
  // A level of 0 withdraws the request with that key. The 0.3 under key 1 is still there, so a new
  // darkness is made for it instead of the old one changing its target.
  Cockpit().request_darkness(0.0f, 2);
  const std::shared_ptr<ui::dark_t> weak = Cockpit().darkness.lock();
  ASSERT_NE(weak, strong);
  EXPECT_FLOAT_EQ(weak->target, 0.3);
  EXPECT_FALSE(strong->holding);
  Frames(4);  // the fade-out counts from the first frame after the release
  EXPECT_EQ(strong->state, 2);
  // Of the four frames, the first takes up the release and three fade: 0.1875 s of 1.5 s leaves
  // 0.6 x 0.875 = 0.525. The new darkness counts all four, so 0.25 s of 0.75 s brings it to 0.1.
  EXPECT_FLOAT_EQ(strong->level, 0.6 * (1.0 - 0.1875 / 1.5));
  EXPECT_FLOAT_EQ(weak->level, 0.3 * 0.25 / 0.75);
  EXPECT_NE(strong->light_slot, weak->light_slot);
  EXPECT_TRUE(SlotInUse(strong->light_slot) && SlotInUse(weak->light_slot));
  Frames(21);  // 1.5 s of fading: the strong one has given its slot back
  EXPECT_EQ(strong->light_slot, -1);
  EXPECT_EQ(weak->state, 1);
  // The slot is given back on one frame and the node leaves its list on the next, hence the extra
  // step.
  Frames(1);
  EXPECT_EQ(strong->holder_list(), nullptr);
  EXPECT_EQ(Context().applied.ambient, ui::darkened_ambient(kDarkBaseAmbient, 0.3f * 1.0));
}

TEST_F(HudDarknessTest, TheLastReleaseFadesOutOverOneAndAHalfSecondsThenFreesTheSlotAndTheAmbient) {
  Cockpit().request_darkness(0.5f, 7);
  Frames(12);
  const std::shared_ptr<ui::dark_t> shown = Cockpit().darkness.lock();
  // The slot number is copied now because the darkness sets its own to -1 when it gives the light
  // back.
  const std::int32_t slot = shown->light_slot;
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(SlotInUse(slot));
  const D3DLIGHT9& light = Context().applied.lights[static_cast<std::size_t>(slot)];
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  // Negative colours make the light subtract from what the other lights add, which is how it
  // darkens.
  EXPECT_FLOAT_EQ(light.Diffuse.r, -0.5f);
  EXPECT_FLOAT_EQ(light.Ambient.b, -0.5f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
  // Along the camera's three values, the distance negated.
  const tovrane::SFieldCamera& camera = Context().applied.camera;
  // With a zoom of 0 the negated and the plain distance would give the same direction, and the
  // comparison below would prove nothing about the sign.
  ASSERT_GT(camera.zoom, 0.0f);
  const D3DXVECTOR3 direction = ui::project_origin(camera.axis, camera.angle, -camera.zoom);
  EXPECT_EQ(light.Direction.x, direction.x);
  EXPECT_EQ(light.Direction.y, direction.y);
  EXPECT_EQ(light.Direction.z, direction.z);
  EXPECT_EQ(Context().applied.ambient, 0xC0403020u);
  const ui::cockpit_t::dark_state_t state = Cockpit().dark_state();
  EXPECT_TRUE(state.in_use);
  EXPECT_EQ(state.light, slot);
  // The state reports the ambient from before the darkening, not the 0xC0403020 now applied.
  EXPECT_EQ(state.ambient, kDarkBaseAmbient);

  Cockpit().request_darkness(0.0f, 7);
  EXPECT_FALSE(Cockpit().dark_requests);
  // One frame for the release and 23 of fading make 1.4375 s, just short of the end, so light and
  // ambient are still changed. The next frame completes 1.5 s.
  Frames(24);  // the release is taken up on the first frame, 1.5 s of fading follow
  EXPECT_TRUE(SlotInUse(slot));
  EXPECT_NE(Context().applied.ambient, kDarkBaseAmbient);
  Frames(1);
  EXPECT_FALSE(SlotInUse(slot));
  EXPECT_EQ(Context().applied.ambient, kDarkBaseAmbient);
  EXPECT_FALSE(Cockpit().dark_state().in_use);
  Frames(1);
  EXPECT_EQ(shown->holder_list(), nullptr) << "it has removed itself";
}

// A free light is optional: without one the level still runs and the ambient is still scaled, but
// dark_state() reports nothing in use.
TEST_F(HudDarknessTest, WithEveryLightSlotInUseTheDarknessOnlyDarkensTheAmbient) {
  Context().applied.light_enabled.fill(1);
  Cockpit().request_darkness(0.5f, 1);
  Frames(12);
  const std::shared_ptr<ui::dark_t> shown = Cockpit().darkness.lock();
  EXPECT_EQ(shown->light_slot, -1);
  EXPECT_EQ(Context().applied.ambient, 0xC0403020u);
  EXPECT_FALSE(Cockpit().dark_state().in_use);
  Cockpit().request_darkness(0.0f, 1);
  Frames(30);
  EXPECT_EQ(Context().applied.ambient, kDarkBaseAmbient);
  // The darkness took no slot, so its end must not switch one off that belongs to something else.
  for (const std::int32_t in_use : Context().applied.light_enabled) EXPECT_EQ(in_use, 1) << "no slot was touched";
}

TEST_F(HudDarknessTest, TheDarknessFactorScalesTheLevelAndOneLeavesItUnchanged) {
  const struct {
    float factor;
    D3DCOLOR ambient;
    float colour;
  } cases[] = {{1.0f, 0xC0403020u, -0.5f}, {0.5f, 0xC0604830u, -0.25f}, {0.0f, kDarkBaseAmbient, 0.0f}};
  for (const auto& c : cases) {
    Hud().impl->darkness_factor = c.factor;
    Cockpit().request_darkness(0.5f, 1);
    Frames(12);
    const std::shared_ptr<ui::dark_t> shown = Cockpit().darkness.lock();
    EXPECT_EQ(shown->level, 0.5) << c.factor;
    EXPECT_EQ(Context().applied.ambient, c.ambient) << c.factor;
    if (c.colour != 0.0f) EXPECT_FLOAT_EQ(shown->light.Diffuse.g, c.colour) << c.factor;
    else EXPECT_EQ(shown->light_slot, -1) << "a factor of 0 takes no slot";
    Cockpit().request_darkness(0.0f, 1);
    // The fade-out and removal take 26 frames, so the next case starts with a new darkness.
    Frames(30);
  }
}

// The ambient has to be worked out from the undarkened value on each frame. Scaling the last
// result again would sink it further with every frame, and more so at 60 than at 30.
TEST_F(HudDarknessTest, TheHeldAmbientIsTheSameAtThirtyAndAtSixtyFramesASecond) {
  Context().loaded.ambient = Context().applied.ambient = 0xFF808080u;
  for (const double frame : {1.0 / 30.0, 1.0 / 60.0}) {
    Cockpit().request_darkness(0.6f, 1);
    Frames(static_cast<int>(3.0 / frame), frame);
    EXPECT_EQ(Context().applied.ambient, 0xFF333333u) << frame;
    Cockpit().request_darkness(0.0f, 1);
    Frames(static_cast<int>(2.0 / frame), frame);
    EXPECT_EQ(Context().applied.ambient, 0xFF808080u) << frame;
  }
}

// ---- The HUD loss ----

TEST_F(HudDarknessTest, AnImmediateLossShowsLostPanelsOnTheNextFrameAndAnImmediateEndRestoresThem) {
  SetUpDrawers();
  ui::cockpit_t& cockpit = Cockpit();
  cockpit.show_loss(true, true);
  Frames(1);
  EXPECT_EQ(cockpit.loss_ratio(), 0.0);
  EXPECT_EQ(cockpit.pc_drawer->opacity, 0.0);
  EXPECT_EQ(cockpit.mp_drawer->opacity, 0.0);
  EXPECT_EQ(cockpit.tp_drawer->opacity, 0.0);
  cockpit.show_loss(false, true);
  // Even an immediate end reaches the panels on the next frame, so right after the call they are
  // still faded.
  EXPECT_LT(cockpit.pc_drawer->opacity, 1.0);
  Frames(1);
  EXPECT_EQ(cockpit.pc_drawer->opacity, 1.0);
  EXPECT_EQ(cockpit.tp_drawer->opacity, 1.0);
  EXPECT_TRUE(cockpit.loss.expired()) << "the loss is gone";
  EXPECT_EQ(cockpit.loss_ratio(), 1.0);
  cockpit.show_loss(false, false);  // nothing to end
  EXPECT_TRUE(cockpit.loss.expired());
}

TEST_F(HudDarknessTest, ALossFadesOverHalfASecondAndASecondStartKeepsOneToken) {
  SetUpDrawers();
  ui::cockpit_t& cockpit = Cockpit();
  cockpit.show_loss(true, false);
  // The cockpit only holds the loss weakly; this pointer lets the test look at it after it has
  // left its list.
  const std::shared_ptr<ui::loss_t> loss = cockpit.loss.lock();
  const std::shared_ptr<const int> token = loss->token;
  cockpit.show_loss(true, false);
  EXPECT_EQ(loss->token, token);
  EXPECT_EQ(ui::suppression_tokens().size(), 1u);
  // A fade of half a second moves the ratio by 0.125 a frame: four frames down to 0.5, then three
  // back up to 0.875.
  Frames(4);
  EXPECT_EQ(cockpit.loss_ratio(), 0.5);
  EXPECT_EQ(cockpit.mp_drawer->opacity, 0.5);
  cockpit.show_loss(false, false);  // one end is enough
  EXPECT_FALSE(loss->token);
  Frames(3);
  EXPECT_EQ(cockpit.loss_ratio(), 0.875);
  cockpit.show_loss(true, false);  // again while it fades back: the same loss, a new token
  EXPECT_EQ(cockpit.loss.lock(), loss);
  EXPECT_TRUE(loss->token);
  // Seven frames already bring 0.875 to 0; the eighth shows that it stays there.
  Frames(8);
  EXPECT_EQ(cockpit.loss_ratio(), 0.0);
  cockpit.show_loss(false, false);
  Frames(8);
  EXPECT_EQ(cockpit.pc_drawer->opacity, 1.0);
  EXPECT_EQ(loss->holder_list(), nullptr);
}

TEST_F(HudDarknessTest, TheFootersOfMarkersTwelveAndThirteenLoseTheirGaugeUntilNoLossTokenLives) {
  std::vector<std::shared_ptr<ui::footer_t>> footers;
  for (const auto& [unit, marker] : {std::pair{1, 12}, std::pair{2, 13}, std::pair{3, 6}}) {
    const auto actor = Add(unit, 2, unit, 1);
    ASSERT_TRUE(actor);
    actor->marker_state.marker = marker;
    actor->footer_hp(0, 10.0, 20.0);
    footers.push_back(actor->footer_overlay);
    ASSERT_TRUE(footers.back() && footers.back()->hp);
    footers.back()->hp->update(*footers.back(), marker);
  }
  Cockpit().show_loss(true, false);
  // The start suppresses the footers at once, with no frame in between. Marker 6 is the
  // counterexample that keeps its gauge.
  EXPECT_TRUE(footers[0]->suppressed && footers[1]->suppressed);
  EXPECT_FALSE(footers[0]->hp->visible());
  EXPECT_FALSE(footers[2]->suppressed);
  Cockpit().show_loss(false, false);
  // Ending the loss only drops its token; each footer finds that out in its own update.
  for (const auto& footer : footers) footer->update();
  EXPECT_FALSE(footers[0]->suppressed || footers[1]->suppressed) << "they show themselves again";
}

TEST_F(HudDarknessTest, ADpGaugeMadeDuringALossStartsAtTheRatioAndAnAllyPanelAtOne) {
  SetUpDrawers();
  ui::cockpit_t& cockpit = Cockpit();
  cockpit.show_loss(true, false);
  Frames(4);  // ratio 0.5
  cockpit.add_valet_panel(3, 4, false, 60.0, 80.0);
  cockpit.relocate_valets(true);
  const std::shared_ptr<ui::dp_drawer_t> dp = cockpit.dp_drawer.lock();
  const std::shared_ptr<ui::vl_drawer_t> first = cockpit.find_valet(3);
  ASSERT_TRUE(dp && first);
  EXPECT_EQ(dp->opacity, 0.5);
  EXPECT_EQ(first->opacity, 1.0);
  // The ally panel starts at 1 and follows only when the ratio is passed on again, here with the
  // step from 0.5 to 0.375.
  Frames(1);
  EXPECT_EQ(first->opacity, 0.375) << "it takes the ratio at the next update";
  EXPECT_EQ(dp->opacity, 0.375);
  Frames(6);  // lost
  cockpit.add_valet_panel(5, 2, false, 10.0, 40.0);
  const std::shared_ptr<ui::vl_drawer_t> second = cockpit.find_valet(5);
  ASSERT_TRUE(second);
  Frames(2);
  EXPECT_EQ(second->opacity, 1.0) << "no update while the ratio stays at 0";
  cockpit.show_loss(false, false);
  // The ratio moves again, from 0 to 0.125, and that change reaches the late panel too.
  Frames(1);
  EXPECT_EQ(second->opacity, 0.125);
  EXPECT_EQ(first->opacity, 0.125);
}

}  // namespace
