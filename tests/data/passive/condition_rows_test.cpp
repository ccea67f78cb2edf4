// The condition passives of the status store: each stored row gives exactly one entry, so saves
// and loads neither lose nor invent a condition; rows without a record are kept as stored.
#include "data/passive/condition_rows.h"

#include <limits>

#include "data/passive/condition_passives.h"
#include "data/state/tables/status_store.h"
#include "passive_fixture.h"

namespace condition_rows_test {

using namespace tovrane::data;
using namespace passive_test;

namespace {

// Sends condition entries through the stored form of the status store and checks what comes back.
// A row holds a condition id, a value and the remaining turns; loading looks for a passive record
// of that condition with that value and makes an entry from it, or leaves the row in
// kept_conditions. The tests plant entries or raw rows, call Reload and read the status from the
// holder it returns.
class StoredConditions : public PassiveTest {
 protected:
  // The bytes are taken before the discard, as they are all that carries the state across. Read
  // the result through the returned holder, not through references obtained earlier.
  static status_holder& Reload() {
    const std::vector<std::uint8_t> bytes = status_store_stored(status_store());
    discard_status_store();
    status_store_install(bytes);
    return status_store();
  }
  // Tells records of equal value apart by their parameter. It dereferences each record, so the map
  // must hold no record-less entry.
  static std::vector<std::int32_t> Params(const condition_passive_map& map) {
    std::vector<std::int32_t> params;
    for (const condition_passive_t& entry : status_set_find(map)) params.push_back(entry.record->passive_param());
    return params;
  }
};

TEST_F(StoredConditions, TwoRecordsOfEqualValueStayTwoEntriesOverTenRounds) {
  condition_passive_map& map = player_status_for_change(status_store()).conditions;
  map.insert(passive{40}, {kTwin, 3, Record(kTwin, 1), tovrane::info::conditioninf_find(kTwin), 2.0});
  map.insert(passive{40}, {kTwin, 3, Record(kTwin, 2), tovrane::info::conditioninf_find(kTwin), 2.0});
  for (int round = 0; round < 10; ++round) {
    status_holder& loaded = Reload();
    player_status_for_change(loaded);  // written again from its entries
  }
  const player_status_t& back = player_status(Reload());
  EXPECT_EQ(Params(back.conditions), (std::vector<std::int32_t>{1, 2}));
  const condition_passive_t entry = status_set_find(back.conditions)[0];
  // A row has no room for pointers, so the condition must be found again from its id.
  EXPECT_EQ(entry.condition, tovrane::info::conditioninf_find(kTwin));
  EXPECT_EQ(entry.turns, 2.0);
  EXPECT_TRUE(back.kept_conditions.empty());
}

TEST_F(StoredConditions, EqualRowsTakeTheRecordsInTurnAndStartOver) {
  // Planting raw rows leaves the choice of record to the load. With two records of value 3, the
  // third equal row wraps round to parameter 1.
  player_status_for_change(status_store()).kept_conditions = {{kTwin, 3, 1.5}, {kTwin, 3, 1.5}, {kTwin, 3, 1.5}};
  const player_status_t& back = player_status(Reload());
  EXPECT_EQ(Params(back.conditions), (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_TRUE(back.kept_conditions.empty());
}

TEST_F(StoredConditions, ARowWithoutARecordIsWrittenBackUnchangedAfterTheEntries) {
  // The fixture has no passive record for 0x7777 and none of value 5 for kTwin, so one row of
  // three can become an entry.
  const condition_rows rows{{0x7777, 1, 0.25}, {kTwin, 4, 3.0}, {kTwin, 5, 1.0}};
  valet_status_for_change(status_store(), valet_status_entry(status_store(), 30)).kept_conditions = rows;
  status_holder& loaded = Reload();
  valet_status_holder& valet = valet_status_entry(loaded, 30);
  const valet_status_t& back = valet_status(valet);
  ASSERT_EQ(back.conditions.size(), 1u);
  EXPECT_EQ(status_set_find(back.conditions)[0].record, Record(kTwin, 9)) << "value 4 names the kind-41 record";
  EXPECT_EQ(back.kept_conditions, (condition_rows{{0x7777, 1, 0.25}, {kTwin, 5, 1.0}}));
  // Asking for a change makes the next save write from the entries, which puts the kTwin row of
  // value 4 ahead of the kept 0x7777 row it used to follow.
  valet_status_for_change(loaded, valet);
  const valet_status_t& again = valet_status(valet_status_entry(Reload(), 30));
  EXPECT_EQ(condition_rows_of(again.conditions, again.kept_conditions),
            (condition_rows{{kTwin, 4, 3.0}, {0x7777, 1, 0.25}, {kTwin, 5, 1.0}}));
}

TEST_F(StoredConditions, RowsOfAMapWithNaNTurnsStillGiveOneEntryEach) {
  // NaN is unequal even to itself, so pairing rows by comparing turns would fail here; the records
  // must still come out 1, 2, 1 as with ordinary turns.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  condition_passive_map map;
  condition_rows kept;
  conditions_from_rows({{kTwin, 3, nan}, {kTwin, 3, nan}, {kTwin, 3, nan}}, map, kept);
  EXPECT_EQ(Params(map), (std::vector<std::int32_t>{1, 2, 1}));
}

}  // namespace

}  // namespace condition_rows_test
