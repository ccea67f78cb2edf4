// The sound player's name-keyed cache of decoded sounds.
#pragma once

#include <cstddef>

namespace tovrane::sound {

bool buffer_cache_is_empty();
std::size_t buffer_cache_size();
// Empties the whole cache and the speaker priority table (settings changed, master data
// reloaded), under the cache lock.
void empty_buffer_cache();

}  // namespace tovrane::sound
