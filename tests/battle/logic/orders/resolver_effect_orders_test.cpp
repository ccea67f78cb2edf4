// The resolver's and the effect actions' order makers over a small battle (the player, an ally on
// the registry and an enemy): where each suborder goes, the fields each maker fills, the act
// action with its player snapshot, the throw records and the unit views.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/registry/registry_fixture.h"
#include "battle/logic/support/effect_order_dump.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/support/bridge_doubles.h"
#include "battle/unit/lower.h"

namespace resolver_effect_orders_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace gameid = tovrane::gameid;
using tovrane::h_rect_t;
using tovrane::wstring_t;

// Calls the order, suborder and record makers on units from the registry fixture and checks the
// values they leave in their results. Makers that append to an action return a plain pointer to
// the new entry, which the action owns, so it is valid as long as the action keeps that entry.
// Many checks read reference counts, since these tell whether a maker holds an object strongly,
// refers to it weakly or takes it over from the caller. The last fixture runs the makers over one
// battle and compares the dump with a stored reference.
gameid::UNIT_ID IdOfUnit(const tovrane::battle::unit::unit_t& unit) { return static_cast<gameid::UNIT_ID>(unit.id); }

// A marked suborder: a sound whose volume is its mark.
std::unique_ptr<act::suborder_t> Marked(float mark) {
  auto made = std::make_unique<act::sound_so>();
  made->volume = mark;
  return made;
}
// Reads the marks back in list order. A suborder that is not a sound gives -1, so a mark should
// not be negative.
std::vector<float> Marks(const act::action_t& action) {
  std::vector<float> out;
  for (const auto& suborder : action.suborders) {
    const auto* sound = dynamic_cast<const act::sound_so*>(suborder.get());
    out.push_back(sound != nullptr ? sound->volume : -1.0f);
  }
  return out;
}

using ResolverEffectOrders = registry_test::RegistryTest;

TEST_F(ResolverEffectOrders, AFrontSuborderGoesFirstAndTheOthersKeepTheirOrder) {
  act::action_t action;
  logic::push_front_suborder(action, Marked(1.0f));
  EXPECT_EQ(Marks(action), std::vector<float>{1.0f}) << "an empty list takes it as its only entry";
  logic::push_owned_suborder(action, Marked(2.0f));
  logic::push_owned_suborder(action, Marked(3.0f));
  // Goes ahead of the three that are already there, so the marks read 4, 1, 2, 3.
  logic::push_front_suborder(action, Marked(4.0f));
  EXPECT_EQ(Marks(action), (std::vector<float>{4.0f, 1.0f, 2.0f, 3.0f}));
}

TEST_F(ResolverEffectOrders, AnOwnedSuborderMovesToTheEndAndAnEmptyOneAppendsNothing) {
  act::action_t action;
  logic::push_owned_suborder(action, Marked(1.0f));
  std::unique_ptr<act::suborder_t> empty;
  // An empty pointer is answered with null and the list stays at one entry, so code that walks the
  // suborders does not meet a null from here.
  EXPECT_EQ(logic::push_owned_suborder(action, std::move(empty)), nullptr);
  EXPECT_EQ(action.suborders.size(), 1u);
  std::unique_ptr<act::suborder_t> owned = Marked(2.0f);
  // Taken before the move, because owned is null afterwards. The equal address shows that the same
  // object was moved into the list.
  act::suborder_t* const raw = owned.get();
  EXPECT_EQ(logic::push_owned_suborder(action, std::move(owned)), raw);
  EXPECT_FALSE(owned);
  EXPECT_EQ(Marks(action), (std::vector<float>{1.0f, 2.0f}));
}

