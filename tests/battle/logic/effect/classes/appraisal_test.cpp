// Appraising the belongings (all at once or one picked on the duration stream) and the player's
// vital bonuses with their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/order_dump.h"
#include "battle/unit/player_unit.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/floor_vitals.h"

namespace appraisal_test {

namespace logic = tovrane::battle::logic;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;

// The ids serve twice, as the key of the item's master record and, in decimal, as the key of its
// name in the text table. Both must agree for a name to show up in a line.
enum : std::int32_t { kPotion = 0x02000a00, kScroll = 0x02000a01, kRing = 0x02000a02 };

// Builds the text file in two sections: names under "1" and message lines under "2". The keys are
// decimal strings, so the line listed as 0x67 is stored under "103". The marks in angle brackets
// are filled in when a line is written.
std::string AppraisalTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(kPotion)).String("Potion");
  text.Key(std::to_string(kScroll)).String("Scroll");
  text.Key(std::to_string(kRing)).String("Ring");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {0x67, "Knew <item>"}, {0x98, "Nothing to know"}, {0x99, "Appraisal failed"},
           {0x100, "<unit> vital +<num>"}, {0x101, "<unit> vital -<num>"}, {0x102, "<unit> core +<num>"},
           {0x103, "<unit> core -<num>"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Runs an appraisal on the real belongings table. A test fills the bag with Put, builds the effect
// with Appraise and runs it with Apply, then reads the result from Known, Lines and shared. The
// bag and the vital bonuses are global state, so SetUp resets them before each test.
class Appraisal : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", AppraisalTexts());
    // The texts may already be loaded by now, so they are dropped to have the new file read.
    tovrane::invalidate_bt_text();
    Bag().records.clear();
    data::real_vital_bonus(State()) = 0.0;
    data::integer_vital_bonus(State()) = 0;
  }
  void TearDown() override {
    Bag().records.clear();
    EffectTest::TearDown();
  }
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {test_support::FldRecord(76).Set(0, kPotion).Set(12, 10).Set(24, 99),
            test_support::FldRecord(76).Set(0, kScroll).Set(12, 10).Set(24, 99),
            test_support::FldRecord(76).Set(0, kRing).Set(12, 8)};
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  static data::floor_state_t& State() { return data::floor_state_for_change(data::battle_state()); }
  // Appends a record without merging it into an equal one, so a test can hold several stacks of
  // the same id.
  static void Put(std::int32_t id, std::uint32_t flags, std::int32_t count = 1) {
    data::item_t item;
    item.id = id;
    item.info = info::unitinf_find(id);
    item.set_stack(count);
    item.flags = flags;
    Bag().records.push_back(item);
  }
  static std::vector<bool> Known() {
    std::vector<bool> known;
    for (const data::item_t& item : Bag().records) known.push_back((item.flags & 0x18u) == data::item_identified);
    // Both bits of 0x18 are compared together: a record counts as known when they equal
    // item_identified exactly, not when that flag is merely among them.
    return known;
  }
  // The row and the snapshot live in members so that they outlast the effect returned here. A
  // later call replaces both, so finish with one effect before building the next.
  std::unique_ptr<logic::appraise_t> Appraise(float chance) {
    row = SkillRow(0x13000a00, 36).Set(0x34, chance).Row();
    hero = Snap(player);
    return Effect<logic::appraise_t>(row, *hero);
  }
  // Uses the snapshot that Appraise took, so Appraise has to come first: until then hero is null.
  bool Apply(logic::action_t& effect) {
    act::subject_t subject = Subject(*player);
    return effect.apply_to_target(subject, *hero);
  }

  info::skillinf_t row{};
  std::unique_ptr<logic::status_snapshot_t> hero;
};

