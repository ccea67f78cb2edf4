// Where the save slots live: 111 slots (0-99 chosen by the player, 100-109 filled by the story in
// rotation, 110 the interrupt save), each a numbered save file ".dat" with an optional thumbnail
// ".bmp" beside it, plus the interrupt backup and the work and backup files of slot copy and
// swap. The menus' command ids 40400 + slot (save) and 40200 + slot (load) name the slots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::script {

inline constexpr int kSlotCount = 111;
inline constexpr int kManualSlotEnd = 100;   // slots 0 to 99
inline constexpr int kAutoSlotFirst = 100;   // slots 100 to 109
inline constexpr int kAutoSlotEnd = 110;
inline constexpr int kInterruptSlot = 110;
inline constexpr UINT kLoadSlotId = 40200;   // + slot
inline constexpr UINT kSaveSlotId = 40400;   // + slot
// Slots below this number are moved by the file-number base.
inline constexpr int kBasedSlotEnd = 112;
// The slot whose file number the copy and swap work files take.
inline constexpr int kWorkFileSlot = 111;
// The interrupt backup's number lies this far above the interrupt slot's.
inline constexpr int kInterruptBackupDistance = 200;

// Added to slot numbers below 112 to form file numbers; 1 at start, set by the save and load
// menus.
extern std::int32_t file_number_base;

bool is_manual_slot(int slot);
bool is_auto_slot(int slot);

// The file number of a slot: slot + base below 112, the slot itself above.
int slot_file_number(int slot);
// The save file of a slot (empty when no path can be built).
std::u16string slot_save_path(int slot);
// The thumbnail beside it: the same path with ".bmp".
std::u16string slot_thumbnail_path(int slot);
// The slot's save in the save-source folder (another game's saves; empty when no path can be built).
std::u16string source_slot_save_path(int slot);
// The thumbnail beside the slot's save in the save-source folder (another game's saves).
std::u16string source_slot_thumbnail_path(int slot);
// The interrupt slot's save moved aside after it was loaded (number 310 + base).
std::u16string interrupt_backup_path();
// A work or backup file of copy and swap: number 111 + base with `extension` (".snap.wrk", ...).
std::u16string slot_work_path(const char16_t* extension);

// The slot a menu command names, or -1 (the id maps).
int slot_of_load_id(UINT id);
int slot_of_save_id(UINT id);

}  // namespace tovrane::script
