// The name plates of "mainName.dat" (file-name kind 4, read once): per speaker name a format
// applied to the name, an x offset in line heights and a style for the name drawing. Records are
// 136 bytes, read field by field; a partial last record is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

inline constexpr std::size_t kNamePlateRecordSize = 136;
inline constexpr std::size_t kNamePlateTextLength = 32;  // characters of `name` and `format`

struct NamePlateRecord {
  std::u16string name = u"*";
  std::u16string format = u"%s";
  std::int32_t x_offset = 0;  // in line heights P, added to the name position
  std::int32_t style = 0;
};

// The whole records of a file image; the default record alone when there are none.
std::vector<NamePlateRecord> parse_name_plates(const std::uint8_t* bytes, std::size_t size);
// The table, read on first use.
const std::vector<NamePlateRecord>& name_plates();
// The record of records 1 to N-1 whose name equals `name` exactly, else record 0.
const NamePlateRecord& name_plate_find(const std::u16string& name);
// The speaker name through the record's format: used only when the format reads exactly one
// string argument, otherwise printed literally; at most 512 characters.
std::u16string name_plate_format(const NamePlateRecord& record, const std::u16string& name);

namespace test {
// The table is read again on next use.
void ResetNamePlates();
}  // namespace test

}  // namespace tovrane::script