TEST_F(ResolverEffectOrders, TheHpShowErasuresShakesAndRadarCellsCarryTheirValues) {
  const auto enemy = MakeEnemy(1);
  act::action_t action;
  const act::show_hp_t* hp = logic::add_show_hp(action, *enemy, 40.0, 100.0, true, true);
  EXPECT_EQ(hp->unit, IdOfUnit(*enemy));
  // The figures sit behind a pointer, so the test stops here if it is null instead of reading
  // through it.
  ASSERT_TRUE(hp->hp);
  EXPECT_EQ(hp->hp->after, 40.0);
  EXPECT_EQ(hp->hp->max, 100.0);
  EXPECT_EQ(hp->hp->tag, 1) << "the dying flag";
  EXPECT_TRUE(hp->hp->show_requested);
  EXPECT_FALSE(hp->immediate);

  const act::erase_actor_t* erase = logic::add_erase_actor(action, IdOfUnit(*enemy));
  EXPECT_EQ(erase->fade, 0.0);
  EXPECT_FALSE(erase->late);

  auto held = std::make_shared<int>(1);
  // The single id becomes a list of one, since this suborder can erase several figures.
  const act::erase_actors_t* several = logic::push_erase_actors(action, gameid::UNIT_ID{7}, held, true);
  EXPECT_EQ(several->units, std::vector<gameid::UNIT_ID>{gameid::UNIT_ID{7}});
  EXPECT_EQ(several->held, held);
  EXPECT_TRUE(several->late);
  EXPECT_EQ(several->style, 0);
  // This form only returns its suborder and lets the caller choose the style. It is not appended,
  // so it is missing from the count of five below.
  EXPECT_EQ(logic::make_erase_actors_ex(gameid::UNIT_ID{8}, nullptr, false, 5)->style, 5);

  const act::shake_so* shake = logic::push_shake(action, 2.0, 0.5, true, 0.0);
  EXPECT_EQ(shake->strength, 2.0);
  EXPECT_EQ(shake->duration, 0.5);
  EXPECT_TRUE(shake->late);
  const act::touch_ladar_so* radar = logic::add_touch_ladar_so(action, {3u, 9u});
  EXPECT_EQ(radar->cells, (std::vector<std::uint32_t>{3u, 9u}));
  ASSERT_EQ(action.suborders.size(), 5u);
  EXPECT_EQ(action.suborders[4].get(), radar) << "appended at the end, in call order";

  std::shared_ptr<void> object = std::make_shared<int>(2);
  // Gets a copy, so object is still there for the next call, which moves it and leaves it null.
  // The two makers differ in their moment, 2 and 3.
  EXPECT_EQ(logic::make_discard_object(std::shared_ptr<void>(object))->moment, 2u);
  EXPECT_EQ(logic::make_discard_object_a(std::move(object))->moment, 3u);
  EXPECT_FALSE(object);
}

TEST_F(ResolverEffectOrders, AShowRequestListsTheUnitWeaklyAndAConsumedDisplayStartsUnset) {
  const auto enemy = MakeEnemy(1);
  act::action_t action;
  // Read before the list is made. A strong reference kept in the suborder would raise it by one.
  const long strong = enemy.use_count();
  const act::shows_so<3>* shows = logic::make_show_hide_so(
      action, logic::make_figure_list(IdOfUnit(*enemy), enemy), true, true, -2);
  ASSERT_EQ(shows->targets.size(), 1u);
  EXPECT_EQ(shows->targets[0].first, IdOfUnit(*enemy));
  EXPECT_EQ(shows->targets[0].second.lock(), enemy);
  EXPECT_EQ(enemy.use_count(), strong) << "the list holds no strong reference";
  EXPECT_EQ(shows->moment, 3u);
  EXPECT_TRUE(shows->timing_flag && shows->second_flag);
  EXPECT_EQ(shows->priority, -2);

  const auto consumed = logic::make_show_consumed(gameid::UNIT_ID{5});
  EXPECT_EQ(consumed->unit, gameid::UNIT_ID{5});
  // NaN marks a value that is not set. It is unequal even to itself, so it must be tested with
  // isnan and not by comparison. The whole-number fields use the constant none for the same
  // purpose.
  EXPECT_TRUE(std::isnan(consumed->hp));
  EXPECT_TRUE(std::isnan(consumed->dp));
  EXPECT_EQ(consumed->consumed, act::show_consumed_t::none);
  EXPECT_EQ(consumed->tp, act::show_consumed_t::none);
  EXPECT_FALSE(consumed->voices);
}

// Without a player the snapshot still has defined values: UNIT_NONE as the id and INT32_MIN in
// each part of the area. The order of the steps matters here, because once the player is made the
// same system gives its id and area.
TEST_F(ResolverEffectOrders, APlayerSnapshotWithoutAPlayerIsIdZeroAndTheUnsetArea) {
  const logic::player_snapshot_t none = logic::snapshot_player_unit(system);
  EXPECT_EQ(none.id, gameid::UNIT_NONE);
  EXPECT_EQ(none.area, (h_rect_t<int>{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}));
  const auto player = MakePlayer({5, 6});
  const logic::player_snapshot_t snapshot = logic::snapshot_player_unit(system);
  EXPECT_EQ(snapshot.id, IdOfUnit(*player));
  EXPECT_EQ(snapshot.area, player->has_area_t::area);
}

