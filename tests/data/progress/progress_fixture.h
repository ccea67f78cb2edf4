// Master tables and game state for the progress tests: every table pending and every holder
// fresh before and after each test, with writers of the level table, units and configuration.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/info/master_tables_fixture.h"
#include "data/progress/level_prices.h"
#include "data/progress/valet_levels.h"
#include "data/state/state_fixture.h"

namespace progress_test {

using test_support::FldRecord;
using test_support::TaggedDocument;

// A unit master record: id, default level (signed byte) and the `flags6` byte.
inline FldRecord Unit(std::int32_t id, std::int8_t default_level, std::uint8_t flags6 = 0) {
  FldRecord record(76);
  record.Set<std::int32_t>(0, id).Set<std::int8_t>(33, default_level).Set<std::uint8_t>(73, flags6);
  return record;
}

// A btMaster record with the given learning entries {skill, low level, high level or rank}.
inline FldRecord LearningMaster(std::int32_t id, std::initializer_list<std::array<std::int32_t, 3>> entries) {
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

// A "dvalet" stored form of the given columns.
inline std::string Columns(std::initializer_list<std::initializer_list<std::int64_t>> columns) {
  TaggedDocument doc = TaggedDocument::Array();
  for (const auto& column : columns) {
    doc.OpenArray();
    for (const std::int64_t cell : column) doc.Signed(cell);
    doc.Close();
  }
  return doc.Bytes();
}

class ProgressTest : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    MasterTablesTest::TearDown();
  }
  static void Forget() {
    data_test::GameStateTest::Forget();
    tovrane::data::test::reset_valet_max_level();
    tovrane::data::discard_level_price_table();
  }

  // btLevel rows 0, 1, 2, ... beginning at the given experiences.
  void WriteLevels(std::initializer_list<std::int32_t> starts) const {
    std::vector<FldRecord> rows;
    for (const std::int32_t start : starts) rows.push_back(FldRecord(12).Set<std::int32_t>(8, start));
    WriteTable("btLevel", test_support::Fld1(12, rows));
  }
  // The fixture's level table: rows 1-3 begin at 0, 10 and 30.
  void WriteThreeLevels() const { WriteLevels({0, 0, 10, 30}); }

  void WriteUnits(const std::vector<FldRecord>& units) const { WriteTable("btUnit", test_support::Fld1(76, units)); }

  // A configuration of `count` entries: the given reals, 0 elsewhere.
  void WriteRealConfig(int count, const std::map<int, double>& entries) const {
    WriteConfig(count, [&entries](test_support::TaggedDocument& doc, int id) {
      const auto found = entries.find(id);
      if (found == entries.end()) {
        doc.Signed(0);
      } else {
        doc.Double(found->second);
      }
    });
  }
  // A configuration of `count` entries: the given signed values, null for a value left empty,
  // 0 elsewhere.
  void WriteConfigEntries(int count, const std::map<int, std::optional<std::int32_t>>& entries) const {
    WriteConfig(count, [&entries](test_support::TaggedDocument& doc, int id) {
      const auto found = entries.find(id);
      if (found == entries.end()) {
        doc.Signed(0);
      } else if (found->second) {
        doc.Signed(*found->second);
      } else {
        doc.Null();
      }
    });
  }
};

}  // namespace progress_test
