// A program folder for the master-data tests: every table of the game data and the battle
// configuration pending at the start and the end of each test, and writers of their files.
#pragma once

#include <string>

#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"

namespace test_support {

class MasterTablesTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ResetAll();
  }
  void TearDown() override {
    ResetAll();
    ProgramFolderTest::TearDown();
  }

  void WriteTable(const std::string& name, const FldFile& file) const {
    WriteLoose("data/" + name + ".dat", file.Bytes());
  }
  // A configuration of `count` signed zeros but the given entries.
  void WriteConfig(int count, const std::function<void(TaggedDocument&, int)>& entry) const {
    TaggedDocument doc = TaggedDocument::Array();
    for (int id = 0; id < count; ++id) entry(doc, id);
    WriteLoose("data/btConfig.dat", doc.Bytes());
  }

 private:
  template <class... Records>
  static void Reset() {
    (tovrane::master_table<Records>().reset(), ...);
  }
  static void ResetAll() {
    using namespace tovrane::info;
    Reset<unitinf_t, growinf_t, levelinf_t, skillinf_t, masterinf_t, shopinf_t, exchangeinf_t, passiveinf_t,
          conditioninf_t, difficultyinf_t, mazeinf_t, captureinf_t, deviltryinf_t, removerinf_t, racenoinf_t,
          expansioninf_t, floorinf_t>();
    Reset<droppedinf_nml_dungeon_t, droppedinf_veryeasy_t, droppedinf_easy_t, droppedinf_normal_t, droppedinf_hard_t,
          droppedinf_nightmare_t, droppedinf_kaeraz1_t, droppedinf_kaeraz2_t, droppedinf_kodoku1_t>();
    reset_current_difficulty();
    tovrane::btconfig_unload();
  }
};

}  // namespace test_support
