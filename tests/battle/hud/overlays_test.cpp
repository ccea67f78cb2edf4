// The screen overlays as the cockpit shows them, on frames of the rig's scene: the scope's tokens,
// sizes, fades and layout; the alert's pulse and alarms; the silence with the sound mute's
// limits and music volumes; the miasma's levels from the battle configuration.
#include "battle/hud/overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "battle/hud/cockpit_fixture.h"
#include "core/sound/sound_player.h"
#include "device/d3d/shell_globals.h"
#include "gui/widget/image_box.h"
#include "script/sound/story_music.h"

namespace {

namespace ui = tovrane::Interface;

constexpr double kOverlayFrame = 1.0 / 64.0;  // exact in binary: times add up without error

// Adds to the cockpit's fixture the state that overlays reach outside the cockpit: the screen's
// rectangle and scale, the volume limits and the music. It is shared by the process, so a test
// that left it changed would alter the next one's layout or volumes.
class HudOverlayTest : public cockpit_fixture::CockpitTest {
 protected:
  void SetUp() override {
    CockpitTest::SetUp();
    saved_rect_ = tovrane::ShellGlobals().ScreenRect;
    saved_scale_ = tovrane::ShellState().screen_scale;
    tovrane::test::ResetVolumeLimits();
    tovrane::script::test::ResetMusic();
  }
  // The base goes first, so whatever its teardown still changes in volumes or music is cleared by
  // the resets after it.
  void TearDown() override {
    CockpitTest::TearDown();
    tovrane::ShellGlobals().ScreenRect = saved_rect_;
    tovrane::ShellState().screen_scale = saved_scale_;
    tovrane::test::ResetVolumeLimits();
    tovrane::VolumeLevels() = {};
    tovrane::script::test::ResetMusic();
  }

  // At the default length 64 frames make one second, so the frame counts below can be read as
  // exact times. Tests that land on the very frame of a change rely on this.
  void Frames(int count, double seconds = kOverlayFrame) {
    for (int i = 0; i < count; ++i) Step(seconds);
  }
  // How often a sound of that name was asked for.
  std::size_t Played(const std::u16string& name) const {
    // Counts requests recorded by the rig's sound stand, whether or not the volume would have let
    // them be heard.
    std::size_t count = 0;
    for (const auto& play : rig_->sounds.plays)
      if (play.name == name) ++count;
    return count;
  }
  static tovrane::draw::state_t FullAlpha() { return {}; }

 private:
  RECT saved_rect_{};
  double saved_scale_ = 1.0;
};

// ---- The scope ----

TEST_F(HudOverlayTest, TwoTokensOfOneSizeKeepTheScopeOpenUntilBothAreDropped) {
  // Holding a token is what counts, not the number in it. The scope does not own its tokens, so
  // resetting the test's pointer releases one.
  auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
  Cockpit().show_scope(2, first, false);
  Cockpit().show_scope(2, second, false);
  const std::weak_ptr<ui::scope_t> watched = Cockpit().scope;
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->holders.size(), 2u);
  EXPECT_EQ(watched.lock()->alpha, 0.0);
  // Each frame adds 3/64, so 21 frames reach 63/64 and the 22nd would pass 1 and is held there.
  Frames(22);  // 3 a second: a third of a second to full strength
  EXPECT_EQ(watched.lock()->alpha, 1.0);
  second.reset();
  Frames(30);
  ASSERT_FALSE(watched.expired());
  EXPECT_EQ(watched.lock()->alpha, 1.0) << "the first token still keeps it";
  first.reset();
  // On the way down 21 frames leave 1 - 63/64 = 1/64, so the scope is still there; the next frame
  // takes it to zero and removes it.
  Frames(21);
  ASSERT_FALSE(watched.expired());
  EXPECT_DOUBLE_EQ(watched.lock()->alpha, 1.0 / 64.0);
  Frames(1);
  EXPECT_TRUE(watched.expired());
}

