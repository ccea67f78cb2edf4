// A scripted walk over a generated floor: the turn commands of the player's turn followed by the
// after-action steps as the running battle takes them, printed turn by turn and compared with
// the reference text: an item picked up, an avoidable trap that fires, a wait while the enemies
// close in, a walk out of the first room through a corridor into the nearest room (the enemies'
// figures hidden and shown by the player's view), and an exit whose question is answered yes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "battle/visit/logic_services.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/action_dump.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "battle/support/floor_walk_stand_ins.h"
#include "battle/support/labelled_order.h"
#include "battle/turn/floor_phases_fixture.h"
#include "battle/turn/phase_watch.h"
#include "battle/turn/turn_fixture.h"
#include "core/input/direction.h"
#include "core/input/held_keys.h"
#include "core/input/input_cursor.h"
#include "data/bridge/data_io.h"
#include "data/stratum/room_records.h"
#include "platform/kernel/clock.h"
#include "support/golden_text.h"
#include "tlib/sys/clock.h"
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
    const std::size_t played_before = presentation.played.size();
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
    Print(commands_before, orders_before, lines_before, played_before);
  }
  void Print(std::size_t commands_before, std::size_t orders_before, std::size_t lines_before,
             std::size_t played_before) {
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
    for (std::size_t i = played_before; i < presentation.played.size(); ++i) {
      for (const auto& order : presentation.played[i].entries) out_ << "\n  played: " << Played(*order);
    }
    const tovrane::data::latest_result_t& result = tovrane::data::latest_result();
    out_ << "\n  result " << result.result << " " << result.value << "\n";
  }

  // One played order: a labelled one by its label, else its dump with the named units' ids
  // replaced by their names (the ids are far larger than any other number of a dump).
  std::string Played(const tovrane::battle::act::order_t& order) const {
    if (const auto* labelled = dynamic_cast<const labelled_order_t*>(&order)) return labelled->label;
    std::string dump = order_dump::dump_any_order(order);
    if (!dump.empty() && dump.back() == '\n') dump.pop_back();
    for (const auto& [id, name] : presentation.names) {
      const std::string number = std::to_string(id);
      if (number.size() < 6) continue;
      for (std::size_t at = dump.find(number); at != std::string::npos; at = dump.find(number, at + name.size() + 2)) {
        dump.replace(at, number.size(), "<" + name + ">");
      }
    }
    return dump;
  }

  // The cells of the shortest four-way walk from `from` over room and corridor cells to the first
  // cell of another room, then one cell further into that room (empty when there is none).
  std::vector<tovrane::horizontal_t<int>> RouteToNextRoom(tovrane::horizontal_t<int> from) const {
    using point_t = tovrane::horizontal_t<int>;
    const tovrane::stratum::floor_t& floor = *system.floor.floor;
    const auto room_at = [&floor](point_t at) { return tovrane::stratum::grid_room_at(floor, at).first; };
    const std::int32_t start_room = room_at(from);
    const auto key = [](point_t at) { return std::pair<int, int>(at.x, at.y); };
    std::map<std::pair<int, int>, point_t> came_from{{key(from), from}};
    std::deque<point_t> open{from};
    const point_t steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    while (!open.empty()) {
      const point_t at = open.front();
      open.pop_front();
      const std::int32_t room = room_at(at);
      if (room != -1 && room != start_room) {
        std::vector<point_t> route;
        for (point_t back = at; !(back.x == from.x && back.y == from.y); back = came_from.at(key(back))) {
          route.insert(route.begin(), back);
        }
        const point_t before = route.size() > 1 ? route[route.size() - 2] : from;
        const point_t further{2 * at.x - before.x, 2 * at.y - before.y};
        if (room_at(further) == room) route.push_back(further);
        return route;
      }
      for (const point_t step : steps) {
        const point_t next{at.x + step.x, at.y + step.y};
        if (came_from.count(key(next)) != 0) continue;
        if (room_at(next) == -1 && !tovrane::stratum::grid_cell_is_passage(floor, next)) continue;
        came_from.emplace(key(next), at);
        open.push_back(next);
      }
    }
    return {};
  }
  static const char* DirectionName(std::int32_t direction) {
    static const char* const names[] = {"north", "north-east", "east", "south-east",
                                        "south", "south-west", "west", "north-west"};
    return direction >= 0 && direction < 8 ? names[direction] : "nowhere";
  }
  static std::int32_t DirectionOf(tovrane::horizontal_t<int> from, tovrane::horizontal_t<int> to) {
    for (std::int32_t direction = 0; direction < 8; ++direction) {
      const tovrane::stratum::grid_offset offset = tovrane::stratum::dir_offset(direction);
      if (offset.dx == to.x - from.x && offset.dy == to.y - from.y) return direction;
    }
    return -1;
  }

  // The scripted walk: an item picked up, an avoidable trap that fires, a wait while the enemies
  // close in, a walk out of the first room through a corridor into the nearest room and an exit
  // whose question is answered yes; `turn` takes each turn's command and prints it.
  void WalkTheFloor(const std::function<void(const char*, const main_t::turn_command_t&)>& turn) {
    const tovrane::stratum::floor_t& floor = *system.floor.floor;
    ASSERT_GE(floor.roomRects.size(), 2u);
    const tovrane::h_rect_t<int> first = floor.roomRects[0], second = floor.roomRects[1];
    const std::int32_t x = first.left, y = first.top;
    player->has_area_t::area = {x, y, x + 1, y + 1};
    player->dir = 2;
    presentation.names[MakeAlly(1, unit_test::kAlly, {x, y + 1})->id] = "aide";
    for (const std::int32_t offset : {0, 1}) {
      walking_lists.enemies.push_back(
          Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {second.left + offset, second.top}), 1));
    }
    // After the trap the player walks out of its room through a corridor into the nearest room,
    // where an enemy stands still in the corner farthest from the stairs one cell inside.
    const std::vector<tovrane::horizontal_t<int>> route = RouteToNextRoom({x + 2, y});
    ASSERT_GE(route.size(), 2u);
    const tovrane::horizontal_t<int> entry = route[route.size() - 2], stairs = route.back();
    const std::int32_t entered = tovrane::stratum::grid_room_at(floor, stairs).first;
    ASSERT_EQ(tovrane::stratum::grid_room_at(floor, entry).first, entered) << "the route ends two cells into a room";
    ASSERT_TRUE(std::any_of(route.begin(), route.end(), [&floor](tovrane::horizontal_t<int> at) {
      return tovrane::stratum::grid_cell_is_passage(floor, at);
    })) << "the route leaves through a corridor";
    const tovrane::h_rect_t<int> target = floor.roomRects[static_cast<std::size_t>(entered)];
    const bool corner_east = stairs.x - target.left < target.right - 1 - stairs.x;
    const bool corner_south = stairs.y - target.top < target.bottom - 1 - stairs.y;
    const tovrane::horizontal_t<int> corner{corner_east ? target.right - 1 : target.left,
                                            corner_south ? target.bottom - 1 : target.top};
    const auto waiting = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, corner), 1);
    presentation.names[walking_lists.enemies[0]->id] = "ogre 1";
    presentation.names[walking_lists.enemies[1]->id] = "ogre 2";
    presentation.names[waiting->id] = "waiting ogre";
    LayNamedItem(unit_test::kHerb, 2, {x + 1, y});
    LayTrap(kPitfall, {x + 2, y});
    LayTrap(kStairs, stairs, 5);
    tovrane::data::reset_latest_result();
    main->turn_pair.set({system.pc, system.en});

    out_ << "floor key 1 seed 1,2,3,4: room 1 (" << first.left << "," << first.top << ")-(" << first.right << ","
         << first.bottom << "), room 2 (" << second.left << "," << second.top << ")-(" << second.right << ","
         << second.bottom << ")\n";
    const tovrane::h_rect_t<int> where = waiting->area();
    out_ << "room " << entered + 1 << " (" << target.left << "," << target.top << ")-(" << target.right << ","
         << target.bottom << ") entered at (" << entry.x << "," << entry.y << "), stairs (" << stairs.x << ","
         << stairs.y << "), an enemy waits at (" << where.left << "," << where.top << ")\n";
    {  // the floor's start shows the player's view as the battle's initialisation does
      tovrane::battle::logic::act_orders_t start;
      const std::int32_t cell = tovrane::battle::logic::unit_grid_cell(*player);
      tovrane::battle::logic::after_move_refresh(start.entries, *player, cell, -1, true, false);
      presentation.play_orders(start);
    }
    Print(0, 0, 0, 0);
    turn("walk east", {main_t::command_walk, 2});
    turn("walk east", {main_t::command_walk, 2});
    turn("wait", {main_t::command_wait, -1});
    tovrane::horizontal_t<int> at{x + 2, y};
    for (const tovrane::horizontal_t<int> next : route) {
      const std::int32_t direction = DirectionOf(at, next);
      turn((std::string("walk ") + DirectionName(direction)).c_str(), {main_t::command_walk, direction});
      at = next;
    }
    ASSERT_EQ(presentation.queries.size(), 1u);
    out_ << "question: " << Utf8(presentation.queries[0].title) << " / " << Utf8(presentation.queries[0].body)
         << "\nanswer yes\n";
    presentation.AnswerYes();
    out_ << "  battle ended " << walking_lists.battles_ended << "\n";
    Print(presentation.commands.size(), presentation.log_orders.size(), presentation.log.size(),
          presentation.played.size());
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
  WalkTheFloor([this](const char* label, const main_t::turn_command_t& command) { Turn(label, command); });
  EXPECT_TRUE(test_support::MatchesGoldenText(out_.str(), "battle/floor_turns_key1_seed1_2_3_4.txt"));
}