TEST_F(ResolverEffectOrders, AnActActionTakesTheBattleThePlayerTheFlagAndWhenAskedTheAliveAllies) {
  const auto player = MakePlayer({5, 6});
  const auto ally = Registered(1);
  // Registered but not alive, so it must be missing from the list of valets, which holds just the
  // first ally.
  Registered(2, {4, 4}, 0.5);  // below 1 HP: not alive
  system.order_sequence = 42;
  // This bit is what makes the maker gather the living allies. The row below lacks it, and the
  // action made from it gets an empty list.
  const logic_test::SkillRow skill = logic_test::SkillRow(0x22000100, 2).Bit(81, 4);
  const logic_test::SkillRow item(0x22000200, 2);
  const act::user_t user(*player, false, false);
  // The flags value 0x100 sets action_flag, and the second action, made with 0, leaves it false.
  // The sequence 42 becomes the serial, and the player's id and area are copied in as the focus.
  const std::shared_ptr<act::action_t> action =
      logic::make_act_action(system, user, 0x100u, skill.Row(), &item.Row(), 9);
  EXPECT_EQ(action->system, &system);
  EXPECT_EQ(action->serial, 42u);
  EXPECT_EQ(action->user.unit, IdOfUnit(*player));
  EXPECT_TRUE(action->action_flag);
  EXPECT_EQ(action->skill.id(), 0x22000100);
  // The action keeps the address of the row and not a copy, so the row has to outlive the action.
  EXPECT_EQ(action->item_record, &item.Row());
  EXPECT_EQ(action->value, 9);
  EXPECT_EQ(action->focus_unit, IdOfUnit(*player));
  EXPECT_EQ(action->focus_area, player->has_area_t::area);
  EXPECT_EQ(action->user_area, player->has_area_t::area);
  EXPECT_EQ(action->valets, std::vector<gameid::UNIT_ID>{IdOfUnit(*ally)});
  const std::shared_ptr<act::action_t> plain = logic::make_act_action(system, user, 0u, item.Row(), nullptr, 0);
  EXPECT_FALSE(plain->action_flag);
  EXPECT_TRUE(plain->valets.empty()) << "the skill does not ask for the allies";
}

TEST_F(ResolverEffectOrders, EachThrowRecordFormLandsWhereItSays) {
  logic::throw_values_t values;
  values.object = 0x20000005;
  values.direction = 1.5f;
  values.start_cell = {1, 2};
  values.end_cell = {6, 2};
  values.held = std::make_shared<int>(0);
  values.ratio = 0.5;
  values.passive = true;
  // This form takes the landing cell as an argument, {5, 3}, and has no bounces. The other form
  // lands on the end cell of the values, {6, 2}, and takes the number of bounces instead. Both
  // leave the values as they were, so one set serves for both.
  const auto landed = logic::make_throw_record(values, {5, 3});
  EXPECT_EQ(landed->landing_cell, (tovrane::horizontal_t<int>{5, 3}));
  EXPECT_EQ(landed->bounces, 0);
  EXPECT_EQ(landed->end_cell, (tovrane::horizontal_t<int>{6, 2}));
  EXPECT_EQ(landed->held, values.held);
  EXPECT_TRUE(landed->passive);
  EXPECT_TRUE(landed->text.empty());
  const auto bounced = logic::make_throw_record_b(values, 2);
  EXPECT_EQ(bounced->landing_cell, values.end_cell);
  EXPECT_EQ(bounced->bounces, 2);
  EXPECT_EQ(bounced->ratio, 0.5);
  // A ratio of 0.5 went through unchanged above, while 3.0 is cut to 1.0.
  values.ratio = 3.0;
  EXPECT_EQ(logic::make_throw_record(values, {0, 0})->ratio, 1.0) << "never beyond the full range";
}

