// Build step: writes the name plates "mainName.dat" from a readable table: per speaker a name and
// a format (UTF-8, at most 31 UTF-16 units each), an x offset in line heights and a style; each
// record 136 bytes, little-endian.
// Usage: name_plates <table.json> <mainName.dat>
//   [{"name": "*", "format": "%s", "x_offset": 0, "style": 0}, ...]   (record 0 is the default)
#include <unicode/ustring.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecordSize = 136;
constexpr std::size_t kTextUnits = 32;

void PutU32(std::uint8_t* p, const std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The text as UTF-16 into a 32-unit field, NUL-terminated.
void PutText(std::uint8_t* field, const std::string& utf8) {
  std::array<UChar, kTextUnits> units{};
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.c_str(),
                static_cast<int32_t>(utf8.size()), &status);
  if (U_FAILURE(status) || length >= static_cast<int32_t>(kTextUnits))
    throw std::invalid_argument("\"" + utf8 + "\" is not UTF-8 of at most 31 units");
  for (std::size_t i = 0; i < kTextUnits; ++i) {
    field[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
    field[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: name_plates <table.json> <mainName.dat>\n";
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  try {
    std::ifstream input(argv[1], std::ios::binary);
    const nlohmann::json table = nlohmann::json::parse(input, nullptr, true, /*ignore_comments=*/true);
    for (const nlohmann::json& row : table) {
      std::uint8_t record[kRecordSize] = {};
      PutText(record, row.at("name").get<std::string>());
      PutText(record + 64, row.value("format", std::string("%s")));
      PutU32(record + 128, static_cast<std::uint32_t>(row.value("x_offset", 0)));
      PutU32(record + 132, static_cast<std::uint32_t>(row.value("style", 0)));
      bytes.insert(bytes.end(), record, record + kRecordSize);
    }
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!output) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