// The same floor with the battle logic's own services: the player's attack on an enemy next to
// it goes through the resolver, which makes the act order the presentation plays.
class FloorAttack : public FloorWalk {
 protected:
  static constexpr std::int32_t kAttack = 0x13000060;
  static constexpr std::int32_t kAtOnce = 0x13000061;  // the attack, resolved without a target choice
  static constexpr std::int32_t kNeighbours = 0x22000011;  // the eight neighbours, facing-free

  void SetUp() override {
    FloorWalk::SetUp();
    logic_test::SkillRow attack(kAttack, 2);  // a damage attack on foes, costing 1 TP
    attack.Set<std::int32_t>(12, kNeighbours).Set<std::uint8_t>(84, 0x20).Bit(85, 0).Set<std::uint8_t>(5, 1);
    logic_test::SkillRow at_once = attack;
    at_once.Set<std::int32_t>(0, kAtOnce).Bit(87, 1);
    WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, kSpike), FldRecord(88).Set(0, kPitfall),
                                                  FldRecord(88).Set(0, kNet), FldRecord(88).Set(0, kPortal),
                                                  attack.Record(), at_once.Record()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    {
      range_test::RangeWriter(ranges, kNeighbours)
          .Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1});
    }
    range_test::UseDocument(ranges);
    system.logic = &services;
    walking_lists.attack_skill = kAttack;
  }
  void TearDown() override {
    tovrane::battle::logic::test::reset_range_table();
    FloorWalk::TearDown();
  }

  tovrane::battle::visit::battle_logic_services_t services{system};
};

