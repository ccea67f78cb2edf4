// Worn pieces with an item put on or taken off, their stat bonus, and the best matching record.
#include "data/helpers/worn_pieces.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/item/item_fixture.h"

namespace worn_pieces_test {

using namespace tovrane::data;

namespace {

using item_test::Make;

class WornPieces : public item_test::ItemTest {
 protected:
  // The piece is made with state 2, as state 1 would leave it unidentified and out of the best
  // match.
  static item_t Worn(std::int32_t id, std::int32_t owner, std::int32_t level = 0) {
    item_t item = Make(id, 2);
    item.set_owner(owner);
    item.set_level(level);
    return item;
  }
  // The ids are collected in visiting order, so the tests check the order as well as the choice of
  // pieces.
  static std::vector<std::int32_t> Visited(const item_container_t& items, std::int32_t owner, const item_t* item,
                                           bool put_on) {
    std::vector<std::int32_t> ids;
    for_each_worn_piece(items, owner, item, put_on, [&](const item_t& piece) { ids.push_back(piece.id); });
    return ids;
  }
};

TEST_F(WornPieces, VisitsTheOwnersPiecesWithTheItemPutOnOrTakenOff) {
  item_container_t items;
  items.records = {Worn(item_test::kSword, 10), Worn(item_test::kShield, 10), Worn(item_test::kRing, 11),
                   Make(item_test::kHerb, 0, 10)};
  const item_t candidate = Make(item_test::kTwinSword, 2);
  using ids = std::vector<std::int32_t>;
  EXPECT_EQ(Visited(items, 10, nullptr, true), (ids{item_test::kSword, item_test::kShield}));
  // Putting on the twin sword displaces the worn sword, and the new piece is visited last, after
  // the shield. The candidate itself is not part of the container.
  EXPECT_EQ(Visited(items, 10, &candidate, true), (ids{item_test::kShield, item_test::kTwinSword}));
  // To take a piece off, the pointer names the record inside the container, and that piece is left
  // out of the visit.
  EXPECT_EQ(Visited(items, 10, &items.records[1], false), (ids{item_test::kSword}));
  // Owner 0 has no worn pieces, and even a candidate to put on is not visited for it.
  EXPECT_TRUE(Visited(items, 0, &candidate, true).empty());
  // The shield's base 4 goes to stat 2; the twin sword has no values.
  EXPECT_EQ(equipment_bonus(10, items, &candidate, true), (std::array<double, 4>{0, 0, 4, 0}));
}

TEST_F(WornPieces, BestMatchPrefersTheTargetsGroupThenUnwornThenOtherWearers) {
  item_t unknown = Make(item_test::kSword, 1);  // unidentified: never qualifies
  item_t plain = Make(item_test::kSword, 2);
  item_t appended = Make(item_test::kSword, 2);
  appended.set_append(0, 3);
  item_container_t items;
  // The positions matter below: 0 is unidentified, 1 is worn by 11, 2 and 3 are unworn without and
  // with an append, and 4 and 5 are worn by 10 at levels 0 and 1.
  items.records = {unknown, Worn(item_test::kSword, 11), plain, appended, Worn(item_test::kSword, 10),
                   Worn(item_test::kSword, 10, 1)};
  // Target 10 has worn matches at 4 and 5, and 4 wins. Target 12 wears none, so the unworn pieces
  // come next, and the one with the append at 3 beats the plain one at 2.
  EXPECT_EQ(best_matching_item(items, item_test::kSword, 0, 10), 4u);
  EXPECT_EQ(best_matching_item(items, item_test::kSword, 0, 12), 3u);
  // Only the unidentified sword and the one worn by 11 remain, so the other wearer's piece is now
  // the best match.
  items.records.erase(items.records.begin() + 2, items.records.end());
  EXPECT_EQ(best_matching_item(items, item_test::kSword, 0, 10), 1u);
  // The end position means no match: asking for 1 instead of 0 rules out the remaining piece, and
  // id 0 matches nothing.
  EXPECT_EQ(best_matching_item(items, item_test::kSword, 1, 10), items.end_position());
  EXPECT_EQ(best_matching_item(items, 0, 0, 10), items.end_position());
}

}  // namespace

}  // namespace worn_pieces_test
