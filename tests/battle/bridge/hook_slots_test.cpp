// The dungeon bridge's skill, ally and presentation slots: devils and their counts, the
// pairing skill, the attack skill standing for the wait, summoning, the caption stack, the
// cells of the units, notices, log lines, and opening the camp from the battle.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/bridge/io.h"
#include "battle/bridge/item_slots_fixture.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace battle_test {
namespace {

using tovrane::info::skillinf_t;

// A skill record held by the test.
skillinf_t HookSkill(std::int32_t id) {
  skillinf_t skill{};
  // The id fills the first four bytes and the rest stays zero, so flag bytes such as byte 84 are
  // clear until a test sets them.
  std::memcpy(skill.bytes, &id, sizeof id);
  return skill;
}

// ItemSlotsTest::SetUp has already put the player at (3, 4), so a test that wants the battle
// without one calls RemovePlayer itself.
class HookSlots : public ItemSlotsTest {};

TEST_F(HookSlots, DevilsNeedAnEnabledRowAndShowTheirCount) {
  constexpr std::int32_t kCounted = 0x22000710, kUncounted = 0x22000711;
  WriteTable("btDeviltry", test_support::Fld1(28, {FldRecord(28).Set(0, kCounted).Set<std::uint16_t>(8, 3),
                                                  FldRecord(28).Set(0, kUncounted).Set<std::uint16_t>(8, 0)}));
  const skillinf_t counted = HookSkill(kCounted);
  const skillinf_t uncounted = HookSkill(kUncounted);
  const tovrane::info::skill_entry_t entry = [&] {
    // The list row keeps a pointer to this entry, so the entry has to stay alive for as long as
    // the bridge reads the rows.
    tovrane::info::skill_entry_t e{};
    std::memcpy(&e, &kCounted, sizeof kCounted);
    return e;
  }();
  lists.rows = {{&entry, 0, false}};
  const auto io = MakeBridge();
  EXPECT_FALSE(io->devil_usable(&counted)) << "the row is not enabled";
  lists.rows[0].enabled = true;
  EXPECT_TRUE(io->devil_usable(&counted));
  EXPECT_FALSE(io->devil_usable(&uncounted)) << "no row";
  // The row is still enabled here, so the refusal by the battle logic alone turns the answer to
  // false.
  logic.devil_refused = {kCounted};
  EXPECT_FALSE(io->devil_usable(&counted));

  tovrane::wstring_t text(u"stale");
  io->devil_text(&text, &counted);
  // The fixture's text is "%d left"; the count 3 goes into it and the two trailing spaces come
  // from the bridge. The old "stale" content is replaced, not appended to.
  EXPECT_EQ(std::u16string(text.c_str()), u"3 left  ");
  EXPECT_TRUE(io->devil_text(&text, &uncounted)->empty());

  // 6 is the result of an accepted action, whose order carries the skill id first; without a
  // player the same call gives -1.
  EXPECT_EQ(io->act_devil(&counted, nullptr), 6);
  EXPECT_EQ(lists.orders.back()[0], kCounted);
  RemovePlayer();
  EXPECT_EQ(io->act_devil(&counted, nullptr), -1);
}

TEST_F(HookSlots, ThePairingSkillNeedsEveryActiveAllyPaired) {
  const auto io = MakeBridge();
  const skillinf_t* const pairing = tovrane::info::skillinf_find(kPairing);
  ASSERT_NE(pairing, nullptr);
  EXPECT_FALSE(io->skill_usable(pairing)) << "flag_b is clear";
  auto& state = tovrane::data::floor_state_for_change(tovrane::data::battle_state());
  state.flag_b = true;
  tovrane::data::set_valet_active(unit_test::kAlly, true);
  EXPECT_FALSE(io->skill_usable(pairing)) << "the ally is not paired";
  state.pair_map[unit_test::kAlly] = {};
  EXPECT_TRUE(io->skill_usable(pairing));
  // Two pairs now stand against one active ally, so looking up each active ally is not enough: the
  // numbers must agree too.
  state.pair_map[unit_test::kTempAlly] = {};
  EXPECT_FALSE(io->skill_usable(pairing)) << "more pairs than active allies";
  logic.unusable = {kPairing};
  // Removing the surplus pair restores the state that passed above, which leaves the logic's
  // refusal as the sole cause of the false.
  state.pair_map.erase(unit_test::kTempAlly);
  EXPECT_FALSE(io->skill_usable(pairing));
}

TEST_F(HookSlots, TheAttackSkillStandsForTheWait) {
  const auto io = MakeBridge();
  skillinf_t attack = HookSkill(player->refresh_passive_flag().skill);
  attack.bytes[84] = 0x80;
  logic.can_act = false;
  // The attack stays in the logic's unusable list through both checks, so can_act alone decides
  // the answer.
  logic.unusable = {attack.id()};
  EXPECT_FALSE(io->skill_usable(&attack));
  logic.can_act = true;
  EXPECT_TRUE(io->skill_usable(&attack)) << "usable when the player may act, whatever its cost";
  EXPECT_EQ(io->act_skill(&attack, nullptr), 6);
  EXPECT_EQ(lists.steps, std::vector<std::string>{"wait"});
  EXPECT_TRUE(main->consumed_by_action);

  const skillinf_t plain = HookSkill(kTonic);
  // Byte 84 is zero in this record, so the act becomes an ordinary order with the skill's id
  // instead of a wait.
  EXPECT_EQ(io->act_skill(&plain, nullptr), 6);
  EXPECT_EQ(lists.orders.back()[0], kTonic);
  EXPECT_EQ(io->act_summon(&plain, 7, nullptr), 6);
  EXPECT_EQ(lists.orders.back()[1], 7);
}

TEST_F(HookSlots, AnAllyAlreadyOnTheFloorCannotBeSummoned) {
  tovrane::data::valet_table_emplace(unit_test::kAlly, 1);
  const auto io = MakeBridge();
  EXPECT_TRUE(io->can_summon_valet(unit_test::kAlly));
  EXPECT_FALSE(io->can_summon_valet(unit_test::kEnemy)) << "not in the ally table";
  MakeAlly(1);
  EXPECT_FALSE(io->can_summon_valet(unit_test::kAlly));
  RemovePlayer();
  EXPECT_FALSE(io->player_alive());
  EXPECT_FALSE(io->can_summon_valet(unit_test::kTempAlly));
}

TEST_F(HookSlots, TheCaptionStack) {
  const auto io = MakeBridge();
  // Value 7 holds the floor number shown in the caption, hence "floor 4" below.
  tovrane::data::set_ivalue(7, 4);
  auto camp = std::make_shared<int>(0);
  EXPECT_TRUE(io->post_caption(tovrane::wstring_t(u"Camp"), camp, false));
  ASSERT_EQ(io->captions.size(), 1u);
  EXPECT_EQ(presentation.commands.back(), "hud: scope floor 4 | Camp");

  EXPECT_FALSE(io->post_caption(tovrane::wstring_t(u"Lost"), nullptr, false));
  EXPECT_EQ(io->captions.size(), 1u) << "a null owner changes nothing";

  {
    auto menu = std::make_shared<int>(1);
    EXPECT_TRUE(io->post_caption(tovrane::wstring_t(u"Menu"), menu, false));
    EXPECT_EQ(io->captions.size(), 2u);
  }
  // The menu's owner died with the block, so this post drops its caption. The empty text adds none
  // of its own, and the surviving "Camp" is shown again.
  EXPECT_TRUE(io->post_caption(tovrane::wstring_t(), camp, false));
  EXPECT_EQ(io->captions.size(), 1u) << "the expired menu's caption is popped";
  EXPECT_EQ(presentation.commands.back(), "hud: scope floor 4 | Camp");

  const std::size_t shown = presentation.commands.size();
  // With true as the last argument the stack is emptied even though camp, the owner of the
  // remaining caption, is still alive. The null owner makes the post return false.
  EXPECT_FALSE(io->post_caption(tovrane::wstring_t(u"Gone"), nullptr, true));
  EXPECT_TRUE(io->captions.empty());
  EXPECT_EQ(presentation.commands.size(), shown) << "nothing shown for a null owner";
}

TEST_F(HookSlots, TheUnitCellsAreRegisteredWhileTheTokenLives) {
  MakeEnemy(1);
  const auto io = MakeBridge();
  tovrane::camp::token_t token;
  io->unit_cells_scope(&token);
  ASSERT_EQ(logic.meddling.size(), 1u);
  {
    // The lock is confined to this block: a strong reference still held at token.reset() would
    // keep the cells alive and the expiry check would fail.
    const auto cells = logic.meddling[0].lock();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->size(), 2u) << "the player's cell and the enemy's";
    EXPECT_EQ(cells->front(), (tovrane::horizontal_t<int>{3, 4}));
  }
  token.reset();
  EXPECT_TRUE(logic.meddling[0].expired());
}