TEST_F(FloorAttack, ThePlayersAttackPlaysTheResolversActOrder) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  ASSERT_GE(first.right - first.left, 2);
  const std::int32_t x = first.left, y = first.top;
  player->has_area_t::area = {x, y, x + 1, y + 1};
  player->dir = 4;
  const auto ogre = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {x + 1, y}), 1);
  presentation.names[ogre->id] = "ogre";
  tovrane::data::reset_latest_result();
  main->turn_pair.set({system.pc, system.en});
  const double hp_before = ogre->hp_now();

  Turn("attack east", {main_t::command_attack, 2});
  EXPECT_EQ(walking_lists.steps.front(), "attack 2");
  ASSERT_FALSE(presentation.played.empty());
  EXPECT_TRUE(std::any_of(presentation.played.front().entries.begin(), presentation.played.front().entries.end(),
                          [](const auto& order) {
                            return dynamic_cast<const tovrane::battle::act::action_t*>(order.get()) != nullptr;
                          }))
      << "the attack plays an act order";
  const tovrane::h_rect_t<int> at = ogre->area();
  out_ << "ogre (" << at.left << "," << at.top << ") facing " << ogre->dir << " hp " << hp_before << " -> "
       << ogre->hp_now() << "\n";
  EXPECT_TRUE(test_support::MatchesGoldenText(out_.str(), "battle/floor_attack_key1_seed1_2_3_4.txt"));
}

