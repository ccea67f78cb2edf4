// The menus' sound effects as the tests tell them apart (header only: the frontend's and the
// shell's tests share it): "se001" to "se004" are written one to four tenths of a second long,
// and a sound is named by its length.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "device/sound/direct_sound.h"

namespace effect_sounds {

// The sounds started after the one numbered `last_id` (moved to the newest), oldest first:
// "se001" to "se004" by their lengths, "other" for the rest.
inline std::vector<std::string> StartedSince(long& last_id) {
  std::vector<std::pair<long, std::string>> found;
  {
    const tovrane::scoped_sound_lock hold;
    for (tovrane::DSSound* sound : tovrane::DirectSound::Get()->sounds()) {
      if (static_cast<long>(sound->id()) <= last_id) continue;
      double seconds = 0.0;
      sound->GetLength(&seconds);
      const int tenths = static_cast<int>(seconds * 10.0 + 0.5);
      found.emplace_back(static_cast<long>(sound->id()), tenths >= 1 && tenths <= 4 ? "se00" + std::to_string(tenths) : "other");
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const auto& [id, name] : found) {
    names.push_back(name);
    last_id = std::max(last_id, id);
  }
  return names;
}

}  // namespace effect_sounds
