// The dungeon's data bridge: made only inside a live battle, its state queries from the live
// units and from the stored data without a player, what lies under the player, the radar
// token, the skill texts and identifying an item.
#include "battle/bridge/io.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/bridge/bridge_fixture.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "data/bridge/stored_status.h"
#include "data/item/record/item_kinds.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"

namespace battle_test {
namespace {

using tovrane::horizontal_t;
using unit_test::kAlly;
using unit_test::kHero;
using unit_test::kHerb;
using unit_test::kTempAlly;

// Conditions granting the passive kinds the bridge asks about.
enum : std::int32_t { kFlagged = 0x24000200, kUnlockable = 0x24000201 };
// Skills of the text tests.
enum : std::int32_t { kSummonSkill = 0x22000600, kPlainSkill = 0x22000601, kAttackSkill = 0x22000602,
                      kWeaponAttack = 0x22000603 };

// No player is entered here, unlike in the item-slot fixture. Several queries answer differently
// with and without one, so a test calls MakePlayer at the point where it wants the change.
class Bridge : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    // Each condition id doubles as the id of a passive record, here of kind 37 and kind 107.
    // Adding the condition to the player's status is what grants the passive.
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kFlagged, 37, 0), Passive(kUnlockable, 107, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kFlagged), FldRecord(54).Set(0, kUnlockable)}));
  }
};

TEST_F(Bridge, IsMadeOnlyForARunningBattleWithALiveMainObject) {
  set_running_battle(nullptr);
  EXPECT_EQ(make_io(), nullptr);
  set_running_battle(&system);
  system.order_sequence = 1;
  // make_io checks the running battle and steps order_sequence, while the fixture's MakeBridge
  // constructs the io_t directly. Two bridges take the sequence from 1 to 3.
  const auto first = make_io();
  const auto second = make_io();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->system, &system);
  EXPECT_EQ(first->main, main.get());
  EXPECT_TRUE(first->in_dungeon());
  EXPECT_EQ(system.order_sequence, 3u);
  // The battle refers to its main object weakly, so dropping the fixture's pointer ends it. The
  // refused make_io must return before it touches the sequence.
  main.reset();
  EXPECT_EQ(make_io(), nullptr);
  EXPECT_EQ(system.order_sequence, 3u) << "no bridge, no step";
}

TEST_F(Bridge, BattleStateQueries) {
  const auto io = MakeBridge();
  EXPECT_TRUE(io->stats_visible());
  system.flags = std::make_unique<battle_flags_t>(tovrane::info::default_difficulty());
  EXPECT_TRUE(io->stats_visible());
  system.flags->effect_b = std::make_unique<std::uint64_t>(1);
  EXPECT_FALSE(io->stats_visible());

  EXPECT_FALSE(io->floor_flag());
  system.floor_params.flag = 1;
  EXPECT_TRUE(io->floor_flag());

  EXPECT_TRUE(io->can_save());
  system.no_save = true;
  EXPECT_FALSE(io->can_save());
  // The override wins over no_save. It is set outside the battle object, which is why the
  // fixture's TearDown clears it.
  set_save_override(true);
  EXPECT_TRUE(io->can_save());

  EXPECT_EQ(io->floor_value(), 0) << "no floor record";
  tovrane::info::floorinf_t floor_record{};
  floor_record.set_field<std::int32_t>(4, 7);
  system.floor_params.record = &floor_record;
  EXPECT_EQ(io->floor_value(), 7);

  // The presentation's objects are only handed on, never used here.
  alignas(16) unsigned char scene[16];
  alignas(16) unsigned char implement[16];
  EXPECT_EQ(io->scene_3d(), nullptr);
  presentation.scene = reinterpret_cast<tovrane::core::has_3d_t*>(scene);
  system.implement = reinterpret_cast<tovrane::Interface::implement_t*>(implement);
  EXPECT_EQ(io->scene_3d(), presentation.scene);
  EXPECT_EQ(io->interface(), system.implement);
  EXPECT_EQ(io->menu_scale(), 1.0f);
}

