// The battle's section of a save on bare systems: the keys in order with their conditions, a
// write, a restore into a new system and a write again, the edge cases of the readers, and
// hostile sections (truncated, wrong kinds, huge arrays, NaN), which take defaults and never stop
// the restore.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/unit/lower_fixture.h"
#include "battle/unit/unit_factories.h"
#include "battle/visit/battle_section.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/lazy.h"
#include "data/tagged_documents.h"
#include "data/tagged_numbers.h"

namespace battle_section_test {

using namespace unit_test;
using tovrane::value_node;
using tovrane::value_writer;
using bytes = std::vector<std::uint8_t>;
using keys = std::vector<std::string>;

// Three systems take part: the fixture's `system` is the source, and two bare ones receive
// restores. They are members with initialisers, so each test starts with fresh ones.
class BattleSection : public LowerTest {
 protected:
  void TearDown() override {
    // The restored systems borrow the fixture's services by pointer, so their units are released
    // here, before the base fixture is torn down.
    for (auto* system : {&system, &restored(), &again()}) {
      system->allies.clear();
      system->units.clear();
    }
    LowerTest::TearDown();
  }

  static bytes Write(system_t& from) {
    value_writer writer = value_writer::make_root(tovrane::tdl::type_object, false);
    EXPECT_TRUE(from.write_section(writer));
    return tovrane::value_writer_take(writer);
  }
  // Reads the keys from the raw bytes, in the order in which they were written, so the tests can
  // check the order as well as the presence of a key.
  static keys Keys(const bytes& section) {
    keys out;
    for (const auto& key : tovrane::root_member_keys(section.data(), section.data() + section.size()))
      out.emplace_back(key.c_str(), key.length());
    return out;
  }
  // Restores `section` into `into` (its services are the fixture's).
  void Restore(system_t& into, const bytes& section) {
    // Must be set before restore_data, which makes the saved units through the services.
    into.services = &services;
    const value_node root = data_test::parse_document(section);
    // An ASSERT in a helper leaves only the helper; the calling test carries on with a system that
    // was not restored.
    ASSERT_TRUE(root.is_object());
    EXPECT_TRUE(into.restore_data(root));
  }
  // TaggedDocument gives its bytes as a string, so hand-built sections come in through this
  // overload.
  void Restore(system_t& into, const std::string& section) { Restore(into, bytes(section.begin(), section.end())); }
  system_t& restored() { return *restored_owner_; }
  system_t& again() { return *again_owner_; }

  // The fixture battle: a player, an ally and three enemies, a trap and a stone on the floor,
  // the floor-wide records, a queue in `hi`, the groups and the generators.
  void FillBattle() {
    // The values differ from one another wherever possible, so that a field restored into the
    // wrong place shows up as a mismatch.
    system.flags = std::make_unique<battle_flags_t>(tovrane::info::default_difficulty());
    battle_flags_t& flags = *system.flags;
    *flags.source1 = 0x11;
    *flags.source3 = 0x2;
    flags.set_mirrored(3);
    flags.open = 1;
    flags.last = -7;
    flags.extras = {{4, 0x10u}, {-2, 0x80000000u}};
    flags.alert = std::make_unique<alert_state_t>(alert_state_t{5, 0.5f, 2});
    flags.darkness = std::make_unique<darkness_state_t>(darkness_state_t{0.25f, 3.0f});
    // Called once the sources and the extras are in place, since the combined flags are made from
    // them.
    flags.update();
    // The player side is one ahead of the enemy side, which is what makes a restore leave
    // en_is_first false.
    system.pc = 6;
    system.en = 5;
    system.ex = 2;
    system.tw = 1;
    system.turn_a = 6;
    system.turn_b = 5;
    system.ally_phase_due = false;
    system.general_a = 0x00030004u;
    system.hunger_counter = 12;
    system.zako_reserved = true;
    system.floor_weather = std::make_unique<floor_weather_t>(floor_weather_t{1, 3});
    system.floor_seed = {0x01020304u, 0x05060708u, 0x090a0b0cu, 0x0d0e0f10u};
    // Uses the upper 32 bits as well, so a state cut down to 32 bits would be noticed.
    system.rng_item.set_state(0x1234567890abcdefull);
    system.rng_bomb.set_state(77);
    system.rng_acq[3].set_state(0xfedcba9876543210ull);
    system.lyki = {3, 9};
    system.lyriki = {-4};
    // Each of the five units stands on a cell of its own. The round-trip test relies on this to
    // pair saved units with restored ones, because their ids change.
    player_ = Make(kPlainUnit, type_bits::player, {1, 1});
    ally_ = Make(kPlainUnit, 0x02, {1, 2});
    for (const auto& unit : {player_, ally_, Make(kPlainUnit, 0x100, {4, 4}), Make(kPlainUnit, 0x100, {5, 4}),
                             Make(kPlainUnit, 0x100, {6, 4})}) {
      system.units[unit->id] = unit;
    }
    system.cells.add(make_ltrap(Record(kTrap, {2, 2})));
    system.cells.add(make_lower(Record(kStone, {3, 3})));
    // The leading 0 names no unit. It is there to show that a restore drops saved zeros from the
    // queue.
    system.hi = std::make_unique<std::deque<std::int32_t>>(std::deque<std::int32_t>{0, player_->id, ally_->id});
  }

