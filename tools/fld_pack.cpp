// Build step: writes a master-data table as an "FLD1" file from a readable JSON table: the record
// size, the named fields with their offsets and types, and the rows (a field a row leaves out
// is zero). Types: "int32", "uint32", "uint8", "float", "double" (at any offset, byte-wise) and
// "text" with a "length" (8-bit text, NUL-terminated inside its field); "nan" stands for a NaN
// real. Every record is little-endian.
// Usage: fld_pack <table.json> <table.dat>
//   {"record_size": 32, "fields": {"id": {"offset": 0, "type": "int32"}, ...}, "rows": [{"id": 1}, ...]}
// Exit codes: 0 written, 1 a bad table (the reason on stderr), 2 bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kMaxRecordSize = 65536;
// 64 MiB, or 67108864 bytes. Staying under this keeps the file size and the row count within the
// header's 32-bit fields.
constexpr std::uint64_t kMaxFileSize = 64u << 20;

struct field_t {
  std::string name;
  std::uint64_t offset = 0;
  std::string type;
  // Set only for "text"; the width of other types follows from the type alone.
  std::uint64_t length = 0;
};

// Also serves as the check of the type name: pack calls it for each field before any row is
// written, so put_value can treat whatever is not a number type as text.
std::uint64_t width_of(const field_t& field) {
  if (field.type == "int32" || field.type == "uint32" || field.type == "float") return 4;
  if (field.type == "uint8") return 1;
  if (field.type == "double") return 8;
  if (field.type == "text") return field.length;
  throw std::invalid_argument("field \"" + field.name + "\" has the unknown type \"" + field.type + "\"");
}

// Integers are accepted as reals too, so 1 and 1.0 give the same value. The only string allowed is
// "nan", because JSON has no literal for it.
double real_of(const nlohmann::json& value, const std::string& name) {
  if (value.is_string() && value.get<std::string>() == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (!value.is_number()) throw std::invalid_argument("field \"" + name + "\" needs a number or \"nan\"");
  return value.get<double>();
}

// Both bounds are inclusive. A number written with a fraction, even 1.0, is refused because the
// parser holds it as a float.
std::int64_t integer_of(const nlohmann::json& value, const std::string& name, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) throw std::invalid_argument("field \"" + name + "\" needs an integer");
  const std::int64_t number = value.get<std::int64_t>();
  if (number < low || number > high) throw std::invalid_argument("field \"" + name + "\" is out of range");
  return number;
}

// memcpy allows any offset, aligned or not. It writes exactly sizeof(T) bytes, so callers must
// cast to the field's width first.
template <class T>
void put(std::uint8_t* at, const T value) {
  std::memcpy(at, &value, sizeof value);
}

// Does no bounds check of its own; it relies on pack having checked that the field fits inside the
// record.
void put_value(std::uint8_t* record, const field_t& field, const nlohmann::json& value) {
  std::uint8_t* const at = record + field.offset;
  if (field.type == "int32") {
    put(at, static_cast<std::int32_t>(integer_of(value, field.name, INT32_MIN, INT32_MAX)));
  } else if (field.type == "uint32") {
    put(at, static_cast<std::uint32_t>(integer_of(value, field.name, 0, UINT32_MAX)));
  } else if (field.type == "uint8") {
    put(at, static_cast<std::uint8_t>(integer_of(value, field.name, 0, 255)));
  } else if (field.type == "float") {
    put(at, static_cast<float>(real_of(value, field.name)));
  } else if (field.type == "double") {
    put(at, real_of(value, field.name));
  } else {
    if (!value.is_string()) throw std::invalid_argument("field \"" + field.name + "\" needs a text");
    const std::string text = value.get<std::string>();
    if (text.size() > field.length) throw std::invalid_argument("field \"" + field.name + "\" is too long");
    // A text shorter than its field is followed by the zeros the buffer was filled with.
    std::memcpy(at, text.data(), text.size());
  }
}