TEST_F(Bridge, GaugesOfThePlayerUnit) {
  // Entry 3 gives the TP maximum of 5 and value 14 the MP maximum of 30, so the stored 45 MP is
  // cut to 30 while 3 TP pass unchanged.
  Config({{3, 5}, {4, 8}});
  tovrane::data::set_ivalue(14, 30);
  PlayerStatus().mp = 45;
  PlayerStatus().tp = 3;
  const auto player = MakePlayer();
  const auto io = MakeBridge();
  const double max = player->max_hp();
  ASSERT_GT(max, 1.0);
  struct hp_case {
    double stored, current;
  };
  for (const hp_case c : {hp_case{0.5, 0.0}, hp_case{40.0, 40.0}, hp_case{1e9, max}}) {
    // The stored hp is rewritten after the unit was made, so the gauge has to follow the status at
    // call time rather than a copy taken at MakePlayer.
    PlayerStatus().hp = c.stored;
    tovrane::camp::hp_pair_t hp;
    io->player_hp(&hp);
    EXPECT_EQ(hp.current, c.current) << c.stored;
    EXPECT_EQ(hp.maximum, max) << c.stored;
  }
  tovrane::camp::gauge_pair_t mp, tp;
  io->player_mp(&mp);
  io->player_tp(&tp);
  EXPECT_EQ(mp.current, 30);
  EXPECT_EQ(mp.maximum, 30);
  EXPECT_EQ(tp.current, 3);
  EXPECT_EQ(tp.maximum, 5);
}

// With no unit to compute an hp maximum, the clamped stored hp serves as both numbers: -3 gives 0
// of 0, 40 gives 40 of 40. MP keeps its maximum of 30 but reads 0 although 45 is stored, and TP is
// 0 of 0.
TEST_F(Bridge, GaugesWithoutAPlayerComeFromTheStoredStatus) {
  Config({{3, 5}, {4, 8}});
  tovrane::data::set_ivalue(14, 30);
  PlayerStatus().mp = 45;
  PlayerStatus().tp = -2;
  PlayerStatus().hp = -3.0;
  const auto io = MakeBridge();
  tovrane::camp::hp_pair_t hp;
  io->player_hp(&hp);
  EXPECT_EQ(hp.current, 0.0);
  EXPECT_EQ(hp.maximum, 0.0);
  PlayerStatus().hp = 40.0;
  io->player_hp(&hp);
  EXPECT_EQ(hp.maximum, 40.0);
  tovrane::camp::gauge_pair_t mp, tp;
  io->player_mp(&mp);
  io->player_tp(&tp);
  EXPECT_EQ(mp.current, 0);
  EXPECT_EQ(mp.maximum, 30);
  EXPECT_EQ(tp.current, 0);
  EXPECT_EQ(tp.maximum, 0);
}

TEST_F(Bridge, StatusAndPassivesOfThePlayerAndOfOtherCharacters) {
  const auto io = MakeBridge();
  tovrane::camp::status_t status;
  // Without a player every character reads its stored data.
  io->active_status(&status);
  EXPECT_EQ(status, tovrane::data::stored_status_of(0));
  EXPECT_FALSE(io->player_passive_flag());
  EXPECT_FALSE(io->player_lock_immune());
  EXPECT_FALSE(io->equip_lock_immune(0));

  // The conditions go into the status before the unit is made, so no passive cached by a live unit
  // can hide them.
  AddCondition(PlayerStatus().conditions, kFlagged);
  AddCondition(PlayerStatus().conditions, kUnlockable);
  const auto player = MakePlayer();
  EXPECT_EQ(*io->active_status(&status), player->compute_status());
  EXPECT_EQ(*io->status_of(&status, kHero), player->compute_status());
  EXPECT_EQ(*io->status_of(&status, kAlly), tovrane::data::stored_status_of(kAlly)) << "another character";
  // The buffer holds the ally's numbers from the line above. This shows that they differ from the
  // player's, without which the comparison would not prove which character was read.
  EXPECT_NE(status, player->compute_status());
  const tovrane::camp::status_t base = {10.0, 20.0, 30.0, 40.0};
  tovrane::battle::unit::status_t scanned{};
  tovrane::battle::unit::passive_scan_values(*player, scanned, base);
  EXPECT_EQ(*io->passives_of(&status, kHero, base), scanned);
  EXPECT_EQ(*io->passives_of_active(&status, base), scanned);
  EXPECT_EQ(*io->passives_of(&status, kAlly, base), tovrane::data::stored_passives_of(kAlly, base));
  EXPECT_TRUE(io->player_passive_flag());
  EXPECT_TRUE(io->player_lock_immune());
  EXPECT_TRUE(io->equip_lock_immune(0));
}