TEST_F(HudOverlayTest, AnotherSizeFadesTheFirstOutWhileTheSecondFadesIn) {
  auto small = std::make_shared<int>(1), large = std::make_shared<int>(2);
  Cockpit().show_scope(1, small, true);
  const std::weak_ptr<ui::scope_t> first = Cockpit().scope;
  // The token for the small scope is still alive here. It is the request for another size that
  // empties the old scope's holders and starts its fade.
  Cockpit().show_scope(3, large, false);
  const std::weak_ptr<ui::scope_t> second = Cockpit().scope;
  ASSERT_NE(first.lock(), second.lock());
  EXPECT_TRUE(first.lock()->holders.empty()) << "the old scope lost its holders";
  Frames(10);
  ASSERT_FALSE(first.expired());
  EXPECT_DOUBLE_EQ(first.lock()->alpha, 1.0 - 30.0 / 64.0);
  EXPECT_DOUBLE_EQ(second.lock()->alpha, 30.0 / 64.0);
  // Both draw meanwhile: each gives its vertices its own strength.
  first.lock()->draw(FullAlpha());
  second.lock()->draw(FullAlpha());
  EXPECT_EQ(first.lock()->vertices[0].diffuse, 0x33000000u);   // trunc(0x60 x 34 / 64)
  EXPECT_EQ(second.lock()->vertices[0].diffuse, 0x2D000000u);  // trunc(0x60 x 30 / 64)
  // 22 frames in all: the first scope had 34/64 left, and 12 frames take away 36/64.
  Frames(12);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(second.lock()->alpha, 1.0);
  EXPECT_EQ(second.lock()->size_level, 3);
}

TEST_F(HudOverlayTest, AnImmediateScopeShowsFullStrengthInItsFirstFrameAndStillFadesOverAThird) {
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(0, token, true);
  // The test's own pointer keeps the object alive after it has left the scene, so removal is seen
  // by its holder list becoming null and not by an expired pointer.
  const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
  scope->draw(FullAlpha());
  for (const auto& vertex : scope->vertices) EXPECT_EQ(vertex.diffuse, 0x60000000u);
  tovrane::draw::state_t half;
  // The strength of the drawing state multiplies the scope's own: 0x60 x 1 x 0.5 = 0x30.
  half.alpha = 0.5;
  scope->draw(half);
  EXPECT_EQ(scope->vertices[5].diffuse, 0x30000000u);
  token.reset();
  Frames(21);
  EXPECT_GT(scope->alpha, 0.0);
  EXPECT_EQ(scope->holder_list(), &rig_->core().holder_list());
  Frames(1);
  EXPECT_EQ(scope->holder_list(), nullptr) << "faded out over a third of a second";
}

TEST_F(HudOverlayTest, AScopeAtNoStrengthDrawsNothing) {
  // Without the immediate flag the scope starts at strength 0, and no frame is stepped before the
  // draw.
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(1, token, false);
  const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
  scope->draw(FullAlpha());
  EXPECT_EQ(scope->vertices[0].diffuse, 0u);
}

TEST_F(HudOverlayTest, SizeLevelsOutsideZeroToFourTakeTheSmallestAndTheLargestHole) {
  tovrane::ShellState().screen_scale = 1.5;
  struct size_case_t {
    std::int32_t level;
    float half_width, half_height, fraction;
  };
  // Half sizes are in pixels at scale 1.5, so level 0 is 80 x 1.5 = 120. The centre's height moves
  // from 0.43 to 0.5 of the screen in four steps of 0.0175. Levels -3 and 7 repeat the rows of 0
  // and 4.
  const size_case_t cases[] = {
      {-3, 120.0f, 120.0f, 0.43f},   {0, 120.0f, 120.0f, 0.43f},         {1, 210.0f, 210.0f, 0.4475f},
      {2, 330.0f, 289.8f, 0.465f},   {3, 468.0f, 363.87f, 0.4825f},      {4, 624.0f, 432.0f, 0.5f},
      {7, 624.0f, 432.0f, 0.5f},
  };
  for (const size_case_t& c : cases) {
    auto token = std::make_shared<int>(0);
    Cockpit().show_scope(c.level, token, true);
    const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
    EXPECT_FLOAT_EQ(scope->half_width, c.half_width) << c.level;
    EXPECT_FLOAT_EQ(scope->half_height, c.half_height) << c.level;
    EXPECT_EQ(scope->fraction_y, c.fraction) << c.level;
    EXPECT_EQ(scope->fraction_x, 0.5f);
  }
}

