// The dungeon state's named streams: each over its own stored field, drawn only when used, and
// carried through a save and load (generators A and B stirred by the load).
#include "data/state/tables/floor_streams.h"

#include <set>

#include "data/state/state_fixture.h"
#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"

namespace floor_streams_test {

namespace data = tovrane::data;
using data::floor_stream;

namespace {

// Checks that the named floor streams work directly on seed words of the live dungeon state
// record: a draw through an accessor changes the field and makes the stored bytes stale. States
// lists the streams' words by index, and the tests compare such lists from before and after a draw
// or a save and load. Places 0 and 1 of the list are generators A and B, which a load advances by
// the clock. TearDown discards the battle state, since the base fixture does not clear it.
class FloorStreams : public data_test::GameStateTest {
 protected:
  void TearDown() override {
    data::discard_battle_state();
    GameStateTest::TearDown();
  }
  // Every stream's state now.
  static std::vector<std::uint32_t> States() {
    std::vector<std::uint32_t> states;
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      // Each stream is taken for change, so calling States makes the stored form stale even though
      // nothing is drawn.
      states.push_back(data::floor_stream_for_change(static_cast<floor_stream>(i)).state());
    }
    return states;
  }
};

TEST_F(FloorStreams, EveryNamedStreamHasAFieldOfItsOwnAndAAndBAreTheStirredPair) {
  data::floor_state_t probe;
  std::set<const std::uint32_t*> fields;
  for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
    // insert reports whether the address was new, so two streams that share a field fail here.
    EXPECT_TRUE(fields.insert(&(probe.*data::floor_stream_field(static_cast<floor_stream>(i)))).second) << "stream " << i;
  }
  // seed_a belongs to the floor's chance generator and is no named stream.
  EXPECT_FALSE(fields.contains(&probe.seed_a));
  EXPECT_TRUE(fields.contains(&probe.seed_b)) << "the youkon stream";
  const struct {
    data::floor_stream_t& (*accessor)();
    std::uint32_t data::floor_state_t::*field;
  } kTable[] = {
      {data::generator_a, &data::floor_state_t::gen_a},         {data::generator_b, &data::floor_state_t::gen_b},
      {data::capture_stream, &data::floor_state_t::seed_c},     {data::generator_c, &data::floor_state_t::seed_d},
      {data::breakage_stream, &data::floor_state_t::seed_e},    {data::drop_stream, &data::floor_state_t::seed_f},
      {data::critical_stream, &data::floor_state_t::seed_g},    {data::fatal_stream, &data::floor_state_t::seed_h},
      {data::evasion_stream, &data::floor_state_t::seed_i},     {data::drain_stream, &data::floor_state_t::seed_j},
      {data::call_stream, &data::floor_state_t::seed_k},        {data::duration_stream, &data::floor_state_t::seed_p},
      {data::facing_stream, &data::floor_state_t::seed_q},      {data::reflection_stream, &data::floor_state_t::seed_r},
      {data::warp_stream, &data::floor_state_t::seed_s},        {data::burn_stream, &data::floor_state_t::seed_t},
      {data::item_order_stream, &data::floor_state_t::seed_u},  {data::combine_stream, &data::floor_state_t::seed_v},
      {data::summon_stream, &data::floor_state_t::seed_w},      {data::theft_stream, &data::floor_state_t::seed_x},
      {data::placement_stream, &data::floor_state_t::seed_y},   {data::sweets_stream, &data::floor_state_t::seed_z},
      {data::identify_trial_stream, &data::floor_state_t::seed_ab}, {data::youkon_stream, &data::floor_state_t::seed_b}};
  for (const auto& row : kTable) {
    data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
    // The word goes in through the field and is read through the accessor, then the draw goes
    // through the accessor and is read from the field. An accessor over another field would fail
    // one of the two.
    state.*row.field = 0x1234567u;
    EXPECT_EQ(row.accessor().state(), 0x1234567u);
    row.accessor().next();
    EXPECT_NE(state.*row.field, 0x1234567u) << "the draw moves the stored field";
  }
  data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
  // The flag chooses between two fields. Comparing addresses shows which one it is without
  // drawing, and the casts express that a stream lies on the field's own word.
  EXPECT_EQ(&data::release_stream(false), &reinterpret_cast<data::floor_stream_t&>(state.seed_l));
  EXPECT_EQ(&data::release_stream(true), &reinterpret_cast<data::floor_stream_t&>(state.seed_m));
  EXPECT_EQ(&data::condition_stream(false), &reinterpret_cast<data::floor_stream_t&>(state.seed_n));
  EXPECT_EQ(&data::condition_stream(true), &reinterpret_cast<data::floor_stream_t&>(state.seed_o));
  EXPECT_EQ(&data::on_hit_generator(true), &state.opt_gen_a);
  EXPECT_EQ(&data::on_hit_generator(false), &state.opt_gen_b);
}