TEST_F(ResolverEffectOrders, AUnitViewIsMadeOnceAndFoundAfterwards) {
  const auto enemy = MakeEnemy(1);
  std::map<gameid::UNIT_ID, act::unit_t> views;
  act::unit_t& made = logic::find_or_add_unit_view(views, IdOfUnit(*enemy), *enemy);
  EXPECT_EQ(made.unit, IdOfUnit(*enemy));
  // Serves as a mark. If the second call built the view again, this 7.0 would be lost. The
  // reference stays valid because adding to a map does not move its entries.
  made.extra_hp = 7.0;
  EXPECT_EQ(logic::find_or_add_unit_view(views, IdOfUnit(*enemy), *enemy).extra_hp, 7.0);
  EXPECT_EQ(views.size(), 1u);
}

TEST_F(ResolverEffectOrders, TheDiscardSinkDropsTheItemsFigureAndKeepsOneCopyOfItsReference) {
  battle_test::RecordingLists lists;
  // The system keeps a plain pointer to this local recorder, so it is set back to null at the end
  // of the test.
  system.lists = &lists;
  const auto fallen = MakeEnemy(1);
  tovrane::battle::unit::lower_creation_record_t record;
  record.system = &system;
  record.id = tovrane::battle::unit::allocate_object_id(system.shared_counter);
  const auto item = std::make_shared<tovrane::battle::unit::litem_t>(record);
  logic::order_list orders;
  // The sink writes into the list it was made with, so that list has to live as long as the sink
  // is used.
  const logic::discard_sink_t sink = logic::make_discard_sink(orders, *fallen);
  auto figure = std::make_shared<int>(0);
  // The figure is passed as a temporary handle, which is gone after the call. The count of 2 below
  // is therefore the test's handle and one in the order.
  sink(*fallen, item, nullptr, std::shared_ptr<void>(figure));
  EXPECT_EQ(lists.steps, std::vector<std::string>{"discard actor " + std::to_string(item->id)});
  ASSERT_EQ(orders.size(), 1u);
  const auto* discard = dynamic_cast<const act::discard_t*>(orders[0].get());
  ASSERT_NE(discard, nullptr);
  EXPECT_EQ(discard->unit, IdOfUnit(*fallen));
  EXPECT_TRUE(discard->detached);
  EXPECT_EQ(figure.use_count(), 2) << "this test's and the order's";
  system.lists = nullptr;
}

// The figure to remove is named in figure and not in unit, which stays UNIT_NONE. The order is
// detached and its fade is 0.0.
TEST_F(ResolverEffectOrders, AFigureRemovalPlaysAtOnceAndAddressesNoUnit) {
  const auto removal = logic::make_del_unit_actor(gameid::UNIT_ID{12});
  EXPECT_EQ(removal->unit, gameid::UNIT_NONE);
  EXPECT_TRUE(removal->units.empty());
  EXPECT_TRUE(removal->detached);
  EXPECT_FALSE(removal->serial);
  EXPECT_EQ(removal->lane, 0);
  EXPECT_EQ(removal->figure, gameid::UNIT_ID{12});
  EXPECT_EQ(removal->fade, 0.0);
}

TEST_F(ResolverEffectOrders, AMarkerHideKeepsItsIdWithAnEmptyOwnerAndAMarkerRefreshHasNoValue) {
  // A null owner is allowed: the id is kept, and the weak reference is simply empty.
  const auto empty = logic::make_hide_marker(gameid::UNIT_ID{3}, nullptr);
  EXPECT_EQ(empty->unit, gameid::UNIT_ID{3});
  EXPECT_TRUE(empty->owner.expired());
  auto owner = std::make_shared<int>(0);
  const auto held = logic::make_hide_marker(gameid::UNIT_ID{4}, owner);
  EXPECT_EQ(held->owner.lock(), owner);
  EXPECT_EQ(owner.use_count(), 1) << "a weak reference only";

  act::action_t action;
  // Only one bit of the last argument decides about the refresh. 0x0100 has it set, while 0x00FE
  // has other bits and not this one, so the refresh is false there.
  const act::update_marker_t* kept = logic::add_update_marker(action, 0x10, 0x0100u);
  EXPECT_TRUE(kept->set_mode);
  EXPECT_EQ(kept->mode, 0x10);
  EXPECT_TRUE(kept->refresh) << "bit 0 of the second byte";
  EXPECT_TRUE(std::isnan(kept->delay));
  EXPECT_FALSE(logic::add_update_marker(action, 0x10, 0x00FEu)->refresh);
}

