// The script module over the stored game data: the game state fresh, the master tables and the
// battle configuration pending before and after each test, with writers of their files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_levels.h"
#include "data/state/state_fixture.h"
#include "script/script_test_fixture.h"
#include "support/fld_writer.h"
#include "support/tagged_document.h"

namespace script_test {

class GameDataScriptTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Forget();
    StartEngine();
  }
  void TearDown() override {
    Forget();
    ScriptTest::TearDown();
  }
  static void Forget() {
    data_test::GameStateTest::Forget();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::levelinf_t>().reset();
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    tovrane::btconfig_unload();
    tovrane::data::test::reset_valet_max_level();
  }

  void WriteTable(const std::string& name, const test_support::FldFile& file) const {
    WriteLoose("data/" + name + ".dat", file.Bytes());
  }
  // btLevel rows 0, 1, 2, ... beginning at the given experiences.
  void WriteLevels(const std::vector<std::int32_t>& starts) const {
    std::vector<test_support::FldRecord> rows;
    for (const std::int32_t start : starts) rows.push_back(test_support::FldRecord(12).Set<std::int32_t>(8, start));
    WriteTable("btLevel", test_support::Fld1(12, rows));
  }
  // A configuration of `count` entries: the given signed values, 0 elsewhere.
  void WriteConfig(const int count, const std::map<int, std::int32_t>& entries) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    for (int id = 0; id < count; ++id) {
      const auto found = entries.find(id);
      doc.Signed(found == entries.end() ? 0 : found->second);
    }
    WriteLoose("data/btConfig.dat", doc.Bytes());
  }
};

}  // namespace script_test
