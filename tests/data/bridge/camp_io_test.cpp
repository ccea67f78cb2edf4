// The camp's bridge over a fixture bag, storage and delivery box: its empty dungeon answers,
// the camp's use and equip rules, gauges, statuses and passives, the 3D holder and captions.
#include "data/bridge/camp_io.h"

#include <gtest/gtest.h>

#include "bridge_fixture.h"
#include "data/state/tables/status_store.h"

namespace bridge_test {
namespace {

using tovrane::camp::io_t;
using tovrane::data::item_bag;

// Checks what the camp answers through the interface it shares with the dungeon, using the
// fixture's tables and a bag that each test fills. Dungeon actions are refused and dungeon queries
// come back empty, while use, equip, gauges, statuses and texts are worked out from the stored
// state. Bag records are addressed by index, so removing one shifts those after it. Many calls
// write through a pointer the caller passes, and the tests fill such outputs with old values first
// to see them replaced.
TEST_F(BridgeTest, EveryActionSlotRefusesAndEveryDungeonQueryIsEmpty) {
  Fill(item_bag, {Make(kSalve, 0, 3)});
  const tovrane::info::skillinf_t* skill = nullptr;
  item_t target = Make(kHerb);
  const std::vector<io_t::result_id> actions{
      io.act_devil(skill, nullptr), io.act_summon(skill, 1, nullptr), io.act_food2sweets(skill, 0, nullptr),
      io.act_skill(skill, nullptr), io.throw_item(0, nullptr, 0), io.use_item_aimed(0, 1, nullptr),
      io.put_item(0, nullptr), io.use_underfoot_item(&target, nullptr, &target, &target),
      io.throw_underfoot_item(&target, 0, nullptr, 0), io.use_underfoot_item_aimed(&target, 0, nullptr),
      io.equip_underfoot_item(&target, 0, nullptr), io.pick_up_underfoot_item(&target, nullptr),
      io.swap_item(&target, nullptr, 0), io.handle_trap(nullptr), io.open_operation_guide(nullptr, 0)};
  for (const io_t::result_id result : actions) EXPECT_EQ(result, io_t::refused);

  EXPECT_FALSE(io.in_dungeon());
  EXPECT_TRUE(io.stats_visible());
  EXPECT_TRUE(io.can_save());
  EXPECT_FALSE(io.player_passive_flag() || io.floor_flag() || io.player_alive() || io.can_summon_valet(kHero));
  EXPECT_EQ(io.floor_value(), 0);
  EXPECT_EQ(io.interface(), nullptr);
  EXPECT_FLOAT_EQ(io.menu_scale(), 1.5f);
  // Starts with one entry in each list, so an empty result proves that the call clears them and
  // does not merely add nothing.
  tovrane::camp::underfoot_t underfoot{{target}, {nullptr}};
  io.objects_underfoot(&underfoot);
  EXPECT_TRUE(underfoot.items.empty() && underfoot.objects.empty());
  std::vector<std::int32_t> ids{1};
  EXPECT_TRUE(io.valets_on_floor(&ids)->empty());
  std::vector<tovrane::camp::valet_entry_t> valets(1);
  EXPECT_TRUE(io.valet_entries(&valets)->empty());
  std::vector<tovrane::camp::devil_row_t> devils(1);
  EXPECT_TRUE(io.devil_rows(&devils)->empty());
  EXPECT_EQ(io.valet_count_on_floor(), 0);
  EXPECT_FALSE(io.valet_on_floor(kHero));
  tovrane::camp::token_t token = std::make_shared<int>(1);
  EXPECT_EQ(*io.squeeze_youkai(&token), nullptr);
  // The token is filled again before each call, since the previous call may have emptied it and
  // the check would then prove nothing.
  token = std::make_shared<int>(1);
  EXPECT_EQ(*io.player_overlay(&token), nullptr);
  token = std::make_shared<int>(1);
  EXPECT_EQ(*io.unit_cells_scope(&token), nullptr);
  tovrane::camp::overlay_t overlay{std::make_shared<int>(1), true};
  EXPECT_EQ(io.skill_range_overlay(&overlay, skill)->token, nullptr);
  overlay = {std::make_shared<int>(1), true};
  EXPECT_FALSE(io.item_range_overlay(&overlay, skill, &target)->low_reach);
  EXPECT_FALSE(io.devil_usable(skill) || io.skill_usable(skill) || io.throw_is_clear(0, 0) ||
               io.throw_has_target(0, 0) || io.can_throw_item(0, true) || io.can_place_item(0));
  EXPECT_FALSE(io.can_use_underfoot_item(&target) || io.can_throw_underfoot_item(&target) ||
               io.can_equip_underfoot_item(&target) || io.can_pick_up_item(&target) || io.can_swap_from_bag(0) ||
               io.can_swap_underfoot_item(&target) || io.can_handle_trap(nullptr));
  // Both answers are true in the camp, where equipping does not lock a piece.
  EXPECT_TRUE(io.player_lock_immune() && io.equip_lock_immune(0));
  // The stack of 3 is untouched, so the refused actions have taken nothing from the bag.
  EXPECT_EQ(Bag()[0].stack(), 3);
}

// The second weapon has owner 0 and adds nothing to the sums or the names. Without a candidate
// item there is nothing to compare, so the differences are zero.
TEST_F(BridgeTest, StatusPreviewIsTheActivePreviewWithoutAnItem) {
  Fill(item_bag, {Worn(kSword, kHero), Worn(kShield, kHero), Worn(kBigSword, 0)});
  tovrane::camp::equip_preview_t preview;
  io.status_preview(&preview);
  tovrane::camp::equip_preview_t active;
  io.equip_preview_active(&active, nullptr, true, 0);
  EXPECT_EQ(preview.now, active.now);
  EXPECT_EQ(preview.diff, (std::array<std::int32_t, 4>{}));
  // Status 50/8/6/4 at every level, the sword's 5 on stat 1 and the shield's 4 on stat 2, and the
  // hero's passive 3 + 0.5 x 8 on stat 1.
  EXPECT_EQ(preview.now, (std::array<std::int32_t, 4>{50, 8 + 5 + 7, 6 + 4, 4}));
  EXPECT_EQ(Text(preview.names[0]), u"{00}Sword");
  EXPECT_EQ(Text(preview.names[1]), u"{00}Shield");
  EXPECT_TRUE(preview.names[2].empty());
}

// The result tells the caller whether its index still holds: used leaves the record in place,
// used_up has removed it. A null item pointer or an index past the end is refused before a unit is
// taken, so the stack is still 2 at the end.
TEST_F(BridgeTest, UsingAnItemTakesOneUnitAndTheLastRemovesTheRecord) {
  Fill(item_bag, {Make(kSalve, 0, 3), Make(kTonic, 0, 1)});
  item_t a = Make(kHerb);
  item_t b = Make(kHerb);
  EXPECT_EQ(io.use_item(0, nullptr, &a, &b), io_t::used);
  EXPECT_EQ(Bag()[0].stack(), 2);
  EXPECT_EQ(io.use_item(1, nullptr, &a, &b), io_t::used_up);
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_EQ(io.use_item(0, nullptr, nullptr, &b), io_t::refused);
  EXPECT_EQ(io.use_item(0, nullptr, &a, nullptr), io_t::refused);
  EXPECT_EQ(io.use_item(5, nullptr, &a, &b), io_t::refused);
  EXPECT_EQ(Bag()[0].stack(), 2);
}

struct UseCase {
  std::string name;
  std::int32_t id;
  bool can_use;
  io_t::result_id used;
};
class CampUse : public BridgeTest, public ::testing::WithParamInterface<UseCase> {};

// The stack of 2 makes a successful use answer used rather than used_up. The test and the use are
// checked separately because they can disagree, as they do for the scroll.
TEST_P(CampUse, FollowsTheCategoryAndTheSkillEffect) {
  Fill(item_bag, {Make(GetParam().id, 0, 2)});
  item_t a = Make(kHerb);
  EXPECT_EQ(io.can_use_item(0), GetParam().can_use);
  EXPECT_EQ(io.usable_state(0), GetParam().can_use ? 1 : 0);
  EXPECT_EQ(io.use_item(0, nullptr, &a, &a), GetParam().used);
}

// The effect has to suit the category: effect 14 is accepted for the tonic in category 4 but not
// for the pill in category 3. The scroll in category 2 has no skill record and still passes the
// test.
INSTANTIATE_TEST_SUITE_P(
    Items, CampUse,
    ::testing::Values(UseCase{"HealingSalve", kSalve, true, io_t::used}, UseCase{"Tonic", kTonic, true, io_t::used},
                      UseCase{"ScrollPassesTheTestOnly", kScroll, true, io_t::refused},
                      UseCase{"PillOfTheWrongEffect", kPill, false, io_t::refused},
                      UseCase{"UncategorisedHerb", kHerb, false, io_t::refused},
                      UseCase{"Piece", kSword, false, io_t::refused}),
    [](const auto& info) { return info.param.name; });

// Both swords are weapons, so putting on the second sets the first one's owner back to 0. The lock
// bit is set by hand to show that equipping in the camp clears it.
TEST_F(BridgeTest, EquippingTakesTheWornPieceOffAndClearsTheFixedBit) {
  Fill(item_bag, {Worn(kSword, kHero), Make(kBigSword, 2), Make(kHerb, 0, 3)});
  tovrane::data::item_table_for_change(item_bag).records[1].flags |= tovrane::data::item_locked;
  EXPECT_EQ(io.equip_item(1, nullptr), io_t::done);
  EXPECT_EQ(Bag()[0].owner(), 0);
  EXPECT_EQ(Bag()[1].owner(), kHero);
  EXPECT_EQ(Bag()[1].flags & tovrane::data::item_locked, 0u);

  // Taking off something that is not worn answers done and changes nothing, so callers need not
  // check first. Only an index outside the bag is refused.
  EXPECT_EQ(io.unequip_item(2), io_t::done);
  EXPECT_EQ(Bag()[2].stack(), 3);
  EXPECT_EQ(io.unequip_item(1), io_t::done);
  EXPECT_EQ(Bag()[1].owner(), 0);
  EXPECT_EQ(io.equip_item(3, nullptr), io_t::refused);
  EXPECT_EQ(io.unequip_item(-1), io_t::refused);
  EXPECT_EQ(Bag()[0].owner(), 0);
}

// Magic points are cut to value 14, so 80 shows as 60, and the third gauge is cut to the
// configured 50. A negative maximum gives 0 and not -5.
TEST_F(BridgeTest, GaugesShowTheStoredValuesWithinTheirCaps) {
  auto& status = tovrane::data::player_status_for_change(tovrane::data::status_store());
  status.hp = -4.0;
  status.mp = 80;
  status.tp = 70;
  tovrane::data::set_ivalue(14, 60);
  tovrane::camp::hp_pair_t hp;
  io.player_hp(&hp);
  EXPECT_EQ(hp.current, 0.0);
  EXPECT_EQ(hp.maximum, 0.0);
  tovrane::camp::gauge_pair_t mp;
  io.player_mp(&mp);
  EXPECT_EQ(mp.current, 60);
  EXPECT_EQ(mp.maximum, 60);
  tovrane::camp::gauge_pair_t tp;
  io.player_tp(&tp);
  EXPECT_EQ(tp.current, kTpCap);
  tovrane::data::set_ivalue(14, -5);
  tovrane::data::player_status_for_change(tovrane::data::status_store()).hp = 12.5;
  io.player_mp(&mp);
  io.player_hp(&hp);
  EXPECT_EQ(mp.current, 0);
  // The maximum read 0 above, yet 12.5 comes through whole: hit points are raised to 0 when
  // negative but not cut to the maximum.
  EXPECT_EQ(hp.current, 12.5);
}

// Until a camp system is set, the answer is null and the factory is not called, so asking too
// early does not spoil a later request. After that the first holder is kept and given out again.
TEST_F(BridgeTest, SceneHolderIsMadeOnceAfterTheCampLinksIn) {
  struct holder_t : tovrane::camp::camp_io_t::holder3d_t {
    void draw(const tovrane::draw::state_t&) override {}
  };
  int made = 0;
  // The factory refers to a local counter, so it must not stay registered after the test; the
  // fixture's TearDown replaces it with an empty one.
  tovrane::camp::set_make_camp_io_holder3d([&](tovrane::camp::system_t&) {
    ++made;
    return std::make_shared<holder_t>();
  });
  EXPECT_EQ(io.scene_3d(), nullptr);
  EXPECT_EQ(made, 0);
  io.system = reinterpret_cast<tovrane::camp::system_t*>(&made);  // never dereferenced here
  tovrane::core::has_3d_t* const scene = io.scene_3d();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(io.scene_3d(), scene);
  EXPECT_EQ(made, 1);
}

// Without a panel the caption is reported as not posted. With one, the text, owner and clear flag
// are passed on and the panel's own answer is returned.
TEST_F(BridgeTest, CaptionsReachTheCampPanelOnlyWhenThereIsOne) {
  const tovrane::camp::token_t owner = std::make_shared<int>(7);
  EXPECT_FALSE(io.post_caption(tovrane::wstring_t(u"Hello"), owner, true));
  std::u16string shown;
  tovrane::camp::set_caption_panel([&](tovrane::camp::system_t*, const tovrane::wstring_t& text,
                                       const tovrane::camp::token_t& from, bool clear) {
    shown = Text(text);
    EXPECT_EQ(from, owner);
    EXPECT_TRUE(clear);
    return true;
  });
  EXPECT_TRUE(io.post_caption(tovrane::wstring_t(u"Hello"), owner, true));
  EXPECT_EQ(shown, u"Hello");
}

// The passive is worked out from the status passed in: for the character without a unit record
// that is zero, so 7 + 2 x 0 leaves 7.
TEST_F(BridgeTest, StatusWithoutAUnitRecordIsZeroAndPassivesAddOnlyTheirFlatPart) {
  tovrane::camp::status_t status{1, 1, 1, 1};
  io.status_of(&status, kNobody);
  EXPECT_EQ(status, (tovrane::camp::status_t{}));
  tovrane::camp::status_t bonus;
  io.passives_of(&bonus, kNobody, status);
  EXPECT_EQ(bonus, (tovrane::camp::status_t{7.0, 0, 0, 0}));
  io.status_of(&status, kHero);
  // The output still holds the 7 of the previous character. Its first value must return to 0,
  // which shows that the call overwrites the bonus and does not add to it.
  io.passives_of(&bonus, kHero, status);
  EXPECT_EQ(bonus, (tovrane::camp::status_t{0, 3.0 + 0.5 * 8, 0, 0}));
  tovrane::camp::status_t active;
  EXPECT_EQ(*io.passives_of_active(&active, status), bonus);
  EXPECT_EQ(*io.active_status(&active), status);
}

// The salve's entry is a list of name and description. The sword's entry is a plain string with no
// second part, so its text is empty, and the old content must not survive.
TEST_F(BridgeTest, SkillTextIsTheSecondStringOfTheSkillsEntry) {
  tovrane::wstring_t text(u"stale");
  EXPECT_EQ(Text(*io.skill_text(&text, kSalve, nullptr)), u"Heals a little");
  EXPECT_TRUE(io.skill_text(&text, kSword, nullptr)->empty());
  EXPECT_TRUE(io.devil_text(&text, nullptr)->empty());
}

// The dungeon's use of the shared equip: identification, a lock and slot 88's resistance.
struct equip_resist_t {
  // Records that it was asked and gives the current answer. Both members are pointers, so a copy
  // of the functor still reaches the test's own list and flag.
  bool operator()() {
    asked->push_back(index);
    return *immune;
  }
  std::vector<std::int32_t>* asked;
  const bool* immune;
  std::int32_t index;
};

// The answer is 2 when the piece locks, 1 when the resistance keeps the lock bit clear, and -1 for
// an index past the two records. Equipping here also marks the piece as identified and clears the
// unidentified bit.
TEST_F(BridgeTest, EquipInADungeonLocksUnlessSlot88Resists) {
  Fill(tovrane::data::item_bag, {Make(kCursedShield, 1), Make(kCursedShield, 1)});
  std::vector<std::int32_t> asked;
  bool immune = false;
  EXPECT_EQ(tovrane::data::equip_to_character10(0, true, equip_resist_t{&asked, &immune, 0}), 2);
  EXPECT_EQ(asked, std::vector<std::int32_t>{0});
  const item_t& first = Bag()[0];
  EXPECT_EQ(first.owner(), kHero);
  EXPECT_NE(first.flags & tovrane::data::item_locked, 0u);
  EXPECT_NE(first.flags & tovrane::data::item_identified, 0u);
  EXPECT_EQ(first.flags & tovrane::data::item_unidentified, 0u);
  immune = true;
  EXPECT_EQ(tovrane::data::equip_to_character10(1, true, equip_resist_t{&asked, &immune, 1}), 1);
  EXPECT_EQ(tovrane::data::equip_to_character10(2, true, equip_resist_t{&asked, &immune, 2}), -1);
  EXPECT_EQ(Bag()[1].flags & tovrane::data::item_locked, 0u);
  EXPECT_EQ(Bag()[0].owner(), kHero);  // the locked piece stays on
}

// The best level 2 decides, not the current level 1. Skill 100 covers it with 1 to 3, skill 200
// starts later at 3, and skill 300 with 1 to 2 is left out because the upper level is exclusive.
TEST_F(BridgeTest, ActiveSkillsAreTheRowsAroundTheBestLevel) {
  test_support::FldRecord master(128);
  master.Set<std::int32_t>(0, kHero);
  // Entries lie 12 bytes apart from offset 8, with the skill number first, then the lower and
  // upper level as 16-bit values.
  const auto entry = [&](std::size_t offset, std::int32_t skill, std::int16_t low, std::int16_t high) {
    master.Set<std::int32_t>(offset, skill).Set<std::int16_t>(offset + 4, low).Set<std::int16_t>(offset + 6, high);
  };
  entry(8, 100, 1, 3);
  entry(20, 200, 3, 9);
  entry(32, 300, 1, 2);
  WriteTable("btMaster", test_support::Fld1(128, {master}));
  SetPlayer(1, 2, 0);
  // Three rows are present beforehand, so a size of 1 shows that the list is replaced.
  std::vector<tovrane::camp::skill_row_t> rows(3);
  io.active_skills(&rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry->skill_id(), 100);
  EXPECT_EQ(rows[0].value, 0);
  EXPECT_TRUE(rows[0].enabled);
}

}  // namespace

}  // namespace bridge_test
