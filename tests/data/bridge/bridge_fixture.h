// The camp bridge over fixture tables: the player character 10 with stats and a stat passive, a
// character without a unit record, weapons, protectors (one that locks when worn) and a ring
// with stat values, usable items of the three camp categories with their skill records, a
// three-level table, a configuration (level cap 3, TP cap 50, refinement limit 5, top level
// price 1000, menu scale 1.5) and item names. Fresh game state before and after each test.
#pragma once

#include <string>

#include "data/bridge/camp_io.h"
#include "data/progress/level_prices.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "data/item/item_fixture.h"
#include "support/tagged_document.h"

namespace bridge_test {

using item_test::Make;
using item_test::Master;
using test_support::FldRecord;
using tovrane::data::item_t;

enum : std::int32_t {
  kHero = 10,        // the player character; also the active character
  kNobody = 55,      // no unit record, a flat stat passive
  kSword = item_test::kSword,            // weapon, base 5 (stat 1)
  kBigSword = item_test::kTwinSword,     // weapon, base 9 (stat 1)
  kShield = item_test::kShield,          // protector, base 4 (stat 2)
  kCursedShield = item_test::kCursedShield,  // protector that locks when worn, base 2
  kRing = item_test::kRing,              // third type
  kHerb = item_test::kHerb,              // stackable, limit 5, no category
  kSalve = 410,      // category 3, effect 15: usable
  kTonic = 411,      // category 4, effect 14: usable
  kScroll = 412,     // category 2: passes the test, refused by the use
  kPill = 413,       // category 3, effect 14: not usable
  kLevelCap = 3,
  kTpCap = 50,
  kRefineMax = 5,
  kTopPrice = 1000,  // the level price from the refinement limit on
};

inline FldRecord Usable(std::int32_t id, std::int32_t category) {
  return Master(id, 10, 9, 0x01).Set(8, category);
}
inline FldRecord Skill(std::int32_t id, std::int32_t effect) { return FldRecord(88).Set(0, id).Set(28, effect); }

class BridgeTest : public item_test::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    tovrane::invalidate_bt_text();
    tovrane::data::discard_level_price_table();
    WriteTable("btUnit", test_support::Fld1(76, {
        item_test::Unit(kHero, 0x02).Set(44, 50.0f).Set(48, 8.0f).Set(52, 6.0f).Set(56, 4.0f),
        Master(kSword, 7, 0x02, 0).Set(44, 5.0f), Master(kBigSword, 7, 0x02, 0).Set(44, 9.0f),
        Master(kShield, 8, 0, 0).Set(44, 4.0f), Master(kCursedShield, 8, 0, 0x04).Set(44, 2.0f),
        Master(kRing, 9, 0, 0), Master(kHerb, 6, 5, 0x01),
        Usable(kSalve, 3), Usable(kTonic, 4), Usable(kScroll, 2), Usable(kPill, 3)}));
    WriteTable("btSkill", test_support::Fld1(88, {Skill(kSalve, 15), Skill(kTonic, 14), Skill(kPill, 14)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        item_test::Passive(kHero, 1, 0, 0, 3.0f, 0.5f).Set(4, 1),
        item_test::Passive(kNobody, 1, 0, 0, 7.0f, 2.0f).Set(4, 0)}));
    std::vector<FldRecord> levels;
    for (const std::int32_t start : {0, 0, 10, 30}) levels.push_back(FldRecord(12).Set<std::int32_t>(8, start));
    WriteTable("btLevel", test_support::Fld1(12, levels));
    WriteConfig(90, [](test_support::TaggedDocument& doc, int id) {
      if (id == 3) doc.Signed(kTpCap);
      else if (id == 6) doc.Signed(kLevelCap);
      else if (id == 10) doc.Signed(kRefineMax);
      else if (id == 11) doc.Signed(kTopPrice);
      else if (id == 81) doc.Single(1.5f);
      else doc.Signed(0);
    });
    WriteNames();
    tovrane::data::set_ivalue(0, kHero);
  }
  void TearDown() override {
    tovrane::camp::set_make_camp_io_holder3d({});
    tovrane::camp::set_caption_panel({});
    tovrane::invalidate_bt_text();
    tovrane::data::discard_level_price_table();
    ItemTest::TearDown();
  }

  void WriteNames() const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : {std::pair{kSword, "Sword"}, {kBigSword, "Big"}, {kShield, "Shield"},
                                   {kCursedShield, "Cursed"}, {kRing, "Ring"}, {kHerb, "Herb"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Key(std::to_string(kSalve)).OpenArray().String("Salve").String("Heals a little").Close();
    doc.Close();
    WriteLoose("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }

  // Puts records into a container and answers it.
  static tovrane::data::item_container_t& Fill(tovrane::data::item_box box, std::initializer_list<item_t> records) {
    auto& container = tovrane::data::item_table_for_change(box);
    container.records.assign(records);
    return container;
  }
  static const std::vector<item_t>& Bag() { return tovrane::data::item_table(tovrane::data::item_bag).records; }
  static item_t Worn(std::int32_t id, std::int32_t owner, std::uint32_t extra_flags = 0) {
    item_t item = Make(id, 2);
    item.set_owner(owner);
    item.flags |= extra_flags;
    return item;
  }
  static void SetPlayer(std::int32_t level, std::int32_t best, std::int32_t exp) {
    tovrane::data::lazy_change(tovrane::data::game_tables().player_record) = {level, best, exp};
  }

  tovrane::camp::camp_io_t io;
};

inline std::u16string Text(const tovrane::wstring_t& text) {
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

}  // namespace bridge_test
