// The thumbnail block and its place in a bitmap file.
#include "script/save/thumbnail_block.h"

#include <algorithm>
#include <cstring>

#include "tlib/files/stored_fields.h"
#include "tlib/language/localize.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {
namespace {

namespace offset = thumbnail_offset;
constexpr char kMagic[4] = {'M', 'K', 'S', 'P'};
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetField = 10;
// The bit count lies 14 bytes into the info header, so at byte 28 of the file.
constexpr std::size_t kBitCountField = kFileHeaderSize + 14;
constexpr std::size_t kTitleUnits = offset::title_bytes / 2;

// Stops at the first zero unit. The loop bound leaves the last of the 54 units unread, so a title
// without a terminator gives at most 53.
std::u16string WideTitle(const std::uint8_t* bytes) {
  std::u16string title;
  for (std::size_t i = 0; i + 1 < kTitleUnits; ++i) {
    const char16_t unit = stored::GetU16(bytes + offset::title + 2 * i);
    if (unit == 0) break;
    title.push_back(unit);
  }
  return title;
}

std::u16string NarrowTitle(const std::uint8_t* bytes, const UINT code_page) {
  std::array<char, offset::title_bytes> narrow{};
  // The copy stops at a zero byte or after 107 bytes, so the zeroed array keeps a terminator even
  // when all 108 stored bytes are in use.
  for (std::size_t i = 0; i + 1 < narrow.size() && bytes[offset::title + i]; ++i)
    narrow[i] = static_cast<char>(bytes[offset::title + i]);
  std::u16string title;
  TRANS_CODE::StringWriter<WCHAR> writer(&title);
  const TRANS_CODE::FromCodePage from{ResolveLanguageCodePage(code_page), narrow.data(), -1, 0};
  TRANS_CODE::ConvertTextToWriter(from, writer, false);
  // 107 narrow bytes can convert to more characters than a block takes, so the title is cut to
  // what encode_thumbnail_block writes.
  if (title.size() > kThumbnailTitleMax) title.resize(kThumbnailTitleMax);
  return title;
}

}  // namespace

std::array<std::uint8_t, kThumbnailBlockSize> encode_thumbnail_block(const thumbnail_block_t& block) {
  std::array<std::uint8_t, kThumbnailBlockSize> bytes{};
  std::memcpy(bytes.data() + offset::magic, kMagic, sizeof kMagic);
  stored::PutU32(bytes.data() + offset::size, kThumbnailBlockSize);
  stored::PutU32(bytes.data() + offset::version, block.version);
  stored::PutU32(bytes.data() + offset::slot, block.slot);
  stored::PutU32(bytes.data() + offset::flags, block.flags);
  // 52 units fill bytes 20 to 123. Bytes 124 to 127 stay zero from the initialiser, so even the
  // longest title is followed by a terminator.
  const std::size_t units = std::min(block.title.size(), kThumbnailTitleMax);
  for (std::size_t i = 0; i < units; ++i) stored::PutU16(bytes.data() + offset::title + 2 * i, block.title[i]);
  // Goes in last because it covers every field before it; changing the slot or the title means
  // encoding the block again.
  stored::PutU32(bytes.data() + offset::crc, crc32_block128(bytes.data()));
  return bytes;
}

// The caller must provide 132 readable bytes, since no length is passed; thumbnail_block_place
// makes that check for a bitmap file.
std::optional<thumbnail_block_t> decode_thumbnail_block(const std::uint8_t* bytes, const UINT code_page) {
  if (std::memcmp(bytes + offset::magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (stored::GetU32(bytes + offset::size) != kThumbnailBlockSize) return std::nullopt;
  if (stored::GetU32(bytes + offset::crc) != crc32_block128(bytes)) return std::nullopt;
  thumbnail_block_t block;
  const std::uint32_t version = stored::GetU32(bytes + offset::version);
  if (version == kThumbnailVersion) block.title = WideTitle(bytes);
  else if (version == kNarrowThumbnailVersion) block.title = NarrowTitle(bytes, code_page);
  else return std::nullopt;
  block.slot = stored::GetU32(bytes + offset::slot);
  block.flags = stored::GetU32(bytes + offset::flags);
  return block;
}

std::optional<std::size_t> thumbnail_block_place(const std::uint8_t* bitmap, const std::size_t length) {
  if (!bitmap || length < kBitmapHeadersSize) return std::nullopt;
  // Held in 64 bits, so a huge header size from the file cannot wrap the sum below and pass the
  // length check.
  const std::uint64_t info_size = stored::GetU32(bitmap + kFileHeaderSize);
  const unsigned bits = stored::GetU16(bitmap + kBitCountField);
  // With a 40-byte info header, 8 bits per pixel gives 4 × 256 = 1024 bytes of colours and a block
  // at 14 + 40 + 1024 = 1078; 24 bits gives no table and a block at 54.
  const std::uint64_t colours = bits <= 8 ? 4ull << bits : 0;
  const std::uint64_t place = kFileHeaderSize + info_size + colours;
  if (place + kThumbnailBlockSize > length) return std::nullopt;
  return static_cast<std::size_t>(place);
}

std::uint32_t bitmap_pixel_offset(const std::uint8_t* bitmap) { return stored::GetU32(bitmap + kPixelOffsetField); }

// Changes just the header field; the caller has to move the pixels themselves when a block is put
// in or taken out.
void set_bitmap_pixel_offset(std::uint8_t* bitmap, const std::uint32_t offset_value) {
  stored::PutU32(bitmap + kPixelOffsetField, offset_value);
}

}  // namespace tovrane::script
