// The image-bytes cache and the transcoding through the imaging factory. Everything runs
// under the device-layer lock; shares of a block are atomic so loads may free them outside it.
#include "device/d3d/image_bytes.h"

#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "device/d3d/device_lock.h"
#include "platform/kernel/local_memory.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/system_info.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Reads image files, transcodes them to BMP and keeps the results in a cache with a byte budget.
// ImageBytesCache looks the path up, and on a miss loads the file, passes it to DecodeImageWIC,
// makes room with EvictFor and stores the block. The caller gets an ImageBytes holding its own
// share, so evicting or clearing an entry doesn't free a block still in use. The cache and the
// imaging factory sit in one static object, created on first use.
struct Entry {
  SharedGlobalBlock block;
  double last_use = 0;
};

enum class FactoryState { kNotTried, kCreated, kFailed };

std::int32_t MachineBudget() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof(status);
  // If the query fails, zeros give the lowest budget, 128 MiB.
  if (!GlobalMemoryStatusEx(&status)) return ImageCacheBudgetFor(0, 0);
  return ImageCacheBudgetFor(status.ullTotalPhys, status.ullTotalVirtual);
}

struct Cache {
  // Sum of the block sizes in entries. Blocks already evicted but still held by callers are not
  // counted.
  std::int32_t used = 0;
  std::int32_t budget = MachineBudget();
  std::unordered_map<std::u16string, Entry> entries;
  IWICImagingFactory* factory = nullptr;
  FactoryState factory_state = FactoryState::kNotTried;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

std::int32_t BlockSize(const SharedGlobalBlock& block) { return static_cast<std::int32_t>(GlobalSize(block.get())); }

// Lower-casing makes paths that differ only in case share one entry; lookups and inserts must both
// go through it.
std::u16string LowerKey(const std::u16string& path) {
  std::u16string key = path;
  for (char16_t& unit : key) unit = platform::ToLower(unit);
  return key;
}

// Makes room for `size` more bytes, dropping the least recently used entries.
void EvictFor(Cache& cache, std::int32_t size) {
  // With a budget of 100, 90 used and 20 wanted, 110 is too much; dropping an oldest entry of 30
  // leaves 60, and 80 fits. The sum is done in 64 bits so it can't overflow.
  while (static_cast<std::int64_t>(cache.used) + size > cache.budget) {
    // A block larger than the whole budget empties the cache and is still stored by the caller, so
    // used can then exceed the budget until a later eviction.
    if (cache.entries.empty()) {
      cache.used = 0;
      return;
    }
    auto oldest = cache.entries.begin();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->second.last_use < oldest->second.last_use) oldest = it;
    cache.used -= BlockSize(oldest->second.block);
    cache.entries.erase(oldest);
  }
}

// Creates the factory on the first request. A failure is remembered, so it is logged once and
// later calls return null without trying again. Call it with the device lock held.
IWICImagingFactory* FactoryLocked(Cache& cache) {
  if (cache.factory_state == FactoryState::kNotTried) {
    void* made = nullptr;
    const HRESULT hr = CreateImagingFactory(CLSID_WICImagingFactory, IID_IWICImagingFactory, &made);
    if (SUCCEEDED(hr) && made) {
      cache.factory = static_cast<IWICImagingFactory*>(made);
      cache.factory_state = FactoryState::kCreated;
    } else {
      if (made) static_cast<IWICImagingFactory*>(made)->Release();
      cache.factory_state = FactoryState::kFailed;
      LogPrintfA("Warning: WIC cannot initialized. %s", GetHResultText(hr));
    }
  }
  return cache.factory;
}

}  // namespace

ImageBytes::ImageBytes(BYTE* buffer, DWORD size) : buffer_(buffer), size_(size) {}

ImageBytes::ImageBytes(SharedGlobalBlock block, DWORD size) : block_(std::move(block)), size_(size) {
  // GlobalLock counts its locks, so several ImageBytes can hold the same block locked at once;
  // each must unlock once.
  locked_ = GlobalLock(block_.get());
}

