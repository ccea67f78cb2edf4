// The records' raw form: bounded reads, writes and the script name part.
#include "script/records/record_bytes.h"

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "tlib/files/stored_fields.h"

namespace tovrane::script::records {

// Reads and writes the records' fields in one fixed byte order, and supplies the name handling
// that decides which entry a script belongs to. Each cursor read checks the remaining bytes first
// and moves the position only on success, so the position never passes the end and the remaining
// count cannot wrap below zero. The put functions append exactly what the matching reads expect.
bool ByteCursor::u32(std::uint32_t& value) {
  if (remaining() < 4) return false;
  value = stored::GetU32(bytes_ + at_);
  at_ += 4;
  return true;
}

bool ByteCursor::name(std::u16string& value) {
  std::u16string read;
  // Scans with its own position, so an unterminated name leaves both the cursor and the output
  // unchanged.
  for (std::size_t at = at_; at + 2 <= size_; at += 2) {
    const char16_t unit = stored::GetU16(bytes_ + at);
    if (unit == 0) {
      value = std::move(read);
      at_ = at + 2;
      return true;
    }
    read.push_back(unit);
  }
  return false;  // no 16-bit 0 inside the file
}

bool ByteCursor::bytes(const std::size_t count, std::vector<std::uint8_t>& value) {
  // Comparing with the remaining count, rather than adding to the position, keeps a huge count
  // from overflowing.
  if (remaining() < count) return false;
  value.assign(bytes_ + at_, bytes_ + at_ + count);
  at_ += count;
  return true;
}

void put_u32(std::vector<std::uint8_t>& out, const std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_name(std::vector<std::uint8_t>& out, const std::u16string& name) {
  for (const char16_t unit : name) {
    out.push_back(static_cast<std::uint8_t>(unit));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

std::u16string script_file_name(const std::u16string& path) { return PathFindFileNameW(path.c_str()); }

bool same_script(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

}  // namespace tovrane::script::records
