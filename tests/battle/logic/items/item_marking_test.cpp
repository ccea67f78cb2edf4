// Items made known on the floor and in enemies' hands: which items the predicate is offered,
// which are marked, the on-marked callback, the footers in floor-object order (order-dump
// golden), carried items marked without footers, empty slots, and the empty predicate refused
// before anything changes.
#include "battle/logic/items/item_marking.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/act/action.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/logic/support/order_dump.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "data/text/bt_text.h"
#include "support/golden_text.h"
#include "support/tagged_document.h"

namespace item_marking_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace act = tovrane::battle::act;
using Cell = tovrane::horizontal_t<int>;

// The digit cells span x 1 to 6 and y 1 to 2; the floor items and carriers of these tests stand on
// them.
const std::vector<std::string> marking_room = {
    "########",
    "#111111#",
    "#111111#",
    "########",
};

// The two bits are separate, so an item can have either, both or neither. With neither set, its
// record decides whether it is known.
enum : std::uint32_t { kUnknownBit = data::item_unidentified, kKnownBit = data::item_identified };

// Supplies a floor with an enemy, a sword and a herb record, and builders for items lying on the
// floor or carried. Tests hand the marking calls a predicate from AcceptAll and then compare its
// log with the flags, callbacks and footers that result.
class ItemMarking : public placement_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    Floor(marking_room);
    // The enemies' record and the two items'.
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kEnemy, 100.0f), test_support::FldRecord(76).Set(0, unit_test::kSword).Set(12, 7),
        test_support::FldRecord(76).Set(0, unit_test::kHerb).Set(12, 10).Set(24, 5)}));
    // The loaded table is dropped after the new one is written, so that lookups find the records
    // above and not those of an earlier load. The texts are invalidated after their write for the
    // same reason.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("1").OpenObject();
    doc.Key(std::to_string(unit_test::kHerb)).OpenArray().String("Herb").Close();
    doc.Key(std::to_string(unit_test::kSword)).OpenArray().String("Sword").Close();
    doc.Close();
    WriteLoose("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }
  void TearDown() override {
    // Texts cached from this fixture's names must not carry over into later tests.
    tovrane::invalidate_bt_text();
    PlacementTest::TearDown();
  }

  // An item of the master record with the state bits given (0: neither).
  static data::item_t Item(std::int32_t master, std::uint32_t state) {
    data::item_t item;
    data::make_item_record(item, tovrane::info::unitinf_find(master), 0);
    // Both state bits are cleared first, so the item's knowledge depends on the given state alone;
    // the other flags from the record stay.
    item.flags = (item.flags & ~(kUnknownBit | kKnownBit)) | state;
    return item;
  }
  // Puts an object holding the item on the floor and hands back a shared pointer to it, so a test
  // can read the object's own item after the marking.
  std::shared_ptr<unit::litem_t> FloorItem(Cell at, std::int32_t object_id, const data::item_t& item) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = object_id;
    // The record pointer is taken from the item, so a test that swaps item.info gets an object
    // with the same replaced record.
    record.info = item.info;
    record.x = at.x;
    record.z = at.y;
    record.item = item;
    auto object = std::make_shared<unit::litem_t>(record);
    system.cells.add(object);
    return object;
  }
  // The enemy's own items are cleared first, so the indexes seen by Carried match the given list.
  std::shared_ptr<unit::enemy_unit_t> Carrier(Cell at, const std::vector<data::item_t>& items) {
    auto enemy = EnemyAt(at);
    enemy->clear_items();
    // Walking the list backwards undoes the reversal of the front pushes: the first item given is
    // pushed last and ends at index 0.
    for (auto it = items.rbegin(); it != items.rend(); ++it) enemy->push_item(*it);  // pushed to the front
    return enemy;
  }
  static const data::item_t& Carried(const unit::enemy_unit_t& enemy, std::size_t index) {
    // at() throws on an index past the list, so a lost item fails the test instead of reading
    // beyond the end.
    return enemy.stored().items.at(index);
  }

  // A predicate that accepts every item and records the ids offered.
  logic::item_mark_predicate AcceptAll() {
    // The lambda writes through the fixture, so several predicates in one test add to the same
    // list, and none may outlive the fixture.
    return [this](const data::item_t& item) {
      offered.push_back(item.id);
      return true;
    };
  }
  // Ids in the order offered, over all AcceptAll predicates of a test. Each test has a fresh
  // fixture and so starts with an empty list.
  std::vector<std::int32_t> offered;
};

