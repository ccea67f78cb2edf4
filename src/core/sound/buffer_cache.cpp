// The buffer cache: decoding under the cache lock with the detailed log off, the least
// recently used entry out past 128 entries, and emptying.
#include "core/sound/buffer_cache.h"

#include <algorithm>
#include <cfloat>
#include <unordered_map>

#include "app/settings/volume_levels.h"
#include "core/sound/channel_volumes.h"
#include "core/sound/sound_buffer.h"
#include "core/sound/voice_table.h"
#include "device/sound/sound_decode.h"
#include "platform/kernel/sync.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/clock.h"
#include "tlib/sys/log.h"

namespace tovrane::sound {
namespace {

// Answers sound requests from a map of decoded buffers keyed by name, decoding and storing on a
// miss. A request holds the critical section from look-up to eviction, so a second thread asking
// for the same name waits for the first one's result. Eviction and emptying drop the cache's share
// of a buffer, and a caller that still holds one keeps it alive.
constexpr std::size_t kMostEntries = 128;
constexpr int kSoundFileKind = 8;
constexpr int kVoiceFileKind = 10;

struct entry_t {
  double last_use = 0.0;
  std::shared_ptr<buffer_t> buffer;
};

struct cache_t {
  cache_t() { InitializeCriticalSection(&lock); }
  ~cache_t() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::unordered_map<std::u16string, entry_t> entries;
};

cache_t& Cache() {
  static cache_t cache;
  return cache;
}

std::shared_ptr<buffer_t> Decode(const std::int32_t kind, const std::u16string& name, const std::uint8_t flag) {
  const LPCWSTR path =
      CreateFileName(ResourceFileNames, kind == kVoiceKind ? kVoiceFileKind : kSoundFileKind, name.c_str());
  const float gain = kind == kVoiceKind && voice_power() ? VoiceBoostFactor() : 1.0f;
  auto buffer = std::make_shared<buffer_t>();
  {
    // The inner block ends the silence as soon as the decoder returns, so the rest of the function
    // logs as usual.
    const ScopedLogSilence quiet;
    buffer->size = DecodeSoundFile(path, &buffer->format, &buffer->data, 0, gain);
  }
  if (buffer->size == 0) return nullptr;
  buffer->name = name;
  buffer->kind = kind;
  buffer->flag = flag;
  const DWORD rate = buffer->format.nAvgBytesPerSec;
  // 44100 Hz 16-bit stereo runs at 176400 bytes a second, so 352800 bytes last 2.0 seconds. A rate
  // of 0 cannot be divided by, and DBL_MIN keeps the duration above zero.
  buffer->duration = rate != 0 ? static_cast<double>(buffer->size) / rate : DBL_MIN;
  return buffer;
}

// The entry used least recently, never the one just stored.
void EvictLeastRecentlyUsed(std::unordered_map<std::u16string, entry_t>& entries, const std::u16string& kept) {
  auto oldest = entries.end();
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    if (entry->first == kept) continue;
    if (oldest == entries.end() || entry->second.last_use < oldest->second.last_use) oldest = entry;
  }
  if (oldest != entries.end()) entries.erase(oldest);
}

}  // namespace

scoped_cache_lock_t::scoped_cache_lock_t() { EnterCriticalSection(&Cache().lock); }
scoped_cache_lock_t::~scoped_cache_lock_t() { LeaveCriticalSection(&Cache().lock); }

std::shared_ptr<buffer_t> get_buffer(const std::int32_t kind, const std::u16string& name, const std::uint8_t flag) {
  if (name.empty()) return nullptr;
  const scoped_cache_lock_t hold;
  auto& entries = Cache().entries;
  // A new name gets an entry without a buffer here. If decoding fails it stays that way, and the
  // next request falls through to Decode again. The key is the name alone, so a hit ignores the
  // kind and flag asked for.
  entry_t& entry = entries[name];
  if (entry.buffer) {
    entry.last_use = GetHighResolutionTime();
    return entry.buffer;
  }
  std::shared_ptr<buffer_t> buffer = Decode(kind, name, flag);
  if (!buffer) return nullptr;
  entry.last_use = GetHighResolutionTime();
  entry.buffer = buffer;
  // Storing the 129th entry pushes one out and brings the count back to 128.
  if (entries.size() > kMostEntries) EvictLeastRecentlyUsed(entries, name);
  return buffer;
}

bool buffer_cache_is_empty() {
  const scoped_cache_lock_t hold;
  return Cache().entries.empty();
}

std::size_t buffer_cache_size() {
  const scoped_cache_lock_t hold;
  return Cache().entries.size();
}

void empty_buffer_cache() {
  const scoped_cache_lock_t hold;
  Cache().entries.clear();
  clear_speaker_priorities();
}

}  // namespace tovrane::sound
