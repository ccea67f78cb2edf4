// The special stagings on the rig: the approach's lift, flight and landing by height, reach and
// kind; the fall's arcs drawn from the global generator (bounds, replay); the item pictures'
// times; and the flight scale by direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/action/action_fixture.h"
#include "battle/act/stagings.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/actor.h"
#include "tlib/sys/random.h"

namespace stagings_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using action_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

TEST(FlightScale, GrowsWithTheFlightsAngleFromARowToAColumn) {
  struct case_t {
    float dx, dy, scale;
  };
  for (const case_t& c : {case_t{3, 0, 1.125f}, case_t{-3, 0, 1.125f}, case_t{0, 2, 1.5f}, case_t{0, -2, 1.5f},
                          case_t{2, 2, 1.3125f}, case_t{-2, 2, 1.3125f}, case_t{0, 0, 1.125f}})
    EXPECT_FLOAT_EQ(act::flight_scale(c.dx, c.dy), c.scale) << c.dx << ", " << c.dy;
}

// One frame of a figure: the clock, its height and whether it still exists.
struct sample_t {
  // A missing figure is sampled with height 0, so `shown` is what tells it from one standing on
  // the ground.
  double at = 0.0;
  float height = 0.0f;
  bool shown = false;
};

// Runs one staging at a time against a play context that starts at clock 0, then reads the
// figures, sounds and cockpit calls frame by frame. Several tests call `TearDown` and `SetUp`
// themselves to get a new rig for each case, so these two must work as a pair any number of times
// within one test.
class Stagings : public action_fixture::ActionTest {
 protected:
  void SetUp() override {
    ActionTest::SetUp();
    // The fixture object outlives a rig that a test renews, so the clock and the records are put
    // back by hand; otherwise times of the previous case would leak into the next.
    now = 0.0;
    sound_times.clear();
    cockpit_calls.calls.clear();
    // Some tests seed the global generator; `TearDown` puts this state back so that the seeds do
    // not reach other tests.
    saved_generator = global_xorshift128();
    action = MakeAction();  // the user on (3, 3), the walker on (4, 3)
    // The zero wait is the staging's start, so the moments below can be read straight off the
    // test's clock.
    ctx = std::make_unique<act::play_context_t>(Iface(), Iface().root()->push(Iface().wait_time(0.0)));
    // Flights lift off at 0.25 and last 0.5 s, so they end at 0.75; many of the expected times
    // below come from this sum.
    timing.moment2 = 0.25;
    timing.moment3 = 0.5;
    timing.approach = 0.5;
  }
  void TearDown() override {
    // The context is tied to the rig's interface and nodes, so it is let go before the base class
    // takes the rig down.
    ctx.reset();
    global_xorshift128() = saved_generator;
    ActionTest::TearDown();
  }
  // Steps `seconds`, sampling the unit's figure every frame.
  std::vector<sample_t> Watch(const std::int32_t unit, const double seconds) {
    std::vector<sample_t> samples;
    for (double passed = 0.0; passed < seconds; passed += kFrame) {
      Step();
      const std::shared_ptr<ui::actor_t> actor = Actor(unit);
      samples.push_back({now, actor ? actor->base_position.y : 0.0f, actor != nullptr});
    }
    return samples;
  }
  // Gives the first sample at or after `at`, or the last one when the time lies beyond the end.
  // `samples` must not be empty.
  static const sample_t& At(const std::vector<sample_t>& samples, const double at) {
    for (const sample_t& sample : samples)
      if (sample.at >= at) return sample;
    return samples.back();
  }
  // Starts from 0, so a figure that never rises, or never exists, has a peak of 0.
  static float Peak(const std::vector<sample_t>& samples) {
    float peak = 0.0f;
    for (const sample_t& sample : samples) peak = std::max(peak, sample.height);
    return peak;
  }
  // The clock when `name` was first played; -1 when it never was.
  double SoundTime(const std::u16string& name, const std::size_t from = 0) const {
    // Sound i was heard at `sound_times[i]`; the two lists run in parallel only if the steps were
    // made with `StepNoting`. `from` skips sounds of an earlier run.
    const std::vector<std::u16string> names = NamedSounds();
    for (std::size_t i = from; i < names.size() && i < sound_times.size(); ++i)
      if (names[i] == name) return sound_times[i];
    return -1.0;
  }
  // A flight of three cells along a row, from (3, 3) to (6, 3), by unit 1. Only height, reach and
  // kind differ between the tests.
  act::approach_record_t Approach(const float height, const double reach, const std::int32_t kind) const {
    act::approach_record_t record;
    record.unit = UNIT_ID{1};
    record.start_cell = {3, 3};
    record.target_cell = {6, 3};
    record.end_cell = {6, 3};
    record.height = height;
    record.reach = reach;
    record.kind = kind;
    return record;
  }
  // Steps `seconds`, writing down when each named sound was first heard.
  void StepNoting(const double seconds) {
    // Every sound that is new after a step gets the current clock, several at once if need be,
    // which keeps `sound_times` as long as the list of named sounds.
    for (double passed = 0.0; passed < seconds; passed += kFrame) {
      Step();
      while (sound_times.size() < NamedSounds().size()) sound_times.push_back(now);
    }
  }