// The unit addressed, the figure and the area are independent: the order goes to the enemy, shows
// figure 9 and uses the given area for both its start and its end.
TEST_F(ResolverEffectOrders, ASingleEffectOrderAimsFromAndToTheSameArea) {
  const auto enemy = MakeEnemy(1);
  const h_rect_t<int> area{2, 3, 4, 5};
  const auto order = logic::make_singly_od(*enemy, 31, gameid::UNIT_ID{9}, area, 0.0);
  EXPECT_EQ(order->unit, IdOfUnit(*enemy));
  EXPECT_TRUE(order->detached);
  EXPECT_EQ(order->effect_id, 31);
  EXPECT_EQ(order->figure, gameid::UNIT_ID{9});
  EXPECT_EQ(order->origin, area);
  EXPECT_EQ(order->target, order->origin);
  EXPECT_EQ(order->delay, 0.0);
}

TEST_F(ResolverEffectOrders, TheEffectSuborderMakersFillTheirFields) {
  const auto enemy = MakeEnemy(1);
  auto object = std::make_shared<int>(0);
  const auto discard = logic::make_discard_order(*enemy, object);
  EXPECT_EQ(discard->unit, IdOfUnit(*enemy));
  ASSERT_EQ(discard->objects.size(), 1u);
  // The test's handle and the order's. The order holds the object strongly, so it lives at least
  // as long as the order does.
  EXPECT_EQ(object.use_count(), 2);

  act::action_t action;
  EXPECT_EQ(logic::add_show_log7(action, wstring_t(u"caught"))->moment, 7u);
  EXPECT_EQ(logic::add_discard_object(action, std::shared_ptr<void>(object))->moment, 3u);
  EXPECT_EQ(logic::add_discard_object_ex(action, std::shared_ptr<void>(object))->moment, 6u);
  const act::erase_actors_t* erase = logic::push_erase_actors_moved(action, {gameid::UNIT_ID{1}, gameid::UNIT_ID{2}});
  EXPECT_EQ(erase->units.size(), 2u);
  EXPECT_FALSE(erase->held);
  EXPECT_FALSE(erase->late);
  // One line, two discards and one erasure. The discard order made first is an order of its own
  // and not part of the action.
  EXPECT_EQ(action.suborders.size(), 4u);

  // Set before the call because the maker copies the facing at that moment. The same holds for the
  // cell, which is the left and top corner of the unit's area.
  enemy->dir = 5;
  const auto add = logic::make_add_actor(enemy, IdOfUnit(*enemy), 30.0, 100.0, {3, 4}, {}, 4, 1, object);
  EXPECT_EQ(add->battle_unit.lock(), enemy);
  EXPECT_EQ(add->x, enemy->has_area_t::area.left);
  EXPECT_EQ(add->y, enemy->has_area_t::area.top);
  EXPECT_EQ(add->facing, 5);
  EXPECT_EQ(add->hp, 30.0);
  EXPECT_EQ(add->hp_max, 100.0);
  EXPECT_EQ(add->conditions, (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(add->appearance, 4);
  EXPECT_EQ(add->flags, 1u);
  // The suborder refers to the unit twice: weakly through battle_unit and strongly here, which
  // keeps the unit alive as long as the suborder is.
  EXPECT_EQ(add->kept_unit, enemy);
  ASSERT_EQ(add->held_list.size(), 1u);
  EXPECT_EQ(add->held_list[0], object);
  EXPECT_TRUE(add->owner.expired());

  std::vector<act::discard_record_t> drops;
  auto token = std::make_shared<int>(1);
  // The two objects are held differently: the record waits for object through a weak reference and
  // takes over the token, which it then owns. The fields without an argument start at 0, and the
  // log text is empty.
  logic::emplace_discard_record_b(drops, gameid::UNIT_ID{0x20000001}, {4, 5}, object, std::move(token));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0].unit, gameid::UNIT_ID{0x20000001});
  EXPECT_EQ(drops[0].late, 0);
  EXPECT_EQ(drops[0].high, 0);
  EXPECT_EQ(drops[0].wait_for.lock(), object);
  EXPECT_TRUE(drops[0].held);
  EXPECT_EQ(drops[0].cell, (tovrane::horizontal_t<int>{4, 5}));
  EXPECT_EQ(drops[0].kind, 0);
  EXPECT_TRUE(drops[0].log_text.empty());
}