TEST_F(Bridge, AlliesOnTheFloorAndInTheValetTable) {
  tovrane::data::valet_table_emplace(kAlly, 1);
  tovrane::data::valet_table_emplace(kTempAlly, 1);
  tovrane::data::valet_record_mut(kAlly)->level.level = 3;
  tovrane::data::valet_record_mut(kTempAlly)->level.level = 2;
  const auto io = MakeBridge();
  std::vector<std::int32_t> ids;
  EXPECT_TRUE(io->valets_on_floor(&ids)->empty());
  MakePlayer();
  MakeAlly(1);
  MakeEnemy(1);
  Enter<unit_test::TestUnit>(Record(kTempAlly, 0x02));  // on the allies' side, but no ally
  io->valets_on_floor(&ids);
  EXPECT_EQ(ids, std::vector<std::int32_t>{kAlly});
  EXPECT_EQ(io->valet_count_on_floor(), 1);
  EXPECT_TRUE(io->valet_on_floor(kAlly));
  EXPECT_FALSE(io->valet_on_floor(kHerb));
  std::vector<tovrane::camp::valet_entry_t> entries;
  // valets_on_floor keeps real allies, whereas the on_floor mark of an entry matches a unit of
  // that master whatever its role. That is why kTempAlly is missing above but marked here.
  io->valet_entries(&entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].valet_id, kAlly);
  EXPECT_EQ(entries[0].level, 3);
  EXPECT_EQ(entries[0].valet_id_again, kAlly);
  EXPECT_TRUE(entries[0].on_floor);
  EXPECT_EQ(entries[1].valet_id, kTempAlly);
  EXPECT_EQ(entries[1].level, 2);
  EXPECT_TRUE(entries[1].on_floor) << "a unit of that master stands on the floor";
  system.units.erase(std::prev(system.units.end()));
  io->valet_entries(&entries);
  EXPECT_FALSE(entries[1].on_floor) << "listed although not on the floor";
}

TEST_F(Bridge, SkillRowsDevilRowsAndThePlayerOverlayNeedThePlayer) {
  lists.rows = {{nullptr, 4, true}, {nullptr, 5, false}};
  const auto io = MakeBridge();
  // Each output starts with content, so an empty vector or a null token shows that the bridge
  // overwrote it and did not merely leave it alone.
  std::vector<tovrane::camp::skill_row_t> skills{{}};
  std::vector<tovrane::camp::devil_row_t> devils{{}};
  tovrane::camp::token_t token = std::make_shared<int>(0);
  EXPECT_TRUE(io->active_skills(&skills)->empty());
  EXPECT_TRUE(io->devil_rows(&devils)->empty());
  EXPECT_EQ(*io->player_overlay(&token), nullptr);

  const auto player = MakePlayer({5, 2});
  io->active_skills(&skills);
  EXPECT_EQ(skills.size(), player->skill_list().slots.size());
  io->devil_rows(&devils);
  ASSERT_EQ(devils.size(), 2u);
  EXPECT_EQ(devils[1].value, 5);
  EXPECT_FALSE(devils[1].enabled);
  io->player_overlay(&token);
  // The token is type-erased; the static cast holds because player_overlay puts a raw_grid_pts_t
  // in it. With a different overlay type there, this read would be undefined.
  const auto marks = std::static_pointer_cast<const tovrane::stratum::implement_t::raw_grid_pts_t>(token);
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->cells, (std::vector<horizontal_t<int>>{{5, 2}}));
  // Asking again for the same cell and colour returns the object already alive, so equal pointers
  // prove both without reading the colour.
  EXPECT_EQ(tovrane::stratum::point_marks(*system.floor.floor, {{5, 2}}, 0xFFFFFF00), marks)
      << "the live overlay of that cell and colour";
}

