// The dungeon state record: its seed fields, its 54-element stored form read onto a fresh
// record, the stirring after a load, the item memo and the holder's life.
#include "data/state/tables/floor_state.h"

#include "data/state/reset/game_data_reset.h"
#include "data/state/tables/global_object.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"

namespace floor_state_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// Checks the dungeon state record from its first draws through its stored form to its disposal.
// Most tests build a tagged document or serialise a record, load the bytes with battle_state_load,
// and compare single fields or whole records by their serialised form. A load also advances gen_a
// and gen_b by an amount taken from the clock, so comparisons of whole loaded records hold a
// manual clock still and apply the same advance to the expected record. TearDown discards the
// battle state, which the base fixture does not clear.
class FloorState : public data_test::GameStateTest {
 protected:
  void TearDown() override {
    discard_battle_state();
    GameStateTest::TearDown();
  }
  // The record's stored form, serialised now.
  static std::string Form(floor_state_t& state) {
    // Goes through stored_form and not through a holder's kept bytes, so records that live outside
    // the battle state can be compared too.
    tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
    stored_form<floor_state_t>::write(state, root);
    const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(root);
    return std::string(bytes.begin(), bytes.end());
  }
  // The record read from `bytes` as a load installs and first reads it.
  static floor_state_t& Loaded(const std::string& bytes) {
    battle_state_load(data_test::Span(bytes));
    // The record lives in the battle state, so a test that loads twice has to move the first
    // result out.
    return floor_state_for_change(battle_state());
  }
  // `state` with gen_a and gen_b stirred as a load at clock time `seconds` stirs them.
  static floor_state_t& Stirred(floor_state_t& state, const double seconds) {
    // Tenths of a second, cut to a whole number. At 2.35 s k is 23, so gen_a skips 23 % 7 = 2
    // draws and gen_b 23 % 13 = 10.
    const auto k = static_cast<std::uint64_t>(seconds * 10.0);
    tovrane::Xorshift::xorshift_t<32> a(state.gen_a), b(state.gen_b);
    a.discard(k % 7);
    b.discard(k % 13);
    state.gen_a = a.state();
    state.gen_b = b.state();
    return state;
  }
  // Puts the manual clock 2 s past the real one, so the process clock's readings follow it
  // (and stand still only briefly once it is gone).
  static void StartManualTime(platform::test::ManualClock& clock) {
    clock.AdvanceNanoseconds(real_now_ + 2'000'000'000);
  }
  inline static std::int64_t real_now_ = 0;
  void SetUp() override {
    GameStateTest::SetUp();
    // Both readings are taken on the real clock, before a test body creates its ManualClock;
    // real_now_ is the base to which StartManualTime adds its 2 s.
    GetHighResolutionTime();
    real_now_ = platform::ClockNanoseconds();
  }
};

// No value has been set since the fixture emptied the stores, and the first access makes the
// record. The expected numbers are 2^32 - 1, 2^32 - 3 and 2^32 - 7.
TEST_F(FloorState, AZeroStartSeedGivesTheFirstDraws) {
  const floor_state_t& state = floor_state(battle_state());
  EXPECT_EQ(state.seed_a, 4294967295u);
  EXPECT_EQ(state.seed_b, 4294967293u);
  EXPECT_EQ(state.seed_c, 4294967289u);
}

// Makes one record directly and one through the first access after a discard; equal forms show
// that both came from the same start seed. Values 8 to 11 are read back at the end because making
// a record must leave them as set.
TEST_F(FloorState, OneStartSeedAlwaysGivesTheSameDrawsAndStaysUnchanged) {
  for (std::uint32_t n = 8; n <= 11; ++n) set_ivalue(n, static_cast<std::int32_t>(n * 1000));
  floor_state_t first = make_dungeon_state(dungeon_start_seed());
  discard_battle_state();
  floor_state_t second = floor_state_for_change(battle_state());
  EXPECT_EQ(Form(first), Form(second));
  EXPECT_NE(first.seed_a, first.seed_b);
  for (std::uint32_t n = 8; n <= 11; ++n) EXPECT_EQ(get_signed(n), static_cast<std::int32_t>(n * 1000));
}

TEST_F(FloorState, AWrittenRecordReadsBackButItsTransientFields) {
  platform::test::ManualClock clock;
  StartManualTime(clock);
  floor_state_t& state = floor_state_for_change(battle_state());
  state.value_a = 7;
  state.value_b = -9;
  state.flag_a = false;
  state.pos_b = 12;
  state.pair_map = {{5, {300, -2}}, {-1, {0xFFFFFFFFu, 0}}};
  state.join_request = join_request_t{1, 2, 3, {4, 5, 6}, 7, -8};
  state.real_a = 0.1;
  state.opt_gen_b = tovrane::Xorshift::xorshift_t<32>(99);
  // The memo is changed through its own accessor, so that the stored form taken below includes the
  // entry.
  floor_item_memo_for_change(battle_state())[3] = {4, true};
  // These differ from the 1, 0 and 0 expected after the load, so a transient field that went into
  // the stored form would show.
  state.transient_a = 0;
  state.transient_b = 5;
  state.transient_c = 1;
  // Both iterators must belong to one vector: whichever call runs second finds the stored form
  // valid and does not write it again.
  const std::string bytes(floor_state_stored(battle_state()).begin(), floor_state_stored(battle_state()).end());
  floor_state_t written = floor_state(battle_state());
  discard_battle_state();

  // The manual clock stands still from here to the load, so the expected record is stirred with
  // the same time.
  const double now = GetHighResolutionTime();
  floor_state_t& back = Loaded(bytes);
  EXPECT_EQ(Form(back), Form(Stirred(written, now)));
  EXPECT_EQ(back.transient_a, 1);
  EXPECT_EQ(back.transient_b, 0);
  EXPECT_EQ(back.transient_c, 0);
  EXPECT_EQ(floor_item_memo(battle_state()).at(3), (memo_entry{4, true}));
  EXPECT_FALSE(back.opt_gen_a.has_value());
}

TEST_F(FloorState, AFormCutAfterPosition3KeepsEveryLaterDefault) {
  floor_state_t fresh = make_dungeon_state(dungeon_start_seed());
  platform::test::ManualClock clock;
  StartManualTime(clock);
  const double now = GetHighResolutionTime();
  // Only value_a, the memo bytes and seed_a are present. Both records begin from the same start
  // seed, so once those three are carried over to fresh, the stirring is the only difference left.
  floor_state_t& back = Loaded(TaggedDocument::Array().Unsigned(9).Binary("").Unsigned(5).Bytes());
  fresh.value_a = 9;
  fresh.seed_a = 5;
  lazy_load_stored(fresh.item_memo, {});  // element 2: no memo bytes
  EXPECT_EQ(Form(back), Form(Stirred(fresh, now)));
  EXPECT_EQ(back.pos_a, INT_MIN);
  EXPECT_EQ(back.value_b, 4);
  EXPECT_TRUE(back.flag_a);
}

TEST_F(FloorState, OtherKindsKeepTheFieldAndTheMarkerMayHoldAnything) {
  TaggedDocument doc = TaggedDocument::Array();
  doc.String("x").Binary("").Null();  // 1-3: value_a and seed_a keep theirs
  // Elements are counted from 1 in these notes, so element 30 is index 29 of the root array.
  for (int k = 4; k <= 14; ++k) doc.Unsigned(0);
  doc.Signed(1);  // 15: flag_a is no boolean here
  for (int k = 16; k <= 44; ++k) doc.Null();
  // This is the place where the writer puts 0xBEEFBEEF. The reader passes over it whatever its
  // kind, and the two elements after it still reach seed_y and seed_z.
  doc.String("anything");  // 45
  doc.Unsigned(11).Unsigned(12);  // 46, 47
  const floor_state_t fresh = make_dungeon_state(dungeon_start_seed());
  const floor_state_t& back = Loaded(doc.Bytes());
  EXPECT_EQ(back.value_a, 0u);
  EXPECT_EQ(back.seed_a, fresh.seed_a);
  EXPECT_TRUE(back.flag_a);
  EXPECT_EQ(back.seed_y, 11u);
  EXPECT_EQ(back.seed_z, 12u);
  EXPECT_FALSE(back.join_request.has_value()) << "element 44 null";
}

TEST_F(FloorState, NumericStringsReplaceTheirFieldsAndOtherStringsDoNot) {
  TaggedDocument doc = TaggedDocument::Array();
  // A string counts as a number only if all of it is one, blanks around it aside: " 7 " gives 7,
  // while "4x" leaves value_e alone.
  doc.String("12").Binary("").String(" 7 ");  // 1: value_a, 3: seed_a
  for (int k = 4; k <= 19; ++k) doc.Null();
  doc.String("-3").String("15").String("4x");  // 20: value_c, 21: value_d, 22: value_e keeps its
  const floor_state_t fresh = make_dungeon_state(dungeon_start_seed());
  const floor_state_t& back = Loaded(doc.Bytes());
  EXPECT_EQ(back.value_a, 12u);
  EXPECT_EQ(back.seed_a, 7u);
  EXPECT_EQ(back.value_c, -3);
  EXPECT_EQ(back.value_d, 15u);
  EXPECT_EQ(back.value_e, fresh.value_e);
}

TEST_F(FloorState, APairIsWrittenAsKeyUnsignedOfItsWidthAndSigned) {
  floor_state_for_change(battle_state()).pair_map = {{5, {300, -2}}};
  const std::vector<std::uint8_t>& bytes = floor_state_stored(battle_state());
  const tovrane::value_node root = data_test::Parse(bytes);
  const tovrane::value_array& pairs = *(*root.array())[29].array();
  // A pair is not a nested row: its key and two values lie side by side, three elements to a pair.
  ASSERT_EQ(pairs.size(), 3u);
  // The width stands in the tag from bit 4 up: 1 for the key 5, and 2 for 300, which one byte
  // cannot hold.
  EXPECT_EQ(*pairs[0].scalar().tag, tovrane::tdl::type_signed | (1 << 4));
  EXPECT_EQ(*pairs[1].scalar().tag, tovrane::tdl::type_unsigned | (2 << 4));
  EXPECT_EQ(value_to_int(pairs[1], 0), 300);
  EXPECT_EQ(value_to_int(pairs[2], 0), -2);
  EXPECT_EQ(tovrane::value_to_int((*root.array())[44], 0), static_cast<std::int32_t>(0xBEEFBEEF));
}

TEST_F(FloorState, NpcRecordAndOptionsReadAbsentOrPresent) {
  TaggedDocument doc = TaggedDocument::Array();
  for (int k = 1; k <= 43; ++k) doc.Null();
  doc.OpenArray().Signed(5).Signed(6).Close();  // 44: short
  for (int k = 45; k <= 52; ++k) doc.Null();
  doc.Unsigned(77).Null();  // 53 present, 54 absent
  const floor_state_t& back = Loaded(doc.Bytes());
  // A short array still makes the request present; what it lacks keeps -1, {1, 1, 0}, 0 and 0. A
  // null there leaves the request absent.
  EXPECT_EQ(back.join_request, (join_request_t{5, 6, -1, {1, 1, 0}, 0, 0}));
  ASSERT_TRUE(back.opt_gen_a.has_value());
  EXPECT_EQ(back.opt_gen_a->state(), 77u);
  EXPECT_FALSE(back.opt_gen_b.has_value());
}

TEST_F(FloorState, TwoLoadsAtOtherTimesDifferOnlyByTheStirring) {
  const std::string bytes(floor_state_stored(battle_state()).begin(), floor_state_stored(battle_state()).end());
  // The bytes are taken before this move, which leaves the live record moved-from until the next
  // load replaces it.
  floor_state_t stored = std::move(floor_state_for_change(battle_state()));
  platform::test::ManualClock clock;
  StartManualTime(clock);
  const double first_time = GetHighResolutionTime();
  floor_state_t first = std::move(Loaded(bytes));
  // 400 ms raises the count of tenths by 4, which is no multiple of 7, so the second load skips a
  // different number of gen_a draws. The ASSERT below confirms this before the records are
  // compared.
  clock.AdvanceMilliseconds(400);
  const double second_time = GetHighResolutionTime();
  floor_state_t second = std::move(Loaded(bytes));
  ASSERT_NE(static_cast<std::uint64_t>(first_time * 10) % 7, static_cast<std::uint64_t>(second_time * 10) % 7);
  // Stirred changes its argument, so each load needs an expected record of its own.
  floor_state_t expected_first = stored;
  floor_state_t expected_second = std::move(stored);
  EXPECT_EQ(Form(first), Form(Stirred(expected_first, first_time)));
  EXPECT_EQ(Form(second), Form(Stirred(expected_second, second_time)));
  EXPECT_NE(first.gen_a, second.gen_a);
}

TEST_F(FloorState, MemoReadsBooleansAsNegativeAndSkipsKeyZero) {
  TaggedDocument memo = TaggedDocument::Array();
  // Keys and values alternate: 4 with true, 0 with 9, 6 with -300, 8 with false and 10 with a
  // string. Key 0 and the string value leave no entry.
  memo.Signed(4).Bool(true).Signed(0).Signed(9).Signed(6).Signed(-300).Signed(8).Bool(false).Signed(10).String("x");
  TaggedDocument doc = TaggedDocument::Array();
  doc.Null().Binary(memo.Bytes());
  Loaded(doc.Bytes());
  // A negative value is held as its size with true beside it. True reads as -2 and false as -1,
  // and of 300 only the low byte stays: 300 - 256 = 44.
  EXPECT_EQ(floor_item_memo(battle_state()),
            (item_memo_t{{4, {2, true}}, {6, {44, true}}, {8, {1, true}}}));
  // Taking the memo for change makes its bytes stale, so it is written anew and the former
  // booleans come out as the numbers -2 and -1.
  floor_item_memo_for_change(battle_state()).erase(6);
  EXPECT_EQ(data_test::Stored(battle_state().table.item_memo),
            TaggedDocument::Array().Signed(4).Signed(-2).Signed(8).Signed(-1).Bytes());
}

TEST_F(FloorState, AMemoChangeDirtiesBothHoldersAndResetEmptiesIt) {
  floor_state_stored(battle_state());
  data_test::Stored(battle_state().table.item_memo);
  ASSERT_EQ(battle_state().valid, 1);
  // The memo is a holder inside the battle state's table. If only the inner one went stale, the
  // outer stored form would still carry the old memo.
  floor_item_memo_for_change(battle_state())[7] = {2, true};
  EXPECT_EQ(battle_state().valid, 0);
  EXPECT_EQ(battle_state().table.item_memo.valid, 0);
  floor_state_stored(battle_state());
  reset_floor_item_memo();
  EXPECT_TRUE(floor_item_memo(battle_state()).empty());
  EXPECT_EQ(battle_state().valid, 0);
  floor_state_stored(battle_state());
  reset_floor_item_memo();
  EXPECT_EQ(battle_state().valid, 1) << "an empty memo changes nothing";
}

TEST_F(FloorState, EmptyBytesKeepTheHolderAndTheResetDropsBothRecords) {
  floor_state_for_change(battle_state()).music_no = 3;
  battle_state_load({});
  EXPECT_EQ(floor_state(battle_state()).music_no, 3);
  global_object().step_count = 4;
  discard_game_data();
  // Both lookups must come before the accessors below, which make a new record when there is none.
  EXPECT_EQ(find_battle_state(), nullptr);
  EXPECT_EQ(find_global_object(), nullptr);
  EXPECT_EQ(floor_state(battle_state()).music_no, 0);
  EXPECT_EQ(global_object().step_count, 0);
  // The access above made a global object again, and this fixture's TearDown does not drop it.
  global_object_install(nullptr);
}

}  // namespace

}  // namespace floor_state_test
