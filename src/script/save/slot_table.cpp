// The slot table, read from the save files' headers.
#include "script/save/slot_table.h"

#include <algorithm>

#include "platform/kernel/date_format.h"
#include "platform/kernel/datetime.h"
#include "tlib/files/file_load.h"

namespace tovrane::script {
namespace {

// The record of one slot's file, or a cleared record when it is not a readable game save.
SaveSlotInfo ReadSlot(const std::u16string& path) {
  // The record starts cleared and unused, so each early return below reports an empty slot.
  SaveSlotInfo record;
  FileInfo info;
  if (path.empty() || !FindFileInfo(path.c_str(), &info, nullptr)) return record;
  DWORD size = 0;
  const LocalBlock inflated = load_save_bytes(path.c_str(), size);
  save_header_t header;
  // Code page 0 makes the narrow title of an older save convert with the language's own code page.
  const bool accepted = inflated && parse_save_header(&header, inflated.get(), size, 0).has_value();
  if (!accepted || size == 0 || header.size == 0 || header.type != kGameSaveType) return record;
  record.header = header;
  record.time = info.last_write;
  record.used = true;
  return record;
}

}  // namespace

slot_table_t& save_slots() {
  static slot_table_t table;
  return table;
}

// Handed out by reference so that other code can mark the table stale, as RestoreFromBackups does;
// the next refresh then reads the disk.
bool& slot_table_valid() {
  static bool valid = false;
  return valid;
}

void refresh_slot_table(const bool force) {
  if (force) slot_table_valid() = false;
  if (slot_table_valid()) return;
  slot_table_t& table = save_slots();
  // Every record is replaced, so a slot whose file has vanished becomes unused. The flag is set
  // only after the whole pass.
  for (int slot = 0; slot < kSlotCount; ++slot) table[slot] = ReadSlot(slot_save_path(slot));
  slot_table_valid() = true;
}

int newest_used_slot(const int first, const int end) {
  const slot_table_t& table = save_slots();
  int newest = -1;
  // The range is clamped to the table, so bounds outside it are harmless and an empty range gives
  // -1.
  for (int slot = std::max(first, 0); slot < std::min(end, kSlotCount); ++slot) {
    if (!table[slot].used) continue;
    // The strict comparison keeps the first slot found on a tie: if 3 and 7 have the same time, 3
    // stays.
    if (newest < 0 || CompareFileTime(&table[slot].time, &table[newest].time) > 0) newest = slot;
  }
  return newest;
}

std::u16string slot_time_text(const FILETIME& time) {
  FILETIME local{};
  SYSTEMTIME parts{};
  // File times are UTC, so the time is made local before it is split into parts.
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) return u"? ?";
  WCHAR date[80] = {};
  // Both buffers start zeroed, so if a format call fails that part of the text is just empty.
  WCHAR clock[80] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, date, 80);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock, 80);
  return std::u16string(date) + u" " + clock;
}

// Unlike ReadSlot this reads the whole image, not just the header, and does not look at the save
// type; a caller that needs a game save must check header.type itself.
SaveSlotInfo read_slot_record(const WCHAR* path, const UINT code_page) {
  SaveSlotInfo record;
  FileInfo info;
  if (!path || !*path || !FindFileInfo(path, &info, nullptr)) return record;
  save_image_t image;
  if (!read_save_file(path, code_page, image)) return record;
  record.header = image.header;
  record.time = info.last_write;
  record.used = true;
  return record;
}

}  // namespace tovrane::script