// The source is left without lock, buffer or size, so its destructor does nothing and the block is
// unlocked just once.
ImageBytes::ImageBytes(ImageBytes&& other) noexcept
    : buffer_(std::exchange(other.buffer_, nullptr)),
      block_(std::move(other.block_)),
      locked_(std::exchange(other.locked_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

ImageBytes& ImageBytes::operator=(ImageBytes&& other) noexcept {
  if (this != &other) {
    Free();
    buffer_ = std::exchange(other.buffer_, nullptr);
    block_ = std::move(other.block_);
    locked_ = std::exchange(other.locked_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ImageBytes::Free() {
  // Unlocking comes before dropping the share, because the last share frees the block.
  if (locked_) GlobalUnlock(block_.get());
  locked_ = nullptr;
  block_.reset();
  if (buffer_) LocalFree(buffer_);
  buffer_ = nullptr;
  size_ = 0;
}

std::int32_t ImageCacheBudgetFor(std::uint64_t total_physical, std::uint64_t total_virtual) {
  // The cap is 512 MiB from 2.5 GiB of address space upward, else 256 MiB. With 2 GiB of memory
  // and the larger cap, an eighth gives 256 MiB; with 512 MiB of memory, 64 MiB is raised to 128
  // MiB. The result stays within 512 MiB and so fits the signed return type.
  const std::uint64_t cap = total_virtual >= 0xA0000000ull ? 0x20000000ull : 0x10000000ull;
  std::uint64_t budget = std::min(cap, total_physical / 8);
  if (budget < 0x8000000ull) budget = 0x8000000ull;
  return static_cast<std::int32_t>(budget);
}

SharedGlobalBlock DecodeImageWIC(const void* bytes, DWORD count) {
  const DeviceLockScope lock;
  IWICImagingFactory* const factory = FactoryLocked(TheCache());
  if (!factory || !bytes || count == 0) return {};
  HGLOBAL block = nullptr;
  if (FAILED(factory->TranscodeToBmp(bytes, count, &block)) || !block) return {};
  // The deleter travels with the shared pointer, so whichever holder is last frees the block,
  // inside or outside the lock.
  return SharedGlobalBlock(block, [](void* b) { GlobalFree(b); });
}

IWICImagingFactory* GetImagingFactory() {
  // Reads the factory without creating it, so a decode must have run first.
  IWICImagingFactory* const factory = TheCache().factory;
  if (!factory) _com_issue_error(E_POINTER);
  return factory;
}

void ReleaseImagingFactory() {
  const DeviceLockScope lock;
  Cache& cache = TheCache();
  if (cache.factory_state != FactoryState::kCreated) return;
  cache.factory->Release();
  cache.factory = nullptr;
  cache.factory_state = FactoryState::kNotTried;
}

ImageBytes ImageBytesCache(const LocalizedPath& path, DWORD* byte_count) {
  *byte_count = 0;
  const DeviceLockScope lock;
  Cache& cache = TheCache();
  std::u16string key = LowerKey(path.text());
  if (const auto hit = cache.entries.find(key); hit != cache.entries.end()) {
    hit->second.last_use = GetHighResolutionTime();
    *byte_count = static_cast<DWORD>(GlobalSize(hit->second.block.get()));
    // The size comes from GlobalSize, as it does after a miss, so both paths report the same count
    // for a block.
    return ImageBytes(hit->second.block, *byte_count);
  }
  DWORD size = 0;
  BYTE* const raw = LoadFile(path, &size, 0);
  if (!raw) return {};
  SharedGlobalBlock block = DecodeImageWIC(raw, size);
  if (!block) {
    *byte_count = size;
    // The raw buffer passes to the result, which frees it with LocalFree. It isn't cached, so the
    // next request reads the file and tries to transcode it again.
    return ImageBytes(raw, size);
  }
  LocalFree(raw);
  const std::int32_t block_size = BlockSize(block);
  // Room is made before the insert, so the new entry can't be chosen for eviction.
  EvictFor(cache, block_size);
  cache.entries[std::move(key)] = Entry{block, GetHighResolutionTime()};
  cache.used += block_size;
  *byte_count = static_cast<DWORD>(block_size);
  return ImageBytes(std::move(block), *byte_count);
}

void ClearImageBytesCache() {
  const DeviceLockScope lock;
  Cache& cache = TheCache();
  cache.entries.clear();
  cache.used = 0;
}

namespace device::test {
void SetImageCacheBudget(std::int32_t bytes) {
  const DeviceLockScope lock;
  TheCache().budget = bytes > 0 ? bytes : MachineBudget();
}
std::int32_t ImageCacheBudget() { return TheCache().budget; }
std::int32_t ImageCacheUsedBytes() { return TheCache().used; }
int ImageCacheEntries() { return static_cast<int>(TheCache().entries.size()); }
bool ImageCacheHolds(const char16_t* path) {
  const DeviceLockScope lock;
  return TheCache().entries.count(LowerKey(platform::ToU16(path))) != 0;
}
// Unlike ReleaseImagingFactory, this also clears a failed state, so the next decode tries to
// create the factory again.
void ResetImagingFactory() {
  const DeviceLockScope lock;
  Cache& cache = TheCache();
  if (cache.factory) cache.factory->Release();
  cache.factory = nullptr;
  cache.factory_state = FactoryState::kNotTried;
}
}  // namespace device::test
}  // namespace tovrane