  xorshift128_t saved_generator{};
  std::unique_ptr<act::action_t> action;
  std::unique_ptr<act::play_context_t> ctx;
  act::timing_t timing;
  std::vector<double> sound_times;
};

TEST_F(Stagings, AFlatApproachIsLiftedFliesAtThatHeightAndFallsForKindsZeroAndThree) {
  for (const std::int32_t kind : {0, 3}) {
    SCOPED_TRACE(kind);
    // Each kind gets a new rig, since the flight before it has moved or erased the figure.
    TearDown();
    SetUp();
    act::stage_approach(Approach(0.0f, 1.0, kind), Iface(), *ctx, timing, 0, 0);
    const std::vector<sample_t> seen = Watch(1, 3.0);
    // A record height of 0 means no arc: the figure is held at the lift's height of 3 instead.
    EXPECT_FLOAT_EQ(At(seen, 0.25 + 2 * kFrame).height, 3.0f);  // lifted at moment 2
    EXPECT_FLOAT_EQ(At(seen, 0.7).height, 3.0f);                // flies flat
    EXPECT_LT(At(seen, 2.9).height, 0.01f);                     // and comes down after the flight
    // Both kinds come down, but only kind 0 leaves its figure on the field; kind 3 is erased.
    EXPECT_EQ(At(seen, 2.9).shown, kind == 0);
  }
  EXPECT_EQ(NamedSounds(), (std::vector<std::u16string>{u"ef093"}));  // kind 3 only
}

TEST_F(Stagings, AKindZeroApproachIsPutDownOnItsEndCell) {
  act::stage_approach(Approach(0.0f, 1.0, 0), Iface(), *ctx, timing, 0, 0);
  Watch(1, 3.0);
  // Height is left out on purpose: only the place on the field tells that the figure moved from
  // (3, 3) to (6, 3).
  const D3DXVECTOR3 end = ui::cell_to_world(6, 3);
  EXPECT_FLOAT_EQ(Actor(1)->base_position.x, end.x);
  EXPECT_FLOAT_EQ(Actor(1)->base_position.z, end.z);
}

TEST_F(Stagings, AFullArcLandsWithoutFallingAndAHalfArcStopsAtItsTopAndFalls) {
  act::stage_approach(Approach(2.0f, 1.0, 0), Iface(), *ctx, timing, 0, 0);
  const std::vector<sample_t> full = Watch(1, 1.0 + 2 * kFrame);
  // The lift alone would reach 3, so a peak of 2 shows that the arc sets the height from the
  // start.
  EXPECT_NEAR(Peak(full), 2.0f, 0.01f);  // the arc takes over from the lift
  EXPECT_LT(At(full, 0.75 + 2 * kFrame).height, 0.05f);  // down with the flight's end
  TearDown();
  SetUp();
  // With a reach of 0.5 the flight covers only the rising half of the arc, so it ends at the top
  // and needs a fall afterwards.
  act::stage_approach(Approach(2.0f, 0.5, 0), Iface(), *ctx, timing, 0, 0);
  const std::vector<sample_t> half = Watch(1, 3.0);
  EXPECT_NEAR(At(half, 0.75 - kFrame).height, 2.0f, 0.01f);  // the top of the arc as the flight ends
  EXPECT_NEAR(Peak(half), 2.0f, 0.01f);
  EXPECT_LT(At(half, 2.9).height, 0.01f);  // then down
}