TEST_F(ResolverEffectOrders, TheSecondSharedLogIsTheSharedLog) {
  const auto player = MakePlayer();
  const auto enemy = MakeEnemy(1);
  const wstring_t text(u"joined");
  const auto both = logic::make_shared_log_b(*player, enemy, text);
  EXPECT_EQ(both->unit, gameid::UNIT_NONE);
  EXPECT_EQ(both->units, (std::vector<gameid::UNIT_ID>{IdOfUnit(*player), IdOfUnit(*enemy)}));
  // Without a second unit both makers are called alike and must agree on whom they address and
  // whether the order is detached.
  const auto alone = logic::make_shared_log_b(*player, nullptr, text);
  const auto same = logic::make_shared_log(*player, nullptr, text);
  EXPECT_EQ(alone->unit, same->unit);
  EXPECT_EQ(alone->detached, same->detached);
}

// Every maker of the two sets over the same battle, dumped: the dump matches its reference text.
class ResolverEffectDump : public registry_test::RegistryTest {
 protected:
  // The units are locals, so both dumps have to be written before this method returns. The order
  // of the calls fixes the order of the lines, so a new maker changes the stored reference.
  std::string DumpEveryMaker() {
    const auto player = MakePlayer({5, 6});
    const auto enemy = MakeEnemy(1);
    const auto held = std::make_shared<int>(0);
    logic::order_list orders;
    orders.push_back(logic::make_del_unit_actor(IdOfUnit(*enemy)));
    orders.push_back(logic::make_discard_order(*player, held));
    orders.push_back(logic::make_singly_od(*player, 31, IdOfUnit(*enemy), enemy->has_area_t::area, 0.0));
    orders.push_back(logic::make_shared_log_b(*player, enemy, wstring_t(u"two")));
    // Made with the same list as the orders above, so the order it appends becomes the last one.
    const logic::discard_sink_t sink = logic::make_discard_sink(orders, *enemy);
    sink(*enemy, nullptr, nullptr, std::make_shared<int>(1));

    act::action_t action;
    logic::add_show_hp(action, *enemy, 12.5, 100.0, true, true);
    logic::make_show_hide_so(action, logic::make_figure_list(IdOfUnit(*enemy), enemy), true, true, -2);
    logic::push_erase_actors(action, IdOfUnit(*enemy), held, true);
    logic::add_erase_actor(action, IdOfUnit(*player));
    logic::push_shake(action, 1.5, 0.25, true, 0.0);
    // These two makers only return their suborder, so it has to be appended by hand. The calls
    // around them append on their own.
    logic::push_owned_suborder(action, logic::make_discard_object(std::shared_ptr<void>(held)));
    logic::push_owned_suborder(action, logic::make_discard_object_a(nullptr));
    logic::add_touch_ladar_so(action, {7u, 8u});
    // Made late but placed at the head of the list, so it is the first suborder in the dump.
    logic::push_front_suborder(action, logic::make_show_log0(wstring_t(u"first")));
    logic::add_show_log7(action, wstring_t(u"caught"));
    logic::add_discard_object(action, std::shared_ptr<void>(held));
    logic::add_discard_object_ex(action, nullptr);
    logic::add_update_marker(action, 0x20, 0x0100u);
    logic::push_erase_actors_moved(action, {IdOfUnit(*player), IdOfUnit(*enemy)});
    return order_dump::dump_effect_orders(orders) + "--\n" + order_dump::dump_effect_suborders(action);
  }
};

TEST_F(ResolverEffectDump, TheSameBattleDumpsTheSameTwiceAndMatchesItsReference) {
  const std::string first = DumpEveryMaker();
  const std::string golden_path = std::string(ZERIN_TEST_DATA) + "/battle/logic/orders/resolver_effect_makers.txt";
  // When the variable is exactly 1, the reference is replaced by the current dump first, so the
  // comparison cannot fail in that run. Any other value leaves the file alone.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream(golden_path, std::ios::binary) << first;
  }
  std::ifstream golden(golden_path, std::ios::binary);
  // Stops with the path in the message when the reference is missing, instead of reporting a
  // difference from an empty text.
  ASSERT_TRUE(golden.good()) << golden_path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()), first);
  EXPECT_EQ(first.find("unknown"), std::string::npos) << first;
}

}  // namespace resolver_effect_orders_test