TEST_F(FloorAttack, ASkillThatActsAtOnceIsResolvedAndItsActOrderPlayed) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  const std::int32_t x = first.left, y = first.top;
  player->has_area_t::area = {x, y, x + 1, y + 1};
  player->dir = 2;
  const auto ogre = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {x + 1, y}), 1);
  tovrane::battle::logic::action_context_t context(tovrane::info::skillinf_find(kAtOnce));
  main->start_action(*player, input, context);
  ASSERT_EQ(presentation.played.size(), 1u);
  ASSERT_EQ(presentation.played[0].entries.size(), 1u);
  const auto* action = dynamic_cast<const tovrane::battle::act::action_t*>(presentation.played[0].entries[0].get());
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->subjects.size(), 1u);
  EXPECT_EQ(action->subjects[0].unit, static_cast<tovrane::gameid::UNIT_ID>(ogre->id));
  EXPECT_EQ(main->input_mode, 4);
  EXPECT_LT(ogre->hp_now(), 100.0);
}


// The same floor played with the keys alone through the running battle's input handler: the
// player waits, attacks the enemy in front, opens the menu and, once it closed, waits again.
class FloorKeys : public FloorAttack {
 protected:
  void SetUp() override {
    FloorAttack::SetUp();
    ClearKeyStacks();
    main->keys = &keys;
    state.accepts_input = state.active = state.on_top = state.running = true;
    state.frame_time = 1.0 / 60.0;
    state.cursor = &cursor;
    // The hand-driven clock starts past every reading the set-up took of the process's clock.
    const double last = GetHighResolutionTime();
    const std::int64_t real = platform::ClockNanoseconds();
    clock_.emplace();
    clock_->AdvanceNanoseconds(real + static_cast<std::int64_t>((last + 10.0) * 1e9));
  }
  void TearDown() override {
    ClearKeyStacks();
    FloorAttack::TearDown();
    clock_.reset();
  }
  static void ClearKeyStacks() {
    tovrane::input_info::held_key_stack().clear();
    tovrane::input_info::menu_cursor_key_stack().clear();
    tovrane::input_info::pad_cursor_key_stack().clear();
  }
  // The input cursor's direction as its refresh makes it from the direction keys held in this
  // step (virtual-key codes; the battle's cursor keys stand in for the arrows while it runs).
  void HoldKeys(std::initializer_list<std::uint8_t> held) {
    std::array<BYTE, 256> now{};
    for (const std::uint8_t key : held) now[key] = 0x80;
    tovrane::input_info::apply_key_rule(cursor.combined, tovrane::input_info::read_key_directions(now.data()),
                                        tovrane::input_info::read_key_directions(keys_before_.data()), Timing());
    keys_before_ = now;
  }
  // The same from the pad's stick (right and up, -1 to 1).
  void HoldStick(const tovrane::input_info::stick_t stick) {
    tovrane::input_info::apply_stick_rule(cursor.combined, stick, stick_before_, Timing());
    stick_before_ = stick;
  }
  static tovrane::input_info::repeat_timing_t Timing() { return {GetHighResolutionTime(), 0.5, 0.05}; }
  // The mouse rests over the cell in the view that looks straight down on the floor.
  void PointAt(const tovrane::horizontal_t<int> cell) {
    if (!view_) view_.emplace();
    cursor.cursor.value = {StraightDownView::Over(cell), true};
  }
  void PlaceAt(tovrane::battle::unit::unit_t& unit, const tovrane::horizontal_t<int> at, const std::int32_t facing) {
    unit.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
    unit.dir = facing;
  }
  // Core steps with the keys `set` gives each step, until `done` (at most two seconds of steps).
  bool StepUntil(const std::function<void()>& set, const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      set();
      main->on_input(state);
      keys.Release();
      if (done()) return true;
      clock_->AdvanceMilliseconds(10);
    }
    return false;
  }
  static double Now() { return GetHighResolutionTime(); }
  // The player's steps: every step but the turn ends.
  std::size_t PlayerSteps() const {
    return static_cast<std::size_t>(std::count_if(walking_lists.steps.begin(), walking_lists.steps.end(),
                                                  [](const std::string& step) { return step.rfind("turn end", 0) != 0; }));
  }
  std::size_t Count(const std::string& step) const {
    return static_cast<std::size_t>(std::count(walking_lists.steps.begin(), walking_lists.steps.end(), step));
  }
  // Steps without keys until the turn's after-action steps are over and input is taken again.
  bool Settle() {
    return StepUntil([] {}, [this] { return !main->phase_step_needed() && main->input_open; });
  }

  ScriptedKeys keys;
  tovrane::input_info::input_inf_t cursor;  // never refreshed: the tests set what it holds
  tovrane::inputter::state_t state;

 private:
  std::optional<platform::test::ManualClock> clock_;
  std::optional<StraightDownView> view_;
  std::array<BYTE, 256> keys_before_{};
  tovrane::input_info::stick_t stick_before_{0.0f, 0.0f};
};

