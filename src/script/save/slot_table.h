// The slot table the save and load menus show: for each of the 111 slots the save's header,
// the file's last-write time and whether the slot holds a game save. Rebuilt from the disk
// lazily; the menus, the interrupt load and the interrupt backup force it.
#pragma once

#include <array>
#include <string>

#include "platform/kernel/types.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"

namespace tovrane::script {

struct SaveSlotInfo {
  save_header_t header;  // 272 and 6, everything else 0, until a save is read
  FILETIME time{};       // the save file's last write
  bool used = false;
};

using slot_table_t = std::array<SaveSlotInfo, kSlotCount>;
slot_table_t& save_slots();
// Whether the records reflect the disk.
bool& slot_table_valid();

// Re-reads every slot's save file unless the table is valid (force: always). A slot is used
// only when its header reads, the inflated file and the header's size field are not empty and
// the save's type is a game save.
void refresh_slot_table(bool force);
// The used slot of [first, end) with the newest time, the lowest slot among equal times; -1
// when none is used.
int newest_used_slot(int first, int end);
// A save's time as the language's local date and time, "date time" ("? ?" when it cannot be
// converted).
std::u16string slot_time_text(const FILETIME& time);
// A record for any save file (import and export): its header, time and the used flag when it
// reads as a save image.
SaveSlotInfo read_slot_record(const WCHAR* path, UINT code_page);

}  // namespace tovrane::script
