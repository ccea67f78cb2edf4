// The PAK archive format: a 16-byte header, a 24-byte index block, a raw-deflate index of
// 52-byte entries each followed by its zero-ended name (depth first), then the data area
// of raw-deflate streams. Read field by field, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

inline constexpr std::size_t PakHeaderSize = 16;
inline constexpr std::size_t PakIndexBlockSize = 24;
inline constexpr std::size_t PakEntrySize = 52;
inline constexpr DWORD PakDirectoryAttribute = 0x10;

struct PakHeader {
  BYTE signature[4];        // "PAK" and a zero byte
  std::uint16_t header_size;  // H: where the index block starts
  std::uint16_t name_encoding;  // 0: the thread's ANSI code page, else UTF-8
  std::uint16_t must_be_zero;
};

struct PakIndexBlock {
  std::uint32_t index_offset;  // O, counted from H
  std::uint32_t root_count;
  std::uint32_t unpacked_size;
  std::uint32_t packed_size;  // P
};

struct PakEntry {
  std::uint64_t data_offset;  // from the start of the data area (H + O + P)
  std::uint64_t size;         // unpacked bytes; for a directory, its entry count
  std::uint64_t packed_size;
  std::uint32_t attributes;
  FILETIME last_write;

  bool is_directory() const { return (attributes & PakDirectoryAttribute) != 0; }
  std::uint32_t child_count() const { return static_cast<std::uint32_t>(size); }
};

PakHeader ReadPakHeader(const BYTE* bytes);
PakIndexBlock ReadPakIndexBlock(const BYTE* bytes);
PakEntry ReadPakEntry(const BYTE* bytes);

// One entry of an index as the walk found it; the name points into the index.
struct PakIndexItem {
  PakEntry entry;
  std::string_view name;
};

// Walks an inflated index depth first, checking every entry and name against the index's
// end, every directory count against what follows, every file's stream against the data
// area and its size against what such a stream can give. Fills items in stored order and
// answers null, or answers what is wrong.
const char* WalkPakIndex(const BYTE* index, std::size_t size, std::uint32_t root_count, std::uint64_t data_bytes,
                         std::vector<PakIndexItem>& items);
