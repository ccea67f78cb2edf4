// A scripted walk over a generated floor: the turn commands of the player's turn followed by the
// after-action steps as the running battle takes them, printed turn by turn and compared with
// the reference text: an item picked up, an avoidable trap that fires, a wait while the enemies
// close in, and an exit whose question is answered yes.
#include <gtest/gtest.h>

#include <sstream>

#include "battle/stratum/floor_generator.h"
#include "battle/support/floor_walk_stand_ins.h"
#include "battle/turn/floor_phases_fixture.h"
#include "data/bridge/data_io.h"
#include "data/stratum/room_records.h"
#include "support/golden_text.h"
#include "tlib/sys/random.h"

namespace battle_test {
namespace {

class FloorWalk : public FloorPhasesTest {
 protected:
  void SetUp() override {
    FloorPhasesTest::SetUp();
    saved_state_ = global_xorshift128();
    tovrane::master_table<tovrane::stratum::roominf_t>().reset();  // the default room layout
    system.floor.floor.reset();
    const xorshift128_t seed{1, 2, 3, 4};
    ASSERT_TRUE(tovrane::stratum::make_rogue_generator(system.floor, &seed, nullptr, nullptr, 0, 1, nullptr));
    system.logic = &walking_logic;
    system.lists = &walking_lists;
    input.available = true;
  }
  void TearDown() override {
    system.logic = &logic;
    system.lists = &lists;
    global_xorshift128() = saved_state_;
    FloorPhasesTest::TearDown();
  }

  // One turn: the command, then the after-action steps while the running battle would take them.
  void Turn(const char* label, const main_t::turn_command_t& command) {
    const std::size_t commands_before = presentation.commands.size();
    const std::size_t orders_before = presentation.log_orders.size();
    const std::size_t lines_before = presentation.log.size();
    input.available = true;
    out_ << "turn " << ++turns_ << ": " << label << (main->perform_move_command(input, command) ? "" : " (refused)")
         << "\n";
    out_ << "  phases:";
    for (int steps = 0; main->phase_step_needed(); ++steps) {
      ASSERT_LT(steps, 40) << "the steps do not end";
      out_ << " " << main->phase;
      main->collect_lowers();
    }
    out_ << " -> " << main->phase << "\n";
    Print(commands_before, orders_before, lines_before);
  }
  void Print(std::size_t commands_before, std::size_t orders_before, std::size_t lines_before) {
    const tovrane::h_rect_t<int> at = player->area();
    out_ << "  player (" << at.left << "," << at.top << ") facing " << player->dir << " hp " << player->hp_now()
         << "\n";
    out_ << "  turns " << system.pc << "/" << system.en << ", enemies";
    for (const auto& enemy : walking_lists.enemies) out_ << " (" << enemy->area().left << "," << enemy->area().top << ")";
    out_ << "\n  bag:";
    for (const tovrane::data::item_t& item : Bag()) {
      tovrane::bt_message_t name{u"<item>", 0};
      tovrane::data::format_item_name_count(name, item);
      out_ << " " << Utf8(name.text);
    }
    out_ << "\n";
    for (std::size_t i = commands_before; i < presentation.commands.size(); ++i) {
      const std::string& command = presentation.commands[i];
      if (command.find(": log ") != std::string::npos) out_ << "  log: " << command.substr(command.find(": log ") + 6) << "\n";
    }
    for (std::size_t i = orders_before; i < presentation.log_orders.size(); ++i) {
      out_ << "  log order: " << Utf8(presentation.log_orders[i].text) << "\n";
    }
    for (std::size_t i = lines_before; i < presentation.log.size(); ++i) {
      out_ << "  log line: " << Utf8(presentation.log[i].text) << "\n";
    }
    out_ << "  objects:";
    for (const auto& entry : system.cells.entries()) {
      const tovrane::horizontal_t<int> cell = entry.object->top_left();
      const auto* trap = dynamic_cast<const tovrane::battle::unit::ltrap_t*>(entry.object.get());
      out_ << " " << Utf8(std::u16string(entry.object->name().c_str())) << (trap && trap->ext ? " hidden" : "") << " ("
           << cell.x << "," << cell.y << ")";
    }
    const tovrane::data::latest_result_t& result = tovrane::data::latest_result();
    out_ << "\n  result " << result.result << " " << result.value << "\n";
  }

  WalkingLogic walking_logic{system};
  WalkingLists walking_lists{system};
  tovrane::camp::completion_t input;
  std::ostringstream out_;
  int turns_ = 0;

 private:
  xorshift128_t saved_state_{};
};

TEST_F(FloorWalk, PicksUpFiresWaitsAndLeavesOnTheGeneratedFloor) {
  const tovrane::stratum::floor_t& floor = *system.floor.floor;
  ASSERT_GE(floor.roomRects.size(), 2u);
  const tovrane::h_rect_t<int> first = floor.roomRects[0], second = floor.roomRects[1];
  const std::int32_t x = first.left, y = first.top;
  player->has_area_t::area = {x, y, x + 1, y + 1};
  player->dir = 2;
  MakeAlly(1, unit_test::kAlly, {x, y + 1});
  for (const std::int32_t offset : {0, 1}) {
    walking_lists.enemies.push_back(
        Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {second.left + offset, second.top}), 1));
  }
  LayNamedItem(unit_test::kHerb, 2, {x + 1, y});
  LayTrap(kPitfall, {x + 2, y});
  LayTrap(kStairs, {x + 3, y}, 5);
  tovrane::data::reset_latest_result();
  main->turn_pair = {system.pc, system.en};

  out_ << "floor key 1 seed 1,2,3,4: room 1 (" << first.left << "," << first.top << ")-(" << first.right << ","
       << first.bottom << "), room 2 (" << second.left << "," << second.top << ")-(" << second.right << ","
       << second.bottom << ")\n";
  Print(0, 0, 0);
  Turn("walk east", {main_t::command_walk, 2});
  Turn("walk east", {main_t::command_walk, 2});
  Turn("wait", {main_t::command_wait, -1});
  Turn("walk east", {main_t::command_walk, 2});
  ASSERT_EQ(presentation.queries.size(), 1u);
  out_ << "question: " << Utf8(presentation.queries[0].title) << " / " << Utf8(presentation.queries[0].body)
       << "\nanswer yes\n";
  presentation.AnswerYes();
  out_ << "  battle ended " << walking_lists.battles_ended << "\n";
  Print(presentation.commands.size(), presentation.log_orders.size(), presentation.log.size());
  EXPECT_TRUE(test_support::MatchesGoldenText(out_.str(), "battle/floor_turns_key1_seed1_2_3_4.txt"));
}

}  // namespace
}  // namespace battle_test
