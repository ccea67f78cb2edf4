// The staff roll records' bytes, little-endian, field by field.
#include "staff_roll/staff_roll_writer.h"

namespace staff_roll_writer {
namespace {

// Turns staff roll records into one flat run of equally sized entries: type, value, one alignment
// byte and a zero-padded text field.
void PutI32(std::vector<std::uint8_t>& out, const std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

}  // namespace

std::vector<std::uint8_t> WriteRecords(const std::vector<Record>& records) {
  std::vector<std::uint8_t> out;
  out.reserve(records.size() * kRecordSize);
  for (const Record& record : records) {
    // Must come before the padding below, where the unsigned subtraction would wrap for a longer
    // text. One of exactly kTextSize bytes passes and gets no closing zero.
    if (record.text.size() > kTextSize) throw std::invalid_argument("text longer than its field: " + record.text);
    PutI32(out, record.type);
    PutI32(out, record.value);
    out.push_back(static_cast<std::uint8_t>(record.align));
    out.insert(out.end(), record.text.begin(), record.text.end());
    out.insert(out.end(), kTextSize - record.text.size(), 0);
  }
  return out;
}

}  // namespace staff_roll_writer
