// The read-text record: which message pages of each script the player has seen, across every
// save and run. Loaded from user file 900 on first use, written back through the safe writer
// when the scene ends a page that was new. Unread pages stop skipping unless "MsgSkipUnseen".
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

struct ReadRecordEntry {
  std::u16string script;           // the script's file name (name and extension)
  std::vector<std::uint8_t> bits;  // bit i (byte i / 8, bit i % 8) set: page i was shown
};

struct ReadRecordState {
  std::vector<ReadRecordEntry> entries;  // in order of creation
  std::uint8_t page_unread = 0;          // the page just marked was new
  std::uint8_t dirty = 0;                // a bit was set since the last write
  std::int32_t last_page = -1;
  std::uint8_t loaded = 0;  // once per run
};
ReadRecordState& read_record();

// Pages from this one on are refused (false): a script's page number never sizes more than
// 128 KiB of bits.
inline constexpr std::int32_t kReadRecordPageLimit = 1 << 20;

// Marks the page of the script shown; true when it was unread. A negative (or too large) page, or
// a first load that failed, answers false and marks nothing.
bool read_record_mark(const std::u16string& script_path, std::int32_t page);
// Writes the record to user file 900; the caller clears `dirty` on success.
bool read_record_save();
void read_record_clear();
// Reads a record file; false when unreadable. A file whose counts do not fit its bytes reads as
// an empty record.
bool read_record_load(const std::u16string& path);

// The raw form: parsed (false when inconsistent; `entries` untouched then) and written.
bool read_record_parse(const std::uint8_t* bytes, std::size_t size, std::vector<ReadRecordEntry>& entries);
std::vector<std::uint8_t> read_record_bytes(const std::vector<ReadRecordEntry>& entries);

namespace test {
// Empty, unloaded, clean.
void ResetReadRecord();
}  // namespace test

}  // namespace tovrane::script
