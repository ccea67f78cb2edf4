// The sound player's name-keyed cache of decoded sounds.
#pragma once

namespace tovrane::sound {

bool buffer_cache_is_empty();
// Empties the whole cache (settings changed, master data reloaded).
void empty_buffer_cache();

}  // namespace tovrane::sound
