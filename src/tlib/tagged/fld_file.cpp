// The FLD header check and the record range of a loaded file.
#include "tlib/tagged/fld_file.h"

#include <algorithm>
#include <cstring>

#include "tlib/sys/log_stream.h"

namespace tovrane {
namespace {

// Messages carry this module's source name and the line of the check, as the tools that read
// the log expect.
constexpr const char* kSource = "src/tlib/tdlFLD";

// Builds the value byte by byte, so the pointer needs no alignment: bytes 01 02 00 00 give 513.
std::uint32_t read_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Hands back the stream so that the caller finishes the line, which it must end with LOG::endl.
LOG::logstream& problem(int line, const char* kind) {
  return LOG::logstream::instance() << kSource << "(" << std::int32_t{line} << "): " << kind << ": ";
}

}  // namespace

// A null first in the result means the file was refused. The size is tested before each read: 8
// bytes before the tag and stated size, 16 before the longer FLD1 fields. The record size must not
// be zero, since it divides.
fld_header_result check_fld_header(std::uint8_t* begin, std::uint8_t* end, const WCHAR* name,
                                   std::uint32_t record_size) {
  const std::uint32_t size = static_cast<std::uint32_t>(end - begin);
  if (size < 8) {
    problem(129, "error") << "unknown file format. " << name << LOG::endl;
    return {};
  }
  const std::uint32_t stated_size = read_u32(begin + 4);
  if (stated_size != size) {
    problem(134, "error") << "file size." << " read size:" << size << " wrote size:" << stated_size << " " << name
                          << LOG::endl;
    return {};
  }
  // FLD0 states no record size or count, so the count comes from the file size alone: 108 bytes
  // with 10-byte records give (108 - 8) / 10 = 10.
  if (std::memcmp(begin, "FLD0", 4) == 0) return {begin + 8, (size - 8) / record_size};
  if (std::memcmp(begin, "FLD1", 4) != 0) {
    problem(175, "error") << "unknown file version. " << name << LOG::endl;
    return {};
  }
  if (size < 16) {
    problem(154, "error") << "header size." << " read size:" << size << " header size:" << std::uint32_t{16} << " "
                          << name << LOG::endl;
    return {};
  }
  fld_header_result result{begin + 16, (size - 16) / record_size};
  const std::uint32_t stated_record_size = read_u32(begin + 8);
  // A file without a whole record passes even if its record size differs, as there is nothing to
  // misread.
  if (stated_record_size != record_size && result.count != 0) {
    problem(162, "error") << "element size." << " request size:" << record_size
                          << " recorded size:" << stated_record_size << " " << name << LOG::endl;
    result.first = nullptr;
  }
  const std::uint32_t stated_count = read_u32(begin + 12);
  if (stated_count != result.count) {
    problem(167, "warning") << "element count." << " read count:" << result.count
                            << " recorded count:" << stated_count << " " << name << LOG::endl;
    // The smaller count wins, so reading stays inside the file: 10 present and 12 stated keep 10,
    // 8 stated keep 8. The comparison is signed, so a stated 0xFFFFFFFF counts as -1 and is kept
    // for the caller to turn away.
    result.count = static_cast<std::uint32_t>(
        std::min(static_cast<std::int32_t>(result.count), static_cast<std::int32_t>(stated_count)));
  }
  return result;
}

fld_records fld_records_from_image(std::shared_ptr<std::uint8_t[]> image, std::size_t size, const WCHAR* name,
                                   bool has_header, std::uint32_t record_size) {
  fld_records records;
  records.buffer = std::move(image);
  // The zero record size is stopped here, ahead of the divisions below. The buffer stays in the
  // result even when no records are found.
  if (!records.buffer || size == 0 || record_size == 0) return records;
  std::uint8_t* const begin = records.buffer.get();
  // Without a header the records start at byte 0, and a partial record at the end is left out.
  fld_header_result found{begin, static_cast<std::uint32_t>(size / record_size)};
  if (has_header) found = check_fld_header(begin, begin + size, name, record_size);
  // A negative stated count compared as signed leaves nothing to read.
  if (found.first && found.count > 0 && static_cast<std::int32_t>(found.count) > 0) {
    records.first = found.first;
    records.end = found.first + static_cast<std::size_t>(found.count) * record_size;
  }
  return records;
}

}  // namespace tovrane