TEST_F(HudOverlayTest, TheLayoutSurroundsAPixelCentredHoleWithCellsToTheScreensEdges) {
  // The rectangle does not start at (0, 0), so a layout that forgot the screen's corner would
  // fail.
  tovrane::ShellGlobals().ScreenRect = {100, 50, 1380, 770};
  tovrane::ShellState().screen_scale = 80.5 / 80.0;  // half sizes of 80.5: halves round away from zero
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(0, token, true);
  const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
  // Centre (740, 50 + 720 x 0.43 = 359.6).
  const float columns[4] = {99.5f, 659.5f, 820.5f, 1379.5f};
  // Edges are rounded to whole pixels and then moved back by half a pixel. 359.6 - 80.5 = 279.1
  // gives 279 and so 278.5; 359.6 + 80.5 = 440.1 gives 440 and so 439.5. Across, 740 - 80.5 =
  // 659.5 rounds up to 660 and gives 659.5.
  const float rows[4] = {49.5f, 278.5f, 439.5f, 769.5f};
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      const ui::scope_t::vertex_t& vertex = scope->vertices[4 * row + column];
      EXPECT_FLOAT_EQ(vertex.x, columns[column]) << row << " " << column;
      EXPECT_FLOAT_EQ(vertex.y, rows[row]) << row << " " << column;
      // Texture coordinates change only between the two middle columns and rows. The picture fills
      // the hole's cell, and the cells around it stretch its edge out to the screen's edges.
      EXPECT_EQ(vertex.u, column < 2 ? 0.0f : 1.0f);
      EXPECT_EQ(vertex.v, row < 2 ? 0.0f : 1.0f);
      EXPECT_EQ(vertex.z, 0.0f);
      EXPECT_EQ(vertex.rhw, 1.0f);
    }
  }
  // A hole wider than the screen keeps its own edges outside it.
  ui::scope_t::vertices_t moved{};
  // The hole now reaches from 40 to 1440, wider than the screen on both sides. With the offset of
  // 10 its edges are 50 and 1450, less half a pixel, and the outer columns must go there instead
  // of stopping at 99.5 and 1379.5.
  scope->half_width = 700.0f;
  scope->lay_out(moved, 10.0f, 0.0f);
  EXPECT_FLOAT_EQ(moved[0].x, 49.5f);
  EXPECT_FLOAT_EQ(moved[3].x, 1449.5f);
}

TEST_F(HudOverlayTest, ARestingRegardWithoutOffsetDrawsTheStaticLayoutWithoutAMovingOne) {
  const auto actor = Add(1, 2, 4, 4);
  ASSERT_TRUE(actor);
  Hud().impl->regard = actor;
  // Makes sure the idle case is the one under test; without it the draws below could pass by way
  // of a zero offset.
  ASSERT_TRUE(Hud().impl->regard_idle());
  auto token = std::make_shared<int>(0);
  Cockpit().show_scope(2, token, true);
  const std::shared_ptr<ui::scope_t> scope = Cockpit().scope.lock();
  for (int i = 0; i < 3; ++i) {
    scope->draw(FullAlpha());
    Frames(1);
  }
  // The second layout is made when an offset calls for it, so a null pointer shows that the static
  // vertices were drawn.
  EXPECT_FALSE(scope->moving);
  Hud().impl->regard.reset();  // no longer resting: the offset is asked for, and it is zero
  scope->draw(FullAlpha());
  EXPECT_FALSE(scope->moving);
}

// ---- The alert ----

TEST_F(HudOverlayTest, AKeptAlertPulsesWithAPeriodOfFourAndAQuarterSeconds) {
  // One pulse is 0.75 s of fading in, 0.5 s held, 1.5 s of fading out and 1.5 s hidden, 4.25 s in
  // all. States 0 to 3 stand for these in order, and the frame counts below stop on their borders.
  Cockpit().show_alert(true);
  const std::shared_ptr<ui::alert_t> alert = Cockpit().alert.lock();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->picture->alpha(), 0.0);
  EXPECT_EQ(alert->picture->image_id(), ui::alert_image);
  EXPECT_EQ(alert->picture->priority(), ui::alert_priority);
  Frames(24);  // 0.375 s
  EXPECT_DOUBLE_EQ(alert->picture->alpha(), 0.5);
  Frames(24);  // 0.75 s: held
  EXPECT_EQ(alert->state, 1);
  EXPECT_EQ(alert->picture->alpha(), 1.0);
  Frames(32);  // 1.25 s: fading out
  EXPECT_EQ(alert->state, 2);
  Frames(48);  // 2 s
  EXPECT_DOUBLE_EQ(alert->picture->alpha(), 0.5);
  Frames(48);  // 2.75 s: hidden
  EXPECT_EQ(alert->state, 3);
  EXPECT_EQ(alert->picture->alpha(), 0.0);
  // The time starts again from 0 with the new pulse, so no remainder is carried from one pulse
  // into the next.
  Frames(96);  // 4.25 s: the next pulse begins
  EXPECT_EQ(alert->state, 0);
  EXPECT_EQ(alert->elapsed, 0.0);
  Frames(48);
  EXPECT_EQ(alert->state, 1);
}

