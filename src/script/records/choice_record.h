// The choice record: per script and choice point, the values of the options the player has
// picked, across every save and run. Loaded from user file 901 on first use; the whole file is
// written again after each new value. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

struct ChoiceRecordEntry {
  std::u16string script;                          // the script's file name
  std::vector<std::vector<std::uint32_t>> menus;  // per choice point, each value once
};

struct ChoiceRecordState {
  std::vector<ChoiceRecordEntry> entries;
  std::uint8_t loaded = 0;  // once per run
};
ChoiceRecordState& choice_record();

// Choice points from this one on are refused (false), so that a script's number never sizes a
// runaway table.
inline constexpr std::int32_t kChoicePointLimit = 1 << 16;

// Notes the value picked at the script's choice point; false for a negative (or too large) point
// or a first load that failed. A new value writes file 901 at once.
bool choice_record_add(const std::u16string& script_path, std::int32_t point, std::uint32_t value);
void choice_record_clear();
// False when the file is unreadable; counts that do not fit the bytes read as an empty record.
bool choice_record_load(const std::u16string& path);
bool choice_record_save(const std::u16string& path);

bool choice_record_parse(const std::uint8_t* bytes, std::size_t size, std::vector<ChoiceRecordEntry>& entries);
std::vector<std::uint8_t> choice_record_bytes(const std::vector<ChoiceRecordEntry>& entries);

namespace test {
void ResetChoiceRecord();
}  // namespace test

}  // namespace tovrane::script