TEST_F(ItemMarking, KnowledgeFollowsTheStateBitsThenTheRecord) {
  tovrane::info::unitinf_t known_record{};
  // Bit 0x01 of byte 68 makes a record's items known. The items only point to this local record,
  // so it has to outlive them.
  known_record.bytes[68] = 0x01;
  data::item_t by_record = Item(unit_test::kHerb, 0);
  by_record.info = &known_record;
  EXPECT_TRUE(logic::item_known(Item(unit_test::kHerb, kKnownBit)));
  // The known bit wins when both are set.
  EXPECT_TRUE(logic::item_known(Item(unit_test::kHerb, kKnownBit | kUnknownBit)));
  EXPECT_FALSE(logic::item_known(Item(unit_test::kHerb, kUnknownBit)));
  EXPECT_TRUE(logic::item_known(by_record));
  EXPECT_FALSE(logic::item_known(Item(unit_test::kHerb, 0)));  // its record's byte 68 is clear
  data::item_t without_record = Item(unit_test::kHerb, 0);
  without_record.info = nullptr;
  // With no state bit and no record there is nothing to say the item is known, and the null record
  // must not be read.
  EXPECT_FALSE(logic::item_known(without_record));

  data::item_t marked = Item(unit_test::kHerb, kUnknownBit);
  logic::mark_item_known(marked);
  // Marking sets the known bit and also clears the unknown one, so the two do not end up set
  // together.
  EXPECT_EQ(marked.flags & (kUnknownBit | kKnownBit), kKnownBit);
  data::item_t empty;
  empty.flags = kUnknownBit;
  // A default item is an empty slot, and marking leaves its flags as they were, even with the
  // unknown bit set.
  logic::mark_item_known(empty);
  EXPECT_EQ(empty.flags, kUnknownBit);
}

TEST_F(ItemMarking, KnownFloorItemsAreNeverOfferedAndTheOthersAreMarked) {
  tovrane::info::unitinf_t known_record{};
  known_record.bytes[68] = 0x01;
  data::item_t known_by_record = Item(unit_test::kSword, 0);
  // The sword's record is swapped before the object is built, so this item is known by its record
  // while both of its state bits are clear.
  known_by_record.info = &known_record;
  const auto known = FloorItem({1, 1}, 501, Item(unit_test::kHerb, kKnownBit));
  const auto by_record = FloorItem({2, 1}, 502, known_by_record);
  const auto unknown = FloorItem({3, 1}, 503, Item(unit_test::kSword, kUnknownBit));
  const auto plain = FloorItem({4, 1}, 504, Item(unit_test::kHerb, 0));
  std::vector<std::int32_t> told;
  logic::mark_floor_and_carried_items(
      system, [&told](unit::litem_t& object, data::item_t& item) {
        // The callback gets the object's own item and not a copy, so a change made through the
        // reference stays on the floor object.
        EXPECT_EQ(&item, &object.item);
        told.push_back(object.id);
      },
      AcceptAll());
  // Only 503 and 504 are offered: 501 is known by its bit and 502 by its record, and both are
  // passed over before the predicate is asked.
  EXPECT_EQ(offered, (std::vector<std::int32_t>{unit_test::kSword, unit_test::kHerb}));
  EXPECT_EQ(told, (std::vector<std::int32_t>{503, 504}));
  EXPECT_TRUE(logic::item_known(unknown->item));
  EXPECT_EQ(unknown->item.flags & kUnknownBit, 0u);
  EXPECT_TRUE(logic::item_known(plain->item));
  EXPECT_EQ(by_record->item.flags & (kUnknownBit | kKnownBit), 0u);  // untouched
}

TEST_F(ItemMarking, ARefusedItemStaysUnknownAndTheCallbackIsNotTold) {
  const auto refused = FloorItem({1, 1}, 501, Item(unit_test::kHerb, kUnknownBit));
  const auto taken = FloorItem({2, 1}, 502, Item(unit_test::kSword, kUnknownBit));
  int told = 0;
  // The predicate's answer governs both effects: the herb is refused, so it is neither marked nor
  // reported, and the count of 1 comes from the sword.
  logic::mark_floor_and_carried_items(
      system, [&told](unit::litem_t&, data::item_t&) { ++told; },
      [](const data::item_t& item) { return item.id == unit_test::kSword; });
  EXPECT_FALSE(logic::item_known(refused->item));
  EXPECT_TRUE(logic::item_known(taken->item));
  EXPECT_EQ(told, 1);
}

