// Every maker over the same small battle, dumped twice: the dumps are byte-identical, and each
// line names the class the maker makes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/logic/orders/flash_walks.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/registry/registry_fixture.h"
#include "battle/logic/support/order_dump.h"
#include "battle/system/running_battle.h"

namespace order_dump_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
using tovrane::wstring_t;

// DumpEveryMaker rebuilds the battle in the fixture's system, collects orders in a list and
// suborders in an action, and joins both dumps into one string. The test calls it twice within one
// fixture, so the second pass runs on whatever the first left behind, and state that is not reset
// can show up as a difference.
class OrderDumpTest : public registry_test::RegistryTest {
 protected:
  void TearDown() override {
    // The running battle points at the fixture's own system, so it is cleared before the base
    // class tears down.
    tovrane::battle::set_running_battle(nullptr);
    RegistryTest::TearDown();
  }

  // A fresh battle (player, two allies, an enemy) and every maker over it.
  std::string DumpEveryMaker() {
    // Both passes share one system. Units, allies and the counter left by the first pass would
    // give the second a different start.
    system.units.clear();
    system.allies.clear();
    system.object_counter = 0;
    auto player = MakePlayer();
    auto ally_a = MakeAlly(1);
    auto ally_b = MakeAlly(2);
    auto enemy = MakeEnemy(1);
    // A log order carries the low and high halves of this sequence in `first` and `second`, so it
    // needs the same value in each pass, set before the first maker runs.
    system.order_sequence = 5;
    tovrane::battle::set_running_battle(&system);
    const wstring_t text(u"<unit> gains <num>");
    const auto id = [](const tovrane::battle::unit::unit_t& unit) { return static_cast<tovrane::gameid::UNIT_ID>(unit.id); };

    logic::order_list orders;
    orders.push_back(logic::make_log_order(text));
    orders.push_back(logic::make_log_order_for(*player, text));
    orders.push_back(logic::make_log_order_ex(text));
    orders.push_back(logic::make_log_order_list({id(*player), id(*enemy)}, text));
    orders.push_back(logic::make_unit_log(*player, text, 0.5));
    orders.push_back(logic::make_list_log({id(*enemy)}, text, player));
    orders.push_back(logic::make_log_order_c({id(*ally_a)}, text, 1.25));
    // Run with null and with a unit as the second argument, like `push_singly_od` below, so the
    // dump covers both forms.
    orders.push_back(logic::make_shared_log(*player, nullptr, text));
    orders.push_back(logic::make_shared_log(*player, enemy, text));
    orders.push_back(logic::make_change_valet_turn(*ally_a, nullptr, tovrane::gameid::RACE_ID{20}, 2, 3));
    // The low-HP flag is computed from the same 30.0 and 80.0 that the figures carry, so they
    // agree.
    logic::level_change_figures_t figures{4, 30.0, 80.0, logic::is_low_hp(30.0, 80.0), true, {1, 2, 3}};
    orders.push_back(logic::make_change_lv_a(*player, ally_b, *ally_a, figures));
    orders.push_back(logic::push_singly_od(*player, nullptr, 0x159, id(*enemy), enemy->area()));
    orders.push_back(logic::push_singly_od(*player, enemy, 0x159, id(*enemy), enemy->area()));
    // One variable serves all the makers that return through a parameter. Each result goes into
    // the list before the next call reuses it.
    logic::shared_order out;
    logic::push_footer(out, *player, nullptr, 2, text);
    orders.push_back(out);
    orders.push_back(logic::make_actor_condition(*enemy, id(*enemy), {3, 1}, {}));
    logic::push_actor_condition_ex(out, *player, enemy, id(*player), {7}, {});
    orders.push_back(out);
    logic::push_change_hp(out, *player, nullptr, *enemy,
                          logic::make_hp_change_figures(enemy->hp_raw(), enemy->hp_raw(), enemy->max_hp(), 0.0,
                                                        enemy->is_dying()),
                          true, 0.25);
    orders.push_back(out);
    logic::push_pop_hp(out, *player, enemy, *enemy, logic::make_hp_pop_figures(12.0), false, 0.0);
    orders.push_back(out);
    logic::push_se_speak(out, *player, nullptr, {{1, 2, 3}}, tovrane::u8string_t(u8"sc016"));
    orders.push_back(out);
    orders.push_back(logic::make_change_lv(*player, *enemy, figures, 1, text, nullptr));
    orders.push_back(logic::make_waited_discard(*player, 0.5, nullptr));
    // These two walk the system and append to the list themselves, so the units must still be
    // entered here.
    logic::push_flash_unit(system, orders);
    logic::push_actor_condition(system, orders);

    act::action_t action;
    // Where a maker gets a temporary copy, `text` stays intact for the calls after it.
    logic::add_show_log0(action, wstring_t(text));
    logic::make_show_log3_a(action, text);
    logic::make_show_log3_b(action, wstring_t(text));
    logic::make_show_log4(action, text);
    logic::add_show_log(action, wstring_t(text));
    logic::make_show_log5(action, wstring_t(text));
    logic::make_show_log6_a(action, wstring_t(text));
    logic::make_show_log8_b(action, text);
    logic::make_show_log8_a(action, wstring_t(text));
    logic::push_footer_so(action, id(*player), text);
    logic::add_flash_unit_sos(system, action);
    return order_dump::dump_orders(orders) + "--\n" + order_dump::dump_suborders(action);
  }
};

TEST_F(OrderDumpTest, TheSameBattleDumpsTheSameTwice) {
  const std::string first = DumpEveryMaker();
  const std::string second = DumpEveryMaker();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.find("unknown"), std::string::npos) << first;
  for (const char* name : {"log_t", "change_valet_turn_t", "change_lv_t", "singly_od", "footer_t", "actor_condition_t",
                           "change_hp_t", "pop_hp_t", "se_speak_t", "waited_discard_t", "flash_unit_t",
                           "show_log_t<0>", "show_log_t<3>", "show_log_t<4>", "show_log_t<5>", "show_log_t<6>",
                           "show_log_t<8>", "footer_so", "flash_unit_so"}) {
    // The newline and the space pin the whole class name at a line's start: a bare "log_t" would
    // also be found inside "show_log_t<0>". A name on the dump's very first line has no newline
    // before it and does not count. One matching line is enough, however many makers share the
    // class.
    EXPECT_NE(first.find(std::string("\n") + name + " "), std::string::npos) << name;
  }
}

}  // namespace order_dump_test
