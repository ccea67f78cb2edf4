// Drop tables written as FLD files, the game-mode state at mode 0 and no battle running before
// and after each test, over fresh game-state holders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/battle_running.h"
#include "data/drop/game_mode.h"
#include "data/info/master_tables_fixture.h"
#include "data/state/tables/floor_state.h"
#include "data/state/state_fixture.h"

namespace drop_test {

using test_support::FldRecord;

// From `low` to `high` the weight (percent) goes from `from` to `to`.
struct Band {
  std::int16_t low = 0, high = 0, from = 0, to = 0;
};

inline FldRecord Drop(std::int32_t id, Band first, std::uint8_t flags = 0x01, Band second = {}) {
  return FldRecord(36).Set(0, id).Set(16, first).Set(24, second).Set<std::uint8_t>(32, flags);
}
// A scheduled record: levels low..high every `step`.
inline FldRecord Scheduled(std::int32_t id, std::int16_t low, std::int16_t high, std::int32_t step) {
  return FldRecord(36).Set(0, id).Set(4, low).Set(6, high).Set(8, step).Set<std::uint8_t>(32, 0x01);
}

class DropTest : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    MasterTablesTest::TearDown();
  }
  void WriteDrops(const std::string& table, const std::vector<FldRecord>& records) const {
    WriteTable(table, test_support::Fld1(36, records));
  }

 private:
  static void Forget() {
    data_test::GameStateTest::Forget();
    tovrane::data::discard_battle_state();
    tovrane::data::reset_game_mode();
    tovrane::data::set_battle_running_query({});
  }
};

}  // namespace drop_test
