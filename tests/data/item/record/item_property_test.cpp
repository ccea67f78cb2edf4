// A seeded random sequence of makes, inserts, erases, moves, equips and unequips over three
// containers, checked after every step against a model of the pieces of each id and of who
// wears what: nothing lost or duplicated, stacks within 1 and their limit, containers within
// their limit, at most one worn record per unit and type in a container.
#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "data/item/containers/item_container.h"
#include "data/item/containers/item_equip.h"
#include "data/item/item_fixture.h"

namespace item_test {
namespace {

using namespace tovrane::data;

// Check compares the pieces of exactly these ids, so an id made elsewhere in the sequence must
// also be listed here.
constexpr std::int32_t kIds[] = {kSword, kTwinSword, kShield, kCursedShield, kRing, kHerb, kStone, kBone};
constexpr std::int32_t kUnits[] = {kUnitSword, kUnitBow, kUnitOther};

class ItemSequence : public ItemTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  using WornKey = std::tuple<int, std::int32_t, std::int32_t>;  // container, unit, type

  // count must be at least 1: count - 1 is unsigned and would wrap at 0. The steps therefore
  // return on an empty container before they pick a record.
  std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  bool Coin() { return Pick(2) == 0; }
  static std::int32_t Type(const item_t& item) { return item.info->type(); }
  // A stack of 4 counts 4 and a piece of equipment counts 1, so merging and splitting stacks
  // leaves the sum unchanged.
  static std::int64_t Pieces(const item_t& item) { return item.is_equipment() ? 1 : item.stack(); }

  // A refused insert returns before the container or the model is touched. An accepted one adds
  // the whole stack to the model, so the merge has to place every unit, in however many records.
  void MakeAndInsert() {
    const std::int32_t id = kIds[Pick(std::size(kIds))];
    const auto* master = tovrane::info::unitinf_find(id);
    item_t item = Make(id, static_cast<std::int32_t>(Pick(3)));
    if (!item.is_equipment()) item.set_stack(static_cast<std::int32_t>(1 + Pick(item_stack_limit(master))));
    item_container_t& into = boxes_[Pick(3)];
    if (item_can_insert(into, item) != item_ok) return;
    item_insert_merge(into, item);
    pieces_[id] += Pieces(item);
  }

  void Erase() {
    const int c = static_cast<int>(Pick(3));
    item_container_t& box = boxes_[c];
    if (box.records.empty()) return;
    const item_t& record = box.records[Pick(box.records.size())];
    if (item_lock_state(box, record) != item_ok) return;
    // With whole false, a stack of 3 loses one unit and item_erase must return true. A stack of 1,
    // or equipment, goes as a record and the answer must be false.
    const bool whole = Coin();
    const bool one_piece = !whole && !record.is_equipment() && record.stack() > 1;
    // The model is updated before the erase, because record refers into box.records and may no
    // longer be there afterwards.
    pieces_[record.id] -= one_piece ? 1 : Pieces(record);
    if (record.is_worn()) worn_[{c, record.owner(), Type(record)}] = false;
    EXPECT_EQ(item_erase(box, record, whole), one_piece);
  }

  // Moving leaves pieces_ alone: the totals run over all three containers, so a lost or doubled
  // unit shows up in Check.
  void Move() {
    const int from = static_cast<int>(Pick(3));
    const int to = static_cast<int>(Pick(3));
    item_container_t& source = boxes_[from];
    if (source.records.empty()) return;
    const item_t& record = source.records[Pick(source.records.size())];
    const std::int32_t code = item_can_move(boxes_[to], source, record);
    if (from == to) { EXPECT_EQ(code, item_same_container); }
    if (code != item_ok) return;
    // Read before the move takes the record out of source. The model expects a moved piece to be
    // worn no longer in the container it left.
    if (record.is_worn()) worn_[{from, record.owner(), Type(record)}] = false;
    item_move(boxes_[to], source, record, Coin());
  }

