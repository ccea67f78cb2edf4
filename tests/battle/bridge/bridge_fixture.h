// A running battle for the data bridge's tests: the party fixture's units on a hand-drawn floor
// with objects lying under the player, the recording presentation, logic and lists, a live
// main object and the battle set as the running one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/bridge/io.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"
#include "battle/support/bridge_doubles.h"

namespace battle_test {

using test_support::FldRecord;

// Master ids of the floor objects.
enum : std::int32_t {
  kSnare = 0x50,       // a trap (kind 3)
  kPit = 0x51,         // a trap (kind 4), laid hidden
  kShrine = 0x52,      // a plain object of kind 5
  kPebble = 0x53,      // a plain object of kind 1: never listed
  kVeiled = 0x54,      // kind 5 with byte 71 bit 3: kept out of the list
  kCarrier = 0x55,     // a usable item (kind 10) of sub-kind 0x21000061: carries its own skill
};

// The floor: room 1 fills rows 1-7; row 8 is a passage, three of its cells off the floor.
inline const std::vector<std::string> kFloorRows = {
    "############",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#1111111111#",  //
    "#.....:::..#",  //
    "############"};

class BridgeTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    using unit_test::kHero;
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kTempAlly, 80.0f).Set<std::uint8_t>(73, 0x04), UnitRecord(unit_test::kEnemy, 100.0f),
        FldRecord(76).Set(0, kSnare).Set(12, 3), FldRecord(76).Set(0, kPit).Set(12, 4),
        FldRecord(76).Set(0, kShrine).Set(12, 5), FldRecord(76).Set(0, kPebble).Set(12, 1),
        FldRecord(76).Set(0, kVeiled).Set(12, 5).Set<std::uint8_t>(71, 0x08),
        FldRecord(76).Set(0, kCarrier).Set(8, 0x21000061).Set(12, 10).Set(24, 5),
        FldRecord(76).Set(0, unit_test::kHerb).Set(12, 10).Set(24, 5)}));
    ASSERT_TRUE(build_stratum(system.floor, &draw_nodes_, &advancer_nodes_, test_support::HandMap(kFloorRows, {})));
    system.presentation = &presentation;
    system.logic = &logic;
    system.lists = &lists;
    main = std::make_shared<main_t>(&system);
    system.main = main;
    set_running_battle(&system);
  }
  void TearDown() override {
    set_running_battle(nullptr);
    set_save_override(false);
    system.units.clear();
    system.cells = {};
    system.floor.floor.reset();
    PartyTest::TearDown();
  }

  // A floor object entered into the cell index.
  template <class Object = tovrane::battle::unit::lower_t>
  std::shared_ptr<Object> Lay(std::int32_t master, tovrane::horizontal_t<int> at, bool hidden = false) {
    tovrane::battle::unit::lower_creation_record_t record;
    record.system = &system;
    record.id = tovrane::battle::unit::allocate_object_id(system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    record.x = at.x;
    record.z = at.y;
    record.ext = hidden;
    tovrane::data::make_item_record(record.item, record.info, 2);
    auto object = std::make_shared<Object>(record);
    system.cells.add(object);
    return object;
  }
  std::shared_ptr<tovrane::battle::unit::litem_t> LayItem(std::int32_t master, std::int32_t stack,
                                                          tovrane::horizontal_t<int> at) {
    auto item = Lay<tovrane::battle::unit::litem_t>(master, at);
    item->item.set_stack(stack);
    return item;
  }

  std::shared_ptr<io_t> MakeBridge() { return std::make_shared<io_t>(&system, main.get()); }

  test_support::GridGlobalsGuard grid_guard_;
  tovrane::draw::container_t draw_nodes_;
  tovrane::advancer::container_t advancer_nodes_;
  RecordingPresentation presentation;
  RecordingLogic logic{system};
  RecordingLists lists;
  std::shared_ptr<main_t> main;
};

}  // namespace battle_test
