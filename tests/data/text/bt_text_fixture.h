// A program folder holding battle text tables, with the text store emptied before and after
// each test.
#pragma once

#include <string>

#include "data/text/bt_text.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"
#include "tlib/sys/log.h"

namespace test_support {

class BtTextTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    tovrane::invalidate_bt_text();
    SetLogSwitch(1);
  }
  void TearDown() override {
    tovrane::invalidate_bt_text();
    SetLogSwitch(1);
    ProgramFolderTest::TearDown();
  }
  void WriteTable(const std::string& name, const std::string& document) const {
    WriteLoose("data/" + name + ".dat", document);
  }
};

}  // namespace test_support
