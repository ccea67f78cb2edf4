// The 132-byte block a slot's thumbnail bitmap carries between its colour table and its pixels:
// "MKSP", the block size, the block version (3: UTF-16 title; 2: a narrow title in the
// language's code page, still read), the slot it belongs to, flags (bit 0 from the caller), a
// title of at most 52 characters and the CRC-32 of bytes 0 to 127. Every field is read and
// written at its offset, little-endian; every place in the bitmap is checked against its length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::script {

inline constexpr std::size_t kThumbnailBlockSize = 132;
inline constexpr std::uint32_t kThumbnailVersion = 3;
inline constexpr std::uint32_t kNarrowThumbnailVersion = 2;
inline constexpr std::size_t kThumbnailTitleMax = 52;
// The bitmap's file header and the smallest info header.
inline constexpr std::size_t kBitmapHeadersSize = 54;

namespace thumbnail_offset {
inline constexpr std::size_t magic = 0, size = 4, version = 8, slot = 12, flags = 16, title = 20, crc = 128;
inline constexpr std::size_t title_bytes = crc - title;  // 54 UTF-16 units, or 108 narrow bytes
}  // namespace thumbnail_offset

struct thumbnail_block_t {
  std::uint32_t version = kThumbnailVersion;
  std::uint32_t slot = 0;
  std::uint32_t flags = 0;
  std::u16string title;  // at most 52 characters are written
};

// The block's bytes with its size, magic and CRC.
std::array<std::uint8_t, kThumbnailBlockSize> encode_thumbnail_block(const thumbnail_block_t& block);
// The block at `bytes` when its magic, size and CRC hold and its version is 3 or 2 (a version-2
// title is converted with `code_page`, 0 for the language's; the block then counts as version
// 3). The slot is not compared here.
std::optional<thumbnail_block_t> decode_thumbnail_block(const std::uint8_t* bytes, UINT code_page);

// Where a bitmap file of `length` bytes keeps its block: 14 + the info header's size + the
// colour table (4 bytes × 2^bits up to 8 bits per pixel). None when the headers or the block
// lie past the end.
std::optional<std::size_t> thumbnail_block_place(const std::uint8_t* bitmap, std::size_t length);
// The bitmap file header's pixel-data offset.
std::uint32_t bitmap_pixel_offset(const std::uint8_t* bitmap);
void set_bitmap_pixel_offset(std::uint8_t* bitmap, std::uint32_t offset);

}  // namespace tovrane::script