TEST_F(HudOverlayTest, ReleasedWhileHeldTheAlertFadesAtOnceAndReleasedWhileHiddenItGoesAtOnce) {
  Cockpit().show_alert(true);
  std::weak_ptr<ui::alert_t> alert = Cockpit().alert;
  // Two frames into the held part, which would go on for 30 more. The release must cut it short at
  // the next frame.
  Frames(50);
  ASSERT_EQ(alert.lock()->state, 1);
  Cockpit().show_alert(false);
  Frames(1);
  EXPECT_EQ(alert.lock()->state, 2);
  // With the frame that follows, 96 frames or 1.5 s of fading: the release shortens the hold but
  // not the fade.
  Frames(95);
  ASSERT_FALSE(alert.expired());
  EXPECT_GT(alert.lock()->picture->alpha(), 0.0);
  Frames(1);  // 1.5 s of fading
  EXPECT_EQ(alert.lock()->state, 3);
  // Once hidden and no longer kept, the alert removes itself on its next step instead of waiting
  // out the hidden part.
  Frames(1);
  EXPECT_TRUE(alert.expired());

  Cockpit().show_alert(true);
  alert = Cockpit().alert;
  // 176 frames are 2.75 s, the end of the fade-out; ten more put the release well inside the
  // hidden part.
  Frames(48 + 32 + 96 + 10);
  ASSERT_EQ(alert.lock()->state, 3);
  Cockpit().show_alert(false);
  Frames(1);
  EXPECT_TRUE(alert.expired());
}

TEST_F(HudOverlayTest, TheAlertSoundsItsStartOnceAndItsAlarmAtTwoSecondsAndEveryTwelveWhileKept) {
  Cockpit().show_alert(true);
  Cockpit().show_alert(true);  // kept already: neither its sounds nor its pulse restart
  // Six frames are 0.094 s and seven are 0.109 s, so the start sound is due between them and not
  // on the frame of the show.
  Frames(6);
  EXPECT_EQ(Played(u"ef026"), 0u);
  Frames(1);  // 0.109 s
  EXPECT_EQ(Played(u"ef026"), 1u);
  // Together with the seven frames before, this stops one frame short of 128, so the next one
  // lands exactly on 2 s.
  Frames(128 - 7 - 1);
  EXPECT_EQ(Played(u"sc700"), 0u);
  Frames(1);  // 2 s
  EXPECT_EQ(Played(u"sc700"), 1u);
  Frames(12 * 64 - 1);
  EXPECT_EQ(Played(u"sc700"), 1u);
  Frames(1);  // 14 s
  EXPECT_EQ(Played(u"sc700"), 2u);
  Cockpit().show_alert(false);
  // Thirty seconds would hold at least two more alarms if the release did not stop them.
  Frames(30 * 64);
  EXPECT_EQ(Played(u"sc700"), 2u) << "no alarm after the release";
  EXPECT_EQ(Played(u"ef026"), 1u);
  EXPECT_TRUE(Cockpit().alert.expired());
}

TEST_F(HudOverlayTest, AShowDuringTheFadeOutRearmsTheSameAlert) {
  Cockpit().show_alert(true);
  const std::shared_ptr<ui::alert_t> alert = Cockpit().alert.lock();
  // Inside the held part, so the release starts a fade-out and the object is still alive when it
  // is shown again.
  Frames(60);
  Cockpit().show_alert(false);
  Frames(10);
  Cockpit().show_alert(true);
  EXPECT_EQ(Cockpit().alert.lock(), alert);
  EXPECT_TRUE(alert->keep);
  // The same alert is used, but its start delay runs anew: seven frames after the second show the
  // start sound comes a second time.
  Frames(7);
  EXPECT_EQ(Played(u"ef026"), 2u) << "each start sounds once";
}

