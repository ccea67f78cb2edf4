// The after-action phases on the hand-drawn floor: traps, exits and items of every behaviour the
// phases and the trap trigger tell apart, their skills, the battle-log and question texts, the
// passives that change a trap's chance, protect against it and identify picked-up items, and
// helpers that lay objects, give the player conditions and fill the bag.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/bridge/bridge_fixture.h"
#include "battle/bridge/log_batch.h"
#include "battle/turn/lowers.h"
#include "core/sound/sound_recorder.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text.h"

namespace battle_test {

// Master ids of the floor objects (behaviour at 20, effects at 24 and 28, flags at 71).
enum : std::int32_t {
  kSpike = 0x60,     // kind 3, skill, effect 7
  kPitfall = 0x61,   // kind 4, skill, effects 8 and 9, revealed when fired
  kNet = 0x62,       // kind 5, skill
  kStairs = 0x63,    // kind 12, exit with a yes/no question, exit pause
  kChute = 0x64,     // kind 12, exit with a message question
  kPortal = 0x65,    // kind 12, skill then exit with a message question, removed when fired
  kStone = 0x66,     // kind 3, does nothing (behaviour 5)
  kSealed = 0x67,    // kind 3 with the ignore flag
  kCharm = 0x68,     // a stackable item (kind 10)
  kRing = 0x69,      // a piece (kind 7) that protects against avoidable traps
};
// Conditions that give the player passives.
enum : std::int32_t {
  kLucky = 0x24000200,     // kind 13 at +0.5
  kClumsy = 0x24000201,    // kind 13 at -0.5
  kWarded = 0x24000202,    // kind 0x46: ring, value 0
  kAppraiser = 0x24000203, // kind 0x90
  kStubborn = 0x24000204,  // kind 0x1c
  kWardedNotZero = 0x24000205,  // kind 0x46: ring, value 0.7 (rounds to 1)
  kWardedNaN = 0x24000206,      // kind 0x46: ring, value NaN
};

class FloorPhasesTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    using unit_test::kAlly;
    using unit_test::kEnemy;
    using unit_test::kHero;
    using unit_test::kHerb;
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(kHero, 100.0f).Set(4, 501), UnitRecord(kAlly, 80.0f), UnitRecord(kEnemy, 100.0f),
        Lower(kSpike, 3, 1).Set(24, 7), Lower(kPitfall, 4, 1).Set(24, 8).Set(28, 9).Set<std::uint8_t>(71, 0x01),
        Lower(kNet, 5, 1), Lower(kStairs, 12, 2).Set<std::uint8_t>(71, 0x04), Lower(kChute, 12, 3),
        Lower(kPortal, 12, 4).Set<std::uint8_t>(71, 0x02), Lower(kStone, 3, 5),
        Lower(kSealed, 3, 1).Set<std::uint8_t>(71, 0x08), FldRecord(76).Set(0, kCharm).Set(12, 10).Set(24, 5),
        FldRecord(76).Set(0, kRing).Set(12, 7), FldRecord(76).Set(0, kHerb).Set(12, 10).Set(24, 5)}));
    WriteTable("btSkill", test_support::Fld1(88, {FldRecord(88).Set(0, kSpike), FldRecord(88).Set(0, kPitfall),
                                                  FldRecord(88).Set(0, kNet), FldRecord(88).Set(0, kPortal)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kLucky, 13, 0).Set(32, 0.5f), Passive(kClumsy, 13, 0).Set(32, -0.5f),
        Passive(kWarded, 0x46, 0).Set(28, kRing).Set(36, 0.0f), Passive(kAppraiser, 0x90, 0),
        Passive(kStubborn, 0x1c, 0), Passive(kWardedNotZero, 0x46, 0).Set(28, kRing).Set(36, 0.7f),
        Passive(kWardedNaN, 0x46, 0).Set(28, kRing).Set(36, std::numeric_limits<float>::quiet_NaN())}));
    std::vector<FldRecord> conditions;
    for (const std::int32_t id : {kLucky, kClumsy, kWarded, kAppraiser, kStubborn, kWardedNotZero, kWardedNaN}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    WriteTexts();
    sounds.emplace();
    player = MakePlayer({3, 4});
    presentation.names[player->id] = "player";
  }
  void TearDown() override {
    sounds.reset();
    tovrane::invalidate_bt_text();
    BridgeTest::TearDown();
  }

  static FldRecord Lower(std::int32_t id, std::int32_t kind, std::int32_t behaviour) {
    return FldRecord(76).Set(0, id).Set(12, kind).Set(20, behaviour);
  }

  // Battle-log lines (category 2), the exit questions (category 0) and the objects' names.
  void WriteTexts() const {
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
             {0x15, "Go down?"}, {0x16, "The stairs lead down."}, {0x17, "Go on?"}, {0x18, "The way goes on."},
             {0x19, "Go back?"}}) {  // 0x1a is missing: the system text stands in
      text.Key(std::to_string(id)).String(line);
    }
    text.Close();
    text.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
             {kSpike, "Spike"}, {kPitfall, "Pitfall"}, {kNet, "Net"}, {kStairs, "Stairs"}, {kChute, "Chute"},
             {kPortal, "Portal"}, {kStone, "Stone"}, {kSealed, "Seal"}, {kCharm, "Charm"}, {kRing, "Ring"},
             {unit_test::kHerb, "Herb"}, {unit_test::kHero, "Hero"}, {unit_test::kAlly, "Aide"},
             {unit_test::kEnemy, "Ogre"}}) {
      text.Key(std::to_string(id)).String(name);
    }
    text.Close();
    text.Key("2").OpenObject();
    for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
             {1, "Leave the floor?"}, {9, "Picked up <item>."}, {0x72, "<item> lies here."},
             {0x73, "Stepped on <trap>."}, {0x77, "<item> kept you safe."}, {0x78, "Dodged <trap>."},
             {0x80, "Passed by <trap>."}, {0x81, "<unit> cannot move."}, {0x82, "<unit> loses a turn."},
             {0x8b, "Took the stairs."}, {0x8c, "Went on."}, {0xab, "Went back."}, {0x1d, "Into <trap>?"},
             {0x1e, "There is no way back."}, {0xf7, "Time stands still over <unit>."}}) {
      text.Key(std::to_string(id)).String(line);
    }
    text.Key(std::to_string(0x74)).OpenArray();
    text.String("Found <trap>.");
    text.String("");
    text.String("It gapes.");
    text.Close();
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
  }

  // A trap or exit lying at the cell, named for the printed commands.
  std::shared_ptr<tovrane::battle::unit::ltrap_t> LayTrap(std::int32_t master, tovrane::horizontal_t<int> at,
                                                          std::int32_t exit_number = 0) {
    auto trap = Lay<tovrane::battle::unit::ltrap_t>(master, at, true);
    trap->no = exit_number;
    presentation.names[trap->id] = Utf8(std::u16string(trap->name().c_str()));
    return trap;
  }
  std::shared_ptr<tovrane::battle::unit::litem_t> LayNamedItem(std::int32_t master, std::int32_t stack,
                                                               tovrane::horizontal_t<int> at) {
    auto item = LayItem(master, stack, at);
    presentation.names[item->id] = Utf8(std::u16string(item->full_name().c_str()));
    return item;
  }
  void GiveCondition(std::int32_t id) {
    AddCondition(PlayerStatus().conditions, id);
    player->drop_caches();
  }
  // A bag record of the master with the count (a piece: worn by `owner`, locked when asked).
  static void PutInBag(std::int32_t master, std::int32_t count, std::int32_t owner = 0, bool locked = false) {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(master), 2);
    if (item.is_equipment()) {
      item.set_owner(owner);
      if (locked) item.flags |= tovrane::data::item_locked;
    } else {
      item.set_stack(count);
    }
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(item);
  }
  static const std::vector<tovrane::data::item_t>& Bag() {
    return tovrane::data::item_table(tovrane::data::item_box::belongings).records;
  }
  // The log lines of the batch as "* text" (first) or "text".
  static std::vector<std::string> Lines(const main_t::log_batch_t& batch) {
    std::vector<std::string> lines;
    for (const auto& line : batch.lines) lines.push_back((line.first ? "* " : "") + Utf8(line.text));
    return lines;
  }
  // The commands pushed since the last call.
  std::vector<std::string> NewCommands() {
    std::vector<std::string> fresh(presentation.commands.begin() + static_cast<std::ptrdiff_t>(seen_commands_),
                                   presentation.commands.end());
    seen_commands_ = presentation.commands.size();
    return fresh;
  }
  void Step() { main->collect_lowers(); }
  // Steps until the phases reach 4 (at most `limit` steps); the number of steps.
  int StepToEnd(int limit = 20) {
    int steps = 0;
    while (main->phase < 4 && steps < limit) {
      Step();
      ++steps;
    }
    return steps;
  }

  std::optional<tovrane::core::test::RecordSoundPlays> sounds;
  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;

 private:
  std::size_t seen_commands_ = 0;
};

}  // namespace battle_test
