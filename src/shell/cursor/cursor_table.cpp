// The cursor table.
#include "shell/cursor/cursor_table.h"

#include "app/settings/settings_values.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::shell {
namespace {

// Turns the bytes of a cursor file into records and keeps the table in use together with the
// start-up choice. Loading parses the file, lowers a saved choice that lies past the last record
// and then notes it as the start-up one. While the table is empty, the choices are a lone system
// arrow at index 0.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// Zero-terminated UTF-16 text of at most `units` units.
std::u16string Text(const std::uint8_t* p, const std::size_t units) {
  std::u16string text;
  // A name that fills its field has no terminator; the unit count ends it.
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t c = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

CursorRecord ParseRecord(const std::uint8_t* p) {
  CursorRecord r;
  r.display_name = Text(p, 32);
  r.picture = Text(p + 64, 16);
  r.frame_width = I32(p + 96);
  r.frame_height = I32(p + 100);
  for (int shape = 0; shape < kCursorShapes; ++shape) {
    // Each shape takes 8 bytes in either block: the last hot spot ends at 104 + 128 = 232, where
    // the animations begin, and those end at 360.
    r.hot_spots[shape] = {I32(p + 104 + 8 * shape), I32(p + 108 + 8 * shape)};
    r.animations[shape] = {I32(p + 232 + 8 * shape), U32(p + 236 + 8 * shape)};
  }
  return r;
}

}  // namespace

std::vector<CursorRecord> ParseCursorTable(const std::uint8_t* bytes, const std::size_t size) {
  std::vector<CursorRecord> records;
  for (std::size_t offset = 0; bytes && offset + kCursorRecordSize <= size; offset += kCursorRecordSize)
    records.push_back(ParseRecord(bytes + offset));
  return records;
}

std::vector<CursorRecord>& CursorTable() {
  static std::vector<CursorRecord> table;
  return table;
}

std::vector<CursorRecord> CursorChoices() {
  if (!CursorTable().empty()) return CursorTable();
  CursorRecord arrow;
  arrow.display_name = u"System arrow";
  arrow.picture = u"*";
  return {arrow};
}

std::int32_t CursorChoiceInUse() { return CursorTable().empty() ? 0 : Settings().CursorImage; }

std::int32_t& StartUpCursorImage() {
  static std::int32_t index = SettingsRecord{}.CursorImage;
  return index;
}

void LoadCursorTable() {
  DWORD size = 0;
  BYTE* const data = LoadDataFile(CreateFileName(ResourceFileNames, 4, u"mainCursor.dat"), &size, 0);
  if (data) {
    CursorTable() = ParseCursorTable(data, size);
    LocalFree(data);
    const auto count = static_cast<std::int32_t>(CursorTable().size());
    // With 3 records a choice of 5 becomes 2. An empty table is left out, as it would give -1.
    if (count > 0 && Settings().CursorImage >= count) Settings().CursorImage = count - 1;
  }
  // Comes after the lowering, so the index noted is the lowered one.
  StartUpCursorImage() = Settings().CursorImage;
}

}  // namespace tovrane::shell
