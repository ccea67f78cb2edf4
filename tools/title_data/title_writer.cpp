// The title data files' bytes, little-endian, field by field.
#include "title_data/title_writer.h"

#include <bit>
#include <cstring>

namespace title_writer {
namespace {

class Bytes {
 public:
  explicit Bytes(std::vector<std::uint8_t>& out) : out_(out) {}
  void u32(const std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void i32(const std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void f32(const float value) { u32(std::bit_cast<std::uint32_t>(value)); }
  // The text, then zeros to the field's size.
  void text(const std::string& value, const std::size_t size) {
    if (value.size() > size) throw std::invalid_argument("text longer than its field: " + value);
    out_.insert(out_.end(), value.begin(), value.end());
    out_.insert(out_.end(), size - value.size(), 0);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace

std::vector<std::uint8_t> WriteNameData(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> out;
  Bytes bytes(out);
  for (const std::string& name : names) bytes.text(name, kNameRecordSize);
  return out;
}

std::vector<std::uint8_t> WriteBalloonData(const std::vector<std::u16string>& balloons) {
  std::vector<std::uint8_t> out;
  for (const std::u16string& balloon : balloons) {
    if (balloon.size() > kNameRecordSize / 2) throw std::invalid_argument("balloon text longer than its record");
    for (std::size_t i = 0; i < kNameRecordSize / 2; ++i) {
      const char16_t unit = i < balloon.size() ? balloon[i] : u'\0';
      out.push_back(static_cast<std::uint8_t>(unit));
      out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  return out;
}

std::vector<std::uint8_t> WritePageData(const std::vector<std::int32_t>& page_counts) {
  std::vector<std::uint8_t> out;
  Bytes bytes(out);
  for (const std::int32_t count : page_counts) bytes.i32(count);
  return out;
}

std::vector<std::uint8_t> WriteLayout(const std::vector<LayoutRecord>& records) {
  std::vector<std::uint8_t> out;
  Bytes bytes(out);
  for (const LayoutRecord& r : records) {
    bytes.i32(r.id);
    for (const std::string& image : r.images) bytes.text(image, kLayoutTextSize);
    for (const std::int32_t value : {r.layer, r.flags, r.columns, r.rows, r.max_cells, r.arrangement, r.cell_width,
                                     r.cell_height, r.step_x, r.step_y, r.origin_x, r.origin_y})
      bytes.i32(value);
    for (const auto& [x, y] : r.source) {
      bytes.i32(x);
      bytes.i32(y);
    }
    bytes.text(r.script, kLayoutTextSize);
    bytes.text(r.label, kLayoutTextSize);
    for (const std::int32_t value : {r.first_left, r.first_right, r.seen_condition, r.page_condition}) bytes.i32(value);
  }
  return out;
}

std::vector<std::uint8_t> WriteAnimations(const std::vector<AnimationRecord>& records) {
  std::vector<std::uint8_t> out;
  Bytes bytes(out);
  for (const AnimationRecord& r : records) {
    bytes.i32(r.id);
    bytes.i32(r.state_mask);
    bytes.f32(r.delay);
    bytes.f32(r.duration);
    bytes.f32(r.time);
    bytes.i32(r.type);
    bytes.i32(r.curve);
    bytes.i32(r.reverse);
    for (const float param : r.params) bytes.f32(param);
  }
  return out;
}

std::vector<std::uint8_t> WriteScrambleCode(const std::uint32_t code) {
  std::vector<std::uint8_t> out;
  Bytes(out).u32(code);
  return out;
}

std::vector<std::uint8_t> WriteFlagFile(const std::uint32_t mode, const std::uint32_t seed, const std::string& body) {
  std::vector<std::uint8_t> out;
  Bytes bytes(out);
  bytes.u32(mode);
  bytes.u32(seed);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace title_writer