  void Equip() {
    const int c = static_cast<int>(Pick(3));
    item_container_t& box = boxes_[c];
    if (box.records.empty()) return;
    item_t& record = box.records[Pick(box.records.size())];
    const std::int32_t unit = kUnits[Pick(std::size(kUnits))];
    if (item_can_equip(box, record, &record, unit) != item_ok) return;
    // The piece may already be worn by another unit, whose key must be cleared first. If it is the
    // same unit, the key is set again below, so this order matters.
    if (record.is_worn()) worn_[{c, record.owner(), Type(record)}] = false;
    const bool resists = Coin();
    item_equip(box, record, unit, Coin(), Coin() ? item_resist_t{} : item_resist_t{[resists] { return resists; }});
    // The model holds one bool per key, so a record of this type that the unit wore before must
    // have been taken off by item_equip; otherwise Check counts 2.
    worn_[{c, unit, Type(record)}] = true;
  }

  void Unequip() {
    const int c = static_cast<int>(Pick(3));
    item_container_t& box = boxes_[c];
    if (box.records.empty()) return;
    item_t& record = box.records[Pick(box.records.size())];
    // item_can_unequip may accept a piece nobody wears, so that case is left out here. The key
    // below is built from the owner, which is why the model changes before item_unequip.
    if (item_can_unequip(box, record) != item_ok || !record.is_worn()) return;
    worn_[{c, record.owner(), Type(record)}] = false;
    item_unequip(record);
  }

  void Check() {
    std::map<std::int32_t, std::int64_t> pieces;
    std::map<WornKey, int> worn;
    for (int c = 0; c < 3; ++c) {
      const item_container_t& box = boxes_[c];
      ASSERT_LE(box.records.size(), box.limit) << "container " << c;
      for (const item_t& record : box.records) {
        pieces[record.id] += Pieces(record);
        if (!record.is_equipment()) {
          ASSERT_GE(record.stack(), 1);
          ASSERT_LE(record.stack(), item_stack_limit(record.info));
        }
        if (record.is_worn()) ++worn[{c, record.owner(), Type(record)}];
      }
    }
    // operator[] gives 0 for an id absent from either map, so an id whose last piece was erased
    // compares 0 with 0.
    for (const std::int32_t id : kIds) ASSERT_EQ(pieces[id], pieces_[id]) << "pieces of " << id;
    for (const auto& [key, count] : worn) ASSERT_LE(count, 1) << "one worn record per unit and type";
    // Keys stay in worn_ as false after a piece is taken off, so a record still worn under a
    // cleared key fails here.
    for (const auto& [key, expected] : worn_) {
      ASSERT_EQ(worn[key] == 1, expected) << "container " << std::get<0>(key) << " unit " << std::get<1>(key)
                                          << " type " << std::get<2>(key);
    }
  }

  std::mt19937 random_;
  std::array<item_container_t, 3> boxes_;
  std::map<std::int32_t, std::int64_t> pieces_;
  std::map<WornKey, bool> worn_;
};

TEST_P(ItemSequence, KeepsPiecesStacksLimitsAndWearers) {
  const std::uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  random_.seed(seed);
  // The third container keeps the limit it was constructed with.
  boxes_[0].limit = 6;
  boxes_[1].limit = 12;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // Making has two of the six outcomes, so about a third of the steps try to add an item.
    switch (Pick(6)) {
      case 0: case 1: MakeAndInsert(); break;
      case 2: Erase(); break;
      case 3: Move(); break;
      case 4: Equip(); break;
      default: Unequip(); break;
    }
    Check();
    // A failed ASSERT leaves only Check, so the loop has to stop itself or it would go on from a
    // broken state.
    if (HasFatalFailure()) return;
  }
}

// The end of Range is excluded: seeds 1 to 16 run, 600 steps each.
INSTANTIATE_TEST_SUITE_P(Seeds, ItemSequence, ::testing::Range<std::uint32_t>(1, 17));

}  // namespace

}  // namespace item_test
