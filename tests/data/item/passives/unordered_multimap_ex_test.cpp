// The order-keeping multimap: removal keeps the order of what stays and forgets emptied keys.
#include "data/item/passives/unordered_multimap_ex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using map_t = tovrane::data::unordered_multimap_ex<std::int32_t, int>;

// Lists the entries grouped by key, with keys in the order of their first insertion. Inserting
// (7,1), (3,2), (7,3) therefore walks as 7, 7, 3.
std::vector<std::pair<std::int32_t, int>> Walk(const map_t& map) {
  std::vector<std::pair<std::int32_t, int>> out;
  for (const auto& [key, values] : map.groups()) {
    for (const int value : values) out.emplace_back(key, value);
  }
  return out;
}

TEST(UnorderedMultimapEx, EraseIfKeepsTheOrderAndForgetsEmptiedKeys) {
  map_t map;
  for (const auto& [key, value] : {std::pair{7, 1}, {3, 2}, {7, 3}, {9, 4}, {3, 5}}) map.insert(key, value);
  map.for_each([](std::int32_t, int& value) { value *= 10; });
  // After the multiplication key 7 has 10 and 30, key 3 has 20 and 50, and key 9 has 40. The 10
  // and both values of key 3 go, which makes 3.
  EXPECT_EQ(map.erase_if([](std::int32_t key, int value) { return key == 3 || value == 10; }), 3u);
  EXPECT_EQ(Walk(map), (std::vector<std::pair<std::int32_t, int>>{{7, 30}, {9, 40}}));
  EXPECT_FALSE(map.contains(3));
  EXPECT_EQ(map.size(), 2u);
  // Had the emptied key kept its place, this value would appear between 7 and 9 instead of at the
  // end.
  map.insert(3, 6);
  EXPECT_EQ(map.equal_range(3).size(), 1u);
  EXPECT_EQ(Walk(map).back(), (std::pair<std::int32_t, int>{3, 6})) << "a key inserted again comes last";
  EXPECT_EQ(map.erase_if([](std::int32_t, int) { return false; }), 0u);
  EXPECT_EQ(map.equal_range(9)[0], 40) << "nothing removed: the values stay";
}

}  // namespace
