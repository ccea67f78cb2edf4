// Units of the party fixture on floors drawn as text, with recording placement helpers installed:
// the swap test answers a chosen blocker, the room-state test answers as the battle logic's own
// helpers do, and every question is recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/placement/placement_helpers.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"

namespace placement_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Rect = tovrane::h_rect_t<int>;
using test_support::FldRecord;

class RecordingHelpers : public logic::placement_helpers_t {
 public:
  explicit RecordingHelpers(logic::placement_helpers_t& built_in) : built_in_(built_in) {}
  std::shared_ptr<unit::unit_t> swap_blocker(unit::unit_t& unit, const Rect& area) override {
    swaps.push_back({&unit, area});
    return blocker;
  }
  bool rect_in_room(const tovrane::battle::system_t& battle, const Rect& area) override {
    room_questions.push_back(area);
    return built_in_.rect_in_room(battle, area);
  }

  struct swap_question {
    unit::unit_t* unit;
    Rect area;
  };
  std::vector<swap_question> swaps;
  std::vector<Rect> room_questions;
  std::shared_ptr<unit::unit_t> blocker;

 private:
  logic::placement_helpers_t& built_in_;
};

// Master records beside the party's.
enum : std::int32_t {
  kBig = 50,          // two cells wide
  kPassable = 51,     // others may overlap it (byte 73 bit 7)
  kGhost = 52,        // may overlap passable units (byte 72 bit 7)
  kAllyKind = 53,     // kind 1
  kTrapKind = 54,     // kind 4
};

class PlacementTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kAlly, 80.0f), UnitRecord(unit_test::kEnemy, 100.0f),
        UnitRecord(kBig, 100.0f).Set(16, 2), UnitRecord(kPassable, 10.0f).Set<std::uint8_t>(73, 0x80),
        UnitRecord(kGhost, 10.0f).Set<std::uint8_t>(72, 0x80), UnitRecord(kAllyKind, 10.0f).Set(12, 1),
        UnitRecord(kTrapKind, 10.0f).Set(12, 4)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    logic::set_placement_helpers(&helpers);
  }
  void TearDown() override {
    logic::set_placement_helpers(nullptr);
    PartyTest::TearDown();
  }

  void Floor(std::vector<std::string> rows) { ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, std::move(rows))); }
  std::shared_ptr<unit::enemy_unit_t> EnemyAt(tovrane::horizontal_t<int> at, std::int32_t master = unit_test::kEnemy) {
    return Enter<unit::enemy_unit_t>(Record(master, 0x100, at), 1);
  }
  std::shared_ptr<unit::lower_t> ObjectAt(tovrane::horizontal_t<int> at, std::int32_t id) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = id;
    record.info = tovrane::info::unitinf_find(kTrapKind);
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<unit::lower_t>(record);
    system.cells.add(object);
    return object;
  }
  // The unit's controller hides its figure.
  static void Hide(unit::npc_unit_t& npc) {
    npc.ai = std::make_shared<logic::ai_t>();
    npc.ai->hidden = true;
  }

  test_support::GridGlobalsGuard globals_;
  RecordingHelpers helpers{logic::placement_helpers()};
};

}  // namespace placement_test
