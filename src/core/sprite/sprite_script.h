// The compiler of the animation scripts of sprite files: frame times ("s"), patterns of cells,
// events and sounds ("p"), and moves ("m"), turned into the command words that ISprite plays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/sprite/sprite_data.h"

namespace tovrane {

// Loads the named sound and answers its slot, or -1 when there is none (no item is written).
using SpriteSoundLoader = std::function<int(const std::string& name)>;

// Appends the commands of `script` to `out`, and counts the frames and their milliseconds into
// `animation`. An unrecognised character drops this script's commands but keeps the counts.
// False when a cell number reaches the control words or `out` would grow past `word_limit`:
// the file is refused then.
bool CompileSpriteScript(std::string_view script, bool is_3d, std::vector<std::uint16_t>& out, std::size_t word_limit,
                         SpriteAnimation& animation, const SpriteSoundLoader& load_sound);

}  // namespace tovrane