  std::shared_ptr<TestUnit> player_, ally_;
  std::shared_ptr<system_t> restored_owner_ = tovrane::battle::test::make_bare_system();
  std::shared_ptr<system_t> again_owner_ = tovrane::battle::test::make_bare_system();
};

TEST_F(BattleSection, KeysInTheirOrderWithTheirConditions) {
  // A bare system writes these 14 keys whatever its state; the other eleven of the longer list
  // below need something to be present.
  EXPECT_EQ(Keys(Write(system)), (keys{"turn", "general", "radar", "result", "seeds", "reloc", "rlocate", "ritem", "rtrap",
                                       "rbomb", "racqs", "marker", "units", "lowers"}));
  FillBattle();
  // FillBattle leaves these parts out, so they are added here to bring out the remaining optional
  // keys.
  system.flags->silence = std::make_unique<alert_state_t>();
  system.flags->loss = std::make_unique<loss_state_t>();
  system.flags->time_stop = std::make_unique<time_stop_state_t>(time_stop_state_t{2});
  system.raw_stratum = std::make_unique<raw_stratum_t>(raw_stratum_t{2, 2, 0, u8"stage"});
  system.make_race_distributer();
  EXPECT_EQ(Keys(Write(system)),
            (keys{"turn", "general", "gacnd", "alert", "anacoustic", "loss", "hi", "radar", "result", "lyki", "lyriki",
                  "dkfh", "stw", "seeds", "reloc", "rlocate", "ritem", "rtrap", "rbomb", "renemy", "racqs", "stratum",
                  "marker", "units", "lowers"}));
}

TEST_F(BattleSection, WrittenRestoredAndWrittenAgainGivesTheSameSection) {
  FillBattle();
  const tovrane::data::latest_result_t result{3, -7, 0x200u, true};
  tovrane::data::lazy_change(tovrane::data::game_tables().latest_result) = result;
  const bytes first = Write(system);
  // The result record lives in the game data and not in the battle, so it is cleared first;
  // otherwise the old value would satisfy the check without any restore.
  tovrane::data::reset_latest_result();
  Restore(restored(), first);
  EXPECT_EQ(tovrane::data::latest_result(), result) << "the game data's record comes back with the battle";
  tovrane::data::reset_latest_result();
  const bytes second = Write(restored());
  Restore(again(), second);
  // Compared with the second section and not with the first: the first holds the original ids and
  // the queue's zero, which the restore replaces and drops.
  EXPECT_EQ(Write(again()), second);

  system_t& back = restored();
  EXPECT_EQ(back.pc, 6);
  EXPECT_EQ(back.en, 5);
  // FillBattle does not set this flag, so the restore works it out from the counters: 6 against 5
  // gives false, while the test with 1 against 1 gives true.
  EXPECT_FALSE(back.en_is_first);
  EXPECT_EQ(back.ex, 2u);
  EXPECT_EQ(back.ex_mark, 2u);
  EXPECT_EQ(back.tw, 1u);
  EXPECT_EQ(back.turn_a, 6u);
  EXPECT_EQ(back.turn_b, 5u);
  EXPECT_FALSE(back.ally_phase_due);
  EXPECT_TRUE(back.enemy_phase_due);
  EXPECT_EQ(back.general_a, 0x00030004u);
  EXPECT_EQ(back.hunger_counter, 12);
  EXPECT_TRUE(back.zako_reserved);
  ASSERT_TRUE(back.floor_weather);
  EXPECT_EQ(back.floor_weather->weather, 1);
  EXPECT_EQ(back.floor_weather->flags, 3);
  EXPECT_EQ(back.floor_seed, system.floor_seed);
  EXPECT_EQ(back.rng_item.state(), 0x1234567890abcdefull);
  EXPECT_EQ(back.rng_bomb.state(), 77u);
  EXPECT_EQ(back.rng_acq[3].state(), 0xfedcba9876543210ull);
  EXPECT_EQ(back.rng_locate.state(), system.rng_locate.state());
  EXPECT_EQ(back.lyki, (std::set<std::int32_t>{3, 9}));
  EXPECT_EQ(back.lyriki, (std::set<std::int32_t>{-4}));
  EXPECT_EQ(back.saved_marker, system.saved_marker);
  ASSERT_TRUE(back.flags);
  EXPECT_EQ(*back.flags->source1, 0x11u);
  EXPECT_EQ(*back.flags->source3, 0x2u);
  EXPECT_EQ(back.flags->mirrored(), 3);
  EXPECT_EQ(back.flags->open, 1);
  EXPECT_EQ(back.flags->last, -7);
  EXPECT_EQ(back.flags->extras, system.flags->extras);
  // 0x11 and 0x2 from the sources give 0x13, the extra 0x10 is already in it, and the extra
  // 0x80000000 adds the top bit. The result is the union of the bits, not a sum.
  EXPECT_EQ(back.flags->combined(), 0x80000013u);
  ASSERT_TRUE(back.flags->alert);
  EXPECT_EQ(back.flags->alert->turns, 5);
  EXPECT_EQ(back.flags->alert->interval_bonus, 0.5f);
  EXPECT_EQ(back.flags->alert->count_bonus, 2);
  EXPECT_FALSE(back.flags->silence);
  ASSERT_TRUE(back.flags->darkness);
  EXPECT_EQ(back.flags->darkness->party_level, 0.25f);
  EXPECT_EQ(back.flags->darkness->other_level, 3.0f);
  EXPECT_FALSE(back.part().rendered_function);  // no time stop was saved

  // Every unit and object back with a new id; the queue remapped (its zero dropped).
  ASSERT_EQ(back.units.size(), 5u);
  ASSERT_EQ(back.cells.entries().size(), 2u);
  std::map<std::int32_t, std::int32_t> by_cell;  // saved id -> new id, matched by cell
  for (const auto& [id, unit] : system.units) {
    for (const auto& [new_id, made] : back.units) {
      if (made->area() == unit->area()) by_cell[id] = new_id;
    }
  }
  // Fewer than five pairs would mean that a unit came back on another cell, and the queue check
  // below would then compare against ids of 0.
  ASSERT_EQ(by_cell.size(), 5u);
  ASSERT_TRUE(back.hi);
  // The saved queue of 0, player and ally comes back as the new ids of the player and the ally, in
  // the same order.
  EXPECT_EQ(*back.hi, (std::deque<std::int32_t>{by_cell[player_->id], by_cell[ally_->id]}));
  ASSERT_TRUE(back.player());
  EXPECT_EQ(back.player()->id, by_cell[player_->id]);
  ASSERT_TRUE(back.restored_set);
}

TEST_F(BattleSection, ASaveBeforeTheRunRestoresTheEnemiesFirst) {
  system.pc = 1;
  system.en = 1;
  // Set to the opposite of the expected value, so that only the restore can make it true.
  restored().en_is_first = false;
  const bytes section = Write(system);
  Restore(restored(), section);
  EXPECT_EQ(restored().pc, 1);
  EXPECT_EQ(restored().en, 1);
  EXPECT_TRUE(restored().en_is_first);
}

TEST_F(BattleSection, EmptyFloorEmptyQueueShortSeedsAndTheRepeatedMarker) {
  // A queue holding nothing but zeros: once they are dropped nothing is left, and the restored
  // system has no queue at all rather than an empty one.
  system.hi = std::make_unique<std::deque<std::int32_t>>(std::deque<std::int32_t>{0, 0});
  system.units[1] = Make(kPlainUnit, 0x100);
  const bytes section = Write(system);
  const value_node root = data_test::parse_document(section);
  const tovrane::value_array* lowers = root.find("lowers")->array();
  ASSERT_NE(lowers, nullptr);
  // The key is written even for a floor without objects, so a reader finds an empty array there
  // and not a missing key.
  EXPECT_TRUE(lowers->empty());
  // The marker is captured by the first write: later writes repeat it.
  const std::vector<std::uint8_t> marker = *system.saved_marker;
  system.units.clear();
  EXPECT_EQ(*Write(system).data(), *section.data());
  // The unit list has changed since the first write, yet the captured marker stays as it was.
  EXPECT_EQ(*system.saved_marker, marker);

  Restore(restored(), section);
  EXPECT_FALSE(restored().hi);
  EXPECT_FALSE(restored().part().rendered_function);

  // "seeds" of 15 bytes keep the seed the system had.
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  // The seed is four 32-bit words, 16 bytes in all. One byte less and the value is ignored as a
  // whole, with no partial fill. The document has no other key, so this also covers a restore with
  // nearly everything absent.
  doc.Key("seeds").Binary(std::string(15, '\xAB'));
  // A recognisable seed, so that a reset to a default would show as well as a partial overwrite.
  again().floor_seed = {1, 2, 3, 4};
  Restore(again(), doc.Bytes());
  EXPECT_EQ(again().floor_seed, (std::array<std::uint32_t, 4>{1, 2, 3, 4}));
}

TEST_F(BattleSection, AUnitWithoutRecordIsSkippedAndItsReferencesResolveToNothing) {
  FillBattle();
  player_->base_info = nullptr;  // written with race 0, which names no record
  const bytes section = Write(system);
  Restore(restored(), section);
  EXPECT_EQ(restored().units.size(), 4u);
  EXPECT_FALSE(restored().player());
  // Saved zeros are dropped, but an id whose unit did not come back is kept as 0. The saved 0,
  // player and ally therefore become 0 and the ally's new id, and code that walks a restored queue
  // must expect such a zero.
  ASSERT_TRUE(restored().hi);
  EXPECT_EQ(restored().hi->front(), 0);  // the lost player's id
}

// Hostile sections: each is restored into a new bare system without a crash, taking defaults.
TEST_F(BattleSection, HostileSectionsTakeTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Nearly every key gets a value of the wrong kind, length or range, all in one document, so a
  // reader that gave up on one key would also lose the ones after it.
  test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
  doc.Key("turn").String("not an array");
  doc.Key("general").OpenArray().Double(nan).Double(1e300).Double(-1e300).Null().Signed(0).Signed(0).Signed(0)
      .Bool(true).Close();
  // The two inner arrays are columns, one of keys and one of values, and they are paired until the
  // shorter one ends. Keys 1, 2, 3 with the single value 9 give just the pair (1, 9).
  doc.Key("gacnd").OpenArray().OpenArray().Signed(1).Signed(2).Signed(3).Close().OpenArray().Signed(9).Close().Close();
  doc.Key("alert").OpenArray().Double(nan).Double(nan).Close();
  doc.Key("dkfh").OpenArray().Double(nan).Double(std::numeric_limits<double>::infinity()).Close();
  doc.Key("hi").OpenObject().Close();
  // The element count comes from the document and is far beyond any real save, so the reader has
  // to go by its own number of generators.
  doc.Key("racqs").OpenArray();
  for (int i = 0; i < 100000; ++i) doc.Signed(i);
  doc.Close();
  doc.Key("renemy").Signed(4);
  doc.Key("seeds").Signed(16);
  doc.Key("radar").Binary(std::string(64, '\xFF'));
  doc.Key("marker").Binary(std::string(3, '\x99'));
  doc.Key("stratum").String("x");
  doc.Key("units").OpenArray().Signed(1).OpenObject().Key("race").Signed(kPlainUnit).Key("x").Signed(1 << 30).Close()
      .OpenObject().Close().Close();
  doc.Key("lowers").OpenArray().Null().OpenObject().Key("race").Signed(kTrap).Key("x").Double(nan).Close().Close();
  Restore(restored(), doc.Bytes());
  system_t& back = restored();
  // A "turn" that is no array leaves both counters at 1.
  EXPECT_EQ(back.pc, 1);
  EXPECT_EQ(back.en, 1);
  EXPECT_EQ(back.general_a, 0u);  // a NaN reads as 0 by the readers' rule
  EXPECT_EQ(back.general_b, INT32_MAX);  // a huge real saturates
  ASSERT_TRUE(back.flags);
  EXPECT_EQ(back.flags->extras, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{1, 9u}}));
  ASSERT_TRUE(back.flags->alert);
  // The fallback depends on the field: the interval bonus goes to 1, whereas the darkness levels
  // below go to 0 for both NaN and infinity.
  EXPECT_EQ(back.flags->alert->interval_bonus, 1.0f);
  ASSERT_TRUE(back.flags->darkness);
  EXPECT_EQ(back.flags->darkness->party_level, 0.0f);
  EXPECT_EQ(back.flags->darkness->other_level, 0.0f);
  EXPECT_EQ(back.flags->mirrored(), 1);  // a bool reads as 1
  EXPECT_FALSE(back.hi);
  EXPECT_TRUE(back.units.empty());  // the far cell is refused, the empty object has no record
  EXPECT_TRUE(back.cells.entries().empty());  // a null element; a NaN cell lies out of range
  // The set exists after a restore even when no unit came back, so an empty set differs from a
  // null one, which means no restore took place.
  ASSERT_TRUE(back.restored_set);
  EXPECT_TRUE(back.restored_set->empty());
}

TEST_F(BattleSection, EveryTruncationOfASectionRestoresOrIsRefusedByTheParser) {
  FillBattle();
  const bytes section = Write(system);
  // Begins with an empty section. Steps of 7 bytes keep the run short and still cut inside keys,
  // numbers and nested arrays.
  for (std::size_t size = 0; size < section.size(); size += 7) {
    // A new system for each cut, so that nothing restored from one length can hide a failure at
    // the next.
    std::shared_ptr<system_t> into = tovrane::battle::test::make_bare_system();
    into->services = &services;
    const bytes cut(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(size));
    const value_node root = data_test::parse_document(cut);
    // A cut that the parser refuses gives no object and ends there; one it accepts must restore
    // like any other section.
    if (root.is_object()) {
      EXPECT_TRUE(into->restore_data(root)) << size;
    }
    // The same release as in TearDown, which does not know about these local systems.
    into->allies.clear();
    into->units.clear();
  }
}

}  // namespace battle_section_test
