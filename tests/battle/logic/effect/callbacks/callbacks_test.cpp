// The effect actions' passive callbacks, the usage-rate counters, the condition refresh, the zone
// filter and the drop records.
#include <algorithm>
#include <climits>
#include <iterator>
#include <deque>
#include <set>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/callbacks/drop_records.h"
#include "battle/logic/effect/callbacks/passive_callbacks.h"
#include "battle/logic/effect/callbacks/small_helpers.h"
#include "battle/logic/effect/callbacks/usage_counters.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "data/info/skill_records.h"
#include "data/random/xorshift_draws.h"

namespace effect_callbacks_test {

using namespace effect_test;
namespace info = tovrane::info;
using unit_test::kAlly;
using unit_test::kEnemy;

namespace {

// Passive records made in the test: selector, value, percentage and the three side rates.
struct entry_spec_t {
  // Members left out of a braces list stay zero, so {} stands for an entry whose selector, values
  // and three rates are all 0.
  std::int32_t param0 = 0;
  std::int32_t param1 = 0;
  std::int32_t param2 = 0;
  float rate0 = 0.0f;
  float rate1 = 0.0f;
  float rate2 = 0.0f;
};
// Builds raw records by writing at byte offsets: the three integers go to 16, 20 and 24, the three
// rates to 32, 36 and 40. A callback that reads another offset sees zero.
std::vector<info::passiveinf_t> Entries(const std::vector<entry_spec_t>& specs) {
  std::vector<info::passiveinf_t> out(specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // Clearing comes before the fields are set, since the fill covers the whole record and would
    // wipe them afterwards.
    std::fill(std::begin(out[i].bytes), std::end(out[i].bytes), 0);
    out[i].set_field(16, specs[i].param0);
    out[i].set_field(20, specs[i].param1);
    out[i].set_field(24, specs[i].param2);
    out[i].set_field(32, specs[i].rate0);
    out[i].set_field(36, specs[i].rate1);
    out[i].set_field(40, specs[i].rate2);
  }
  return out;
}
// Walks the entries as a unit's passive walk does; the number visited.
std::size_t Walk(const std::vector<info::passiveinf_t>& entries, const tovrane::data::passive_predicate& callback) {
  // The entry that stops the walk is counted too. A result equal to the list's size can therefore
  // mean either a stop at the last entry or no stop at all.
  std::size_t visited = 0;
  for (const auto& entry : entries) {
    ++visited;
    if (callback(entry)) break;
  }
  return visited;
}

using Callbacks = EffectTest;

// The rates 0.2, 0.5 and -0.3 must leave 0.5 as the maximum and -0.3 as the minimum, which add up
// to 0.2. Summing every entry would give 0.4 instead. The walk reaches all three entries, because
// a later one may still be stronger.
TEST_F(Callbacks, OnlyTheStrongestBonusAndPenaltyCount) {
  float minimum = 0.0f;
  float maximum = 0.0f;
  const auto entries = Entries({{0, 0, 0, 0.0f, 0.2f}, {0, 0, 0, 0.0f, 0.5f}, {0, 0, 0, 0.0f, -0.3f}});
  EXPECT_EQ(Walk(entries, logic::bonus_range_lambda(minimum, maximum)), 3u);
  EXPECT_FLOAT_EQ(minimum + maximum, 0.2f);
}

// Selector 1 counts for category bit 0x01 but not for 0x02, selector 3 counts for 0x02, and
// selector 2 does not count even with both bits set. An element of INT_MIN matches the asked
// element 5, as does 5 itself, while 6 adds nothing.
TEST_F(Callbacks, AnElementBonusCountsByItsSelectorAndTheCategory) {
  const struct {
    std::int32_t selector;
    std::int32_t element;
    std::uint32_t categories;
    float sum;
  } cases[] = {{2, INT_MIN, 0x03, 0.0f}, {1, INT_MIN, 0x01, 0.4f}, {1, INT_MIN, 0x02, 0.0f},
               {3, INT_MIN, 0x02, 0.4f}, {1, 5, 0x01, 0.4f},       {1, 6, 0x01, 0.0f}};
  for (const auto& c : cases) {
    // Both ends start from zero for each case, since the callback writes through references and
    // would otherwise carry one case into the next.
    float minimum = 0.0f;
    float maximum = 0.0f;
    Walk(Entries({{c.selector, c.element, 0, 0.0f, 0.4f}}), logic::element_bonus_lambda(5, c.categories, minimum, maximum));
    EXPECT_FLOAT_EQ(minimum + maximum, c.sum) << c.selector << " " << c.element << " " << c.categories;
  }
}

// The guard adds the rates of matching entries and ends the walk only when a single entry is whole
// (1.0). Partial rates may add up to more than 1 without stopping it.
TEST_F(Callbacks, AConditionGuardStopsOnlyOnAWholeEntry) {
  info::conditioninf_t condition{};
  condition.set_field<std::int32_t>(0, 0x24000500);
  double sum = 0.0;
  // Side 0 reads the first rate: 0.4 + 0.7 = 1.1, and the walk still goes on. The third entry
  // names another condition, so its 5.0 must not show up in the sum.
  const auto partial = Entries({{0x24000500, 0, 0, 0.4f}, {0x24000500, 0, 0, 0.7f}, {0x24000501, 0, 0, 5.0f}});
  EXPECT_EQ(Walk(partial, logic::condition_guard_lambda(condition, 0, sum)), 3u);
  // The rates are floats added into a double, so 0.4f + 0.7f is only close to 1.1.
  EXPECT_NEAR(sum, 1.1, 1e-6);
  sum = 0.0;
  // Here side 1 reads the second rate. The INT_MIN entry is whole but applies only to a condition
  // that has the flag bit; were it not skipped, the walk would end after one entry instead of two.
  const auto whole = Entries({{INT_MIN, 0, 0, 0.0f, 1.0f}, {0x24000500, 0, 0, 0.0f, 0.5f}});
  EXPECT_EQ(Walk(whole, logic::condition_guard_lambda(condition, 1, sum)), 2u);  // flag bit 7 clear: skipped
  // Bit 7 of byte 50 lets the INT_MIN entry apply to this condition, so the same list now stops at
  // its first entry with a sum of exactly 1.0.
  condition.bytes[50] = 0x80;
  sum = 0.0;
  EXPECT_EQ(Walk(whole, logic::condition_guard_lambda(condition, 1, sum)), 1u);
  EXPECT_DOUBLE_EQ(sum, 1.0);
}

// The ids go into a set, so a second passive of the same sort changes nothing.
TEST_F(Callbacks, TwoStatusPassivesCollectTheStatusOnce) {
  std::set<std::int32_t> ids;
  Walk(Entries({{}, {}}), logic::collect_status_lambda(ids));
  EXPECT_EQ(ids, std::set<std::int32_t>{logic::collected_status_id});
}

// Entries for condition 7 give 3 + (-1) = 2. The 100 belongs to condition 8 and would dominate the
// sum if the selector were ignored.
TEST_F(Callbacks, ConditionBonusesAddTheEntriesNamingTheCondition) {
  std::int32_t sum = 0;
  Walk(Entries({{7, 3}, {8, 100}, {7, -1}}), logic::condition_bonus_lambda(7, sum));
  EXPECT_EQ(sum, 2);
}

TEST_F(Callbacks, AnAllyFilterStopsAtTheFirstAcceptingWord) {
  const auto unit = Npc(kEnemy, 50.0);
  std::vector<std::int32_t> asked;
  // Accepts only the word 9 and notes each word it is asked about, which shows which field of the
  // entry the callback used.
  const logic::unit_filter_test_t matches = [&asked](const unit::unit_t&, std::int32_t word) {
    asked.push_back(word);
    return word == 9;
  };
  bool found = false;
  const auto entries = Entries({{1, 2}, {9, 3}, {9, 9}});
  // With the flag true the first integer is the word: 1 is refused and 9 accepted, so the walk
  // ends at the second entry.
  EXPECT_EQ(Walk(entries, logic::ally_filter_lambda(*unit, true, found, matches)), 2u);
  EXPECT_TRUE(found);
  // The result and the noted words are cleared by hand, so that the second walk is judged on its
  // own.
  found = false;
  asked.clear();
  // With the flag false the second integer is the word, giving 2, 3 and then 9. The 9 in the
  // second entry's first integer is not asked about, so the walk gets as far as the third entry.
  EXPECT_EQ(Walk(entries, logic::ally_filter_lambda(*unit, false, found, matches)), 3u);
  EXPECT_EQ(asked, (std::vector<std::int32_t>{2, 3, 9}));
}

// An entry's second integer is a percentage of the base amount 20, and the rate of the chosen side
// is its chance. The generator's end state is compared as well as the sum, because one draw too
// many would shift every later roll.
TEST_F(Callbacks, TheDrainRollReplaysFromItsGeneratorAndSureEntriesDrawNothing) {
  const auto entries = Entries({{0, 50, 100, 0.5f, 0.6f, 0.7f}, {1, 40, 100, 0.5f, 0.5f, 0.5f},
                                {0, 30, 50, 0.0f, 0.0f, 0.9f}, {0, 10, 0, 0.0f, 2.0f, 0.0f}});
  // Each call starts a new generator from the same seed, so equal arguments must give the same sum
  // and the same end state.
  const auto roll = [&entries](bool any, std::int32_t side, bool scaled) {
    tovrane::Xorshift::xorshift_t<32> generator(0xABCDEFu);
    double sum = 0.0;
    Walk(entries, logic::drain_roll_lambda(any, side, scaled, generator, sum, 20.0));
    return std::make_pair(sum, generator.state());
  };
  EXPECT_EQ(roll(true, 2, true), roll(true, 2, true));
  // Side 1 unscaled: entry 4 (2.0) adds 10 % without a draw; selector 1 skipped unless allowed.
  tovrane::Xorshift::xorshift_t<32> expected(0xABCDEFu);
  // The one draw expected is made by hand for entry 1. Entry 2 is skipped for its selector and
  // entry 3 has a rate of 0 on side 1, so neither may advance the generator.
  const bool first = 0.6 > tovrane::Xorshift::xorshift32_canonical(expected);
  const auto [sum, state] = roll(false, 1, false);
  // Entry 1 is worth 50 % of 20 = 10 if its roll succeeds, and entry 4 is worth 10 % of 20 = 2 in
  // either case.
  EXPECT_DOUBLE_EQ(sum, (first ? 10.0 : 0.0) + 2.0);
  EXPECT_EQ(state, expected.state());
}

// Both callbacks pass the named condition and its strength to an adder and go by the adder's
// answer. One failed addition does not end the walk, and one successful addition is enough for
// success.
TEST_F(Callbacks, ConditionPassivesMarkTheHugAndReleaseTheBadConditionsReference) {
  std::vector<std::pair<std::int32_t, std::int32_t>> added;
  // Stands in for the real addition: it succeeds only for a positive strength, so of the two
  // kTurnsHeal entries the one with 0 fails and the one with 4 succeeds.
  const logic::condition_adder_t add = [&added](const info::conditioninf_t& c, std::int32_t strength) {
    added.emplace_back(c.id(), strength);
    return strength > 0;
  };
  const auto entries = Entries({{0x7FFFFFF0, 9}, {kTurnsHeal, 0}, {kTurnsHeal, 4}});
  std::int32_t code = 0;
  bool success = false;
  EXPECT_EQ(Walk(entries, logic::hug_condition_lambda(add, code, success)), 3u);
  // The entry with id 0x7FFFFFF0 never reaches the adder, while strength 0 is still passed on and
  // left for the adder to refuse.
  EXPECT_EQ(added, (std::vector<std::pair<std::int32_t, std::int32_t>>{{kTurnsHeal, 0}, {kTurnsHeal, 4}}));
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(success);
  // The test's pointer is the one the callback gets by reference, so a null here afterwards means
  // that the callback let go of it once a condition was added.
  std::shared_ptr<void> held = std::make_shared<int>(1);
  success = false;
  Walk(entries, logic::bad_condition_lambda(add, held, success));
  EXPECT_TRUE(success);
  EXPECT_EQ(held, nullptr);
}

// The callback returns false in every case, even after remembering a trap, so that a walk over the
// cell's objects continues. The set of remembered traps does not exist until the first visible
// trap creates it.
TEST_F(Callbacks, AWarpedPlayerRemembersOnlyVisibleTraps) {
  const auto hidden = FloorObject<unit::ltrap_t>(kOtherTrap, {3, 4});
  // This mark keeps the trap out of the player's memory; the trap counters below leave such a trap
  // out of the shown ones too.
  hidden->ext = true;
  const auto plain = FloorObject<unit::lower_t>(kStone, {3, 4});
  const auto callback = logic::trap_memory_lambda(*player);
  EXPECT_FALSE(callback(*hidden));
  EXPECT_FALSE(callback(*plain));
  EXPECT_TRUE(logic::get_pc(*player).remembered_traps == nullptr);
  const auto shown = FloorObject<unit::ltrap_t>(kGuardTrap, {3, 4});
  EXPECT_FALSE(callback(*shown));
  ASSERT_TRUE(logic::get_pc(*player).remembered_traps != nullptr);
  EXPECT_EQ(*logic::get_pc(*player).remembered_traps, std::set<std::int32_t>{kGuardTrap});
  EXPECT_TRUE(logic::trap_kind5_filter(*shown));
  EXPECT_FALSE(logic::trap_kind5_filter(*hidden));
  EXPECT_FALSE(logic::trap_kind5_filter(*plain));
}

// One scope callback serves for both switching on and switching off, and each call appends its own
// suborder, so the order of the calls is the order in which they are carried out.
TEST_F(Callbacks, TheAuraScopeSwitchesKind2WithTheUnitsScales) {
  const auto unit = Npc(kEnemy, 50.0);
  const auto scope = logic::aura_scope_lambda(act_order, *unit);
  scope(true);
  scope(false);
  ASSERT_EQ(act_order.suborders.size(), 2u);
  const auto* on = dynamic_cast<const act::change_aura_so*>(act_order.suborders[0].get());
  const auto* off = dynamic_cast<const act::change_aura_so*>(act_order.suborders[1].get());
  ASSERT_TRUE(on != nullptr && off != nullptr);
  EXPECT_EQ(on->unit, unit->id);
  EXPECT_EQ(on->aura.kind, logic::steal_aura_kind);
  EXPECT_FLOAT_EQ(on->aura.first, 1.0f);
  EXPECT_TRUE(on->on);
  EXPECT_FALSE(off->on);
}

using UsageCounters = EffectTest;

TEST_F(UsageCounters, TheDistanceIsZeroWithoutAPlayer) {
  const auto enemy = Npc(kEnemy, 50.0, 0x100, {9, 4});
  EXPECT_EQ(logic::distance_provider(system, *enemy)(), 6u);
  // The unit leaves the system's table while the pointer can still supply its id; resetting the
  // pointer first would make this a null dereference.
  system.units.erase(player->id);
  player.reset();
  EXPECT_EQ(logic::distance_provider(system, *enemy)(), 0u);
}

TEST_F(UsageCounters, FriendlyUnitsAreTheLiveUnitsOfTheSideItselfIncluded) {
  // The fixture's own units go first, or they would be added to the counts below.
  system.units.clear();
  const auto valet = Npc(kAlly, 40.0, 0x02);
  Npc(kAlly, 40.0, 0x02);
  Npc(kAlly, 1.0, 0x01);
  Npc(kAlly, 0.0, 0x02);
  Npc(kEnemy, 50.0, 0x100);
  // Counted are the valet itself, the second 0x02 unit and the 0x01 unit: 3. The ally with 0 HP
  // and the enemy are left out, and 1 HP is enough to count.
  EXPECT_EQ(logic::friendly_unit_provider(system, *valet)(), 3u);
  const auto enemy = Npc(kEnemy, 50.0, 0x100);
  EXPECT_EQ(logic::count_friendly_units(*enemy, system), 2u);
  // A unit without any side bits belongs to no side, so it does not even count itself.
  const auto neither = Npc(kEnemy, 50.0, 0);
  EXPECT_EQ(logic::count_friendly_units(*neither, system), 0u);
}

TEST_F(UsageCounters, TrapsOfKind4AreCountedAndTheShownOnesApart) {
  // Only the first of the three traps gets the mark, so all three count as traps but just two of
  // them as shown.
  for (int i = 0; i < 3; ++i) FloorObject<unit::ltrap_t>(kKind4, {i, 1})->ext = i == 0;
  FloorObject<unit::ltrap_t>(kGuardTrap, {5, 1});
  FloorObject<unit::lower_t>(kKind4, {6, 1});  // not a trap, whatever its record says
  EXPECT_EQ(logic::trap_provider(system)(), 3u);
  EXPECT_EQ(logic::shown_trap_provider(system)(), 2u);
}

using SmallHelpers = EffectTest;

// The keys are noted before the call, and suborder i must belong to key i. An empty unit table
// adds nothing.
TEST_F(SmallHelpers, TheConditionRefreshAddsOneSuborderPerUnitInKeyOrder) {
  std::vector<std::int32_t> keys;
  for (const auto& [key, held] : system.units) keys.push_back(key);
  logic::push_actor_condition_sos(system, act_order);
  ASSERT_EQ(act_order.suborders.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto* icons = dynamic_cast<const act::actor_condition_so*>(act_order.suborders[i].get());
    ASSERT_NE(icons, nullptr);
    EXPECT_EQ(icons->unit, keys[i]);
    EXPECT_FALSE(icons->late || icons->last);
  }
  act_order.suborders.clear();
  system.units.clear();
  logic::push_actor_condition_sos(system, act_order);
  EXPECT_TRUE(act_order.suborders.empty());
}

TEST_F(SmallHelpers, TheZoneFilterStopsAtTheFirstObjectItDoesNotPassOver) {
  // The records are declared before the objects that are created from pointers into them, so they
  // are destroyed last.
  info::unitinf_t records[3]{};
  // The first value goes to offset 12 and the second to offset 20. The filter passes over 12/0 and
  // 4/7 and stops at 4/2, so both fields matter.
  const std::pair<std::int32_t, std::int32_t> kinds[] = {{12, 0}, {4, 7}, {4, 2}};
  std::vector<std::shared_ptr<unit::lower_t>> objects;
  for (int i = 0; i < 3; ++i) {
    records[i].set_field<std::int32_t>(12, kinds[i].first);
    records[i].set_field<std::int32_t>(20, kinds[i].second);
    unit::lower_creation_record_t record;
    record.system = &system;
    record.info = &records[i];
    objects.push_back(std::make_shared<unit::lower_t>(record));
  }
  unit::lower_t* found = nullptr;
  const auto filter = logic::zone_object_filter(found);
  std::size_t visited = 0;
  for (const auto& object : objects) {
    ++visited;
    if (filter(*object)) break;
  }
  // Three is also the length of the list, so this count alone does not prove a stop; the found
  // pointer below does.
  EXPECT_EQ(visited, 3u);
  EXPECT_EQ(found, objects[2].get());
}

TEST_F(SmallHelpers, AResetStoresTheNewObjectAndDestroysTheOld) {
  std::unique_ptr<int> holder;
  logic::unique_ptr_reset(holder, std::make_unique<int>(1));
  ASSERT_TRUE(holder != nullptr);
  auto second = std::make_unique<int>(2);
  // Taken before the move, because the moved-from pointer is null afterwards.
  int* const kept = second.get();
  logic::unique_ptr_reset(holder, std::move(second));
  EXPECT_EQ(holder.get(), kept);
}

TEST(DropRecords, RecordsReferenceTheObjectWeaklyAndHoldTheToken) {
  std::vector<logic::drop_entry_t> entries;
  const std::shared_ptr<void> object = std::make_shared<int>(5);
  auto token = std::make_shared<int>(0);
  // Only this weak reference stays in the test once the token is moved, so the entry is its sole
  // owner and clearing the list must end it.
  const std::weak_ptr<int> watch = token;
  logic::make_drop_entry(entries, 17, object, {2, 3}, std::move(token));
  logic::make_drop_entry(entries, 18, nullptr, {4, 5}, std::make_shared<int>(0));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].object.lock(), object);
  EXPECT_EQ(entries[0].object_id, 17);
  EXPECT_EQ(entries[0].cell, (tovrane::horizontal_t<int>{2, 3}));
  EXPECT_FALSE(watch.expired());
  // A null object is accepted and leaves an empty weak reference, which reads the same as an
  // object that is already gone.
  EXPECT_TRUE(entries[1].object.expired());
  entries.clear();
  EXPECT_TRUE(watch.expired());