TEST_F(Appraisal, ANanChanceIdentifiesEveryUnknownItemInTableOrder) {
  Put(kScroll, data::item_unidentified);
  Put(kPotion, data::item_identified, 2);
  Put(kRing, data::item_unidentified);
  Put(kPotion, data::item_unidentified, 3);
  // NaN in the chance field asks for the whole bag at once, with no pick and no roll.
  auto effect = Appraise(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(Apply(*effect));
  EXPECT_EQ(Known(), (std::vector<bool>{true, true, true, true}));
  // The potion is in the set because of its unknown stack of 3. The stack of 2 was known
  // beforehand and writes no line.
  EXPECT_EQ(shared, (logic::shared_set_t{kPotion, kScroll, kRing}));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("Scroll"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Ring"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("Potion x3"), std::string::npos) << lines[2];
  // With the whole bag known this form still answers true and adds no line, unlike the single
  // appraisal, which logs and fails.
  EXPECT_TRUE(Apply(*effect)) << "nothing left to identify";
  EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(Appraisal, ASingleAppraisalWithNothingUnknownLogsThatAndFails) {
  Put(kPotion, data::item_identified);
  auto effect = Appraise(0.5f);
  // The chance of 0.5 has no say here: with no unknown record the answer is false before it
  // matters.
  EXPECT_FALSE(effect->is_hit(*hero));
  EXPECT_TRUE(effect->hit_memo.empty()) << "the early answer is not kept";
  EXPECT_FALSE(Apply(*effect));
  EXPECT_EQ(order_dump::dump_suborders(act_order), "show_log_t<4> 4 0 0 \"Nothing to know\" empty empty\n");
}

TEST_F(Appraisal, AMissStillPicksAnItemOnTheDurationStream) {
  Put(kScroll, data::item_unidentified);
  Put(kRing, data::item_unidentified);
  // A known state, so that the check below can tell whether the stream was drawn from.
  data::duration_stream().set_state(0x51u);
  auto effect = Appraise(0.0f);
  EXPECT_FALSE(effect->is_hit(*hero));
  // The memo stores 1 for a miss; a hit is stored as 0, as the vital tests show.
  EXPECT_EQ(effect->hit_memo.at(player.get()), 1);
  EXPECT_FALSE(Apply(*effect));
  // The pick was made although nothing gets identified. Skipping it on a miss would shift the
  // later draws from this stream.
  EXPECT_NE(data::duration_stream().state(), 0x51u);
  EXPECT_EQ(Lines(), std::vector<std::string>{"Appraisal failed"});
  EXPECT_EQ(Known(), (std::vector<bool>{false, false}));
  EXPECT_TRUE(shared.empty());
}

TEST_F(Appraisal, ASingleAppraisalIdentifiesEveryRecordOfThePickedKind) {
  // Whichever of the three records is picked, the others share its id and become known with it,
  // for one line in total. The ring is known already and so can't be the pick.
  Put(kPotion, data::item_unidentified, 1);
  Put(kPotion, data::item_unidentified, 4);
  Put(kPotion, data::item_unidentified, 2);
  Put(kRing, data::item_identified);
  auto effect = Appraise(1.0f);
  EXPECT_TRUE(Apply(*effect));
  EXPECT_EQ(Known(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(shared, logic::shared_set_t{kPotion});
}

// ---- vital growth ----

class Vital : public Appraisal {
 protected:
  // The player is the user each time, while on decides the target. The real change goes to offset
  // 0x34 and the whole one to 0x20.
  bool Grow(float real, std::int32_t whole, logic::status_snapshot_t& on) {
    row = SkillRow(0x13000a01, 80).Set(0x34, real).Set<std::int32_t>(0x20, whole).Row();
    hero = Snap(player);
    auto effect = Effect<logic::append_vital_t>(row, *hero);
    act::subject_t subject = Subject(*on.unit);
    return effect->apply_to_target(subject, on);
  }
};

TEST_F(Vital, ChangesBelowOneWholeUnitDoNothing) {
  auto me = Snap(player);
  EXPECT_TRUE(Grow(0.9f, 0, *me));
  // NaN and the smallest 32-bit integer, whose magnitude has no positive counterpart in 32 bits,
  // both count as no change. The effect still answers true.
  EXPECT_TRUE(Grow(std::numeric_limits<float>::quiet_NaN(), static_cast<std::int32_t>(0x80000000u), *me));
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_EQ(data::real_vital_bonus(State()), 0.0);
  EXPECT_EQ(data::integer_vital_bonus(State()), 0);
}

TEST_F(Vital, ALoweredRealBonusShowsTheHpGaugeAgain) {
  auto me = Snap(player);
  EXPECT_TRUE(Grow(-5.0f, 0, *me));
  EXPECT_EQ(data::real_vital_bonus(State()), -5.0);
  const std::string id = std::to_string(player->id);
  const std::string dump = order_dump::dump_suborders(act_order);
  // Cuts the dump after its first line break, which proves that the message comes before the gauge
  // order searched for below.
  EXPECT_EQ(dump.substr(0, dump.find('\n') + 1), "show_log_t<4> 4 0 0 \"[80ffff]Hero[] vital -5\" empty empty\n");
  EXPECT_NE(dump.find("show_hp_t " + id + " 0 "), std::string::npos) << dump;
}

TEST_F(Vital, ThePlayersPassiveScanAddsTheRealBonus) {
  auto me = Snap(player);
  const tovrane::battle::unit::status_t input{};
  tovrane::battle::unit::status_t before{};
  // A scan before the growth gives the base values. Comparing differences keeps the test
  // independent of what else the player's passives add.
  tovrane::battle::unit::passive_scan_values(*player, before, input);
  EXPECT_TRUE(Grow(12.0f, 0, *me));
  tovrane::battle::unit::status_t after{};
  tovrane::battle::unit::passive_scan_values(*player, after, input);
  EXPECT_EQ(after[0] - before[0], 12.0);
  EXPECT_EQ(after[1], before[1]);
}

TEST_F(Vital, BothBonusesStayWithinTheirLimits) {
  auto me = Snap(player);
  data::integer_vital_bonus(State()) = 99990;
  data::real_vital_bonus(State()) = -99999.0;
  // 99990 + 20 would be 100010 and stops at 99999, while the real bonus already stands at its
  // lower limit and stays there. The lines name the change asked for, +20, not the 9 that were
  // added.
  EXPECT_TRUE(Grow(-1.0f, 20, *me));
  EXPECT_EQ(data::integer_vital_bonus(State()), 99999);
  EXPECT_EQ(data::real_vital_bonus(State()), -99999.0);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[80ffff]Hero[] vital -1", "[80ffff]Hero[] core +20"}));
  // From the limit of 99999, -7 gives 99992: the part cut off earlier isn't remembered.
  EXPECT_TRUE(Grow(0.0f, -7, *me));
  EXPECT_EQ(data::integer_vital_bonus(State()), 99992);
  EXPECT_EQ(Lines().back(), "[80ffff]Hero[] core -7");
}

TEST_F(Vital, OnlyThePlayerGrows) {
  auto aide = Snap(ally);
  hero = Snap(player);
  row = SkillRow(0x13000a01, 80).Set(0x34, 3.0f).Row();
  auto effect = Effect<logic::append_vital_t>(row, *hero);
  // The refusal of the ally leaves no memo entry, whereas the player's hit is stored as 0.
  EXPECT_FALSE(effect->is_hit(*aide));
  EXPECT_TRUE(effect->hit_memo.empty());
  EXPECT_TRUE(effect->is_hit(*hero));
  EXPECT_EQ(effect->hit_memo.at(player.get()), 0);
  EXPECT_FALSE(Grow(3.0f, 0, *aide));
  EXPECT_EQ(data::real_vital_bonus(State()), 0.0);
}

}  // namespace appraisal_test
