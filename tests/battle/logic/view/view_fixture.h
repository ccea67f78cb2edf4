// The show-and-hide turn on the party fixture: unit services whose controller calls, turn
// decisions and show and hide orders reach the battle logic (as the battle system installs
// them), and makers of units under AI control at chosen cells.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/view/presence_orders.h"
#include "battle/logic/view/turn_decision.h"

namespace view_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using cell_t = tovrane::horizontal_t<int>;

class ViewServices : public controller_test::ControllerServices {
 public:
  std::int32_t decide_turn(unit::npc_unit_t& unit, bool force) override { return logic::decide_turn(unit, force); }
  double valet_action_weight(const unit::valet_unit_t& valet) override {
    // The weight reads the ally's passive table, which the unit fills on first use.
    return logic::valet_action_weight(const_cast<unit::valet_unit_t&>(valet));
  }
  void push_hide_orders(unit::npc_unit_t& unit, logic::order_list_t& orders, logic::turn_context_t& context) override {
    logic::push_hide(unit, orders, context.viewer);
  }
  void push_show_orders(unit::npc_unit_t& unit, logic::order_list_t& orders, std::int32_t immediate,
                        logic::turn_context_t& context) override {
    logic::push_show(unit, orders, immediate != 0, context.viewer);
  }
  void push_hide_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& action) override {
    logic::push_hides(unit, action);
  }
  void push_show_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& action) override {
    logic::push_show_so(unit, action, false);
  }
};

class ViewTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    system.services = &view_services;
  }

  std::shared_ptr<unit::enemy_unit_t> PeekingEnemy(cell_t at, std::uint32_t type = 0x100) {
    auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, type, at), 1);
    enemy->peeks = true;
    return enemy;
  }
  std::shared_ptr<unit::valet_unit_t> PeekingAlly(cell_t at, std::int32_t order = 1) {
    auto ally = MakeAlly(order, unit_test::kAlly, at);
    ally->peeks = true;
    return ally;
  }
  // The enemy turn counter, past the opening wait unless asked otherwise.
  void EnemyTurn(std::int32_t count) { system.en = count; }

  ViewServices view_services;
};

}  // namespace view_test