  std::vector<act::discard_record_t> list;
  const tovrane::wstring_t text(u"dropped");
  // The returned reference points into the list, so it is valid only until the list grows again.
  auto& record = logic::emplace_discard_record(list, 21, {6, 7}, object, std::make_shared<int>(0), 3, text);
  EXPECT_EQ(record.unit, 21);
  EXPECT_EQ(record.late, 0);
  EXPECT_EQ(record.high, 0);
  EXPECT_EQ(record.wait_for.lock(), object);
  EXPECT_NE(record.held, nullptr);
  EXPECT_EQ(record.cell, (tovrane::horizontal_t<int>{6, 7}));
  EXPECT_EQ(record.kind, 3);
  EXPECT_EQ(record.log_text.block(), text.block());  // shared, not copied
}

TEST(DropRecords, OnePieceInsertedFiveTimesKeepsTheOthersInOrder) {
  int a = 1, b = 2, c = 3, piece = 9;
  std::vector<int*> pieces{&a, &b, &c};
  // The same pointer goes in five times before index 1, so a stays in front while b and c move
  // back by five places.
  logic::insert_pieces(pieces, 1, 5, &piece);
  EXPECT_EQ(pieces, (std::vector<int*>{&a, &piece, &piece, &piece, &piece, &piece, &b, &c}));
  // Index 100 lies beyond the eight elements present, and the piece is then appended at the end.
  logic::insert_pieces(pieces, 100, 1, &piece);
  EXPECT_EQ(pieces.back(), &piece);
}

}  // namespace

}  // namespace effect_callbacks_test
