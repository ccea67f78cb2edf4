// Reading "mainName.dat" field by field, finding a speaker's plate and applying its format.
#include "script/message/name_plates.h"

#include <optional>

#include "platform/kernel/format.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/stored_fields.h"

namespace tovrane::script {

namespace {

// Loads the name plate table once and turns a speaker's name into the text drawn on the plate.
// name_plates() reads and caches the records, name_plate_find() picks one and name_plate_format()
// applies its format. The table is never empty, so record 0 can serve as the fallback for unknown
// speakers.
constexpr int kDataKind = 4;
constexpr std::size_t kFormattedLimit = 512;

// A 32-character field: the text up to its first NUL.
std::u16string ReadText(const std::uint8_t* p) {
  std::u16string text;
  // A field that uses all 32 characters has no NUL, so the length bounds the loop.
  for (std::size_t i = 0; i < kNamePlateTextLength; ++i) {
    const char16_t c = static_cast<char16_t>(stored::GetU16(p + 2 * i));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

std::optional<std::vector<NamePlateRecord>>& Table() {
  static std::optional<std::vector<NamePlateRecord>> table;
  return table;
}

std::vector<NamePlateRecord> ReadTable() {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(CreateFileName(ResourceFileNames, kDataKind, u"mainName"), &size, 0);
  // A failed load is parsed as size 0 and gives the default record, which is then cached like a
  // real table. Parsing copies the strings, so the buffer can be freed right after.
  std::vector<NamePlateRecord> table = parse_name_plates(bytes, bytes ? size : 0);
  if (bytes) LocalFree(bytes);
  return table;
}

}  // namespace

std::vector<NamePlateRecord> parse_name_plates(const std::uint8_t* const bytes, const std::size_t size) {
  static_assert(kNamePlateTextLength * 2 * 2 + 4 + 4 == kNamePlateRecordSize);
  std::vector<NamePlateRecord> table;
  // Integer division drops a partial tail: 300 bytes hold 2 records, and the last 28 are ignored.
  const std::size_t count = bytes ? size / kNamePlateRecordSize : 0;
  table.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* const p = bytes + i * kNamePlateRecordSize;
    NamePlateRecord r;
    r.name = ReadText(p);
    r.format = ReadText(p + 64);
    r.x_offset = static_cast<std::int32_t>(stored::GetU32(p + 128));
    r.style = static_cast<std::int32_t>(stored::GetU32(p + 132));
    table.push_back(std::move(r));
  }
  if (table.empty()) table.emplace_back();
  return table;
}

const std::vector<NamePlateRecord>& name_plates() {
  std::optional<std::vector<NamePlateRecord>>& table = Table();
  if (!table) table = ReadTable();
  return *table;
}

const NamePlateRecord& name_plate_find(const std::u16string& name) {
  const std::vector<NamePlateRecord>& table = name_plates();
  if (!name.empty()) {
    // Starts at 1 because record 0 is the fallback and not a match candidate. Of duplicate names
    // the first wins.
    for (std::size_t i = 1; i < table.size(); ++i)
      if (table[i].name == name) return table[i];
  }
  return table[0];
}

std::u16string name_plate_format(const NamePlateRecord& record, const std::u16string& name) {
  // The format comes from a data file, so it is used as one only if it takes exactly the one
  // string passed here; any other would read arguments that do not exist.
  std::u16string text = platform::FormatArgumentKinds(record.format.c_str()) == "W"
                            ? platform::Format(record.format.c_str(), name.c_str())
                            : record.format;
  if (text.size() > kFormattedLimit) text.resize(kFormattedLimit);
  return text;
}

namespace test {
void ResetNamePlates() { Table().reset(); }
}  // namespace test

}  // namespace tovrane::script
