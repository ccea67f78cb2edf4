// The save image: a 272-byte header the load menus can show without reading further, a data
// block (the 'SCR ' section of the script variables, then the game-state tree) and an extra
// block (the scene's save point). Its file form is the header (size field = the form's total
// length), u32 N, N data bytes, u32 M, M extra bytes, compressed as a "ZF" buffer and saved
// safely. Every field is read and written at its offset, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "tlib/files/zip.h"

namespace tovrane::script {

inline constexpr std::uint32_t kSaveHeaderSize = 272;
inline constexpr std::uint32_t kOldSaveHeaderSize = 208;
inline constexpr std::uint32_t kSaveFormat = 6;
inline constexpr std::uint32_t kOldSaveFormat = 5;
inline constexpr std::uint32_t kGameSaveType = 1;
inline constexpr std::size_t kSaveDataReserve = 2048;
// The smallest raw (compressed) file that may be a save.
inline constexpr std::size_t kSaveFileMinimum = 12;
// The largest inflated save accepted: far above any real save, so a small file that states or
// inflates to more (a "bomb") is refused before it is inflated.
inline constexpr std::uint32_t kSaveInflatedLimit = 16u << 20;
// The global game data file's number.
inline constexpr int kGlobalGameDataNumber = 980;

// Field offsets of the 272-byte header (and of the older 208-byte one).
namespace save_header_offset {
inline constexpr std::size_t size = 0, format = 4, type = 8, version = 12, product = 16, title = 80, script = 208,
                             label = 240;
inline constexpr std::size_t old_script = 144, old_label = 176;
}  // namespace save_header_offset

struct save_header_t {
  std::uint32_t size = kSaveHeaderSize;  // in a file: the total length of the file form
  std::uint32_t format = kSaveFormat;
  std::uint32_t type = 0;
  std::uint32_t version = 0;
  std::array<char, 64> product{};     // NUL-terminated
  std::array<char16_t, 64> title{};   // UTF-16, NUL-terminated
  std::array<char, 32> script{};      // UTF-8, NUL-terminated
  std::array<char, 32> label{};       // NUL-terminated
};

// A section of the data block (in memory only).
struct save_section_t {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

struct save_image_t {
  save_header_t header;
  std::vector<std::uint8_t> data;
  std::vector<save_section_t> sections;
  std::vector<std::uint8_t> extra;
};

// The header's title up to its terminator (or the whole field without one).
std::u16string save_header_title(const save_header_t& header);

// The 272 bytes of a header.
std::array<std::uint8_t, kSaveHeaderSize> encode_save_header(const save_header_t& header);
// Reads the header of a file form into `header` (when given): format 6 from 272 bytes, format 5
// from 208 bytes, its narrow title converted with `code_page` (0: the language's). Returns the
// position of the data block's length word, or none for a refused header.
std::optional<std::size_t> parse_save_header(save_header_t* header, const std::uint8_t* bytes, std::size_t length,
                                             UINT code_page);
// Reads an inflated file form into a fresh image. False for a refused header or a data block
// longer than the bytes; a missing data block (or extra block) leaves that block empty.
bool read_save_image(const std::uint8_t* bytes, std::size_t length, UINT code_page, save_image_t& image);
// Loads a save file and inflates it; null (size 0) when it is missing, shorter than a save, not a
// ZF buffer, or states an inflated size above kSaveInflatedLimit (one log line).
LocalBlock load_save_bytes(const WCHAR* path, DWORD& size);
// Loads, inflates and reads a save file.
bool read_save_file(const WCHAR* path, UINT code_page, save_image_t& image);
// The uncompressed file form of an image.
std::vector<std::uint8_t> save_file_form(const save_image_t& image);
// Writes the file form compressed through the safe saving; false when that failed.
bool write_save_file(const WCHAR* path, const save_image_t& image);

// The path of save file number `number` (the user file table's kind 1), empty when none.
std::u16string save_file_path(int number);

}  // namespace tovrane::script
