// The HUD drawers' tests: a temporary program folder holding the shipped image and image-font
// tables with the HUD's pictures, a "btActor" table of three looks (face 1, face 0, face 2), a
// battle configuration written by the test, a plain scene core, and frames driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell_state.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "data/config/bt_config.h"
#include "gui/widget/widget_records.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "support/tagged_document.h"

namespace hud_test {

// The shipped image and image-font tables and the HUD's pictures, copied from the build into a
// test's program folder. The image fonts are read once per program run, so every test that
// makes a HUD number gives them the same tables.
inline void CopyShippedHudPictures(const std::filesystem::path& program) {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
  std::filesystem::create_directories(program / "data");
  for (const char* table : {"data/btImage.dat", "data/btChCode.dat"})
    std::filesystem::copy_file(built / table, program / table, options);
  std::filesystem::create_directories(program / "bmp");
  std::filesystem::copy(built / "bmp" / "battle", program / "bmp" / "battle", options);
}

// The floor's dressing, every picture, and the image, image-font and look tables, as the game
// ships them, copied from the build into a test's program folder: what the HUD's pictures over
// the rig's floor read.
inline void CopyShippedScene(const std::filesystem::path& program) {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy(built / "mesh", program / "mesh", options);
  std::filesystem::copy(built / "bmp", program / "bmp", options);
  std::filesystem::create_directories(program / "data");
  for (const char* table : {"btImage.dat", "btChCode.dat", "btActor.dat"})
    std::filesystem::copy_file(built / "data" / table, program / "data" / table, options);
}

// A battle configuration with the given entries (entry 42 a whole number, the others reals);
// the others up to the highest are 0, so an entry past the highest is absent.
inline std::string BattleConfigBytes(const std::map<std::int32_t, double>& entries) {
  test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
  const std::int32_t last = entries.empty() ? -1 : entries.rbegin()->first;
  for (std::int32_t id = 0; id <= last; ++id) {
    const auto found = entries.find(id);
    if (found == entries.end()) doc.Signed(0);
    else if (id == 42) doc.Signed(static_cast<std::int64_t>(found->second));
    else doc.Double(found->second);
  }
  return doc.Bytes();
}

// Looks whose "btActor" records give faces 1, 0 and 2.
inline constexpr std::int32_t kLookWithFace = 2;
inline constexpr std::int32_t kLookWithoutFace = 1;
inline constexpr std::int32_t kLookWithSecondFace = 4;

class HudTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    CopyShippedHudPictures(program());
    WriteLooks();
    ResetTables();
    saved_scale_ = tovrane::ShellState().screen_scale;
    core_ = tovrane::pre_shared::make<tovrane::core::core_t>();
  }
  void TearDown() override {
    core_.reset();
    tovrane::ShellState().screen_scale = saved_scale_;
    ResetTables();
    ProgramFolderTest::TearDown();
  }

  static void ResetTables() {
    tovrane::master_table<tovrane::Interface::actorinf_t>().reset();
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    tovrane::btconfig_unload();
  }

  void WriteLooks() const {
    const std::pair<std::int32_t, std::int32_t> looks[] = {
        {kLookWithoutFace, 0}, {kLookWithFace, 1}, {kLookWithSecondFace, 2}};
    std::vector<test_support::FldRecord> records;
    for (const auto& [look, face] : looks)
      records.push_back(test_support::FldRecord(132).Set(0, look).Set(4, std::int32_t{'S'}).Set(8, face));
    WriteLoose("data/btActor.dat", test_support::Fld1(132, records).Bytes());
  }

  // A battle configuration with the given entries; the others up to the highest are 0, so an
  // entry past the highest is absent.
  void WriteConfig(const std::map<std::int32_t, double>& entries) const {
    WriteLoose("data/btConfig.dat", BattleConfigBytes(entries));
    tovrane::btconfig_unload();
  }

  // The state of a running frame of `seconds`, or of a paused one.
  static tovrane::advancer::state_t Running(double seconds = 1.0 / 60.0) {
    tovrane::advancer::state_t state;
    state.running = true;
    state.frame_time = state.delta = seconds;
    return state;
  }
  static tovrane::advancer::state_t Paused(double seconds = 1.0 / 60.0) {
    tovrane::advancer::state_t state;
    state.frame_time = seconds;
    return state;
  }

  tovrane::core::core_t& Core() { return *core_; }

  std::shared_ptr<tovrane::core::core_t> core_;

 private:
  double saved_scale_ = 1.0;
};

}  // namespace hud_test
