// Youriki: values and ranks without and with configured ranks, the rank limit from the master
// record, rank checks and purchases.
#include "data/progress/youriki.h"

#include <array>
#include <climits>

#include "data/progress/progress_fixture.h"
#include "data/state/tables/value_stores.h"

namespace youriki_test {

using namespace tovrane::data;

namespace {

using progress_test::FldRecord;
using progress_test::ProgressTest;

// Id shared by the master record below and by the youriki and rank stored for this valet.
constexpr std::int32_t kYourikiValet = 3;

// A master record with the given learning entries {skill, low, high}.
FldRecord Master(std::int32_t id, std::initializer_list<std::array<std::int32_t, 3>> entries) {
  // Entries start at byte 8 and take 12 bytes each: the skill in 4, low and high in 2 each. Ten
  // entries fill the 128 bytes exactly (8 + 10 * 12), so a longer list does not fit.
  FldRecord record(128);
  record.Set<std::int32_t>(0, id);
  std::size_t offset = 8;
  for (const auto& [skill, low, high] : entries) {
    record.Set<std::int32_t>(offset, skill)
        .Set<std::int16_t>(offset + 4, static_cast<std::int16_t>(low))
        .Set<std::int16_t>(offset + 6, static_cast<std::int16_t>(high));
    offset += 12;
  }
  return record;
}

// Three ranks needing 10, 30 and 20 youriki and costing 100, 200 and 400; the valet's master
// teaches one skill by level.
class Youriki : public ProgressTest {
 protected:
  // Each master record reaches its rank limit by another route. Valet 3 has low levels of 1 and
  // ends up with the configured rank count. Valets 4 and 5 have a low of 32767, and there the
  // largest high value decides: 2 out of {2, 1}, and -4 where it stands alone.
  void SetUp() override {
    ProgressTest::SetUp();
    WriteTable("btMaster", test_support::Fld1(128, {Master(kYourikiValet, {{0, 1, 5}, {100, 1, 5}}),
                                                    Master(4, {{100, 32767, 2}, {200, 32767, 1}}),
                                                    Master(5, {{100, 32767, -4}})}));
    WriteRanks(3);
  }
  // Entry 198 holds the rank count; rank r needs the youriki in entry 197 + 2r and costs the money
  // in entry 198 + 2r, so rank 3 reads 203 and 204. The size 205 ends the configuration right
  // after them. The unload matters for tests that write the ranks a second time after values were
  // already read.
  void WriteRanks(std::int32_t ranks) const {
    WriteConfigEntries(205, {{198, ranks}, {199, 10}, {200, 100}, {201, 30}, {202, 200}, {203, 20}, {204, 400}});
    tovrane::btconfig_unload();
  }
  // The setter takes the old youriki before the new one, so the current value is read back first.
  // Youriki is capped at 30 here, and ivalue 3 is the money that purchases draw on.
  static void Stock(std::int32_t rank, std::int32_t youriki, std::int32_t money) {
    set_valet_youriki_rank(kYourikiValet, rank);
    set_valet_youriki(kYourikiValet, valet_youriki(kYourikiValet), youriki);
    set_ivalue(3, money);
  }
};

// A configuration of 198 entries ends at id 197, so the rank count in entry 198 does not exist.
// The 40 is put straight into the table because the setter would cap it to 0. The setter returns
// stored minus old, 0 - 40, and removes the entry instead of keeping a 0.
TEST_F(Youriki, WithoutRanksEverythingIsZero) {
  WriteConfigEntries(198, {{197, 1}});
  EXPECT_EQ(max_youriki(), 0);
  EXPECT_EQ(youriki_for_rank(1), 0);
  EXPECT_EQ(valet_youriki_rank_limit(kYourikiValet), 0);
  lazy_change(game_tables().valet_youriki)[kYourikiValet] = 40;
  EXPECT_EQ(set_valet_youriki(kYourikiValet, 40, 50), -40);
  EXPECT_EQ(valet_youriki(kYourikiValet), 0);
  EXPECT_EQ(lazy_access(game_tables().valet_youriki).count(kYourikiValet), 0u) << "erased";
}

// The maximum is the largest need of the three ranks, 30 for rank 2, and not the 20 of the last
// rank. Storing 1000 is therefore capped to 30, and the returned change is 30 - 0. Ranks 0 and 4
// lie outside the configured ones and need nothing.
TEST_F(Youriki, RanksNeedTheirConfiguredYouriki) {
  EXPECT_EQ(youriki_for_rank(0), 0);
  EXPECT_EQ(youriki_for_rank(2), 30);
  EXPECT_EQ(youriki_for_rank(4), 0);
  EXPECT_EQ(max_youriki(), 30);
  EXPECT_EQ(set_valet_youriki(kYourikiValet, 0, 1000), 30);
  EXPECT_EQ(valet_youriki(kYourikiValet), 30);
  EXPECT_EQ(set_valet_youriki(kYourikiValet, 30, 30), 0);
}

// The count alone must not drive the loop or the index: 197 + 2 * INT_MAX would wrap to 195 in 32
// bits and name an existing entry.
TEST_F(Youriki, AHugeRankCountStopsAtTheConfigurationsEnd) {
  WriteRanks(INT_MAX);
  EXPECT_EQ(max_youriki(), 30);
  EXPECT_EQ(youriki_for_rank(INT_MAX), 0);
}

TEST_F(Youriki, TheRankLimitFollowsTheMasterRecord) {
  EXPECT_EQ(valet_youriki_rank_limit(kYourikiValet), 3) << "taught by level";
  EXPECT_EQ(valet_youriki_rank_limit(4), 2);
  // A maximum that started from 0 would hide this -4.
  EXPECT_EQ(valet_youriki_rank_limit(5), -4) << "the largest contribution, however low";
  EXPECT_EQ(valet_youriki_rank_limit(6), 0) << "no master record";
  // 40000 ranks do not fit a signed 16-bit value, so the limit stops at 32767.
  WriteRanks(40000);
  EXPECT_EQ(valet_youriki_rank_limit(kYourikiValet), 32767);
}

// The return value is the change in the stored rank: 3 - 0 for the capped 7, then 0 - 3 for the
// negative request, whose entry is removed.
TEST_F(Youriki, RanksAreStoredWithinTheLimit) {
  EXPECT_EQ(set_valet_youriki_rank(kYourikiValet, 7), 3);
  EXPECT_EQ(valet_youriki_rank(kYourikiValet), 3);
  EXPECT_EQ(set_valet_youriki_rank(kYourikiValet, -1), -3);
  EXPECT_EQ(lazy_access(game_tables().valet_youriki_rank).count(kYourikiValet), 0u);
}

// Valet 5 has the limit -4. The arguments after the id are the old and the requested rank: 2 is
// cut to -4, a change of -4 - 0, while -9 ends as 0, a change of 0 - (-4).
TEST_F(Youriki, ANegativeRankLimitIsStoredAsItIs) {
  EXPECT_EQ(set_youriki_rank_from(5, 0, 2), -4);
  EXPECT_EQ(valet_youriki_rank(5), -4);
  EXPECT_EQ(set_youriki_rank_from(5, -4, -9), 4) << "a request below the limit stores 0";
  EXPECT_EQ(lazy_access(game_tables().valet_youriki_rank).count(5), 0u);
}

// After the first member, a quote holds the summed cost, the youriki needed and the rank reached.
// Adding 4 to rank 1 asks for 5, which is cut to 3: ranks 2 and 3 cost 200 + 400, and the youriki
// is the 20 of rank 3 alone, not the 30 of rank 2 passed on the way.
TEST_F(Youriki, ChecksQuoteTheRanksBetween) {
  Stock(1, 30, 600);
  EXPECT_EQ(youriki_rank_check_set(kYourikiValet, 1), (youriki_rank_quote_t{0, 0, 10, 1}));
  EXPECT_EQ(youriki_rank_check_set(kYourikiValet, 0), (youriki_rank_quote_t{1, 0, 0, 0}));
  EXPECT_EQ(youriki_rank_check_add(kYourikiValet, 4), (youriki_rank_quote_t{-1, 600, 20, 3}));
  EXPECT_EQ(youriki_rank_check_set(0, 2), youriki_rank_quote_t{});
  EXPECT_EQ(youriki_rank_check_add(0, 2), youriki_rank_quote_t{});
}

// One unit short of 600 money, or of the 20 youriki of rank 3, turns the first member to 0; the
// other three still describe the full step.
TEST_F(Youriki, ChecksWithTooLittleMoneyOrYourikiKeepTheQuote) {
  Stock(1, 30, 599);
  EXPECT_EQ(youriki_rank_check_set(kYourikiValet, 3), (youriki_rank_quote_t{0, 600, 20, 3}));
  Stock(1, 19, 600);
  EXPECT_EQ(youriki_rank_check_set(kYourikiValet, 3), (youriki_rank_quote_t{0, 600, 20, 3}));
}

// Rank -99 is the lowest whose cost entry, 198 + 2r, exists, so the sum can start there instead of
// walking two billion ranks. Of the entries added, 198 gives the rank count 3 and 200 the cost
// 100.
TEST_F(Youriki, ARankFromASaveFarBelowZeroIsQuotedQuickly) {
  set_ivalue(3, 1000);
  EXPECT_EQ(youriki_rank_check(kYourikiValet, INT_MIN, 1).cost, 3 + 100) << "entries 0, 2, ..., 198, 200";
}

// Rank 2 needs 30 youriki and 200 money, and each is tried one short. A refused purchase leaves
// rank and money as they were; the successful one returns the one rank gained and leaves 1000 -
// 200. Buying 0 ranks, or for valet 0, is refused too.
TEST_F(Youriki, APurchaseNeedsYourikiAndMoney) {
  Stock(1, 30, 199);
  EXPECT_EQ(buy_youriki_ranks(kYourikiValet, 1), std::make_pair(0, false));
  EXPECT_EQ(valet_youriki_rank(kYourikiValet), 1);
  EXPECT_EQ(get_signed(3), 199);
  Stock(1, 29, 1000);
  EXPECT_EQ(buy_youriki_ranks(kYourikiValet, 1), std::make_pair(0, false));
  set_valet_youriki(kYourikiValet, 29, 30);
  EXPECT_EQ(buy_youriki_ranks(kYourikiValet, 1), std::make_pair(1, true));
  EXPECT_EQ(valet_youriki_rank(kYourikiValet), 2);
  EXPECT_EQ(get_signed(3), 800);
  EXPECT_EQ(buy_youriki_ranks(kYourikiValet, 0), std::make_pair(0, false));
  EXPECT_EQ(buy_youriki_ranks(0, 1), std::make_pair(0, false));
}

}  // namespace

}  // namespace youriki_test
