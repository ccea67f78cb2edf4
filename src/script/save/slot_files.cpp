// Slot file names on the user file table (kind 1, "save\save%03d" with ".dat").
#include "script/save/slot_files.h"

#include "script/save/save_image.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

std::int32_t file_number_base = 1;

namespace {
constexpr std::u16string_view kSaveExtension = u".dat";
// The user file kind of the save-source folder's saves.
constexpr int kSourceSaveFileKind = 2;

// The save file path (user file kind 1, or 2 for the save-source folder) of `number` with its
// ".dat" replaced by `extension`.
std::u16string WithExtension(const int number, const std::u16string_view extension, const int kind = 1) {
  const LPCWSTR built = CreateUserFileName(UserFileNames, kind, number);
  std::u16string path = built ? std::u16string(built) : std::u16string();
  if (path.size() < kSaveExtension.size() || !path.ends_with(kSaveExtension)) return {};
  path.resize(path.size() - kSaveExtension.size());
  path += extension;
  return path;
}

int SlotOfId(const UINT id, const UINT first) {
  if (id < first || id >= first + kSlotCount) return -1;
  return static_cast<int>(id - first);
}
}  // namespace

bool is_manual_slot(const int slot) { return slot >= 0 && slot < kManualSlotEnd; }
bool is_auto_slot(const int slot) { return slot >= kAutoSlotFirst && slot < kAutoSlotEnd; }

int slot_file_number(const int slot) { return slot < kBasedSlotEnd ? slot + file_number_base : slot; }

std::u16string slot_save_path(const int slot) { return save_file_path(slot_file_number(slot)); }

std::u16string slot_thumbnail_path(const int slot) { return WithExtension(slot_file_number(slot), u".bmp"); }

std::u16string source_slot_save_path(const int slot) {
  return WithExtension(slot_file_number(slot), kSaveExtension, kSourceSaveFileKind);
}

std::u16string source_slot_thumbnail_path(const int slot) {
  return WithExtension(slot_file_number(slot), u".bmp", kSourceSaveFileKind);
}

std::u16string interrupt_backup_path() {
  return save_file_path(slot_file_number(kInterruptSlot) + kInterruptBackupDistance);
}

std::u16string slot_work_path(const char16_t* extension) {
  return WithExtension(slot_file_number(kWorkFileSlot), extension ? extension : u"");
}

int slot_of_load_id(const UINT id) { return SlotOfId(id, kLoadSlotId); }
int slot_of_save_id(const UINT id) { return SlotOfId(id, kSaveSlotId); }

}  // namespace tovrane::script
