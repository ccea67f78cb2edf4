// The sound player's name-keyed cache of decoded sounds.
#pragma once

#include <cstddef>

namespace tovrane::sound {

// Holds the cache lock (re-entrant), which also guards the speaker priority table.
class scoped_cache_lock_t {
 public:
  scoped_cache_lock_t();
  ~scoped_cache_lock_t();
  scoped_cache_lock_t(const scoped_cache_lock_t&) = delete;
  scoped_cache_lock_t& operator=(const scoped_cache_lock_t&) = delete;
};

bool buffer_cache_is_empty();
std::size_t buffer_cache_size();
// Empties the whole cache and the speaker priority table (settings changed, master data
// reloaded), under the cache lock.
void empty_buffer_cache();

}  // namespace tovrane::sound