TEST_F(FloorKeys, WaitsAttacksAndUsesTheMenuWithTheKeysAlone) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  ASSERT_GE(first.right - first.left, 2);
  const std::int32_t x = first.left, y = first.top;
  player->has_area_t::area = {x, y, x + 1, y + 1};
  player->dir = 2;
  const auto ogre = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {x + 1, y}), 1);
  tovrane::data::reset_latest_result();
  main->turn_pair.set({system.pc, system.en});
  const double hp_before = ogre->hp_now();

  ASSERT_TRUE(Settle());
  ASSERT_TRUE(StepUntil([this] { keys.Hold(key_role::wait); }, [this] { return Count("wait") == 1; }));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(StepUntil(
      [this] {
        keys.Hold(key_role::wait);
        keys.Press(key_role::first);
      },
      [this] { return Count("attack -1") == 1; }));
  EXPECT_LT(ogre->hp_now(), hp_before);
  ASSERT_TRUE(Settle());

  ASSERT_TRUE(StepUntil([this] { keys.Press(key_role::menu); }, [this] { return walking_lists.camps.size() == 1; }));
  // While the menu is open the wait key does nothing; once it closed the player waits again.
  for (int i = 0; i < 5; ++i) {
    keys.Hold(key_role::wait);
    main->on_input(state);
    keys.Release();
  }
  EXPECT_EQ(Count("wait"), 1u);
  walking_lists.camp.reset();
  ASSERT_TRUE(StepUntil([this] { keys.Hold(key_role::wait); }, [this] { return Count("wait") == 2; }));
  EXPECT_EQ(Count("attack -1"), 1u);
  EXPECT_EQ(walking_lists.camps.size(), 1u);
}


