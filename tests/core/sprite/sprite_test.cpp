// Playing sprites under explicit time steps: one table of playback cases, then the callbacks
// (end, events that destroy a sprite during the list walk), copies, manual sprites, sounds and
// the first frame's bounds.
#include "core/sprite/sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/settings/volume_levels.h"
#include "core/sound/channel_volumes.h"
#include "core/sprite/sprite_fixture.h"
#include "device/sound/direct_sound.h"
#include "platform/sound/dsound.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"

namespace {

using tovrane::ISprite;
using tovrane::SPRITE_LOOP;
using tovrane::SPRITE_MIRROR_X;
using tovrane::SPRITE_PLAYING;

// Plays sprites by handing them time steps in seconds and checks the cell, position, flags and
// callbacks that result. Make writes the sprite file and creates the first sprite, play starts an
// animation by name, and advance steps one sprite while UpdateAllSprites steps the listed ones.
// Sprites made from the same file share their data, which is counted, so the tests must delete
// what they create before the fixture's final checks. This holder does that on scope exit; a
// sprite that a callback destroys is kept as a raw pointer instead, because the holder would
// delete it again.
struct HeldSprite {
  ISprite* sprite;
  ~HeldSprite() { delete sprite; }
  ISprite* operator->() const { return sprite; }
};

struct PlaybackCase {
  const char* name;
  const char* magic;
  const char* script;
  std::uint32_t flags;
  std::vector<double> steps;
  int cell;
  float x;  // position.x (2D) or position_3d.z (3D)
  bool playing;
};

class PlaybackTest : public SpriteTest, public ::testing::WithParamInterface<PlaybackCase> {};

// An answer of 1 from advance means the sprite still exists and the next step may use it.
// Positions are compared exactly, which works because the moves in the table come out as values a
// float holds exactly.
TEST_P(PlaybackTest, EndsOnItsCellAndPlace) {
  const PlaybackCase& c = GetParam();
  const HeldSprite sprite{Make(c.magic, {{"anim", c.script}})};
  ASSERT_NE(sprite.sprite, nullptr);
  ASSERT_EQ(sprite->play("anim", c.flags, 0.0), 1);
  for (const double step : c.steps) EXPECT_EQ(sprite->advance(step), 1);
  EXPECT_EQ(sprite->cell, c.cell);
  EXPECT_EQ(sprite->data->is_3d ? sprite->position_3d.z : sprite->position.x, c.x);
  EXPECT_EQ((sprite->flags & SPRITE_PLAYING) != 0, c.playing);
}

constexpr std::uint32_t kPlay = SPRITE_PLAYING;
constexpr std::uint32_t kLoop = SPRITE_PLAYING | SPRITE_LOOP;

// With 20 ms frames, 50 ms passes two frames and shows cell 3, and 90 ms wraps past the 80 ms run
// to cell 1 again. A 2D move is divided in whole numbers over the pattern's frames, 10 / 4 = 2,
// and counts once per cell shown, so cell 4 stands at 8. In 3D the division keeps fractions: 3 / 2
// = 1.5 twice gives 3. The two looping rows without length must return rather than loop forever;
// p1,2! has no words although its counts say 40 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackTest,
    ::testing::Values(
        PlaybackCase{"FirstCellRightAfterStart", "SPA2", "p1-4", kLoop, {}, 1, 0.0f, true},
        PlaybackCase{"ThirdCellAfterFiftyMs", "SPA2", "p1-4", kLoop, {0.05}, 3, 0.0f, true},
        PlaybackCase{"OneSecondWithoutLoopStopsOnTheLastCell", "SPA2", "p1-4", kPlay, {1.0}, 4, 0.0f, false},
        PlaybackCase{"LoopStartsOver", "SPA2", "p1-4", kLoop, {0.09}, 1, 0.0f, true},
        PlaybackCase{
            "MoveOfTenOverFourFramesMovesTwoEach", "SPA2", "p1-4m10,0", kLoop, {0.02, 0.02, 0.03}, 4, 8.0f, true},
        PlaybackCase{"MirroredMoveGoesLeft", "SPA2", "p1-4m10,0", kLoop | SPRITE_MIRROR_X, {0.07}, 4, -8.0f, true},
        PlaybackCase{"MoveCarriesIntoTheNextPattern", "SPA2", "p1-4m40,0p5-6", kLoop, {0.05, 0.06}, 6, 60.0f, true},
        PlaybackCase{"MoveWithoutPatternIsAZeroStep", "SPA2", "m10,0p1-2", kLoop, {0.03}, 2, 0.0f, true},
        PlaybackCase{"MoveIn3DMovesTheWorldPosition", "SPX3", "p1-2m1,2,3", kLoop, {0.03}, 2, 3.0f, true},
        PlaybackCase{"StepOfZeroChangesNothing", "SPA2", "p1-4", kLoop, {0.0, 0.0}, 1, 0.0f, true},
        PlaybackCase{"LoopingZeroLengthAnimationReturns", "SPA2", "s0p1-3", kLoop, {1.0}, 3, 0.0f, true},
        PlaybackCase{"LoopingEmptyAnimationReturns", "SPA2", "p1,2!", kLoop, {1.0, 0.5}, -1, 0.0f, true},
        PlaybackCase{"FrameTimeOfFifty", "SPA2", "s50p1-4", kLoop, {0.12}, 3, 0.0f, true}),
    [](const ::testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

// The lookup ignores case, and animation_name takes the spelling stored in the file. Of the 50 ms,
// two frames use 40 and the remaining 10 stay on the clock for the next step.
TEST_F(SpriteTest, StartAndFiftyMsLeaveTenOnTheFrameClock) {
  const HeldSprite sprite{Make("SPA2", {{"WALK", "p1-4"}})};
  ASSERT_NE(sprite.sprite, nullptr);
  ASSERT_EQ(sprite->play("walk", kLoop, 0.0), 1);
  EXPECT_EQ(sprite->animation_name, "WALK");
  EXPECT_EQ(sprite->speed, 1.0f);
  sprite->advance(0.05);
  EXPECT_EQ(sprite->cell, 3);
  EXPECT_NEAR(sprite->frame_clock, 0.01, 1e-9);
  EXPECT_EQ(sprite->play("missing", kLoop, 0.0), 0);
  EXPECT_EQ(sprite->cell, 3) << "an unknown name keeps what plays";
}

// Shared between a test and its callbacks through the context pointer, so it must outlive the last
// step of the sprite. The answer is what RecordEvent returns, where 0 asks for the sprite to be
// destroyed.
struct SpriteCalls {
  int ends = 0;
  double overrun = 0.0;
  std::vector<int> events;
  int answer = 1;
  ISprite* victim = nullptr;
};

int CountEnd(ISprite*, double overrun, void* context) {
  auto* calls = static_cast<SpriteCalls*>(context);
  ++calls->ends;
  calls->overrun = overrun;
  return 1;
}

int RecordEvent(ISprite*, std::uint8_t event, void* context) {
  auto* calls = static_cast<SpriteCalls*>(context);
  calls->events.push_back(event);
  // The pointer is cleared before the delete, so a later event finds null and cannot delete the
  // same sprite twice.
  if (calls->victim) delete std::exchange(calls->victim, nullptr);
  return calls->answer;
}

// Without the loop flag the animation ends after 4 x 20 = 80 ms, and the callback is told how much
// of the step was left: 1.0 - 0.08 = 0.92 seconds.
TEST_F(SpriteTest, OneSecondThroughTheAnimationCallsTheEndOnceWithTheOverrun) {
  const HeldSprite sprite{Make("SPA2", {{"a", "p1-4"}})};
  ASSERT_NE(sprite.sprite, nullptr);
  SpriteCalls calls;
  sprite->end_callback = CountEnd;
  sprite->end_context = &calls;
  sprite->play("a", kPlay, 0.0);
  EXPECT_EQ(sprite->advance(1.0), 1);
  EXPECT_EQ(calls.ends, 1);
  EXPECT_NEAR(calls.overrun, 0.92, 1e-9);
  EXPECT_EQ(sprite->cell, 4);
  EXPECT_EQ(sprite->flags & SPRITE_PLAYING, 0u);
  EXPECT_EQ(sprite->advance(1.0), 1);
  EXPECT_EQ(calls.ends, 1) << "a stopped sprite stays stopped";
}

TEST_F(SpriteTest, AnEventAnsweringZeroDestroysTheSprite) {
  // Held as a raw pointer, because advance itself deletes the sprite once the callback answers 0.
  ISprite* const sprite = Make("SPA2", {{"a", "p1b2"}});
  ASSERT_NE(sprite, nullptr);
  SpriteCalls calls;
  calls.answer = 0;
  sprite->event_callback = RecordEvent;
  sprite->event_context = &calls;
  sprite->play("a", kLoop, 0.0);
  EXPECT_EQ(tovrane::core::test::ListedSpriteCount(), 1u);
  // The event sits between the cells, so it is reached when the first frame's 20 ms are over. The
  // letter b arrives as 1.
  EXPECT_EQ(sprite->advance(0.03), 0);  // the sprite is gone: nothing of it is read here on
  EXPECT_EQ(calls.events, std::vector<int>{1});
  EXPECT_EQ(tovrane::core::test::ListedSpriteCount(), 0u);
}

// The sprites are listed in the order killer, victim, survivor, so the killer's event removes the
// very sprite the walk would visit next. A walk that had already fetched that neighbour would go
// on through freed memory.
TEST_F(SpriteTest, ACallbackDestroyingAnotherSpriteLeavesTheWalkSound) {
  ISprite* const killer = Make("SPA2", {{"a", "p1c2"}, {"b", "p1-4"}});
  ASSERT_NE(killer, nullptr);
  ISprite* const victim = ISprite::create(u"anim", 1);
  const HeldSprite survivor{ISprite::create(u"anim", 1)};
  SpriteCalls calls;
  calls.victim = victim;
  killer->event_callback = RecordEvent;
  killer->event_context = &calls;
  killer->play("a", kLoop, 0.0);
  victim->play("b", kLoop, 0.0);
  survivor->play("b", kLoop, 0.0);
  tovrane::UpdateAllSprites(0.03);
  EXPECT_EQ(calls.events, std::vector<int>{2});
  EXPECT_EQ(tovrane::core::test::ListedSprites(), (std::vector<ISprite*>{killer, survivor.sprite}));
  EXPECT_EQ(killer->cell, 2);
  EXPECT_EQ(survivor->cell, 2) << "the walk goes on past the destroyed sprite";
  // A sprite destroying itself in the walk.
  calls.answer = 0;
  // The victim pointer is null by now, so this event just records and answers 0. The killer is
  // deleted during the walk and may not be read after it.
  killer->play("a", kLoop, 0.0);
  tovrane::UpdateAllSprites(0.03);
  EXPECT_EQ(tovrane::core::test::ListedSpriteCount(), 1u);
  EXPECT_EQ(survivor->cell, 3);
}

// Calls play from inside the advance of the same sprite, which replaces the animation, cell and
// clocks that advance is working with. The answer 1 keeps the sprite alive.
int RestartOnEvent(ISprite* sprite, std::uint8_t, void*) {
  sprite->play("b", kLoop, 0.0);
  return 1;
}

// The event comes after 20 of the 50 ms. The other 30 ms are dropped with the old clocks, which is
// why the cell stays at 8 with the clock at 0 instead of running on to 9.
TEST_F(SpriteTest, AnEventCallbackMayStartAnotherAnimation) {
  const HeldSprite sprite{Make("SPA2", {{"a", "p1c2-4"}, {"b", "p7-9"}})};
  sprite->event_callback = RestartOnEvent;
  sprite->play("a", kLoop, 0.0);
  // The event restarts at cell 7 with fresh clocks; the frame being stepped then shows cell 8.
  EXPECT_EQ(sprite->advance(0.05), 1);
  EXPECT_EQ(sprite->animation_name, "b");
  EXPECT_EQ(sprite->cell, 8);
  EXPECT_EQ(sprite->frame_clock, 0.0);
  sprite->advance(0.03);
  EXPECT_EQ(sprite->cell, 9);
}

// A manual sprite is left out of the time step but not out of the reset of drawn. The second
// sprite can be created by name because Make has already written the file.
TEST_F(SpriteTest, AStepOfZeroOnlyClearsDrawnAndManualSpritesKeepTheirCell) {
  const HeldSprite sprite{Make("SPA2", {{"a", "p1-4"}})};
  const HeldSprite manual{ISprite::create(u"anim", 1)};
  sprite->play("a", kLoop, 0.0);
  manual->play("a", kLoop, 0.0);
  manual->manual = 1;
  sprite->drawn = manual->drawn = 1;
  tovrane::UpdateAllSprites(0.0);
  EXPECT_EQ(sprite->drawn, 0);
  EXPECT_EQ(manual->drawn, 0);
  EXPECT_EQ(sprite->cell, 1);
  tovrane::UpdateAllSprites(0.05);
  EXPECT_EQ(sprite->cell, 3);
  EXPECT_EQ(manual->cell, 1);
}

// The pattern moves 8 / 4 = 2 per cell, so three cells shown give 6 and the fourth gives 8. The
// copy is constructed with id 2, and copy_to gives it the fresh id 3 instead of the source's id.
TEST_F(SpriteTest, ACopyInMidAnimationGoesOnFromTheSameCell) {
  const HeldSprite sprite{Make("SPA2", {{"a", "p1-4m8,0"}})};
  sprite->play("a", kLoop, 0.0);
  sprite->advance(0.05);
  sprite->owner_words[1] = 77;
  const HeldSprite copy{new ISprite()};
  EXPECT_EQ(copy->id, 2);
  sprite->copy_to(copy.sprite);
  EXPECT_EQ(copy->id, 3);
  EXPECT_EQ(copy->data, sprite->data);
  EXPECT_EQ(sprite->data->ref_count, 2);
  EXPECT_EQ(copy->cell, 3);
  EXPECT_EQ(copy->position.x, 6.0f);
  EXPECT_EQ(copy->owner_words[1], 77u);
  copy->advance(0.02);
  EXPECT_EQ(copy->cell, 4);
  EXPECT_EQ(copy->position.x, 8.0f);
  EXPECT_EQ(sprite->cell, 3) << "the copy plays on by itself";
}

// The ids start at 1 because the fixture's SetUp resets them. A sprite without data answers 0 from
// advance and play; here 0 does not mean it was destroyed, so the holder still deletes it.
TEST_F(SpriteTest, FreshSpriteDefaults) {
  const HeldSprite sprite{new ISprite()};
  EXPECT_EQ(sprite->id, 1);
  // The default is a quiet NaN, which compares unequal even to itself, so the bits are compared
  // instead of the value.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(sprite->pivot_y), 0x7FC00000u);
  EXPECT_EQ(sprite->cell, -1);
  EXPECT_EQ(sprite->frame_ms, 20u);
  EXPECT_EQ(sprite->blend, 5);
  EXPECT_EQ(sprite->speed, 0.0f);
  EXPECT_EQ(sprite->pixels_per_unit, 64.0f);
  RECT bounds{};
  sprite->get_bounds(&bounds);
  EXPECT_EQ(bounds.right, -1);
  EXPECT_EQ(sprite->advance(0.1), 0);
  EXPECT_EQ(sprite->play("a", kLoop, 0.0), 0);
  // A scale of 1 on both axes is set first, so that the two checks depend on the position alone.
  sprite->scale = {1.0f, 1.0f};
  EXPECT_FALSE(sprite->is_transformed());
  sprite->position.x = 0.5f;
  EXPECT_TRUE(sprite->is_transformed());
}

// A part at (-16, -32), 32 x 32, on a sprite at (100.7, 50.2).
class FirstFrameTest : public SpriteTest {
 protected:
  // The animation shows cell 5 before cell 1, so the first cell of the animation differs from the
  // first part in the list. Both parts have the same rectangle, which keeps the expected bounds
  // independent of the cell. The caller owns the sprite.
  ISprite* Square(std::uint32_t flags) {
    Picture("a.png", 32, 32);
    sprite_pack::SpriteFile s = Animated("SPA2", {{"a", "s40p5,1"}});
    s.parts = {{0, 1, 0, 0, 32, 32, -16, -32}, {0, 5, 0, 0, 32, 32, -16, -32}};
    Write("square", s);
    ISprite* const sprite = ISprite::create(u"square", 1);
    sprite->position = {100.7f, 50.2f};
    sprite->play("a", flags, 0.0);
    return sprite;
  }
  static void ExpectBounds(const ISprite& sprite, LONG l, LONG t, LONG r, LONG b) {
    RECT bounds{};
    sprite.get_bounds(&bounds);
    EXPECT_EQ(bounds.left, l);
    EXPECT_EQ(bounds.top, t);
    EXPECT_EQ(bounds.right, r);
    EXPECT_EQ(bounds.bottom, b);
  }
};

// The position is cut to (100, 50), giving left 100 - 16 = 84, top 50 - 32 = 18, right 116 and
// bottom 50. The part reaches 16 to either side of the position, so mirroring leaves the bounds as
// they are.
TEST_F(FirstFrameTest, ShowsTheFirstCellWithItsBoundsWithoutDrawing) {
  const HeldSprite sprite{Square(0)};  // not playing: no cell shown
  EXPECT_EQ(sprite->cell, -1);
  sprite->show_first_frame();
  EXPECT_EQ(sprite->cell, 5);
  ExpectBounds(*sprite.sprite, 84, 18, 116, 50);
  EXPECT_EQ(sprite->drawn, 0);
  sprite->flags = tovrane::SPRITE_PRECISE | SPRITE_MIRROR_X;
  sprite->show_first_frame();
  ExpectBounds(*sprite.sprite, 84, 18, 116, 50);
  // Parts belong to the data that sprites share, so mirroring one sprite must not turn the stored
  // source rectangle round.
  const tovrane::SpritePart& part = sprite->data->parts[1];
  EXPECT_EQ(part.source.right - part.source.left, 32);
}

// Frames last 40 ms here, so 50 ms leads to the second one, cell 1. The doubled width reaches 32
// to each side of 100, from 68 to 132, while the height keeps its scale of 1.
TEST_F(FirstFrameTest, KeepsAShownCell) {
  const HeldSprite sprite{Square(kLoop)};
  sprite->advance(0.05);
  EXPECT_EQ(sprite->cell, 1);
  sprite->scale = {2.0f, 1.0f};
  sprite->show_first_frame();
  EXPECT_EQ(sprite->cell, 1);
  ExpectBounds(*sprite.sprite, 68, 18, 132, 50);
}

// ---- sound items ----

class SpriteSoundTest : public SpriteTest {
 protected:
  // The volume levels are shared by the whole program, so a level set by one test would otherwise
  // carry over into the next.
  void TearDown() override {
    tovrane::VolumeLevels() = {};
    SpriteTest::TearDown();
  }
  void Click() const {
    std::vector<std::uint8_t> data(4410 * 2);
    // Samples are 16-bit little-endian and only the high byte is written, giving 0x3000 and
    // 0xD000, or plus and minus 12288. 4410 samples at 44100 per second last a tenth of a second.
    for (std::size_t i = 0; i < data.size(); i += 2) data[i + 1] = (i / 2) % 40 < 20 ? 0x30 : 0xD0;  // a square wave
    const auto wave = test_support::MakeWave(1, 44100, 16, data);
    WriteLoose("sound/click.wav", std::string(wave.begin(), wave.end()));
  }
};

// The device has to exist before the sprite is made, because the script's sound is loaded during
// creation. Mixing before the step must give silence: play shows cell 1, and the sound item comes
// after it.
TEST_F(SpriteSoundTest, ASoundItemPlaysOnceAtTheEffectLevel) {
  test_support::SoundDevice device;
  ASSERT_EQ(device.result(), DS_OK);
  Click();
  tovrane::VolumeLevels().sound = 8000;
  {
    const HeldSprite sprite{Make("SPA2", {{"a", "p1(click)2"}})};
    ASSERT_NE(sprite.sprite, nullptr);
    ASSERT_EQ(sprite->sound_count, 1);
    tovrane::DSSound* const sound = sprite->data->sounds[0];
    sprite->play("a", kLoop, 0.0);
    std::vector<std::int16_t> before;
    platform::test::MixSound(512, &before);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](std::int16_t v) { return v == 0; }));
    sprite->advance(0.03);
    EXPECT_EQ(sprite->cell, 2);
    EXPECT_EQ(sound->volume(), tovrane::sound::scaled_effect_volume() - 10000);
    // DirectSound volumes are hundredths of a decibel below full level, so a setting of 8000
    // becomes 8000 - 10000 = -2000.
    EXPECT_EQ(sound->volume(), -2000);
    EXPECT_EQ(sound->GetStatus() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING);
    std::vector<std::int16_t> played;
    platform::test::MixSound(512, &played);
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](std::int16_t v) { return v != 0; }));
    platform::test::MixSound(platform::test::SoundOutputRate(), nullptr);  // past its end
    EXPECT_EQ(sound->GetStatus() & DSBSTATUS_PLAYING, 0u) << "played once, not looping";
  }
}

// The sound file is present, so it is the absent device that makes loading fail. The compiler then
// leaves the item out of the words, and playback needs no special case for it.
TEST_F(SpriteSoundTest, WithoutASoundDeviceThePatternPlaysOnWithoutTheItem) {
  Click();
  const HeldSprite sprite{Make("SPA2", {{"a", "p1(click)2"}})};
  ASSERT_NE(sprite.sprite, nullptr);
  EXPECT_EQ(sprite->sound_count, 0);
  EXPECT_EQ(Commands(sprite->data->animations[0]),
            (std::vector<std::uint16_t>{tovrane::kSpritePattern, 1, 2, tovrane::kSpritePatternEnd}));
  sprite->play("a", kLoop, 0.0);
  sprite->advance(0.03);
  EXPECT_EQ(sprite->cell, 2);
}

}  // namespace