TEST_F(Stagings, KindsOneAndTwoNeverFallAndAreErasedWhereTheFlightEnds) {
  for (const std::int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    TearDown();
    SetUp();
    act::stage_approach(Approach(0.0f, 1.0, kind), Iface(), *ctx, timing, 0, 0);
    const std::vector<sample_t> seen = Watch(1, 1.5);
    // Keeps the height of the last frame in which the figure existed; samples after the erasure
    // read 0 and must not count.
    float last_height = 0.0f;
    for (const sample_t& sample : seen)
      if (sample.shown) last_height = sample.height;
    EXPECT_FLOAT_EQ(last_height, 3.0f);  // erased in the air
    EXPECT_FALSE(seen.back().shown);
    EXPECT_TRUE(NamedSounds().empty());
  }
}

TEST_F(Stagings, TheLogLineComesWhenTheFigureHasComeDown) {
  act::approach_record_t record = Approach(0.0f, 1.0, 1);
  record.log_text = tovrane::to_basic_string_t(u"Leapt.");
  act::stage_approach(record, Iface(), *ctx, timing, 3, 4);
  // The flight ends at 0.75, so the two watches, up to 0.7 and then up to 0.9, close in on that
  // time from both sides.
  Watch(1, 0.7);
  EXPECT_TRUE(LogLines().empty());
  Watch(1, 0.2);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Leapt."}));
}

TEST_F(Stagings, AFallOnTheCentresCellFliesWithinItsBounds) {
  for (const std::int32_t high : {0, 1}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(testing::Message() << "high " << high << " seed " << seed);
      TearDown();
      SetUp();
      // Only the first word of the state varies with the seed; the other three are fixed, so each
      // case can be repeated exactly.
      global_xorshift128() = {seed, 362436069u, 521288629u, 88675123u};
      act::fall_record_t fall;
      fall.centre = {4.0f, 3.0f};
      fall.entries.emplace_back(UNIT_ID{2}, tovrane::horizontal_t<int>{4, 3}, 0, high, std::weak_ptr<void>(), nullptr);
      act::stage_fall(fall, Iface(), *ctx, timing, 0, 0);
      StepNoting(2.0);
      // Taking off moment 2 leaves the time in the air. If the sound never came, `SoundTime` gives
      // -1 and the lower bound fails.
      const double landed = SoundTime(u"sc033") - timing.moment2;
      // A high fall takes 0.25 s longer, which moves both bounds: about 0.388 to 0.865 instead of
      // 0.138 to 0.615.
      const double extra = high == 1 ? 0.25 : 0.0;
      EXPECT_GE(landed, 0.138 + extra - kFrame);
      EXPECT_LE(landed, 0.615 + extra + 2 * kFrame);
      EXPECT_TRUE(HasActor(2));  // kind 0 stays
    }
  }
}

TEST_F(Stagings, AFallReplaysFromTheGeneratorsSeed) {
  const auto run = [this](const std::uint32_t seed) {
    global_xorshift128() = {seed, 2u, 3u, 4u};
    act::fall_record_t fall;
    fall.centre = {4.0f, 3.0f};
    fall.entries.emplace_back(UNIT_ID{2}, tovrane::horizontal_t<int>{7, 5}, 0, 0, std::weak_ptr<void>(), nullptr);
    act::stage_fall(fall, Iface(), *ctx, timing, 0, 0);
    // Drawing one more number right after staging compares the generator's state: the same value
    // from the same seed means that the staging used it in the same way.
    const std::uint32_t next = xorshift128_next();
    const std::size_t heard = NamedSounds().size();
    // Sounds heard before this run get a filler time, so that the indexes still match and
    // `SoundTime` can start at `heard`.
    sound_times.resize(heard, 0.0);
    StepNoting(3.0);
    const double landed = SoundTime(u"sc033", heard);
    return std::tuple<std::uint32_t, double>(next, landed);
  };
  const auto first = run(11u);
  // Read after the run's three seconds, so this is the height at which the figure ends up.
  const float first_peak = Actor(2)->base_position.y;
  TearDown();
  SetUp();
  const auto second = run(11u);
  EXPECT_EQ(first, second);
  EXPECT_FLOAT_EQ(Actor(2)->base_position.y, first_peak);
  TearDown();
  SetUp();
  const auto other = run(12u);
  EXPECT_NE(std::get<0>(other), std::get<0>(first));
}