// ---- The silence and the sound mute ----

TEST_F(HudOverlayTest, TwoSilencesShareOneMuteTokenAndTheMusicFadesOutAndBackOverASecondEach) {
  // The recorded volumes are shares of this level; at full volume they show the mute's limit
  // directly.
  tovrane::VolumeLevels().music = tovrane::kFullVolume;
  ui::test::RecordCockpitCalls calls;
  Cockpit().show_anacoustic(true);
  Cockpit().show_anacoustic(true);
  const std::shared_ptr<ui::anacoustic_t> silence = Cockpit().anacoustic.lock();
  ASSERT_TRUE(silence && silence->mute);
  // Asking for a token while one lives returns that same token, so both silences and this test
  // share one mute.
  EXPECT_EQ(ui::sound_mute_t::acquire(rig_->core()), silence->mute) << "one token while it lives";
  EXPECT_EQ(silence->picture->priority(), ui::anacoustic_priority);

  // Drops the calls recorded by the two shows, so the comparison below sees the volumes alone.
  calls.calls.clear();
  Frames(64);
  std::vector<std::string> expected;
  // The limit falls by 1/64 a frame and the result is cut to a whole number: the first is 63/64 x
  // 10000 = 9843.75, recorded as 9843.
  for (int k = 1; k <= 64; ++k)
    expected.push_back("music volume " + std::to_string(static_cast<int>((1.0 - k / 64.0) * 10000.0)));
  EXPECT_EQ(calls.calls, expected) << "one volume a frame until the music is silent";
  calls.calls.clear();
  Frames(10);
  EXPECT_TRUE(calls.calls.empty());
  EXPECT_EQ(tovrane::script::last_music_volume(), 0);
  tovrane::sound::play(u"se001", 1.0f, 0.0f);
  EXPECT_EQ(rig_->sounds.plays.back().sound_level, 0) << "the other sounds are cut";

  // One release ends the silence although it was shown twice: shows are not counted. The silence
  // lets its token go at once, while the mute itself lives on to bring the music back.
  Cockpit().show_anacoustic(false);
  EXPECT_FALSE(silence->mute);
  calls.calls.clear();
  Frames(1);
  tovrane::sound::play(u"se001", 1.0f, 0.0f);
  EXPECT_EQ(rig_->sounds.plays.back().sound_level, tovrane::kFullVolume) << "and back at once";
  Frames(63);
  ASSERT_EQ(calls.calls.size(), 64u);
  // One frame of the return gives 10000 / 64 = 156.25, cut to 156. The other sounds do not share
  // this fade; they are back after the same single frame.
  EXPECT_EQ(calls.calls[0], "music volume 156");
  EXPECT_EQ(calls.calls.back(), "music volume 10000");
  EXPECT_EQ(tovrane::script::last_music_volume(), tovrane::kFullVolume);
  const tovrane::MasterVolumeState state = tovrane::GetMasterVolumeState();
  EXPECT_FALSE(state.music_limited || state.others_limited) << "the mute has gone with its limits";
}

TEST_F(HudOverlayTest, ASilenceDuringTheMusicsReturnReusesTheMuteWithANewToken) {
  tovrane::VolumeLevels().music = tovrane::kFullVolume;
  Cockpit().show_anacoustic(true);
  Frames(64);
  Cockpit().show_anacoustic(false);
  Frames(32);  // the music halfway back
  // Created this late so that the fades before it are not recorded.
  ui::test::RecordCockpitCalls calls;
  Cockpit().show_anacoustic(true);
  Frames(1);
  // The return had reached 0.5, and one frame down gives 0.484375 or 4843. A fresh mute would have
  // begun at full volume and recorded 9843.
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"show_anacoustic 1", "music volume 4843"}))
      << "it fades out again from where it was";
}

TEST_F(HudOverlayTest, TheEndOfTheCoreGivesTheSoundsAndTheMusicBack) {
  tovrane::VolumeLevels().music = tovrane::kFullVolume;
  Cockpit().show_anacoustic(true);
  // Stops partway through the fade, with the music limited and the silence still shown, so that
  // the cleanup has something to undo.
  Frames(20);
  EXPECT_TRUE(tovrane::GetMasterVolumeState().others_limited);
  // Ends the core with no release and no further frame. The limits must go with it, and the music
  // returns to full at once instead of fading.
  rig_.reset();
  const tovrane::MasterVolumeState state = tovrane::GetMasterVolumeState();
  EXPECT_FALSE(state.music_limited || state.others_limited);
  EXPECT_EQ(tovrane::script::last_music_volume(), tovrane::kFullVolume);
}

