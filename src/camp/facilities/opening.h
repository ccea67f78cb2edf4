// Opening the camp: making a facility, choosing the data bridge (the running battle's during a
// dungeon visit, else a new camp bridge) and starting the one "Camp" process on it. The camp
// system itself is started by `start_camp_process` (camp/system/system.h). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "camp/facilities/facilitator.h"

namespace tovrane::camp {

// The camp facility; from the dungeon it keeps the battle moving behind it, from a script the
// story scene. Sets the widget menus' frame variant switch.
std::shared_ptr<camp_t> make_camp(bool from_dungeon);
std::shared_ptr<shop_t> make_shop(std::int32_t mode, const std::vector<std::int32_t>& numbers);
// Starts the camp on the facility; true when the "Camp" process was made. A refused facility is
// released before this returns.
bool open_camp(std::shared_ptr<facilitator_t> facility);
// The barn with a background picture (empty without a name).
bool open_barn(const std::optional<wstring_t>& name);
// The dungeon menu's opening: kind 1 the camp, 10 the shortcut board for `argument`; any other
// kind plays the refusal sound and opens nothing. Answers the camp system of the running "Camp"
// process (the one just started, or the one that refused the start), or null.
std::shared_ptr<system_t> open_camp_from_dungeon(std::shared_ptr<io_t> io, std::int32_t kind, std::int32_t argument);
// Lets the running battle's system services open the camp and the shortcut board through
// `open_camp_from_dungeon`; the start-up calls it once.
void install_dungeon_camp_opening();

}  // namespace tovrane::camp