TEST_F(Stagings, AFallEntryWithoutACellHopsWhereItStands) {
  act::fall_record_t fall;
  fall.centre = {4.0f, 3.0f};
  // An unset x is enough to mark the entry as having no cell, although y is given.
  fall.entries.emplace_back(UNIT_ID{2}, tovrane::horizontal_t<int>{act::unset_word, 3}, 1, 0, std::weak_ptr<void>(),
                            nullptr);
  fall.entries.back().kind = 1;
  const xorshift128_t before = global_xorshift128();
  act::stage_fall(fall, Iface(), *ctx, timing, 0, 0);
  // Each draw shifts the generator's words along, so an unchanged first word shows that no arc was
  // drawn for this entry.
  EXPECT_EQ(global_xorshift128().x, before.x);  // nothing drawn
  const std::vector<sample_t> seen = Watch(2, 3.0);
  // The entry is marked late, so it is still on the ground one frame before 0.5, well after moment
  // 2 at 0.25.
  EXPECT_LT(At(seen, 0.5 - kFrame).height, 0.01f);  // late: lifted at moment 3
  EXPECT_FLOAT_EQ(Peak(seen), 3.0f);                 // and falling back at once
  EXPECT_FALSE(seen.back().shown);                            // kind 1 is erased
  EXPECT_EQ(NamedSounds(), (std::vector<std::u16string>{u"ef093"}));
}

TEST_F(Stagings, AFallWaitsForItsWatchedObject) {
  auto watched = std::make_shared<int>(0);
  act::fall_record_t fall;
  fall.centre = {4.0f, 3.0f};
  fall.entries.emplace_back(UNIT_ID{2}, tovrane::horizontal_t<int>{6, 3}, 0, 0, std::weak_ptr<void>(watched), nullptr);
  act::stage_fall(fall, Iface(), *ctx, timing, 0, 0);
  Watch(2, 2.0);
  EXPECT_TRUE(NamedSounds().empty());
  // The entry holds only a weak reference, so dropping this one ends the object and lets the fall
  // go on.
  watched.reset();
  Watch(2, 2.0);
  EXPECT_EQ(NamedSounds(), (std::vector<std::u16string>{u"sc033"}));
}

TEST_F(Stagings, AnEmptyFallPushesOnlyItsTwoWaits) {
  act::stage_fall({}, Iface(), *ctx, timing, 0, 0);
  EXPECT_EQ(ctx->b.waits.size(), 2u);
  // With no entries, nothing may hang behind either wait.
  for (const auto& [at, wait] : ctx->b.waits) EXPECT_TRUE(wait->followers().empty()) << at;
}

TEST_F(Stagings, ItemPicturesPopEveryHalfSecondFromTheFirstCell) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later);
    TearDown();
    SetUp();
    act::stage_item_pops({7, 8, 9}, Iface(), *ctx, {5, 6, 7, 8}, later);
    std::vector<double> popped;
    for (double passed = 0.0; passed < 2.0; passed += kFrame) {
      Step();
      std::size_t count = 0;
      // Counts all pops so far; each step that raises the count adds its clock to `popped`, so
      // entry k is the time of picture k.
      for (const std::string& call : cockpit_calls.calls) count += call.rfind("pop_item ", 0) == 0 ? 1 : 0;
      while (popped.size() < count) popped.push_back(now);
    }
    // The three pictures are due at 0.2, 0.7 and 1.2, or at 0.35, 0.85 and 1.35 when `later` is
    // set, all within the 2 s stepped.
    const double start = later ? 0.35 : 0.2;
    ASSERT_EQ(popped.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(popped[k], start + 0.5 * k, 2 * kFrame) << k;
  }
  // The last recorded call pops the last item of the list, so the items keep their order.
  EXPECT_EQ(cockpit_calls.calls.back().rfind("pop_item 9 ", 0), 0u);
}

}  // namespace stagings_test
