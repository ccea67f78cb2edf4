// Refining a worn item up to the value cap, giving worn items appends, and turning the item in use
// into a kind drawn on the sweets stream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/order_dump.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"
#include "data/random/xorshift.h"
#include "data/state/tables/floor_streams.h"

namespace item_change_test {

namespace logic = tovrane::battle::logic;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace act = tovrane::battle::act;
using logic_test::SkillRow;
namespace Xorshift = tovrane::Xorshift;

// Two weapons (category 7), a shield (8), a food item and two kinds sweets may make.
enum : std::int32_t {
  kBlade = 0x02000b00,
  kAxe = 0x02000b01,
  kBuckler = 0x02000b02,
  kFood = 0x02000b03,
  kCandy = 0x02000b04,
  kCake = 0x02000b05
};

// Map "1" gives each unit or item id its name and map "2" each log text by number. The tests
// expect these texts with the placeholders filled in: text 104 with the blade at 99 and a gain of
// 2 reads "Blade +99 rose by 2", plus the colour marks.
std::string ChangeTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  for (const auto& [id, name] : std::vector<std::pair<std::int32_t, const char*>>{
           {kBlade, "Blade"}, {kAxe, "Axe"}, {kBuckler, "Buckler"}, {kFood, "Food"}, {kCandy, "Candy"}, {kCake, "Cake"}}) {
    text.Key(std::to_string(id)).String(name);
  }
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {104, "<item> rose by <num>"}, {86, "<item> locked"}, {105, "<item> gained a slot"},
           {106, "<item> became <item2>"}, {252, "Made <item>"}, {253, "<item> turned into <item2>"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class ItemChange : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", ChangeTexts());
    // The loaded texts are dropped after the file is written, so that the next lookup reads the
    // names and lines of this test.
    tovrane::invalidate_bt_text();
    Bag().records.clear();
    // The bag is a table that outlives the fixture, so its limit is kept here and TearDown puts it
    // back; otherwise the 20 would leak into later tests.
    saved_limit = Bag().limit;
    Bag().limit = 20;
    hero = Snap(player);
  }
  void TearDown() override {
    Bag().records.clear();
    Bag().limit = saved_limit;
    EffectTest::TearDown();
  }
  // Offset 0 holds the id, 12 the category and 24 the stack limit. Only kCandy has bit 0x02 set in
  // byte 74, and both sweets tests end with that kind.
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {test_support::FldRecord(76).Set(0, kBlade).Set(12, 7), test_support::FldRecord(76).Set(0, kAxe).Set(12, 7),
            test_support::FldRecord(76).Set(0, kBuckler).Set(12, 8),
            test_support::FldRecord(76).Set(0, kFood).Set(12, 10).Set(24, 99),
            test_support::FldRecord(76).Set(0, kCandy).Set(12, 10).Set(24, 99).Set<std::uint8_t>(74, 0x02),
            test_support::FldRecord(76).Set(0, kCake).Set(12, 10).Set(24, 99)};
  }
  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  // The master is looked up by id, so the id must be one of the ExtraMasters. Records are
  // appended, so the order of the calls gives the index that the tests use in Bag().records.
  static void Worn(std::int32_t id, std::int32_t wearer, std::int32_t value) {
    data::item_t item;
    item.id = id;
    item.info = info::unitinf_find(id);
    item.flags = data::item_equipment | data::item_identified;
    item.set_owner(wearer);
    item.set_level(value);
    Bag().records.push_back(item);
  }
  // The caller passes the flags because the sweets tests need stacks that start out unidentified
  // as well as identified ones.
  static void Stack(std::int32_t id, std::int32_t count, std::uint32_t flags) {
    data::item_t item;
    item.id = id;
    item.info = info::unitinf_find(id);
    item.flags = flags;
    item.set_stack(count);
    Bag().records.push_back(item);
  }
  // A new effect is built for each call and only its before_compute runs, with no targets. The
  // order and the shared set belong to the fixture, so log lines from an earlier call in the same
  // test are still there after a later one.
  template <class T>
  bool Run(const info::skillinf_t& row, logic::action_context_t& context) {
    T effect(act_order, *hero, shared, context, row, nullptr);
    return effect.before_compute({});
  }

  std::unique_ptr<logic::status_snapshot_t> hero;
  std::uint32_t saved_limit = 0;
};

TEST_F(ItemChange, RefiningStopsAtTheCapAndLogsTheRealIncrease) {
  // The first two records must be passed over: the buckler has category 8, and the second blade is
  // worn by the ally. Only record 2 meets both conditions.
  Worn(kBuckler, unit_test::kHero, 10);
  Worn(kBlade, unit_test::kAlly, 10);
  Worn(kBlade, unit_test::kHero, 97);
  // Offset 0x20 holds the gain and 0x24 the category. The hero's blade would go from 97 to 102 but
  // stops at 99, so the logged increase is 2 and not 5.
  const info::skillinf_t row = SkillRow(0x13000b00, 14).Set<std::int32_t>(0x20, 5).Set<std::int32_t>(0x24, 7).Row();
  EXPECT_TRUE(Run<logic::refine_t>(row, request));
  EXPECT_EQ(Bag().records[2].level(), 99);
  EXPECT_EQ(Bag().records[1].level(), 10) << "worn by another";
  EXPECT_EQ(Lines(), std::vector<std::string>{"[ffff40]{00}Blade +99[] rose by 2"});
  // A matching item at the cap still counts as success, yet nothing is logged: the line count
  // stays at the one from the first run.
  EXPECT_TRUE(Run<logic::refine_t>(row, request)) << "at the cap";
  EXPECT_EQ(Bag().records[2].level(), 99);
  EXPECT_EQ(Lines().size(), 1u);
  // With no worn item of the category the effect fails, which sets this case apart from an item
  // that is found but already full.
  const info::skillinf_t other = SkillRow(0x13000b01, 14).Set<std::int32_t>(0x20, 5).Set<std::int32_t>(0x24, 9).Row();
  EXPECT_FALSE(Run<logic::refine_t>(other, request)) << "nothing of category 9 worn";
}

