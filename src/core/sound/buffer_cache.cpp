// The buffer cache; no sound is cached yet.
#include "core/sound/buffer_cache.h"

namespace tovrane::sound {

bool buffer_cache_is_empty() { return true; }
void empty_buffer_cache() {}

}  // namespace tovrane::sound
