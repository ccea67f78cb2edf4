// Thumbnail files: the encoder's bitmap with the block inserted before the pixels (the pixel
// offset raised by the block's size), saved safely; reading takes the block out again so the
// image reader sees the encoder's bitmap.
#include "script/save/slot_thumbnail.h"

#include <optional>
#include <vector>

#include "platform/d3dx/d3dx9.h"
#include "platform/d3dx/d3dx9_effect.h"
#include "platform/files/files.h"
#include "platform/kernel/local_memory.h"
#include "script/save/file_retry.h"
#include "script/save/save_title.h"
#include "script/save/slot_files.h"
#include "script/save/thumbnail_block.h"
#include "tlib/files/file_load.h"
#include "tlib/files/save_file.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::script {
namespace {

// Only the ratio of these two matters to fit_thumbnail_aspect: 16 to 9.
constexpr UINT kScreenWidth = 1280;
constexpr UINT kScreenHeight = 720;
// At least one byte must follow the bitmap headers, the same bound that WithBlock and TakeBlock
// apply.
constexpr std::size_t kRetagMinimum = kBitmapHeadersSize + 1;

// Copies the loaded file into a vector so the LocalAlloc memory can be freed here and callers can
// edit the bytes freely. None for an empty path or a failed load.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::u16string& path) {
  DWORD size = 0;
  BYTE* const bytes = path.empty() ? nullptr : LoadDataFile(path.c_str(), &size, 0);
  if (!bytes) return std::nullopt;
  std::vector<std::uint8_t> copy(bytes, bytes + size);
  LocalFree(bytes);
  return copy;
}

std::vector<std::uint8_t> EncodeBitmap(D3DTexture* texture) {
  std::vector<std::uint8_t> bytes;
  ID3DXBuffer* buffer = nullptr;
  if (!texture || !texture->texture ||
      FAILED(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, texture->texture, nullptr)))
    return bytes;
  // The pointer belongs to the D3DX buffer, so the bytes are copied before the buffer is released.
  const auto* data = static_cast<const std::uint8_t*>(buffer->GetBufferPointer());
  bytes.assign(data, data + buffer->GetBufferSize());
  buffer->Release();
  return bytes;
}

// The bitmap with the block in front of its pixels, or empty when its headers do not leave room.
std::vector<std::uint8_t> WithBlock(std::vector<std::uint8_t> bitmap, const thumbnail_block_t& block) {
  if (bitmap.size() <= kBitmapHeadersSize) return {};
  // The place is worked out for the length the file will have once the block is in it, which is
  // the length TakeBlock will later pass.
  const std::optional<std::size_t> place = thumbnail_block_place(bitmap.data(), bitmap.size() + kThumbnailBlockSize);
  const std::uint32_t pixels = bitmap_pixel_offset(bitmap.data());
  // The block must go in at or before the pixels, and the pixels must start within the bitmap;
  // otherwise the raised offset would not point at them.
  if (!place || *place > pixels || pixels > bitmap.size()) return {};
  const auto encoded = encode_thumbnail_block(block);
  bitmap.insert(bitmap.begin() + static_cast<std::ptrdiff_t>(*place), encoded.begin(), encoded.end());
  // The insertion moved the pixels back by the block's size, so the header's pixel offset has to
  // follow or readers would take the block for picture data.
  set_bitmap_pixel_offset(bitmap.data(), pixels + static_cast<std::uint32_t>(kThumbnailBlockSize));
  return bitmap;
}

// Takes the block out of a thumbnail file's bytes; the block, or none when it is not the slot's.
std::optional<thumbnail_block_t> TakeBlock(std::vector<std::uint8_t>& bytes, const int slot, const UINT code_page) {
  // Undoes WithBlock. The bytes are changed only after every check has passed, so a refused file
  // is left as it was read.
  if (bytes.size() <= kBitmapHeadersSize) return std::nullopt;
  const std::optional<std::size_t> place = thumbnail_block_place(bytes.data(), bytes.size());
  if (!place) return std::nullopt;
  std::optional<thumbnail_block_t> block = decode_thumbnail_block(bytes.data() + *place, code_page);
  const std::uint32_t pixels = bitmap_pixel_offset(bytes.data());
  // The pixels must start at or after the block's end. That also keeps the subtraction below from
  // wrapping, as both values are unsigned.
  if (!block || block->slot != static_cast<std::uint32_t>(slot) || pixels < *place + kThumbnailBlockSize)
    return std::nullopt;
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(*place);
  bytes.erase(at, at + kThumbnailBlockSize);
  set_bitmap_pixel_offset(bytes.data(), pixels - static_cast<std::uint32_t>(kThumbnailBlockSize));
  return block;
}