TEST_F(ItemMarking, AnEmptySlotIsOfferedButNeverMarked) {
  data::item_t empty;
  empty.flags = kUnknownBit;
  const auto object = FloorItem({1, 1}, 501, empty);
  int told = 0;
  logic::mark_floor_and_carried_items(system, [&told](unit::litem_t&, data::item_t&) { ++told; }, AcceptAll());
  // The empty slot is offered with id 0. Its flags do not change even though the predicate accepts
  // it.
  EXPECT_EQ(offered, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(object->item.flags, kUnknownBit);
  EXPECT_EQ(told, 1);  // still reported
  act::action_t action;
  // The first call left the slot unmarked, so it is offered again here and still gives one footer,
  // for object 501.
  logic::push_item_footers(system, action, AcceptAll());
  ASSERT_EQ(action.suborders.size(), 1u);
  EXPECT_EQ(order_dump::dump_suborder(*action.suborders[0]), "footer_so 7 501 null\n");
}

TEST_F(ItemMarking, CarriedItemsAreMarkedWithoutFootersKnownOnesSkipped) {
  // The known sword sits between two unknown items, so the walk has to go on after skipping it.
  const auto carrier = Carrier({5, 2}, {Item(unit_test::kHerb, kUnknownBit), Item(unit_test::kSword, kKnownBit),
                                        Item(unit_test::kSword, 0)});
  // This item is entered after the carrier but is still offered before the carried ones.
  const auto floor = FloorItem({1, 1}, 501, Item(unit_test::kHerb, kUnknownBit));
  act::action_t action;
  logic::push_item_footers(system, action, AcceptAll());
  // The floor first, then the enemy's items front first; the known sword is not offered.
  EXPECT_EQ(offered, (std::vector<std::int32_t>{unit_test::kHerb, unit_test::kHerb, unit_test::kSword}));
  // Indexes 0 and 2 are the items that were unknown; index 1 was known from the start.
  EXPECT_TRUE(logic::item_known(Carried(*carrier, 0)));
  EXPECT_TRUE(logic::item_known(Carried(*carrier, 2)));
  ASSERT_EQ(action.suborders.size(), 1u);  // the floor item's footer only
}

TEST_F(ItemMarking, TheCarriedVisitorAsksOnlyForUnknownItems) {
  data::item_t known = Item(unit_test::kHerb, kKnownBit);
  data::item_t unknown = Item(unit_test::kHerb, kUnknownBit);
  data::item_t empty;
  int asked = 0;
  // The predicate counts each question and accepts, since asked is at least 1 after the increment.
  const logic::item_mark_predicate accepts = [&asked](const data::item_t&) { return ++asked > 0; };
  EXPECT_FALSE(logic::carried_item_mark_lambda(accepts, known));
  EXPECT_EQ(asked, 0);
  // The visitor returns false even when it marks an item, so its result does not tell whether
  // anything changed; the flags do.
  EXPECT_FALSE(logic::carried_item_mark_lambda(accepts, unknown));
  EXPECT_TRUE(logic::item_known(unknown));
  EXPECT_FALSE(logic::carried_item_mark_lambda(accepts, empty));
  // The unknown item and the empty slot were asked about, the known one was not. Accepting the
  // empty slot still leaves its flags at 0.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(empty.flags, 0u);
}

TEST_F(ItemMarking, AnEmptyPredicateIsRefusedBeforeAnyItemChanges) {
  // Both the floor and the enemy hold an unknown item, so a mark made before the refusal would
  // show in one of them.
  const auto object = FloorItem({1, 1}, 501, Item(unit_test::kHerb, kUnknownBit));
  const auto carrier = Carrier({5, 2}, {Item(unit_test::kHerb, kUnknownBit)});
  act::action_t action;
  std::vector<std::unique_ptr<act::suborder_t>> suborders;
  // The callback comes before the predicate, and both are empty here. Calling an empty
  // std::function throws std::bad_function_call, which is the error expected from all three entry
  // points.
  EXPECT_THROW(logic::mark_floor_and_carried_items(system, nullptr, nullptr), std::bad_function_call);
  EXPECT_THROW(logic::push_item_footers(system, action, nullptr), std::bad_function_call);
  EXPECT_THROW(logic::push_item_footers_to(system, suborders, nullptr), std::bad_function_call);
  EXPECT_FALSE(logic::item_known(object->item));
  EXPECT_FALSE(logic::item_known(Carried(*carrier, 0)));
  // No footer may be left behind either, whether the caller passes an action or its own list.
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_TRUE(suborders.empty());
}

TEST_F(ItemMarking, FootersFollowTheFloorObjectListAsTheGolden) {
  // Entered out of cell order: the floor-object list runs by cell.
  FloorItem({5, 2}, 601, Item(unit_test::kSword, kUnknownBit));
  FloorItem({2, 1}, 602, Item(unit_test::kHerb, 0));
  FloorItem({3, 1}, 603, Item(unit_test::kHerb, kKnownBit));
  // The entries are read directly below, so the list is brought up to date first.
  system.cells.refresh();
  std::vector<std::int32_t> listed;
  for (const auto& entry : system.cells.entries()) listed.push_back(entry.object->id);
  // Row 1 comes before row 2, and within a row the smaller x leads: (2, 1), (3, 1), then (5, 2),
  // whatever the order of entry.
  EXPECT_EQ(listed, (std::vector<std::int32_t>{602, 603, 601}));

  act::action_t action;
  // Gives footers for 602 and 601 in that order and marks both; 603 is already known and is
  // skipped.
  logic::push_item_footers(system, action, AcceptAll());
  std::vector<std::unique_ptr<act::suborder_t>> own_list;
  // After the call above only this new item is still unknown, so the second list holds a single
  // footer, for 604.
  FloorItem({4, 1}, 604, Item(unit_test::kSword, kUnknownBit));
  logic::push_item_footers_to(system, own_list, AcceptAll());
  // The separator keeps the action's footers apart from those of the separate list in the golden
  // text.
  std::string dump = order_dump::dump_suborders(action) + "--\n";
  for (const auto& suborder : own_list) dump += order_dump::dump_suborder(*suborder);

  EXPECT_TRUE(test_support::MatchesGoldenText(dump, "battle/logic/items/footers.txt"));
}

}  // namespace
}  // namespace item_marking_test
