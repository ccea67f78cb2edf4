// The automatic advance presets of the message page.
#include "shell/dialogs/settings/auto_advance_presets.h"

#include <algorithm>
#include <array>

#include "app/settings/settings_values.h"

namespace tovrane::shell {
namespace {
// Holds the fixed table of speeds, with units in falling order so that FindAutoAdvancePreset can
// take the first match as the nearest one at or below the setting.
constexpr std::array<AutoAdvancePreset, 5> kPresets{{
    {37, 2000, 100},
    {38, 1500, 80},
    {39, 1000, 60},
    {40, 700, 35},
    {41, 300, 10},
}};
constexpr std::int32_t kStandardUnit = 60;
}  // namespace

std::span<const AutoAdvancePreset> AutoAdvancePresets() { return kPresets; }

const AutoAdvancePreset& GetAutoAdvancePreset(int index) {
  return kPresets[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(kPresets.size()) - 1))];
}

int FindAutoAdvancePreset() {
  const std::int32_t unit = Settings().MsgAutoUnit;
  // A unit of 70 passes over 100 and 80 and gives index 2 (60). A unit of 5 matches nothing here
  // and falls through to the standard unit, also index 2.
  for (std::size_t i = 0; i < kPresets.size(); ++i)
    if (kPresets[i].unit <= unit) return static_cast<int>(i);
  for (std::size_t i = 0; i < kPresets.size(); ++i)
    if (kPresets[i].unit == kStandardUnit) return static_cast<int>(i);
  return static_cast<int>(kPresets.size() / 2);
}

}  // namespace tovrane::shell