// Tries twice before giving up with null. The pointer is reset after a failure so the loop
// condition holds for the second attempt. The texture passes to the caller.
D3DTexture* MakeTexture(const std::vector<std::uint8_t>& bytes) {
  D3DTexture* texture = nullptr;
  for (int attempt = 0; attempt < 2 && !texture; ++attempt) {
    if (FAILED(D3D_CreateTextureFromMemory(bytes.data(), static_cast<UINT>(bytes.size()), &texture, D3DFMT_UNKNOWN)))
      texture = nullptr;
  }
  return texture;
}

}  // namespace

// Cuts the width to what the height allows at 16:9, then the height to what the reduced width
// allows, so the size only shrinks. 1024 x 1024 becomes 1024 x 576. Division rounds down: 320 x
// 100 gives a width of 177 and then a height of 99. The product is taken in 64 bits so large sizes
// can't overflow.
thumbnail_size_t fit_thumbnail_aspect(const UINT width, const UINT height) {
  thumbnail_size_t size{width, height};
  const auto scaled = [](UINT value, UINT to, UINT from) { return static_cast<UINT>(std::uint64_t{value} * to / from); };
  size.width = std::min(size.width, scaled(size.height, kScreenWidth, kScreenHeight));
  size.height = std::min(size.height, scaled(size.width, kScreenHeight, kScreenWidth));
  return size;
}

int save_slot_thumbnail(const int slot, D3DTexture* texture, const char16_t* title, const bool flag) {
  const std::u16string path = slot_thumbnail_path(slot);
  if (path.empty()) return 2;
  // Clears a read-only mark that would stop the old file from being replaced or deleted. A
  // failure, as when there is no file yet, doesn't matter.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  thumbnail_block_t block;
  // The slot number is stored in the file itself, so a thumbnail that ends up under another slot's
  // name is refused on loading.
  block.slot = static_cast<std::uint32_t>(slot);
  block.flags = flag ? 1u : 0u;
  block.title = title ? std::u16string(title) : std::u16string();
  const std::vector<std::uint8_t> file = WithBlock(EncodeBitmap(texture), block);
  // The file is empty when there is no texture, the encoding failed or the block found no room.
  // These cases and a failed write end alike: the old thumbnail is deleted, so it can't be shown
  // for a newer save.
  if (!file.empty() && SaveBufferToFile(path.c_str(), file.data(), static_cast<DWORD>(file.size()), false)) return 0;
  delete_file_retry(path.c_str());
  return 2;
}

int load_slot_thumbnail(const int slot, slot_thumbnail_t& out) {
  return load_slot_thumbnail(slot_thumbnail_path(slot), slot, 0, out);
}

// Returns 1 for each kind of failure and fills `out` only once the texture exists. The texture in
// `out` is a raw pointer the caller takes over, as read_slot_description does by wrapping it.
int load_slot_thumbnail(const std::u16string& path, const int slot, const UINT code_page, slot_thumbnail_t& out) {
  out = slot_thumbnail_t{};
  std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes) return 1;
  const std::optional<thumbnail_block_t> block = TakeBlock(*bytes, slot, code_page);
  if (!block) return 1;
  D3DTexture* const texture = MakeTexture(*bytes);
  if (!texture) return 1;
  out.texture = texture;
  out.title = strip_save_title_markup(block->title);
  out.flag = (block->flags & 1u) != 0;
  out.size = fit_thumbnail_aspect(texture->image_width, texture->image_height);
  return 0;
}

bool retag_thumbnail(const WCHAR* path, const int new_slot, const int expected_slot) {
  if (!path || !*path) return false;
  // No thumbnail is not an error: saves may lack one, and copy and swap rely on true here to carry
  // on.
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
  std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes || bytes->size() < kRetagMinimum) return false;
  const std::optional<std::size_t> place = thumbnail_block_place(bytes->data(), bytes->size());
  if (!place) return false;
  std::uint8_t* const block = bytes->data() + *place;
  // The decoded block is used only for checking. The change is made in the stored bytes, so the
  // title is not converted and written again.
  const std::optional<thumbnail_block_t> read = decode_thumbnail_block(block, 0);
  if (!read || stored::GetU32(block + thumbnail_offset::version) != kThumbnailVersion ||
      read->slot != static_cast<std::uint32_t>(expected_slot))
    return false;
  stored::PutU32(block + thumbnail_offset::slot, static_cast<std::uint32_t>(new_slot));
  // The checksum must be computed after the new slot number is in place, so that it matches the
  // block as saved.
  stored::PutU32(block + thumbnail_offset::crc, crc32_block128(block));
  return SaveBufferToFile(path, bytes->data(), static_cast<DWORD>(bytes->size()), false) != 0;
}

bool delete_slot_thumbnail(const int slot) {
  const std::u16string path = slot_thumbnail_path(slot);
  return delete_file_retry(path.c_str()) == 0;
}

}  // namespace tovrane::script
