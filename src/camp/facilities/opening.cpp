// Opening the camp from a script or from the dungeon menu.
#include "camp/facilities/opening.h"

#include <utility>

#include "battle/bridge/io.h"
#include "battle/visit/system_services.h"
#include "camp/system/system.h"
#include "core/process/adapters.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/camp_io.h"
#include "gui/widget/frame_boxes.h"

namespace tovrane::camp {
namespace {

// Null comes back when no process body runs, when its core has already gone, or when that core is
// not a camp system; the cast of an empty pointer is harmless.
std::shared_ptr<system_t> running_camp_system() {
  const process::immediate::process_t& owner = process::immediate::owner();
  if (!owner.body) return nullptr;
  const std::weak_ptr<core::core_t> core = owner.body->core;
  return std::dynamic_pointer_cast<system_t>(core.lock());
}

}  // namespace

// A script's camp gets 1 in `opened_by_script`, `own_background` and `over_script`; a dungeon camp
// gets 0 in all three.
std::shared_ptr<camp_t> make_camp(const bool from_dungeon) {
  auto camp = std::make_shared<camp_t>();
  camp->set_opened_by_script(!from_dungeon);
  camp->over_script = from_dungeon ? 0 : 1;
  widget::frame_variant_switch = 1;
  return camp;
}

std::shared_ptr<shop_t> make_shop(const std::int32_t mode, const std::vector<std::int32_t>& numbers) {
  return std::make_shared<shop_t>(mode, numbers);
}

// `battle::make_io` is asked first, and its null answer selects the camp's own bridge. A start
// result of 0 or less counts as refused.
bool open_camp(std::shared_ptr<facilitator_t> facility) {
  std::shared_ptr<io_t> io = battle::make_io();
  if (!io) io = std::make_shared<camp_io_t>();
  return start_camp_process(std::move(io), std::move(facility)) > 0;
}

bool open_barn(const std::optional<wstring_t>& name) {
  return open_camp(std::make_shared<barn_t>(name.value_or(wstring_t{})));
}

std::shared_ptr<system_t> open_camp_from_dungeon(std::shared_ptr<io_t> io, const std::int32_t kind,
                                                 const std::int32_t argument) {
  if (kind == 1) {
    start_camp_process(std::move(io), make_camp(true));
  } else if (kind == 10) {
    start_camp_process(std::move(io), std::make_shared<shortcut_t>(argument));
  } else {
    PlaySoundEffect(u"se003");
    // Leaving here keeps an unknown kind from answering with a camp that happens to be running
    // already.
    return nullptr;
  }
  return running_camp_system();
}

void install_dungeon_camp_opening() {
  battle::visit::set_dungeon_camp_opener(
      [](const std::int32_t kind, const std::int32_t index, std::shared_ptr<io_t> bridge) -> std::weak_ptr<void const> {
        // The shared pointer turns into a weak one on return, so the caller does not keep the camp
        // system alive.
        return open_camp_from_dungeon(std::move(bridge), kind, index);
      });
}

}  // namespace tovrane::camp