// ---- The miasma ----

TEST_F(HudOverlayTest, TheMiasmaLevelIsLimitedToTheConfiguredLevels) {
  // Entry 53 is the number of levels, and the strength of level n is entry 55 + 3n. The target is
  // that strength times 255, cut to a whole number: 0.5 gives 127.5 and so 127.
  struct miasma_case_t {
    const char* name;
    std::map<std::int32_t, double> config;
    std::int32_t index, target;
  };
  // An index past the end takes the last level, and -1, read as unsigned, is past the end too.
  // With a count of 0 the index falls back to 0, so entry 55 gives 51 even though 2 was asked for.
  const miasma_case_t cases[] = {
      {"a level inside", {{53, 3}, {55, 0.2}, {58, 0.5}, {61, 1.0}}, 1, 127},
      {"an index beyond the levels uses the last", {{53, 3}, {55, 0.2}, {58, 0.5}, {61, 1.0}}, 7, 255},
      {"a negative index taken unsigned", {{53, 3}, {55, 0.2}, {58, 0.5}, {61, 1.0}}, -1, 255},
      {"no levels use index 0", {{53, 0}, {55, 0.2}, {58, 0.5}}, 2, 51},
      {"no entries at all", {{40, 1.0}}, 1, 0},
  };
  for (const miasma_case_t& c : cases) {
    WriteConfig(c.config);
    EXPECT_EQ(ui::miasma_target(c.index), c.target) << c.name;
  }
}

TEST_F(HudOverlayTest, AnImmediateMiasmaShowsAtOnceAndAChangeEasesToExactlyItsTarget) {
  WriteConfig({{53, 3}, {55, 0.2}, {58, 0.5}, {61, 1.0}});
  Cockpit().show_miasma(0, true);
  const std::shared_ptr<ui::miasma_t> miasma = Cockpit().miasma.lock();
  ASSERT_TRUE(miasma);
  EXPECT_EQ(miasma->picture->priority(), ui::miasma_priority);
  EXPECT_EQ(miasma->picture->image_id(), ui::miasma_image);
  EXPECT_DOUBLE_EQ(miasma->picture->alpha(), 51.0 / 255.0);
  Cockpit().show_miasma(2, false);
  EXPECT_EQ(Cockpit().miasma.lock(), miasma) << "one miasma";
  double last = miasma->picture->alpha();
  int frames = 0;
  // The limit of 600 frames, ten seconds, turns an easing that does not end into failed checks
  // below instead of a test that hangs.
  while (miasma->updating && frames < 600) {
    Frames(1, 1.0 / 60.0);
    ++frames;
    // Going from 51 up to 255 the strength may pause but not fall back, so an easing that
    // overshoots and returns fails here.
    EXPECT_GE(miasma->picture->alpha(), last);
    last = miasma->picture->alpha();
  }
  EXPECT_GT(frames, 10) << "it eases";
  // Compared exactly: the easing has to finish on the target itself, not merely close to it.
  EXPECT_EQ(miasma->opacity.shown, 255.0);
  EXPECT_EQ(miasma->picture->alpha(), 1.0);
  Frames(30);
  EXPECT_TRUE(Cockpit().miasma.lock()) << "it never removes itself";
}

TEST_F(HudOverlayTest, AMiasmaFirstShownWithoutImmediateTakesItsLevelOnTheNextFrame) {
  WriteConfig({{53, 3}, {55, 0.2}, {58, 0.5}, {61, 1.0}});
  Cockpit().show_miasma(1, false);
  const std::shared_ptr<ui::miasma_t> miasma = Cockpit().miasma.lock();
  EXPECT_EQ(miasma->picture->alpha(), 0.0);
  // There is no earlier level to ease from, so the first frame jumps straight to 127 and the
  // updating ends with it.
  Frames(1);
  EXPECT_DOUBLE_EQ(miasma->picture->alpha(), 127.0 / 255.0);
  EXPECT_FALSE(miasma->updating);
}

}  // namespace
