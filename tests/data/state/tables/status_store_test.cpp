// The status store: the player's and the valets' statuses with their stored forms, valets
// parsed on their own first access, and the passive caches' generation.
#include "data/state/tables/status_store.h"

#include "data/state/tables/passive_caches.h"
#include "data/state/state_fixture.h"

namespace status_store_test {

using namespace tovrane::data;

namespace {

using test_support::TaggedDocument;

// Each test starts with the store as GameStateTest leaves it, and the tests that check stored
// forms go through Reload.
class StatusStore : public data_test::GameStateTest {
 protected:
  // Writes the store, forgets it and installs the bytes in a fresh one.
  static status_holder& Reload() {
    // The bytes are held in a local vector because the next line drops the store they came from.
    // References taken from the old store must not be used after this call; callers go on with the
    // returned one.
    const std::vector<std::uint8_t> bytes = status_store_stored(status_store());
    discard_status_store();
    status_store_install(bytes);
    return status_store();
  }
};

TEST_F(StatusStore, ANewStoreHasTheDefaults) {
  const player_status_t& status = player_status(status_store());
  // A new store starts HP at the largest finite double and MP and TP at the largest 32-bit
  // integer, not at zero.
  EXPECT_EQ(status.hp, 1.7976931348623157e308);
  EXPECT_EQ(status.mp, 2147483647);
  EXPECT_EQ(status.tp, 2147483647);
  EXPECT_EQ(status.gauge, 0.0f);
  EXPECT_EQ(status.kind16_bits, -1);
  EXPECT_EQ(find_status_store(), &status_store());
}

TEST_F(StatusStore, TwoValetsAndEqualConditionRowsRoundTrip) {
  player_status_t& player = player_status_for_change(status_store());
  player.hp = 12.5;
  player.mp = 7;
  player.gauge = 0.25f;
  // The first two rows are equal on purpose: a store that merged rows by id would come back with
  // two rows instead of three.
  const condition_rows rows{{0x24000004, 3, 2.0}, {0x24000004, 3, 2.0}, {9, -1, 0.5}};
  player.kept_conditions = rows;  // no passive records here: every row is kept as stored
  valet_status_for_change(status_store(), valet_status_entry(status_store(), 30)) = {40.0, {}, {{5, 6, 1.0}}, 8};
  // Valet 20 is added after valet 30, and both are later looked up by id, so the result does not
  // depend on the order they were added in.
  valet_status_for_change(status_store(), valet_status_entry(status_store(), 20)).extra = -3;

  status_holder& loaded = Reload();
  const player_status_t& back = player_status(loaded);
  EXPECT_EQ(back.hp, 12.5);
  EXPECT_EQ(back.mp, 7);
  // TP was never set, so its default has to survive the stored form too.
  EXPECT_EQ(back.tp, 2147483647);
  EXPECT_EQ(back.gauge, 0.25f);
  EXPECT_EQ(back.kept_conditions, rows) << "two equal rows stay two";
  ASSERT_EQ(back.valets.size(), 2u);
  const valet_status_t& thirty = valet_status(valet_status_entry(loaded, 30));
  EXPECT_EQ(thirty.hp, 40.0);
  EXPECT_EQ(thirty.kept_conditions, (condition_rows{{5, 6, 1.0}}));
  EXPECT_EQ(thirty.extra, 8);
  EXPECT_EQ(valet_status(valet_status_entry(loaded, 20)).extra, -3);
}

TEST_F(StatusStore, AValetIsParsedOnItsFirstAccessOnly) {
  valet_status_for_change(status_store(), valet_status_entry(status_store(), 4)).extra = 2;
  status_holder& loaded = Reload();
  valet_status_holder& valet = valet_status_entry(loaded, 4);
  // The holder exists after loading, but its contents are still unparsed bytes. This check must
  // come before valet_status, which parses them and turns the flag to 1.
  EXPECT_EQ(valet.parsed, 0);
  EXPECT_EQ(valet.valid, 1);
  EXPECT_EQ(valet_status(valet).extra, 2);
  EXPECT_EQ(valet.parsed, 1);
  EXPECT_EQ(loaded.valid, 1) << "reading changes nothing";
}

TEST_F(StatusStore, ChangingAValetMakesBothHoldersStale) {
  // The entry is made just so that the reloaded store has a valet 4 to change.
  valet_status_entry(status_store(), 4);
  status_holder& loaded = Reload();
  valet_status_holder& valet = valet_status_entry(loaded, 4);
  valet_status_for_change(loaded, valet).hp = 3.0;
  EXPECT_EQ(valet.valid, 0);
  EXPECT_EQ(loaded.valid, 0);
  // The new HP comes back because both holders went stale: had either stayed valid, its old bytes
  // could have been written again.
  EXPECT_EQ(valet_status(valet_status_entry(Reload(), 4)).hp, 3.0);
}

// Conditions are stored as three parallel arrays, here of 3, 2 and 3 elements. The shortest gives
// two rows, {7, 1, 1.5} and {8, 2, 2.5}, while the 9 and the 3.5 are dropped.
TEST_F(StatusStore, ConditionArraysOfUnequalLengthGiveTheirCommonLength) {
  TaggedDocument doc = TaggedDocument::Array();
  doc.OpenArray().Double(5.0).Signed(1).Signed(2).Double(0.0);
  doc.OpenArray().Signed(7).Signed(8).Signed(9).Close();
  doc.OpenArray().Signed(1).Signed(2).Close();
  doc.OpenArray().Double(1.5).Double(2.5).Double(3.5).Close();
  doc.Close();
  doc.OpenArray().Signed(0).Binary("ignored").Close();
  discard_status_store();
  status_store_install(data_test::Span(doc.Bytes()));
  const player_status_t& status = player_status(status_store());
  EXPECT_EQ(status.kept_conditions, (condition_rows{{7, 1, 1.5}, {8, 2, 2.5}}));
  EXPECT_TRUE(status.valets.empty()) << "valet id 0 is skipped";
}

TEST_F(StatusStore, EmptyStatusBytesKeepTheStore) {
  player_status_for_change(status_store()).mp = 3;
  // Zero bytes are no stored form: the MP stays 3 and does not go back to its default of
  // 2147483647.
  status_store_install({});
  EXPECT_EQ(player_status(status_store()).mp, 3);
}

TEST_F(StatusStore, InvalidationResetsTheCachesAndStalesTheStoreOnlyWhenTheyDiffered) {
  // Loading the store from its own stored form makes it valid, which the first check on the flag
  // relies on.
  data_test::Load(status_store(), data_test::Stored(status_store()));
  player_status(status_store());
  invalidate_passive_caches();
  EXPECT_EQ(status_store().valid, 1);
  // The field is written directly, not through player_status_for_change, so the store is still
  // valid here and it is the next invalidation that makes it stale.
  status_store().table.kind16_bits = 5;
  invalidate_passive_caches();
  EXPECT_EQ(status_store().table.kind16_bits, -1);
  EXPECT_EQ(status_store().valid, 0);
}

TEST_F(StatusStore, TheGenerationWrapsTo1) {
  EXPECT_EQ(passive_generation(), 0u);
  invalidate_passive_caches();
  EXPECT_EQ(passive_generation(), 1u);
  test::set_passive_generation(0xFFFFFFFEu);
  invalidate_passive_caches();
  EXPECT_EQ(passive_generation(), 0xFFFFFFFFu);
  // Adding one to 0xFFFFFFFF would give 0, the value before any invalidation, so the count goes on
  // at 1.
  invalidate_passive_caches();
  EXPECT_EQ(passive_generation(), 1u);
}

}  // namespace

}  // namespace status_store_test
