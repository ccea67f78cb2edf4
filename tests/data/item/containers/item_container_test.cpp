// The container rules on the fixture items: one table of cases, each stating what it does and
// the code or count it must give.
#include "data/item/containers/item_container.h"

#include <functional>
#include <string>

#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_selection.h"
#include "data/item/containers/item_tables.h"
#include "data/item/item_fixture.h"
#include "support/test_names.h"

namespace item_test {
namespace {

using namespace tovrane::data;

// Both containers are new for each case and start without a limit, so a case about room sets limit
// itself. Where two are needed, a is the source and b the destination.
struct World {
  item_container_t a;
  item_container_t b;
};

// The owner key and the lock flag are written straight into the record. No wearing rule runs, so a
// case can start from a state such as a locked shield already on a unit.
item_t Worn(std::int32_t id, std::int32_t key, bool locked = false) {
  item_t item = Make(id, 2);
  item.set_owner(key);
  if (locked) item.flags |= item_locked;
  return item;
}

// One integer carries the whole outcome. Cases that check several things pack them into decimal
// digits, so a wrong result also shows which part differs.
struct ContainerCase {
  std::string name;
  std::function<std::int32_t(World&)> act;  // the code, count or value observed
  std::int32_t expected;
};

class ContainerRules : public ItemTest, public ::testing::WithParamInterface<ContainerCase> {};

// The world is built inside the body, after the fixture has written the master tables, and no case
// sees records left by another.
TEST_P(ContainerRules, GiveTheirCode) {
  World world;
  EXPECT_EQ(GetParam().act(world), GetParam().expected);
}

// This array is filled before any test runs, when the fixture's master tables do not exist yet.
// Make looks its master up, so each item has to be made inside a lambda and not in the initializer
// itself.
const ContainerCase kCases[] = {
    // ---- item_can_insert: the invalid records, in order --------------------------------------
    {"insert id 0 is invalid", [](World& w) { return item_can_insert(w.a, item_t{}); }, 1},
    {"insert with another id's master is invalid", [](World& w) {
       // Only the id changes after Make, so the record still carries what the herb's master gave
       // it and the two no longer agree.
       item_t item = Make(kHerb);
       item.id = kStone;
       return item_can_insert(w.a, item);
     }, 1},
    {"insert equipment on a stackable master is invalid", [](World& w) {
       item_t item = Make(kHerb);
       item.flags |= item_equipment;
       return item_can_insert(w.a, item);
     }, 1},
    {"insert a stack on a weapon master is invalid", [](World& w) {
       // The stack is set to 1, a valid count, so the refusal comes from the missing equipment
       // flag and not from an empty stack.
       item_t item = Make(kSword);
       item.flags &= ~item_equipment;
       item.set_stack(1);
       return item_can_insert(w.a, item);
     }, 1},
    {"insert a stack of 0 is invalid", [](World& w) { return item_can_insert(w.a, Make(kHerb, 0, 0)); }, 1},
    // ---- room -------------------------------------------------------------------------------
    {"no limit accepts every valid record", [](World& w) {
       // The 50 swords go straight into records, bypassing the insert rules; the check is then
       // asked about a 51st.
       for (int i = 0; i < 50; ++i) w.a.records.push_back(Make(kSword));
       return item_can_insert(w.a, Make(kSword));
     }, 0},
    {"limit compares unsigned", [](World& w) {
       // Read as a signed number this limit is -2147483648, and even the empty container would
       // count as full and give 5.
       w.a.limit = 0x80000000u;
       return item_can_insert(w.a, Make(kSword));
     }, 0},
    {"full container refuses equipment", [](World& w) {
       w.a.limit = 0;
       return item_can_insert(w.a, Make(kSword));
     }, 5},
    {"full container refuses an unidentified stack", [](World& w) {
       // The stack already there holds 1 of 5, so there would be room if unidentified herbs could
       // merge. They can't, and the new one needs a second record.
       w.a.limit = 1;
       w.a.records.push_back(Make(kHerb, 1, 1));
       return item_can_insert(w.a, Make(kHerb, 1, 1));
     }, 5},
    {"full container takes what fits equal stacks", [](World& w) {
       // With a stack limit of 5, the stacks of 3 and 4 leave room for 2 + 1 = 3 pieces, exactly
       // what is offered, so no new record is needed.
       w.a.limit = 2;
       w.a.records = {Make(kStone, 0, 3), Make(kStone, 0, 4)};
       return item_can_insert(w.a, Make(kStone, 0, 3));
     }, 0},
    {"full container refuses one piece more than fits", [](World& w) {
       // The same room of 3 faces 4 pieces here; the fourth would need a third record.
       w.a.limit = 2;
       w.a.records = {Make(kStone, 0, 3), Make(kStone, 0, 4)};
       return item_can_insert(w.a, Make(kStone, 0, 4));
     }, 5},
    // ---- item_insert_merge ------------------------------------------------------------------
    {"unidentified stacks never merge", [](World& w) {
       w.a.records.push_back(Make(kHerb, 1, 1));
       item_insert_merge(w.a, Make(kHerb, 1, 1));
       return static_cast<std::int32_t>(w.a.records.size());
     }, 2},
    {"stacks differing only in rot merge", [](World& w) {
       // The rot value is the only difference between the stacks, and 1 + 2 = 3 pieces end up in
       // one record. The -1 keeps a failed merge from passing as a count.
       item_t first = Make(kStone, 0, 1);
       first.set_rot(0.5f);
       w.a.records.push_back(first);
       item_insert_merge(w.a, Make(kStone, 0, 2));
       return w.a.records.size() == 1 ? w.a.records[0].stack() : -1;
     }, 3},
    {"merge fills from the front and appends the rest", [](World& w) {
       // The stacks have room for 1, 0 and 2, which takes 3 of the 6 pieces. The other 3 become a
       // new record at index 3 of now 4 records: 3 * 100 + 4 * 10 + 3 = 343.
       w.a.records = {Make(kStone, 0, 4), Make(kStone, 0, 5), Make(kStone, 0, 3)};
       const std::size_t at = item_insert_merge(w.a, Make(kStone, 0, 6));
       return static_cast<std::int32_t>(at * 100 + w.a.records.size() * 10) + w.a.records[3].stack();
     }, 343},
    {"merge answers the last record filled", [](World& w) {
       // One piece tops up the first stack and the other goes to the second, so the answer is
       // index 1, where the merge ended, not where it began.
       w.a.records = {Make(kStone, 0, 4), Make(kStone, 0, 3)};
       return static_cast<std::int32_t>(item_insert_merge(w.a, Make(kStone, 0, 2)));
     }, 1},
    // ---- erasing ----------------------------------------------------------------------------
    {"erasing a stack of 1 removes it and answers false", [](World& w) {
       w.a.records = {Make(kHerb, 2, 1)};
       return (item_erase(w.a, w.a.records[0], false) ? 1 : 0) + static_cast<std::int32_t>(w.a.records.size());
     }, 0},
    {"erasing one piece of a stack answers true", [](World& w) {
       // The last argument false takes a single piece: 10 for a record that still exists plus the
       // 2 pieces left. Reading records[0] afterwards is valid only because the record survived.
       w.a.records = {Make(kHerb, 2, 3)};
       return (item_erase(w.a, w.a.records[0], false) ? 10 : 0) + w.a.records[0].stack();
     }, 12},
    {"erasing a record of another container changes nothing", [](World& w) {
       // The copy equals the stored record in content but lies outside the container. Records are
       // recognised by their place, so even a request to erase all leaves the one record: 0 + 1.
       w.a.records = {Make(kHerb, 2, 3)};
       const item_t copy = w.a.records[0];
       return (item_erase(w.a, copy, true) ? 10 : 0) + static_cast<std::int32_t>(w.a.records.size());
     }, 1},
    {"lock state of a locked worn record", [](World& w) {
       w.a.records = {Worn(kCursedShield, kUnitSword, true)};
       return item_lock_state(w.a, w.a.records[0]);
     }, 9},
    {"lock state outside the container", [](World& w) { return item_lock_state(w.a, Make(kSword)); }, 4},
    // ---- moving -----------------------------------------------------------------------------
    {"moving within one container", [](World& w) {
       // The record is present and could be moved elsewhere; naming the same container as source
       // and destination is what gives 6.
       w.a.records = {Make(kSword)};
       return item_can_move(w.a, w.a, w.a.records[0]);
     }, 6},
    {"moving a record that is not in the source", [](World& w) {
       // The destination comes first and the source second, in item_can_move as in item_move.
       // Container a is empty, so the sword can't be one of its records.
       return item_can_move(w.b, w.a, Make(kSword));
     }, 4},
    {"moving a locked worn item", [](World& w) {
       w.a.records = {Worn(kSword, kUnitSword, true)};
       return item_can_move(w.b, w.a, w.a.records[0]);
     }, 9},
    {"moving one piece into a full container of equal stacks with room", [](World& w) {
       // The destination has room for just 1 of the 3 pieces, and the check still answers 0: it
       // asks whether a piece can go over, not whether the whole stack can.
       w.a.records = {Make(kStone, 0, 3)};
       w.b.limit = 1;
       w.b.records = {Make(kStone, 0, 4)};
       return item_can_move(w.b, w.a, w.a.records[0]);
     }, 0},
    {"moving equipment clears its owner", [](World& w) {
       // Equipment moves whole even though the last argument asks for one piece. Nothing is left
       // in a and the owner is 0 in b, so all three parts of the sum are 0.
       w.a.records = {Worn(kSword, kUnitSword)};
       // The first part of the answer says whether the source record still exists, the second is
       // an index into the destination. Only when the first is true may the source record be read
       // again.
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], false);
       return (exists ? 100 : 0) + static_cast<std::int32_t>(w.a.records.size() * 10) + w.b.records[at].owner();
     }, 0},
    {"moving one piece of a stack", [](World& w) {
       // The source keeps 2 pieces and the destination gets a record of 1: 100 + 2 * 10 + 1 = 121.
       w.a.records = {Make(kStone, 0, 3)};
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], false);
       return (exists ? 100 : 0) + w.a.records[0].stack() * 10 + w.b.records[at].stack();
     }, 121},
    {"moving all of a stack", [](World& w) {
       w.a.records = {Make(kStone, 0, 3)};
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], true);
       return (exists ? 100 : 0) + static_cast<std::int32_t>(w.a.records.size() * 10) + w.b.records[at].stack();
     }, 3},
    {"moving all stops when the destination is full", [](World& w) {
       // Two pieces fill the destination's stack from 3 to 5, and its limit of 1 forbids a new
       // record. Two pieces stay behind: 100 + 2 * 10 + 5 = 125.
       w.a.records = {Make(kStone, 0, 4)};
       w.b.limit = 1;
       w.b.records = {Make(kStone, 0, 3)};
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], true);
       return (exists ? 100 : 0) + w.a.records[0].stack() * 10 + w.b.records[at].stack();
     }, 125},
    {"moving all of a stored stack of 2^31 - 1 fills the room in whole runs", [](World& w) {
       w.a.records = {Make(kStone, 0, INT32_MAX)};
       w.b.limit = 3;
       w.b.records = {Make(kStone, 0, 2)};
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], true);
       // 3 + 5 + 5 pieces went over: the room of the equal stack, then two new records.
       return (exists ? 1 : 0) + (w.a.records[0].stack() == INT32_MAX - 13 ? 10 : 0) +
              static_cast<std::int32_t>(w.b.records.size()) * 100 + w.b.records[at].stack() * 1000;
     }, 5311},
    {"moving all of a stored stack of 2^31 - 1 into a stack without a limit takes two runs", [](World& w) {
       // A coin stack may hold 2147483647 pieces, so the entire source fits into the single record
       // b allows. The source is gone: 0 + 0 * 10 + 1 + 1000 = 1001.
       w.a.records = {Make(kCoin, 0, INT32_MAX)};
       w.b.limit = 1;
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], true);
       return (exists ? 100 : 0) + static_cast<std::int32_t>(w.a.records.size() * 10 + w.b.records.size()) +
              (w.b.records[at].stack() == INT32_MAX ? 1000 : 0);
     }, 1001},
    {"moving all of a huge unidentified stack makes one record per piece up to the limit", [](World& w) {
       // Unidentified herbs don't merge, so each piece takes a record of its own and the limit
       // stops the move after 4: 10 + 4 * 100 + 1 * 1000 + 1 = 1411.
       w.a.records = {Make(kHerb, 1, INT32_MAX)};
       w.b.limit = 4;
       const auto [exists, at] = item_move(w.b, w.a, w.a.records[0], true);
       return (w.a.records[0].stack() == INT32_MAX - 4 ? 10 : 0) + static_cast<std::int32_t>(w.b.records.size()) * 100 +
              w.b.records[at].stack() * 1000 + (exists ? 1 : 0);
     }, 1411},
    {"moving a record of another container answers false and the end", [](World& w) {
       // The temporary sword is in neither container. The index equals b's size, 1, and must not
       // be used to read a record: 1 * 10 + 1 = 11.
       w.b.records = {Make(kSword)};
       const auto [exists, at] = item_move(w.b, w.a, Make(kSword), true);
       return (exists ? 100 : 0) + static_cast<std::int32_t>(at * 10 + w.b.records.size());
     }, 11},
    // ---- wearing ----------------------------------------------------------------------------
    {"a weapon class the unit cannot use", [](World& w) {
       // The bow unit wears class bit 0x04 and the sword has 0x02, so they share no bit.
       return item_can_equip(w.a, Make(kSword), nullptr, kUnitBow);
     }, 7},
    {"equipping for key 0", [](World& w) { return item_can_equip(w.a, Make(kSword), nullptr, 0); }, 8},
    {"equipping for a unit without a master record", [](World& w) {
       // The fixture writes units 10, 11 and 12 only, so 999 has no master record.
       return item_can_equip(w.a, Make(kSword), nullptr, 999);
     }, 8},
    {"equipping a stackable", [](World& w) { return item_can_equip(w.a, Make(kHerb), nullptr, kUnitSword); }, 1},
    {"a protector fits any unit", [](World& w) { return item_can_equip(w.a, Make(kShield), nullptr, kUnitBow); }, 0},
    {"the item itself locked and worn by another", [](World& w) {
       // The container is empty, so the 9 can only come from the offered item's own lock and
       // owner.
       return item_can_equip(w.a, Worn(kCursedShield, kUnitOther, true), nullptr, kUnitSword);
     }, 9},
    {"another locked record of its type worn by the unit", [](World& w) {
       // The skipped record is the shield being put on. The cursed shield of the same type is
       // still looked at, and its lock blocks the change.
       w.a.records = {Worn(kCursedShield, kUnitSword, true), Make(kShield)};
       return item_can_equip(w.a, w.a.records[1], &w.a.records[1], kUnitSword);
     }, 9},
    {"the skipped record does not block", [](World& w) {
       // The locked shield would block as in the case before, but here it is the record passed to
       // be skipped.
       w.a.records = {Worn(kCursedShield, kUnitOther, true)};
       return item_can_equip(w.a, Make(kShield), &w.a.records[0], kUnitOther);
     }, 0},
    {"unequipping a stackable", [](World& w) {
       w.a.records = {Make(kHerb)};
       return item_can_unequip(w.a, w.a.records[0]);
     }, 7},
    {"unequipping a locked worn record", [](World& w) {
       w.a.records = {Worn(kCursedShield, kUnitSword, true)};
       return item_can_unequip(w.a, w.a.records[0]);
     }, 9},
    {"in the dungeon without resist the lock takes hold", [](World& w) {
       // Mode 1 leaves the shield unidentified, and putting it on identifies it. Code 2 reports
       // that the lock took hold: 2 * 100 + 10 + 1 = 211. The empty resist counts as no
       // resistance.
       w.a.records = {Make(kCursedShield, 1)};
       const std::int32_t code = item_equip(w.a, w.a.records[0], kUnitSword, true, {});
       const item_t& worn = w.a.records[0];
       return code * 100 + ((worn.flags & item_locked) ? 10 : 0) + (item_is_identified(worn) ? 1 : 0);
     }, 211},
    {"in the dungeon a false resist keeps the lock", [](World& w) {
       w.a.records = {Make(kCursedShield)};
       return item_equip(w.a, w.a.records[0], kUnitSword, true, [] { return false; });
     }, 2},
    {"in the dungeon a true resist clears the lock", [](World& w) {
       // Code 1 means worn without a lock, and the flag is checked as well: 1 * 10 + 0 = 10.
       w.a.records = {Make(kCursedShield)};
       const std::int32_t code = item_equip(w.a, w.a.records[0], kUnitSword, true, [] { return true; });
       return code * 10 + ((w.a.records[0].flags & item_locked) ? 1 : 0);
     }, 10},
    {"outside the dungeon the lock is cleared", [](World& w) {
       // The lock is set by hand beforehand to show that it is removed and not merely left unset.
       // Unlike in the dungeon, the shield stays unidentified: 1 * 100 + 0 + 0.
       item_t shield = Make(kCursedShield, 1);
       shield.flags |= item_locked;
       w.a.records = {shield};
       const std::int32_t code = item_equip(w.a, w.a.records[0], kUnitSword, false, {});
       const item_t& worn = w.a.records[0];
       return code * 100 + ((worn.flags & item_locked) ? 10 : 0) + (item_is_identified(worn) ? 1 : 0);
     }, 100},
    {"equipping takes the unit's other unlocked record of the type off", [](World& w) {
       // All three are weapons. Unit 10 loses its first sword (owner 0) and gains the third (10),
       // while the twin sword stays with unit 12: 0 + 12 * 100 + 10 = 1210.
       w.a.records = {Worn(kSword, kUnitSword), Worn(kTwinSword, kUnitOther), Make(kSharedSword)};
       item_equip(w.a, w.a.records[2], kUnitSword, false, {});
       return w.a.records[0].owner() * 10000 + w.a.records[1].owner() * 100 + w.a.records[2].owner();
     }, 1210},
    {"equipping what the unit wears does nothing", [](World& w) {
       // The dungeon flag is set and no resist is given, so a real change would lock the shield.
       // Code 1 with no lock shows that the call left it alone.
       w.a.records = {Worn(kCursedShield, kUnitSword)};
       return item_equip(w.a, w.a.records[0], kUnitSword, true, {}) * 10 +
              ((w.a.records[0].flags & item_locked) ? 1 : 0);
     }, 10},
    {"the equipped slots' ids", [](World& w) {
       // The ids follow the slot order weapon, protector, third type, not the order of the
       // records. The shield belongs to another unit, so the middle slot reads 0.
       w.a.records = {Make(kHerb), Worn(kRing, kUnitSword), Worn(kShield, kUnitOther), Worn(kSword, kUnitSword)};
       const auto ids = equipped_piece_ids(w.a, kUnitSword);
       return ids[0] * 1000000 + ids[1] * 1000 + ids[2];
     }, kSword * 1000000 + kRing},
    {"slot 3 is the end", [](World& w) {
       // The slots run from 0 to 2. The worn sword is at index 0, so the answer 1 is the
       // container's size, meaning nothing was found.
       w.a.records = {Worn(kSword, kUnitSword)};
       return static_cast<std::int32_t>(item_find_equipped_by_slot(w.a, kUnitSword, 3));
     }, 1},
    // ---- the selection ----------------------------------------------------------------------
    {"a selection whose record was erased reads as none", [](World&) {
       // The selection refers to the game's own containers, not to a World, so this case works on
       // the belongings. The selection keeps index 1 while the erase leaves one record, and the
       // lookup has to notice that the index is past the end.
       item_container_t& bag = item_table_for_change(item_box::belongings);
       bag.records = {Make(kSword), Make(kShield)};
       item_selection_set(item_box::belongings, 1);
       const bool before = selected_item() != nullptr;
       item_erase(bag, bag.records[1], true);
       return (before ? 10 : 0) + (selected_item() ? 1 : 0);
     }, 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContainerRules, ::testing::ValuesIn(kCases), test_support::ByName());

}  // namespace

}  // namespace item_test
