// The import over a private Documents folder: this game's own saves (written by the game) are a
// source, under "HalvicorWorks\zerin_1"; a copy of one under another folder name is a source of
// no known game. Master records of characters, valets and items, race numbers of the valets,
// scripts that answer the item and storage limits; the import, the tables and the master data
// put back around each test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/config/bt_config.h"
#include "data/import/import_save_folder.h"
#include "data/info/unit_records.h"
#include "data/item/containers/storage_settings.h"
#include "script/import/import_source.h"
#include "script/save/game_save_fixture.h"
#include "script/save/memory_variables.h"
#include "support/fld_writer.h"
#include "tlib/files/file_names.h"

namespace import_test {

using test_support::FldRecord;

inline constexpr std::int32_t kStack = 1001;         // kind 6, stacks of 10
inline constexpr std::int32_t kArmour = 2001;        // kind 8 equipment
inline constexpr std::int32_t kUselessBadge = 2002;  // kind 7 of the event category, a class nobody has
inline constexpr std::int32_t kBadge = 2003;         // kind 7 of the event category, character 20's class
inline constexpr std::int32_t kSword = 2004;         // kind 7 of another category
inline constexpr std::int32_t kLateRelic = 3001;     // kind 9, not importable, listed second
inline constexpr std::int32_t kRelic = 3002;         // kind 8, not importable, listed first
inline constexpr std::int32_t kKey = 4001;           // kind 12: no place in a new game
inline constexpr std::int32_t kValet = 500;          // race number 30
inline constexpr std::int32_t kAbsentValet = 501;    // race number 31
inline constexpr std::int32_t kIdleValet = 502;      // race number 32
inline constexpr std::uint32_t kTwoExpansions = (1u << 12) | (1u << 13);

// A master record: id, category, kind, class bits (units) or item classes, class or stack, the
// `item_flags` byte.
inline FldRecord SourceMaster(std::int32_t id, std::int32_t category, std::int32_t kind, std::int32_t equip_classes,
                              std::int32_t class_or_stack, std::uint8_t item_flags = 0) {
  FldRecord record(76);
  record.Set(0, id).Set(8, category).Set(12, kind).Set(20, equip_classes).Set(24, class_or_stack);
  record.Set<std::int8_t>(33, 1).Set<std::uint8_t>(68, item_flags);
  return record;
}

inline tovrane::data::item_t SourceItem(std::int32_t id, std::uint32_t flags, std::uint32_t word0,
                                        std::uint32_t word1) {
  tovrane::data::item_t item;
  item.id = id;
  item.info = tovrane::info::unitinf_find(id);
  item.flags = flags;
  item.words = {word0, word1, 0, 0};
  return item;
}

class ImportTest : public save_test::GameSaveTest {
 protected:
  void SetUp() override {
    GameSaveTest::SetUp();
    ResetImport();
    constexpr std::int32_t kEvent = 0x21000020;
    // File order is the display order: the relic before the late relic.
    WriteLoose(
        "data/btUnit.dat",
        test_support::Fld1(76, {SourceMaster(10, 0, 1, 0x1, 0), SourceMaster(20, 0, 1, 0x2, 0),
                                SourceMaster(30, 0, 2, 0x4, 0), SourceMaster(kValet, 0, 2, 0, 0),
                                SourceMaster(kAbsentValet, 0, 2, 0, 0), SourceMaster(kIdleValet, 0, 2, 0, 0),
                                SourceMaster(kStack, 0, 6, 0, 10), SourceMaster(kArmour, 0, 8, 0, 0x1),
                                SourceMaster(kUselessBadge, kEvent, 7, 0, 0x4), SourceMaster(kBadge, kEvent, 7, 0, 0x2),
                                SourceMaster(kSword, 0, 7, 0, 0x1), SourceMaster(kRelic, 0, 8, 0, 0x1, 0x02),
                                SourceMaster(kLateRelic, 0, 9, 0, 0x1, 0x02), SourceMaster(kKey, 0, 12, 0, 0)})
            .Bytes());
    const auto race = [](std::int32_t unit, std::int32_t number) {
      return FldRecord(12).Set<std::uint16_t>(0, 0x40).Set<std::uint16_t>(2, 1).Set(4, unit).Set(8, number);
    };
    WriteLoose("data/btRaceNo.dat",
               test_support::Fld1(12, {race(kValet, 30), race(kAbsentValet, 31), race(kIdleValet, 32)}).Bytes());
    std::vector<FldRecord> levels;
    for (const std::int32_t start : {0, 0, 10, 30}) levels.push_back(FldRecord(12).Set<std::int32_t>(8, start));
    WriteLoose("data/btLevel.dat", test_support::Fld1(12, levels).Bytes());
    ASSERT_TRUE(
        RunLua("function ItemMaxInit() return 20 end\n"
               "function DAT_GetStorageSettings() return 10, 100, 5 end"));
    tovrane::data::test::reset_storage_settings();
  }
  void TearDown() override {
    ResetImport();
    GameSaveTest::TearDown();
  }
  static void ResetImport() {
    tovrane::script::test::ResetImportState();
    tovrane::data::test::ClearImportSaveFolderCache();
    SetSaveSourceFolder(u"");
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::racenoinf_t>().reset();
    tovrane::master_table<tovrane::info::levelinf_t>().reset();
    tovrane::btconfig_unload();
  }

  // The game folder of this game's saves.
  std::filesystem::path GameFolder(const char* game) const { return home_.documents() / "HalvicorWorks" / game; }
  // A copy of this game's save of `slot` as the same slot of another game folder.
  void CopySaveTo(const char* game, int slot) const {
    const std::filesystem::path source = platform::HostPath(tovrane::script::slot_save_path(slot));
    const std::filesystem::path target = GameFolder(game) / "save" / source.filename();
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  }
  // A new game: the variables and every table as a new game starts them.
  static void NewGame() { tovrane::script::init_script_vars(true, false); }
};

}  // namespace import_test
