// The five speeds of automatic advance the message page offers: each a label ("system" text)
// and the pair of "MsgAutoInterval" and "MsgAutoUnit" it sets. Main thread only.
#pragma once

#include <cstdint>
#include <span>

namespace tovrane::shell {

struct AutoAdvancePreset {
  std::uint32_t label;  // "system" text
  std::int32_t interval;
  std::int32_t unit;
};

// The presets, slowest first (built once).
std::span<const AutoAdvancePreset> AutoAdvancePresets();
// The preset at the index, clamped into the list.
const AutoAdvancePreset& GetAutoAdvancePreset(int index);
// The first preset whose unit is not above "MsgAutoUnit"; else the one with unit 60; else the
// middle one.
int FindAutoAdvancePreset();

}  // namespace tovrane::shell
