// The dungeon bridge's item slots on the hand-drawn floor: throwable stacks and pieces, usable
// items of each target mode, equipment that fixes itself, the throw commands and thrown
// effects, the battle-log texts the slots write, a player, and floor items the recording lists
// lay for real so that what lies on the floor can be counted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/bridge/bridge_fixture.h"
#include "core/sound/sound_recorder.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/text/bt_text.h"

namespace battle_test {

// Master ids of the item-slot fixture.
enum : std::int32_t {
  kPellets = 0x70,     // a throwable stack (kind 6), 9 to a stack
  kDagger = 0x71,      // a throwable piece (kind 7)
  kJavelin = 0x72,     // a piece thrown only aimed (byte 71 bit 2)
  kLens = 0x73,        // usable on all items (kind 10, target mode 1)
  kIdol = 0x74,        // kind 11 with a skill record: never usable
  kTonic = 0x75,       // usable (kind 10), known only once identified
  kCursedHelm = 0x76,  // a protector that fixes itself when worn (byte 68 bit 2)
  kCap = 0x77,         // a plain protector
  kPitTrap = 0x78,     // a pit (kind 4) with a skill
  kGlue = 0x79,        // usable on two items (target mode 3)
  kOil = 0x7A,         // usable on one item (target mode 6)
  kPairing = 0x22000700,  // a skill of effect 55 with parameter 0x220000FB
};
// Throw commands and thrown effects.
enum : std::int32_t {
  kThrowAimed = 0x1000002B, kThrowPlain = 0x10000020, kThrowFar = 0x10000029, kThrowHigh = 0x1000002A,
  kPlainThrown = 0x10000030,  // friendly (byte 85 bit 2)
  kPieceThrown = 0x10000031, kStackThrown = 0x10000034,
};
constexpr std::int32_t kIdentifiedAll = 0x23000009;
constexpr std::int32_t kSighted = 0x24000300;  // a condition granting passive 0x1D

class ItemSlotsTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    using unit_test::kAlly;
    using unit_test::kEnemy;
    using unit_test::kHero;
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(kHero, 100.0f).Set(4, 501), UnitRecord(kAlly, 80.0f).Set(12, 1), UnitRecord(kEnemy, 100.0f),
        Item(kPellets, 6).Set(24, 9).Set<std::uint8_t>(68, 0x81), Item(kDagger, 7).Set<std::uint8_t>(68, 0x81),
        Item(kJavelin, 7).Set<std::uint8_t>(68, 0x81).Set<std::uint8_t>(71, 0x04),
        Item(kLens, 10).Set(24, 5).Set(32, 1).Set<std::uint8_t>(68, 0x01), Item(kIdol, 11).Set(24, 5),
        Item(kTonic, 10).Set(24, 5).Set<std::uint8_t>(68, 0x80), Item(kGlue, 10).Set(24, 5).Set(32, 3),
        Item(kOil, 10).Set(24, 5).Set(32, 6), Item(kCursedHelm, 8).Set<std::uint8_t>(68, 0x05),
        Item(kCap, 8).Set<std::uint8_t>(68, 0x01), Item(kPitTrap, 4).Set(20, 1)}));
    WriteTable("btSkill", test_support::Fld1(88, {
        Skill(kLens), Skill(kIdol), Skill(kTonic), Skill(kPitTrap), Skill(kGlue), Skill(kOil), Skill(kThrowPlain),
        Skill(kThrowFar), Skill(kThrowHigh), Skill(kThrowAimed), Skill(kPlainThrown).Set<std::uint8_t>(85, 0x04),
        Skill(kPieceThrown), Skill(kStackThrown),
        Skill(kIdentifiedAll), Skill(kPairing).Set(28, 55).Set(32, 0x220000FB)}));
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kSighted, 0x1D, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kSighted)}));
    WriteTexts();
    sounds.emplace();
    player = MakePlayer({3, 4});
    presentation.names[player->id] = "player";
    lists.make_floor_item = [this](const tovrane::data::item_t& item, tovrane::horizontal_t<int> cell) {
      auto lying = Lay<tovrane::battle::unit::litem_t>(item.id, cell);
      lying->item = item;
      presentation.names[lying->id] = "new item";
      return lying;
    };
  }
  void TearDown() override {
    sounds.reset();
    tovrane::invalidate_bt_text();
    tovrane::btconfig_unload();
    BridgeTest::TearDown();
  }

  static FldRecord Item(std::int32_t id, std::int32_t kind) { return FldRecord(76).Set(0, id).Set(12, kind); }
  static FldRecord Skill(std::int32_t id) { return FldRecord(88).Set(0, id); }

  // Battle-log lines (category 2), names (category 1) and the devil count (category 0).
  void WriteTexts() const {
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    text.Key("136").String("%d left");
    text.Close();
    text.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
             {kPellets, "Pellets"}, {kDagger, "Dagger"}, {kJavelin, "Javelin"}, {kLens, "Lens"}, {kIdol, "Idol"},
             {kTonic, "Tonic"}, {kCursedHelm, "Helm"}, {kCap, "Cap"}, {kPitTrap, "Pit"},
             {unit_test::kHero, "Hero"}}) {
      text.Key(std::to_string(id)).String(name);
    }
    text.Close();
    text.Key("2").OpenObject();
    for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
             {8, "Put down <item>."}, {9, "Picked up <item>."}, {0x7E, "Put on <item>."},
             {0x126, "<unit> put on <item>."}, {0x7F, "Took off <item>."}, {0x127, "<unit> took off <item>."},
             {0x83, "<unit> cannot take it off!"}, {0x87, "Left <item> for <item2>."}, {0x74, "Found <trap>."},
             {0x78, "Dodged <trap>."}, {106, "<item> joins <item2>."}}) {
      text.Key(std::to_string(id)).String(line);
    }
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
  }

  // A bag record of the master: a stack of `count`, or a piece worn by `owner` (fixed when
  // asked); identified unless asked otherwise.
  static void PutInBag(std::int32_t master, std::int32_t count, std::int32_t owner = 0, bool locked = false,
                       bool identified = true) {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(master), identified ? 2 : 1);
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
  void GiveCondition(std::int32_t id) {
    AddCondition(PlayerStatus().conditions, id);
    player->drop_caches();
  }
  // A piece nobody wears lying at the cell.
  std::shared_ptr<tovrane::battle::unit::litem_t> LayPiece(std::int32_t master, tovrane::horizontal_t<int> at) {
    return Lay<tovrane::battle::unit::litem_t>(master, at);
  }
  // The player leaves the floor (the fixture forgets it too).
  void RemovePlayer() {
    system.units.erase(player->id);
    player.reset();
  }
  // The floor items lying at the cell.
  std::vector<std::shared_ptr<tovrane::battle::unit::litem_t>> ItemsAt(tovrane::horizontal_t<int> cell) {
    std::vector<std::shared_ptr<tovrane::battle::unit::lower_t>> objects;
    system.cells.collect_in_rect({cell.x, cell.y, cell.x + 1, cell.y + 1}, objects);
    std::vector<std::shared_ptr<tovrane::battle::unit::litem_t>> items;
    for (const auto& object : objects) {
      if (auto item = std::dynamic_pointer_cast<tovrane::battle::unit::litem_t>(object)) items.push_back(item);
    }
    return items;
  }
  // The styled log lines as "<style> <text>".
  std::vector<std::string> StyledLog() const {
    std::vector<std::string> lines;
    for (const auto& line : presentation.styled_log) {
      char style[16];
      std::snprintf(style, sizeof style, "%#x", line.style);
      lines.push_back(std::string(style) + " " + Utf8(line.text));
    }
    return lines;
  }

  std::optional<tovrane::core::test::RecordSoundPlays> sounds;
  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;
};

}  // namespace battle_test