TEST_F(FloorStreams, ADrawMovesOnlyItsStreamAndMarksTheStoredCopyStale) {
  data::floor_state_stored(data::battle_state());
  ASSERT_EQ(data::battle_state().valid, 1);
  const std::vector<std::uint32_t> before = States();
  // States has just made the stored form stale. Serialising again makes valid 1, so that the check
  // after the draw shows the effect of critical_stream alone.
  data::floor_state_stored(data::battle_state());
  // A separate stream begun from the same word predicts both the drawn value and the word left
  // behind.
  data::floor_stream_t expected(before[static_cast<std::size_t>(floor_stream::critical)]);
  EXPECT_EQ(data::critical_stream().next(), expected.next());
  EXPECT_NE(data::battle_state().valid, 1) << "taken for change";
  const std::vector<std::uint32_t> after = States();
  for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
    if (i == static_cast<std::size_t>(floor_stream::critical)) {
      EXPECT_EQ(after[i], expected.state());
    } else {
      EXPECT_EQ(after[i], before[i]) << "stream " << i;
    }
  }
}

TEST_F(FloorStreams, ASavedAndLoadedStateGoesOnWhereEveryStreamStopped) {
  platform::test::ManualClock clock;
  clock.AdvanceNanoseconds(platform::ClockNanoseconds() + 2'000'000'000);
  // Moves three streams by one, five and one draws, so that the saved words include some that are
  // no longer at their starting values.
  data::critical_stream().next();
  data::drain_stream().discard(5);
  data::release_stream(true).next();
  const std::vector<std::uint32_t> before = States();
  const std::vector<std::uint8_t>& stored = data::floor_state_stored(data::battle_state());
  // Copied because the vector belongs to the battle state, which is discarded next.
  const std::string bytes(stored.begin(), stored.end());
  data::discard_battle_state();

  // Taken before the load, while the manual clock stands still, so that k is the number the load
  // stirs with.
  const auto k = static_cast<std::uint64_t>(GetHighResolutionTime() * 10.0);
  data::battle_state_load(data_test::Span(bytes));
  const std::vector<std::uint32_t> after = States();
  // Starts at 2 because A and B do not come back unchanged. They are compared below after k % 7
  // and k % 13 further draws; for k = 100 these are 2 and 9.
  for (std::size_t i = 2; i < data::floor_stream_count; ++i) EXPECT_EQ(after[i], before[i]) << "stream " << i;
  data::floor_stream_t a(before[0]), b(before[1]);
  a.discard(k % 7);
  b.discard(k % 13);
  EXPECT_EQ(after[0], a.state());
  EXPECT_EQ(after[1], b.state());
}

TEST_F(FloorStreams, TheFloorsChanceGeneratorStepsSeedAApartFromTheOnHitGenerators) {
  data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
  state.seed_a = 0x2468ACE1u;
  // Listed after seed_a is set, so the comparison further down shows that a draw on seed_a moves
  // none of the named streams.
  const std::vector<std::uint32_t> streams = States();
  data::floor_stream_t expected(0x2468ACE1u);
  EXPECT_EQ(data::floor_chance_generator(data::battle_state()).next(), expected.next());
  EXPECT_EQ(data::floor_state(data::battle_state()).seed_a, expected.state()) << "the draw moves the stored word";
  EXPECT_FALSE(data::on_hit_generator(true).has_value());
  EXPECT_FALSE(data::on_hit_generator(false).has_value());
  EXPECT_EQ(States(), streams);

  // Shifts and xors cannot turn zero into anything else, so floor_chance_generator puts
  // default_state in place of a zero word.
  data::floor_state_for_change(data::battle_state()).seed_a = 0;
  EXPECT_EQ(data::floor_chance_generator(data::battle_state()).state(), data::floor_stream_t::default_state)
      << "a zero word would draw zeros";
}

}  // namespace

}  // namespace floor_streams_test
