// The combination's suborder: its seven numbers in order, the moved reference and end record,
// and the direction between the two units' centres.
#include "battle/logic/orders/combine_order.h"

#include <gtest/gtest.h>

#include <utility>

#include "battle/stratum/grid_types.h"

namespace combine_order_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;
using Rect = tovrane::h_rect_t<int>;

TEST(CombineOrder, KeepsItsSevenNumbersAndTakesTheSourcesOver) {
  auto held = std::make_shared<int>(3);
  const std::weak_ptr<int> watch = held;
  std::shared_ptr<void> reference = held;
  held.reset();
  auto ends = std::make_unique<act::combine_ends_t>();
  act::combine_ends_t* const owned = ends.get();

  const auto made = logic::make_combine(UNIT_ID{11}, 2001, 6, 3, UNIT_ID{22}, 2002, -7, std::move(reference),
                                        std::move(ends));
  EXPECT_EQ(made->unit, 11);
  EXPECT_EQ(made->kind, 2001);
  EXPECT_EQ(made->toward, 6);
  EXPECT_EQ(made->partner_facing, 3);
  EXPECT_EQ(made->partner, 22);
  EXPECT_EQ(made->partner_kind, 2002);
  EXPECT_EQ(made->point, -7);
  EXPECT_EQ(reference, nullptr);
  EXPECT_EQ(ends, nullptr);
  EXPECT_EQ(made->ends.get(), owned);
  EXPECT_FALSE(watch.expired());  // the suborder holds the reference now
  EXPECT_EQ(made->held.use_count(), 1);
}

TEST(CombineOrder, TheDirectionPointsFromTheJoiningCentreToTheActingOne) {
  const Rect acting{5, 5, 6, 6};
  const struct {
    Rect joining;
    std::int32_t direction;
  } kCases[] = {
      {{5, 6, 6, 7}, 0},                  // below: it turns up
      {{4, 5, 5, 6}, 2},                  // to the left: it turns right
      {{6, 4, 7, 5}, 5},                  // up-right: it turns down-left
      {{5, 5, 6, 6}, -1},                 // the same centre
      {{4, 4, 7, 7}, -1},                 // a larger area around it, the same centre
      {tovrane::stratum::unset_rect, -1}, // off the floor
  };
  for (const auto& test : kCases) {
    EXPECT_EQ(logic::combine_direction(test.joining, acting), test.direction)
        << test.joining.left << "," << test.joining.top;
  }
}

}  // namespace
}  // namespace combine_order_test
