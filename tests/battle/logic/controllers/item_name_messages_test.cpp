// The pending item-name queue: what a transfer queues, the order within one clock tick, the
// matching read of a message action and the 30-second lifetime.
#include "battle/logic/controllers/item_name_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/logic/controllers/controller_fixture.h"

namespace controller_test {
namespace {

// The class of an id is its top byte: 0x20000005 >> 24 is 0x20, and the small number 20 has class
// 0.
constexpr std::int32_t kKind = 20;            // a base-kind id (class 0)
constexpr std::int32_t kUnit = 0x20000005;    // a unit id (class 0x20)
constexpr std::int32_t kItem = 0x02000001;    // an item id (class 2)
constexpr std::int32_t kRow = 0x10000040;     // an effect row id (class 0x10)
constexpr std::int32_t kText = 0x300;         // a message row's text id

// The queue outlives a single test, so it is emptied both before and after each one. Otherwise a
// leftover entry would upset the counts of a later test.
class ItemNameMessages : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    logic::test::reset_item_name_messages();
  }
  void TearDown() override {
    logic::test::reset_item_name_messages();
    ControllerTest::TearDown();
  }
  static tovrane::data::item_t Herb() {
    tovrane::data::item_t item;
    tovrane::data::make_item_record(item, tovrane::info::unitinf_find(unit_test::kHerb), 2);
    return item;
  }
  // Reads the second ids in queue order without taking anything out, so a test can look at the
  // queue before and after a read.
  static std::vector<std::int32_t> Queued() {
    std::vector<std::int32_t> ids;
    for (const auto& [stamp, message] : logic::item_name_messages()) ids.push_back(message.second_id);
    return ids;
  }
  static std::vector<std::int32_t> Taken(const std::vector<logic::timed_message_t>& messages) {
    std::vector<std::int32_t> ids;
    for (const logic::timed_message_t& message : messages) ids.push_back(message.second_id);
    return ids;
  }
  // An entry matches when its first id is one of the first two values and its second id is one of
  // the last two.
  static constexpr logic::item_name_match_t kAction{kKind, kUnit, kItem, kRow};

  // Entries queued without a ReadAt in between share one time stamp, which lets the tests produce
  // ties on purpose.
  HeldClock clock;
};

TEST_F(ItemNameMessages, AnEmptySlotQueuesNothing) {
  logic::queue_item_name_message(kKind, kItem, tovrane::data::item_t{});
  EXPECT_TRUE(logic::item_name_messages().empty());
}

// Both entries carry the same stamp, so the container has to accept equal keys and keep them in
// order of insertion. Taking them returns that order and removes them.
TEST_F(ItemNameMessages, TransfersInOneTickKeepTheirOrder) {
  logic::queue_item_name_message(kKind, kItem, Herb());
  logic::queue_item_name_message(kUnit, kRow, Herb());
  ASSERT_EQ(Queued(), (std::vector<std::int32_t>{kItem, kRow}));
  const logic::timed_message_t& first = logic::item_name_messages().begin()->second;
  EXPECT_EQ(first.first_id, kKind);
  EXPECT_EQ(first.tag_kind, 2);
  EXPECT_EQ(std::u16string(first.colour.c_str()), u"[ffff40]");
  EXPECT_EQ(Taken(logic::take_item_name_messages(kText, kAction)), (std::vector<std::int32_t>{kItem, kRow}));
  EXPECT_TRUE(logic::item_name_messages().empty());
}

TEST_F(ItemNameMessages, OnlyEntriesOfTheActingUnitAndTheActionMatch) {
  const double now = GetHighResolutionTime();
  // Only kKind and kUnit match here. 0x20000006 is another unit, 21 another kind, and 0x05000014
  // has the low part 20 but class 5, so the whole id must be compared.
  for (const std::int32_t first : {kKind, kUnit, 0x20000006, 21, 0x05000014}) {
    logic::queue_timed_message(now, {first, kItem, 2, {}, {}});
  }
  // Only kRow matches in this group. With the two from the first loop that makes 3 of the 10
  // entries taken and 7 left.
  for (const std::int32_t second : {kRow, 0x10000041, kItem + 1, 0x09000001, 0x01000001}) {
    logic::queue_timed_message(now, {kKind, second, 2, {}, {}});
  }
  const std::vector<logic::timed_message_t> taken = logic::take_item_name_messages(kText, kAction);
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0].first_id, kKind);
  EXPECT_EQ(taken[1].first_id, kUnit);
  EXPECT_EQ(taken[2].second_id, kRow);
  EXPECT_EQ(logic::item_name_messages().size(), 7u);  // the others wait for their own action
}

TEST_F(ItemNameMessages, AMessageRowWithoutTextLeavesTheQueueAlone) {
  logic::queue_item_name_message(kKind, kItem, Herb());
  // At 40 seconds the entry is past its lifetime, yet it stays: a text id of 0 ends the read
  // before old entries are dropped.
  clock.ReadAt(GetHighResolutionTime() + 40.0);
  EXPECT_TRUE(logic::take_item_name_messages(0, kAction).empty());
  EXPECT_EQ(logic::item_name_messages().size(), 1u);
}

TEST_F(ItemNameMessages, EntriesLiveThirtySeconds) {
  const double start = GetHighResolutionTime();
  logic::queue_item_name_message(kUnit, kItem, Herb());
  // This match names another unit, so at 29 seconds the entry is neither taken nor dropped. At 31
  // seconds kAction would fit by its ids, which leaves age as the only reason for the empty
  // result.
  const logic::item_name_match_t other{kKind, 0x20000009, kItem, kRow};
  clock.ReadAt(start + 29.0);
  EXPECT_TRUE(logic::take_item_name_messages(kText, other).empty());
  EXPECT_EQ(logic::item_name_messages().size(), 1u);
  clock.ReadAt(start + 31.0);
  EXPECT_TRUE(logic::take_item_name_messages(kText, kAction).empty());  // too old to match
  EXPECT_TRUE(logic::item_name_messages().empty());
}

TEST_F(ItemNameMessages, QueuingDropsEntriesPastTheirLifetime) {
  const double start = GetHighResolutionTime();
  logic::queue_item_name_message(kKind, kItem, Herb());
  clock.ReadAt(start + 31.0);
  // Queuing also clears out old entries: the first one is 31 seconds old by now, so only the new
  // one remains.
  logic::queue_item_name_message(kKind, kRow, Herb());
  EXPECT_EQ(Queued(), (std::vector<std::int32_t>{kRow}));
}

}  // namespace
}  // namespace controller_test