// At (3, 4) lie the herb and five other objects. The pit is hidden, kVeiled has bit 3 of byte 71
// and kPebble is of kind 1, so the object list keeps just the snare and the shrine; the herb goes
// to the item list.
TEST_F(Bridge, ObjectsUnderfootListCopiesOfItemsAndTheRecordsOfVisibleObjects) {
  const auto herb = LayItem(kHerb, 2, {3, 4});
  Lay<tovrane::battle::unit::ltrap_t>(kPit, {3, 4}, true);
  Lay<tovrane::battle::unit::ltrap_t>(kSnare, {3, 4});
  Lay(kVeiled, {3, 4});
  Lay(kPebble, {3, 4});
  Lay(kShrine, {3, 4});
  LayItem(kHerb, 5, {4, 4});  // next to the player
  const auto io = MakeBridge();
  tovrane::camp::underfoot_t under;
  io->objects_underfoot(&under);
  EXPECT_TRUE(under.items.empty() && under.objects.empty()) << "no player";

  MakePlayer({3, 4});
  io->objects_underfoot(&under);
  ASSERT_EQ(under.items.size(), 1u);
  EXPECT_EQ(under.items[0].id, kHerb);
  EXPECT_EQ(under.items[0].stack(), 2);
  EXPECT_EQ(under.objects, (std::vector<const tovrane::info::unitinf_t*>{tovrane::info::unitinf_find(kSnare),
                                                                         tovrane::info::unitinf_find(kShrine)}));
  under.items[0].set_stack(9);
  EXPECT_EQ(herb->item.stack(), 2) << "the list holds copies";
}

TEST_F(Bridge, FindsTheItemAndTrapUnderThePlayer) {
  const auto io = MakeBridge();
  tovrane::data::item_t wanted = LayItem(kHerb, 2, {3, 4})->item;
  EXPECT_EQ(io->find_underfoot_item(wanted), nullptr) << "no player";
  MakePlayer({3, 4});
  const auto same_kind = system.cells.entries().front().object;
  const auto identical = LayItem(kHerb, 3, {3, 4});
  const auto trap = Lay<tovrane::battle::unit::ltrap_t>(kSnare, {3, 4});
  LayItem(kHerb, 3, {4, 4});
  // A full match beats an earlier one of the same kind: 3 finds the second stack. With 7 nothing
  // matches fully, so the first herb, the stack of 2, is returned. The equal stack at (4, 4) is
  // outside the player's cell.
  wanted.set_stack(3);
  EXPECT_EQ(io->find_underfoot_item(wanted), identical);
  wanted.set_stack(7);
  EXPECT_EQ(io->find_underfoot_item(wanted), same_kind) << "the first of the same kind";
  EXPECT_EQ(io->find_underfoot_trap(tovrane::info::unitinf_find(kSnare)), trap);
  EXPECT_EQ(io->find_underfoot_trap(tovrane::info::unitinf_find(kPit)), nullptr);
}

TEST_F(Bridge, RadarTokenIsSharedAndSqueezesTheRadarOnce) {
  // Mode 2 is what the last token must restore: the first call rebuilds with 1, the second shares
  // the token, and releasing both rebuilds with 2.
  presentation.mode = 2;
  tovrane::camp::token_t first, second;
  {
    const auto io = MakeBridge();
    io->squeeze_youkai(&first);
    io->squeeze_youkai(&second);
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second) << "one object while the first lives";
  EXPECT_EQ(presentation.rebuilds, std::vector<std::int32_t>{1});
  EXPECT_EQ(presentation.counter_setups, 1);
  EXPECT_FALSE(presentation.counter.expired()) << "the token outlives the bridge";
  first.reset();
  EXPECT_EQ(presentation.rebuilds, std::vector<std::int32_t>{1});
  second.reset();
  EXPECT_EQ(presentation.rebuilds, (std::vector<std::int32_t>{1, 2})) << "the last token puts the mode back";
  EXPECT_TRUE(presentation.counter.expired());

  presentation.rebuilds.clear();
  presentation.mode = 1;
  const auto io = MakeBridge();
  io->squeeze_youkai(&first);
  EXPECT_NE(first, nullptr);
  first.reset();
  EXPECT_TRUE(presentation.rebuilds.empty()) << "from mode 1 nothing is rebuilt";
  system.presentation = nullptr;
  EXPECT_EQ(*io->squeeze_youkai(&first), nullptr);
}