// The player walks with the configuration's direction keys or the pad's stick: the first step
// 0.05 s and one frame after the press, then, held, at once whenever the battle takes input
// again; let go, a new press waits again.
TEST_F(FloorKeys, TheDirectionKeysAndTheStickWalkAfterTheirFirstDeadlineAndRepeatWhileHeld) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  ASSERT_GE(first.right - first.left, 6);
  keys.cursor[0] = {'W', 'D', 'S', 'A'};  // the configuration's keys replace the arrows
  tovrane::data::reset_latest_result();
  const double first_deadline = 0.05 + state.frame_time;
  for (const bool stick : {false, true}) {
    SCOPED_TRACE(stick ? "stick" : "keys");
    PlaceAt(*player, {first.left, first.top}, 4);
    main->turn_pair.set({system.pc, system.en});
    ASSERT_TRUE(Settle());
    const std::size_t walks = Count("walk 2");
    const auto east = [this, stick] {
      if (stick) {
        HoldStick({1.0f, 0.0f});
      } else {
        HoldKeys({'D', 0x27});  // the arrow is no direction key of the battle
      }
    };
    const auto let_go = [this, stick] {
      if (stick) {
        HoldStick({0.0f, 0.0f});
      } else {
        HoldKeys({});
      }
    };

    const double pressed = Now();
    ASSERT_TRUE(StepUntil(east, [&] { return Count("walk 2") == walks + 1; }));
    EXPECT_GT(Now() - pressed, first_deadline);
    EXPECT_LE(Now() - pressed, first_deadline + 0.0101);
    const double stepped = Now();
    ASSERT_TRUE(StepUntil(east, [&] { return Count("walk 2") == walks + 2; }));
    EXPECT_LT(Now() - stepped, 0.05) << "a held key repeats as soon as the battle takes input";
    EXPECT_EQ(player->area().left, first.left + 2);

    const auto still = [this, walks] { return Count("walk 2") != walks + 2; };
    EXPECT_FALSE(StepUntil(let_go, still));
    const double again = Now();
    ASSERT_TRUE(StepUntil(east, [&] { return Count("walk 2") == walks + 3; }));
    EXPECT_GT(Now() - again, first_deadline);
    ASSERT_TRUE(StepUntil(let_go, [] { return true; }));
    EXPECT_EQ(player->area().left, first.left + 3);
    EXPECT_EQ(PlayerSteps(), Count("walk 2")) << "nothing but walks";
  }
}

TEST_F(FloorKeys, ADirectionTowardAUnitThePlayerMayActOnActsTowardItElseTheBlockedPlayerTurns) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  const tovrane::horizontal_t<int> at{first.left, first.top};
  const auto ogre = Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {at.x + 1, at.y}), 1);
  tovrane::data::reset_latest_result();
  for (const bool actable : {false, true}) {
    SCOPED_TRACE(actable ? "a unit the player may act on" : "an enemy");
    PlaceAt(*player, at, 4);
    ogre->second_form = actable;  // a unit in its second form is one the player may act on
    main->turn_pair.set({system.pc, system.en});
    ASSERT_TRUE(Settle());
    const std::size_t steps = PlayerSteps();
    if (actable) {
      ASSERT_TRUE(StepUntil([this] { HoldKeys({0x27}); }, [this] { return Count("attack 2") == 1; }));
    } else {
      ASSERT_TRUE(StepUntil([this] { HoldKeys({0x27}); }, [this] { return player->dir == 2; }));
      EXPECT_FALSE(StepUntil([this] { HoldKeys({0x27}); }, [this, steps] { return PlayerSteps() != steps; }))
          << "a blocked player only turns";
    }
    ASSERT_TRUE(StepUntil([this] { HoldKeys({}); }, [] { return true; }));
    EXPECT_EQ(player->area().left, at.x);
  }
}

