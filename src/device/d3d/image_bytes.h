// The bytes of an image file as read for a texture, and the image-bytes cache: pictures
// transcoded once by the imaging factory into BMPs kept in global memory, keyed by their
// lower-cased localised path, evicted least recently used first under a byte budget.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/imaging.h"
#include "platform/kernel/types.h"
#include "tlib/files/localized_path.h"

namespace tovrane {

// A shared global block; its last share frees it with GlobalFree.
using SharedGlobalBlock = std::shared_ptr<void>;

// Either a private buffer from the file reader or a locked share of a cached block.
class ImageBytes {
 public:
  ImageBytes() = default;
  ImageBytes(BYTE* buffer, DWORD size);
  ImageBytes(SharedGlobalBlock block, DWORD size);
  ~ImageBytes() { Free(); }
  ImageBytes(ImageBytes&& other) noexcept;
  ImageBytes& operator=(ImageBytes&& other) noexcept;
  ImageBytes(const ImageBytes&) = delete;
  ImageBytes& operator=(const ImageBytes&) = delete;

  const BYTE* data() const { return buffer_ ? buffer_ : static_cast<const BYTE*>(locked_); }
  DWORD size() const { return size_; }
  bool empty() const { return data() == nullptr; }
  bool from_cache() const { return static_cast<bool>(block_); }
  // Unlocks and drops the share, frees the private buffer.
  void Free();

 private:
  BYTE* buffer_ = nullptr;
  SharedGlobalBlock block_;
  void* locked_ = nullptr;
  DWORD size_ = 0;
};

// The cached (or, when the picture cannot be transcoded, raw) bytes of the file; empty with
// a count of 0 when the file cannot be read.
ImageBytes ImageBytesCache(const LocalizedPath& path, DWORD* byte_count);
void ClearImageBytesCache();
// The picture as a BMP in a shared global block, or empty (no factory, not a picture).
SharedGlobalBlock DecodeImageWIC(const void* bytes, DWORD count);
// Raises a COM error (E_POINTER) when there is no factory.
IWICImagingFactory* GetImagingFactory();
// Releases a created factory so the next decode creates it again; a failed factory stays failed.
void ReleaseImagingFactory();

// The budget rule: the smaller of the address-space cap and an eighth of physical memory,
// at least 128 MiB.
std::int32_t ImageCacheBudgetFor(std::uint64_t total_physical, std::uint64_t total_virtual);

namespace device::test {
void SetImageCacheBudget(std::int32_t bytes);  // 0 restores the machine's budget
std::int32_t ImageCacheBudget();
std::int32_t ImageCacheUsedBytes();
int ImageCacheEntries();
bool ImageCacheHolds(const char16_t* path);
// Forgets the factory's state (not tried), releasing it.
void ResetImagingFactory();
}  // namespace device::test

}  // namespace tovrane