TEST_F(ItemChange, AppendsGoToEveryWornWeaponOfTheUser) {
  Worn(kBlade, unit_test::kHero, 1);
  Worn(kBuckler, unit_test::kHero, 1);
  Worn(kAxe, unit_test::kHero, 1);
  // This row sets the kind of append at 0x20 but leaves 0x24 alone. The effect then reports
  // success without touching a flag or adding a suborder.
  const info::skillinf_t idle = SkillRow(0x13000b02, 15).Set<std::int32_t>(0x20, 0x29).Row();
  EXPECT_TRUE(Run<logic::append_t>(idle, request));
  EXPECT_EQ(Bag().records[0].flags & data::item_locked, 0u);
  EXPECT_TRUE(act_order.suborders.empty());
  // With 0x24 at 1 the same append sets the lock flag on both weapons, records 0 and 2, and logs
  // one line for each in bag order.
  const info::skillinf_t lock = SkillRow(0x13000b03, 15).Set<std::int32_t>(0x20, 0x29).Set<std::int32_t>(0x24, 1).Row();
  EXPECT_TRUE(Run<logic::append_t>(lock, request));
  EXPECT_NE(Bag().records[0].flags & data::item_locked, 0u);
  EXPECT_EQ(Bag().records[1].flags & data::item_locked, 0u) << "not a weapon";
  EXPECT_NE(Bag().records[2].flags & data::item_locked, 0u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ffff40]{00}Blade +1[] locked", "[ffff40]{00}Axe +1[] locked"}));
}

TEST_F(ItemChange, SweetsFindTheItemByIdWhenTheHintPointsElsewhere) {
  Worn(kBlade, unit_test::kHero, 1);
  Stack(kFood, 2, data::item_unidentified);
  Stack(kCandy, 1, data::item_unidentified);
  // The stream and a separate generator start from the same seed, and the generator is stepped
  // once. Equal states afterwards show that the effect drew exactly one number.
  data::sweets_stream().set_state(0x77u);
  Xorshift::xorshift_t<32> expected(0x77u);
  expected.next();
  const info::skillinf_t row = SkillRow(0x13000b04, 78).Row();
  // The context names kFood but gives index 0, where the blade lies. The effect has to fall back
  // on the id and find the food at record 1.
  logic::action_context_t context(&row, kFood, 0);
  EXPECT_TRUE(Run<logic::sweets_t>(row, context));
  EXPECT_EQ(data::sweets_stream().state(), expected.state()) << "one step";
  EXPECT_EQ(Bag().records[1].id, kCandy);
  // The record is changed in place: the id becomes kCandy while the count of 2 stays.
  EXPECT_EQ(Bag().records[1].stack(), 2);
  EXPECT_EQ(Bag().records[0].id, kBlade);
  // Record 2 is a separate candy stack that began unidentified. Turning the food into candy
  // identifies it too, and the mask 0x18 shows that no other bit of that pair is left set.
  EXPECT_EQ(Bag().records[2].flags & 0x18u, data::item_identified) << "every record of the new kind";
  // The shared set receives the old kind and the new one.
  EXPECT_EQ(shared, (logic::shared_set_t{kFood, kCandy}));
  EXPECT_EQ(order_dump::dump_suborders(act_order),
            "show_log_t<4> 4 0 0 \"[ffff40]Food[] turned into [ffff40]{00}Candy x2[]\" empty empty\n");
  // The context still names kFood, but the only such stack is candy by now, so the search by id
  // finds nothing.
  EXPECT_TRUE(Run<logic::sweets_t>(row, context) == false) << "no food left";
}

TEST_F(ItemChange, ASingleCandidateKindAlwaysWinsAndTheStreamStillMoves) {
  const info::skillinf_t row = SkillRow(0x13000b05, 78).Row();
  // Several seeds are tried because the outcome must not depend on the number drawn, while the
  // state must still move on from each seed.
  for (const std::uint32_t seed : {1u, 2u, 0x9999u}) {
    // The round before left candy in the bag, so each seed starts again with a single cake.
    Bag().records.clear();
    Stack(kCake, 1, data::item_identified);
    data::sweets_stream().set_state(seed);
    logic::action_context_t context(&row, kCake, 0);
    EXPECT_TRUE(Run<logic::sweets_t>(row, context));
    EXPECT_EQ(Bag().records[0].id, kCandy) << seed;
    EXPECT_NE(data::sweets_stream().state(), seed);
  }
  // An item id of 0 matches no record, so the effect fails instead of changing whatever lies at
  // index 0.
  logic::action_context_t none(&row, 0, 0);
  EXPECT_FALSE(Run<logic::sweets_t>(row, none));
}

}  // namespace item_change_test