std::vector<std::uint8_t> pack(const nlohmann::json& table) {
  const std::uint64_t size = static_cast<std::uint64_t>(integer_of(table.at("record_size"), "record_size", 1, kMaxRecordSize));
  std::vector<field_t> fields;
  for (const auto& [name, description] : table.at("fields").items()) {
    field_t field{name, static_cast<std::uint64_t>(integer_of(description.at("offset"), name, 0, kMaxRecordSize)),
                  description.at("type").get<std::string>(), 0};
    if (field.type == "text") field.length = static_cast<std::uint64_t>(integer_of(description.at("length"), name, 1, kMaxRecordSize));
    // Ending exactly at the record's end is allowed: in a record of 32 bytes a double at offset 24
    // fits (24 + 8 = 32), and one at 25 is refused.
    if (field.offset + width_of(field) > size) throw std::invalid_argument("field \"" + name + "\" lies past the record");
    fields.push_back(std::move(field));
  }
  const nlohmann::json& rows = table.at("rows");
  if (!rows.is_array()) throw std::invalid_argument("\"rows\" is not a list");
  // Checked before the buffer is allocated. 16 is the header's size; the rows follow it without
  // gaps.
  if (16 + rows.size() * size > kMaxFileSize) throw std::invalid_argument("the table is too large");
  // The zero fill is what gives left-out fields their zero value.
  std::vector<std::uint8_t> bytes(16 + rows.size() * size, 0);
  std::memcpy(bytes.data(), "FLD1", 4);
  // After the four-byte mark come the file size, the record size and the row count. Three rows of
  // 32 bytes give 112, 32 and 3; an empty list of rows gives a file of 16 bytes.
  put(bytes.data() + 4, static_cast<std::uint32_t>(bytes.size()));
  put(bytes.data() + 8, static_cast<std::uint32_t>(size));
  put(bytes.data() + 12, static_cast<std::uint32_t>(rows.size()));
  std::size_t index = 0;
  for (const nlohmann::json& row : rows) {
    if (!row.is_object()) throw std::invalid_argument("row " + std::to_string(index) + " is not an object");
    // Row 2 of 32-byte records starts at 16 + 2 * 32 = 80.
    std::uint8_t* const record = bytes.data() + 16 + index * size;
    for (const auto& item : row.items()) {
      const std::string& name = item.key();
      const auto found = std::find_if(fields.begin(), fields.end(), [&](const field_t& f) { return f.name == name; });
      // An unknown name stops the build, so a misspelt field cannot silently end up as zero.
      if (found == fields.end()) throw std::invalid_argument("row " + std::to_string(index) + " names no field \"" + name + "\"");
      put_value(record, *found, item.value());
    }
    ++index;
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fld_pack <table.json> <table.dat>\n";
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  // Errors from the JSON library also derive from std::exception, so parse errors, missing keys
  // and the checks in pack all end in the one handler. The output is not opened until this has
  // succeeded, so a bad table leaves an existing target as it was.
  try {
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) throw std::invalid_argument("cannot be read");
    bytes = pack(nlohmann::json::parse(input, nullptr, true, /*ignore_comments=*/true));
  } catch (const std::exception& e) {
    std::cerr << "fld_pack: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  const std::filesystem::path target = argv[2];
  // The data goes to a neighbour of the target first and is renamed over it once complete, so a
  // failed write does not damage the old file.
  const std::filesystem::path temporary = target.string() + ".tmp";
  {
    std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open or write, since the stream keeps its error state. Leaving the
    // block closes the file before the rename.
    if (!output.flush()) {
      std::cerr << "fld_pack: " << temporary.string() << " cannot be written\n";
      return 1;
    }
  }
  std::error_code error;
  // The overload with an error code does not throw, which matters because this runs outside the
  // try block.
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::cerr << "fld_pack: " << target.string() << " cannot be written\n";
    return 1;
  }
  return 0;
}
