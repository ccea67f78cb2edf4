// The read-text record: marks, the file form, load and save.
#include "script/records/read_record.h"

#include "app/settings/settings_values.h"
#include "script/records/record_bytes.h"
#include "script/records/record_file.h"
#include "script/save/save_image.h"
#include "script/state/scene_state.h"

namespace tovrane::script {

namespace {

// Keeps one bit per message page for each script in a single static state that every function here
// shares. The first accepted mark pulls in the user file, then finds or adds the script's entry
// and sets the page's bit. Saving turns all entries into bytes, and loading parses bytes into a
// fresh list that replaces the old one whole. The dirty flag is only raised here, so whoever saves
// has to lower it.
constexpr int kReadRecordFile = 900;

// The first use in the run: an empty record, then the file when it exists.
bool EnsureReadRecordLoaded() {
  ReadRecordState& state = read_record();
  // Entries held before the first load are dropped, so the file's content never mixes with them. A
  // failed load leaves the flag clear, and the next mark tries the file again.
  if (!state.loaded) state.entries.clear();
  return records::load_user_record_once(state.loaded, kReadRecordFile, read_record_load);
}

// Finds the entry by file name alone, ignoring case, so one script reached through two folders
// shares its bits. The page must already be checked as not negative, since it sizes a new entry.
// The returned reference points into the vector and is good only until another entry is added.
ReadRecordEntry& EntryFor(const std::u16string& script_path, const std::int32_t page) {
  std::vector<ReadRecordEntry>& entries = read_record().entries;
  const std::u16string name = records::script_file_name(script_path);
  for (ReadRecordEntry& entry : entries) {
    if (records::same_script(entry.script, name)) return entry;
  }
  entries.push_back({name, std::vector<std::uint8_t>(static_cast<std::size_t>(page / 8 + 1), 0)});
  return entries.back();
}

}  // namespace

ReadRecordState& read_record() {
  static ReadRecordState state;
  return state;
}

bool read_record_mark(const std::u16string& script_path, const std::int32_t page) {
  ReadRecordState& state = read_record();
  // Reset before the checks, so a refused page never leaves the previous page's unread state
  // standing.
  state.page_unread = 0;
  if (page < 0 || page >= kReadRecordPageLimit || !EnsureReadRecordLoaded()) return false;
  ReadRecordEntry& entry = EntryFor(script_path, page);
  const std::size_t byte = static_cast<std::size_t>(page / 8);
  // An existing entry may be too short for this page. It grows with zero bytes, which read as
  // unread pages. Page 19 needs byte 2, so at least 3 bytes, and its mask is 1 << 3, or 8.
  if (entry.bits.size() < byte + 1) entry.bits.resize(byte + 1, 0);
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (page % 8));
  // The old bit must be tested before it is set below, or no page would ever count as new.
  state.page_unread = (entry.bits[byte] & bit) == 0 ? 1 : 0;
  if (state.page_unread) state.dirty = 1;
  entry.bits[byte] |= bit;
  // Skipping stops at text never read.
  if (state.page_unread && !Settings().MsgSkipUnseen) scene_state().flags.MsgSkipMode = 0;
  state.last_page = page;
  return state.page_unread != 0;
}

bool read_record_save() {
  return records::save_record_file(save_file_path(kReadRecordFile), read_record_bytes(read_record().entries));
}

// The loaded flag stays as it was, so a record already read is not fetched from the file again by
// the next mark. The file itself is untouched.
void read_record_clear() {
  ReadRecordState& state = read_record();
  state.entries.clear();
  state.page_unread = 0;
  state.last_page = -1;
}

bool read_record_load(const std::u16string& path) {
  std::vector<ReadRecordEntry> entries;
  if (!records::load_record_file(path, [&entries](const std::uint8_t* const bytes, const std::size_t size) {
        return read_record_parse(bytes, size, entries);
      }))
    return false;
  // Reached for a damaged file too: the parser then left the local list empty, and that empty list
  // replaces the record.
  read_record().entries = std::move(entries);
  return true;
}

bool read_record_parse(const std::uint8_t* const bytes, const std::size_t size, std::vector<ReadRecordEntry>& entries) {
  records::ByteCursor cursor(bytes, size);
  std::uint32_t count = 0;
  // Each entry takes at least its name's 0 and its byte count.
  if (!cursor.u32(count) || count > cursor.remaining() / 6) return false;
  // The count was checked against the bytes left, at 6 per entry, so a corrupt count cannot force
  // a huge allocation. A 16-byte file has 12 bytes after the count and may claim at most 2
  // entries.
  std::vector<ReadRecordEntry> read(count);
  for (ReadRecordEntry& entry : read) {
    std::uint32_t n = 0;
    if (!cursor.name(entry.script) || !cursor.u32(n) || !cursor.bytes(n, entry.bits)) return false;
  }
  // Handed over only once each entry has parsed, so a refusal halfway leaves the caller's list
  // alone.
  entries = std::move(read);
  return true;
}

// Must stay the mirror of the parser: entry count, then per entry the name with its 0, the byte
// count and the bits. One script named "a" with one byte of bits takes 4 + 4 + 4 + 1 = 13 bytes.
std::vector<std::uint8_t> read_record_bytes(const std::vector<ReadRecordEntry>& entries) {
  std::vector<std::uint8_t> out;
  records::put_u32(out, static_cast<std::uint32_t>(entries.size()));
  for (const ReadRecordEntry& entry : entries) {
    records::put_name(out, entry.script);
    records::put_u32(out, static_cast<std::uint32_t>(entry.bits.size()));
    out.insert(out.end(), entry.bits.begin(), entry.bits.end());
  }
  return out;
}

namespace test {
void ResetReadRecord() { read_record() = ReadRecordState{}; }
}  // namespace test

}  // namespace tovrane::script
