// Vectors of weak references: the remove-expired pass keeps the live entries in order, and the
// last live entry is found from the back.
#include "core/node/weak_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tovrane::ptr_container::last_live_entry;
using tovrane::ptr_container::remove_expired_weak;

// remove_expired_weak follows std::remove_if: it packs the live entries at the front and returns
// the new end, leaving the erase to the caller. last_live_entry returns an owning pointer, or null
// if nothing is live.
TEST(WeakVector, RemoveExpiredKeepsTheLiveEntriesInTheirOrder) {
  std::vector<std::shared_ptr<int>> owners;
  std::vector<std::weak_ptr<int>> entries;
  for (int i = 0; i < 6; ++i) {
    owners.push_back(std::make_shared<int>(i));
    entries.push_back(owners.back());
  }
  // Of 0 to 5, this leaves 1, 4 and 5, with gaps both at the front and between live entries.
  for (const int gone : {0, 2, 3}) owners[static_cast<std::size_t>(gone)].reset();
  entries.erase(remove_expired_weak(entries.begin(), entries.end()), entries.end());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(*entries[0].lock(), 1);
  EXPECT_EQ(*entries[1].lock(), 4);
  EXPECT_EQ(*entries[2].lock(), 5);
  EXPECT_EQ(owners[1].use_count(), 1) << "the pass holds no reference";
}

TEST(WeakVector, RemoveExpiredOfAnEmptyOrAllExpiredRange) {
  std::vector<std::weak_ptr<int>> entries;
  EXPECT_EQ(remove_expired_weak(entries.begin(), entries.end()), entries.end());
  entries.push_back(std::make_shared<int>(1));  // expires at once
  // A weak pointer that never had an owner counts as expired too.
  entries.push_back(std::weak_ptr<int>());
  EXPECT_EQ(remove_expired_weak(entries.begin(), entries.end()), entries.begin());
}

TEST(WeakVector, TheLastLiveEntryIsFoundFromTheBack) {
  const auto first = std::make_shared<int>(1);
  const auto second = std::make_shared<int>(2);
  // The third owner is a temporary that dies with this statement, so the search has to step back
  // over its entry.
  std::vector<std::weak_ptr<int>> entries{first, second, std::make_shared<int>(3)};
  EXPECT_EQ(last_live_entry(entries), second);
  // The same object may be listed twice; its newer entry is now the last live one.
  entries.push_back(first);
  EXPECT_EQ(last_live_entry(entries), first);
  const std::vector<std::weak_ptr<int>> all_expired{std::make_shared<int>(4)};
  EXPECT_EQ(last_live_entry(all_expired), nullptr);
  EXPECT_EQ(last_live_entry(std::vector<std::weak_ptr<int>>{}), nullptr);
}

}  // namespace