class SkillText : public Bridge {
 protected:
  void SetUp() override {
    Bridge::SetUp();
    // Texts are cached, so the cache is dropped both before the new file is written and in
    // TearDown, or strings of another test could be read.
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    // The second string is the usual text and the fourth the one for a friend already summoned, so
    // the positions matter.
    text.Key(std::to_string(kSummonSkill)).OpenArray().String("Call").String("Calls a friend").String("-")
        .String("Calls the friend again").Close();
    text.Key(std::to_string(kPlainSkill)).OpenArray().String("Cut").String("Cuts").Close();
    text.Close();
    text.Key("8").OpenObject().Key(std::to_string(kWeaponAttack)).String("Swings the blade").Close();
    WriteLoose("data/btText.dat", text.Bytes());
    // Effect 75 at offset 28 marks the summoning skill and bit 0x80 of byte 84 the attack.
    // kPlainSkill gets no row, so its text has to be found by the id alone.
    WriteTable("btSkill", test_support::Fld1(88, {
        FldRecord(88).Set(0, kSummonSkill).Set(28, 75),
        FldRecord(88).Set(0, kAttackSkill).Set<std::uint8_t>(84, 0x80)}));
  }
  void TearDown() override {
    tovrane::invalidate_bt_text();
    Bridge::TearDown();
  }
  std::string Text(std::int32_t id, const tovrane::info::skillinf_t* skill = nullptr) {
    tovrane::wstring_t out;
    MakeBridge()->skill_text(&out, id, skill);
    std::string narrow;
    // The cast drops the high byte, which loses nothing because the fixture's strings are plain
    // ASCII; a null c_str counts as empty.
    for (const char16_t c : std::u16string_view(out.c_str() ? out.c_str() : u"")) narrow += static_cast<char>(c);
    return narrow;
  }
};

TEST_F(SkillText, WeaponTextSummonTextOrTheSecondString) {
  EXPECT_EQ(Text(kPlainSkill), "Cuts");
  EXPECT_EQ(Text(kSummonSkill), "Calls a friend") << "nobody summoned";
  EXPECT_EQ(Text(0x22000777), "");
  MakePlayer();
  auto ally = MakeAlly(1);
  // This ties the ally on the floor to the summoning skill; once the two match, the text moves
  // from the second string to the fourth.
  ally->extra = kSummonSkill;
  EXPECT_EQ(Text(kSummonSkill), "Calls the friend again");
  const tovrane::info::skillinf_t* attack = tovrane::info::skillinf_find(kAttackSkill);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(Text(kPlainSkill, attack), "Cuts") << "the player's own attack";
  // Until attack_skill is set, the attack record falls back to the text of the passed id. Once
  // set, the category 8 text wins over kPlainSkill's.
  PlayerStatus().attack_skill = kWeaponAttack;
  EXPECT_EQ(Text(kPlainSkill, attack), "Swings the blade");
}

TEST_F(Bridge, AppraisingMarksTheItemEveryBagRecordOfItsIdAndTheKindRegistry) {
  auto& bag = tovrane::data::item_table_for_change(tovrane::data::item_box::belongings);
  tovrane::data::item_t herb;
  // The last argument 1 makes an unidentified record, with 0x08 in the 0x18 bits; appraising turns
  // them into 0x10.
  tovrane::data::make_item_record(herb, tovrane::info::unitinf_find(kHerb), 1);
  tovrane::data::item_t other;
  tovrane::data::make_item_record(other, tovrane::info::unitinf_find(kCarrier), 1);
  bag.records = {herb, other, herb};
  // This is a separate copy, so the bridge has to mark the argument and also find the bag records
  // by id. Both herbs change and the other item keeps 0x08.
  tovrane::data::item_t held = herb;
  MakeBridge()->appraise_item(&held);
  EXPECT_EQ(held.flags & 0x18u, 0x10u);
  const auto& records = tovrane::data::item_table(tovrane::data::item_box::belongings).records;
  EXPECT_EQ(records[0].flags & 0x18u, 0x10u);
  EXPECT_EQ(records[1].flags & 0x18u, 0x08u);
  EXPECT_EQ(records[2].flags & 0x18u, 0x10u);
  const auto state = tovrane::data::item_kind_state(tovrane::data::battle_state(), kHerb);
  EXPECT_EQ(state, (tovrane::data::memo_entry{tovrane::data::item_kind_identified, true}));
}

}  // namespace
}  // namespace battle_test