TEST_F(FloorKeys, TheMouseAloneWalksTowardTheCellItHoldsTheLeftButtonOver) {
  const tovrane::h_rect_t<int> first = system.floor.floor->roomRects[0];
  ASSERT_GE(first.right - first.left, 4);
  const tovrane::horizontal_t<int> at{first.left, first.top};
  PlaceAt(*player, at, 4);
  tovrane::data::reset_latest_result();
  main->turn_pair.set({system.pc, system.en});
  ASSERT_TRUE(Settle());
  PointAt({at.x + 2, at.y});
  bool down = false;
  const auto hold_left = [this, &down] {
    keys.held_buttons = {tovrane::battle::mouse_left};
    keys.pressed_buttons.clear();
    if (!down) keys.pressed_buttons.insert(tovrane::battle::mouse_left);
    down = true;
  };
  ASSERT_TRUE(StepUntil(hold_left, [this] { return Count("walk 2") == 1; }));
  EXPECT_EQ(main->input_mode, 1);
  ASSERT_TRUE(StepUntil(hold_left, [this] { return Count("walk 2") == 2; }));
  // On the cell it points at the player stops; the button let go ends the repeat.
  EXPECT_FALSE(StepUntil(hold_left, [this] { return Count("walk 2") != 2; }));
  EXPECT_EQ(player->area().left, at.x + 2);
  keys.held_buttons.clear();
  keys.pressed_buttons.clear();
  ASSERT_TRUE(StepUntil([] {}, [] { return true; }));
  EXPECT_EQ(main->input_mode, 0);
  EXPECT_EQ(PlayerSteps(), 2u);
}


// The scripted walk again, every turn given by the keys through the running battle's input
// handler, which also takes the after-action steps: the same reference text.
class FloorWalkByKeys : public FloorKeys {
 protected:
  void SetUp() override {
    FloorKeys::SetUp();
    system.logic = &walking_logic;
    tovrane::battle::test::watch_phases([this](const std::int32_t phase) { phases_.push_back(phase); });
  }
  void TearDown() override {
    tovrane::battle::test::watch_phases({});
    FloorKeys::TearDown();
  }
  // A walk holds the arrow of its direction, a wait the wait key, until the turn's step starts;
  // then no key until the after-action steps are over and the battle waits again (or asks).
  void KeyTurn(const char* label, const main_t::turn_command_t& command) {
    static constexpr std::uint8_t kArrows[8] = {0x26, 0, 0x27, 0, 0x28, 0, 0x25, 0};
    const std::size_t commands_before = presentation.commands.size();
    const std::size_t orders_before = presentation.log_orders.size();
    const std::size_t lines_before = presentation.log.size();
    const std::size_t played_before = presentation.played.size();
    out_ << "turn " << ++turns_ << ": " << label << "\n";
    const std::size_t steps = walking_lists.steps.size();
    const auto hold = [this, command] {
      if (command.kind == main_t::command_walk) {
        HoldKeys({kArrows[command.value & 7]});
      } else {
        keys.Hold(key_role::wait);
      }
    };
    ASSERT_TRUE(StepUntil(hold, [this, steps] { return walking_lists.steps.size() > steps; })) << label;
    ASSERT_EQ(walking_lists.steps[steps], command.kind == main_t::command_walk
                                              ? "walk " + std::to_string(command.value)
                                              : std::string("wait"));
    phases_.clear();
    ASSERT_TRUE(StepUntil([this] { HoldKeys({}); },
                          [this] {
                            return !main->phase_step_needed() && (main->input_open || !presentation.queries.empty());
                          }))
        << label;
    out_ << "  phases:";
    for (const std::int32_t phase : phases_) out_ << " " << phase;
    out_ << " -> " << main->phase << "\n";
    Print(commands_before, orders_before, lines_before, played_before);
  }

  std::vector<std::int32_t> phases_;
};

TEST_F(FloorWalkByKeys, TheScriptedWalkByTheKeysPrintsTheSameTurns) {
  WalkTheFloor([this](const char* label, const main_t::turn_command_t& command) { KeyTurn(label, command); });
  EXPECT_TRUE(test_support::MatchesGoldenText(out_.str(), "battle/floor_turns_key1_seed1_2_3_4.txt"));
}

}  // namespace
}  // namespace battle_test