TEST_F(HookSlots, NoticesAreWatchedAndLogLinesFollowTheTails) {
  const auto io = MakeBridge();
  RemovePlayer();  // none of these needs the player
  io->show_notice(tovrane::wstring_t(u"Careful"), 3);
  EXPECT_EQ(presentation.notices, std::vector<std::u16string>{u"Careful"});
  ASSERT_EQ(main->watch_list.size(), 1u);
  EXPECT_FALSE(main->watch_list[0].expired());
  io->write_log(tovrane::wstring_t(u"A line"));
  EXPECT_EQ(presentation.commands.back(), "join: log 0x7 A line");
  presentation.guide = std::make_shared<int>(0);
  EXPECT_EQ(io->open_operation_guide(nullptr, 99), 6);
  EXPECT_EQ(presentation.guides_opened, 1);
}

TEST_F(HookSlots, OpeningTheCampPostsItsCaptionAndWaitsForIt) {
  tovrane::camp::completion_t input;
  input.available = true;
  main->action_flag = 1;
  main->open_camp(input);
  EXPECT_EQ(main->action_flag, 0);
  ASSERT_EQ(lists.camps, (std::vector<std::array<std::int32_t, 2>>{{1, 0}}));
  ASSERT_NE(lists.bridges[0], nullptr);
  EXPECT_EQ(lists.bridges[0]->captions.size(), 0u) << "an empty caption is shown, not kept";
  EXPECT_EQ(presentation.commands.back(), "hud: scope floor 0 | ");
  ASSERT_EQ(lists.waiting.size(), 1u);
  EXPECT_FALSE(lists.waiting[0].expired());
  EXPECT_EQ(main->watch_list.size(), 1u);
  EXPECT_FALSE(input.available);
  EXPECT_TRUE(main->consumed_by_action);
  EXPECT_EQ(sounds->effects, std::vector<std::u16string>{u"se001"});

  tovrane::camp::completion_t again;
  again.available = true;
  main->consumed_by_action = false;
  // With no camp object to open, the input must stay available and the action unconsumed.
  lists.camp.reset();
  main->open_camp(again);
  EXPECT_EQ(lists.waiting.size(), 1u) << "nothing is waited for";
  EXPECT_TRUE(again.available);
  EXPECT_FALSE(main->consumed_by_action);

  lists.camp = std::make_shared<int>(0);
  // make_io returns null without a running battle. Since floor_captions holds exactly one line
  // afterwards, the two earlier openings did not use this direct route.
  set_running_battle(nullptr);  // no bridge: the floor caption goes to the HUD directly
  main->open_camp(again);
  EXPECT_EQ(presentation.floor_captions, std::vector<std::u16string>{u"floor 0"});
}

}  // namespace
}  // namespace battle_test
