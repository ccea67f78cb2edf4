// The choice record: picks, the file form, load and save.
#include "script/records/choice_record.h"

#include <algorithm>

#include "script/records/record_bytes.h"
#include "script/records/record_file.h"
#include "script/save/save_image.h"

namespace tovrane::script {

namespace {

// Remembers which values were picked at each choice point of each script, in one shared record
// that is mirrored to a file. A pick first makes sure the record is loaded, then finds or adds the
// script's entry, and writes the whole record back only when the value is new. The writer and the
// parser share one layout of counts followed by items, so they must change together.
constexpr int kChoiceRecordFile = 901;

bool EnsureLoaded() {
  ChoiceRecordState& state = choice_record();
  // A failed load leaves the entries untouched, so they are emptied first and a record not yet
  // loaded starts from nothing.
  if (!state.loaded) state.entries.clear();
  return records::load_user_record_once(state.loaded, kChoiceRecordFile, choice_record_load);
}

// The returned reference points into the vector and holds only until another entry is added.
ChoiceRecordEntry& EntryFor(const std::u16string& script_path) {
  std::vector<ChoiceRecordEntry>& entries = choice_record().entries;
  const std::u16string name = records::script_file_name(script_path);
  for (ChoiceRecordEntry& entry : entries) {
    if (records::same_script(entry.script, name)) return entry;
  }
  entries.push_back({name, {}});
  return entries.back();
}

}  // namespace

ChoiceRecordState& choice_record() {
  static ChoiceRecordState state;
  return state;
}

bool choice_record_add(const std::u16string& script_path, const std::int32_t point, const std::uint32_t value) {
  if (point < 0 || point >= kChoicePointLimit || !EnsureLoaded()) return false;
  ChoiceRecordEntry& entry = EntryFor(script_path);
  // The point number is the index, so skipped points get empty lists: point 2 on a new entry makes
  // three lists, the first two empty.
  if (entry.menus.size() < static_cast<std::size_t>(point) + 1) entry.menus.resize(static_cast<std::size_t>(point) + 1);
  std::vector<std::uint32_t>& picked = entry.menus[static_cast<std::size_t>(point)];
  if (std::find(picked.begin(), picked.end(), value) != picked.end()) return true;
  picked.push_back(value);
  choice_record_save(save_file_path(kChoiceRecordFile));
  return true;
}

// Only the entries in memory go; the loaded flag and the file stay as they are.
void choice_record_clear() { choice_record().entries.clear(); }

bool choice_record_load(const std::u16string& path) {
  // Parsing fills a local list, so a file that can't be read or parsed leaves the current record
  // alone.
  std::vector<ChoiceRecordEntry> entries;
  if (!records::load_record_file(path, [&entries](const std::uint8_t* const bytes, const std::size_t size) {
        return choice_record_parse(bytes, size, entries);
      }))
    return false;
  choice_record().entries = std::move(entries);
  return true;
}

bool choice_record_save(const std::u16string& path) {
  return records::save_record_file(path, choice_record_bytes(choice_record().entries));
}

bool choice_record_parse(const std::uint8_t* const bytes, const std::size_t size,
                         std::vector<ChoiceRecordEntry>& entries) {
  records::ByteCursor cursor(bytes, size);
  std::uint32_t count = 0;
  // Each entry takes at least its name's 0 and its choice-point count, each point its value count.
  if (!cursor.u32(count) || count > cursor.remaining() / 6) return false;
  std::vector<ChoiceRecordEntry> read(count);
  for (ChoiceRecordEntry& entry : read) {
    std::uint32_t points = 0;
    if (!cursor.name(entry.script) || !cursor.u32(points) || points > cursor.remaining() / 4) return false;
    entry.menus.resize(points);
    for (std::vector<std::uint32_t>& values : entry.menus) {
      std::uint32_t k = 0;
      if (!cursor.u32(k) || k > cursor.remaining() / 4) return false;
      values.resize(k);
      // These reads need no check, as the test above has shown that k values of 4 bytes are there.
      for (std::uint32_t& value : values) cursor.u32(value);
    }
  }
  entries = std::move(read);
  return true;
}

std::vector<std::uint8_t> choice_record_bytes(const std::vector<ChoiceRecordEntry>& entries) {
  std::vector<std::uint8_t> out;
  records::put_u32(out, static_cast<std::uint32_t>(entries.size()));
  for (const ChoiceRecordEntry& entry : entries) {
    records::put_name(out, entry.script);
    records::put_u32(out, static_cast<std::uint32_t>(entry.menus.size()));
    // Empty lists are written too, as a count of 0, because a list's place gives its point: lists
    // {} and {7} become 2, 0, 1, 7.
    for (const std::vector<std::uint32_t>& values : entry.menus) {
      records::put_u32(out, static_cast<std::uint32_t>(values.size()));
      for (const std::uint32_t value : values) records::put_u32(out, value);
    }
  }
  return out;
}

namespace test {
// Replaces the whole state, the loaded flag included, which choice_record_clear leaves alone.
void ResetChoiceRecord() { choice_record() = ChoiceRecordState{}; }
}  // namespace test

}  // namespace tovrane::script
