// The camp system: its construction in order, its end, the listeners and descriptions, and the
// start of the "Camp" process.
#include "camp/system/system.h"

#include <utility>

#include "app/process/process.h"
#include "camp/facilities/facilitator.h"
#include "camp/menu/menu_node.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/process_advancer.h"
#include "camp/system/sysmenu_care.h"
#include "core/node/pre_shared.h"
#include "core/process/adapters.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/camp_io.h"
#include "effect/runtime/effect_table.h"

namespace tovrane::camp {
namespace {

std::weak_ptr<system_t>& current_system() {
  static std::weak_ptr<system_t> current;
  return current;
}

status_panel_refresh_t& status_refresh() {
  static status_panel_refresh_t refresh;
  return refresh;
}

}  // namespace

void set_status_panel_refresh(status_panel_refresh_t refresh) { status_refresh() = std::move(refresh); }

system_t::system_t(const std::weak_ptr<system_t>& self, std::shared_ptr<facilitator_t> facility_in,
                   std::shared_ptr<io_t> io_in)
    : core::core_t(self) {
  current_system() = self;
  facility = std::move(facility_in);
  io = std::move(io_in);
  io_view = io.get();
  facility_view = facility.get();
  if (facility) {
    status_panel = facility->make_status_panel(*this);
    amount_panel = facility->make_amount_panel(*this);
    balloon_panel = facility->make_balloon_panel(*this);
  }
  set_see_through(true);
  if (auto* const bridge = dynamic_cast<camp_io_t*>(io_view)) bridge->system = this;
  keep_behind_moving();
  keep_list().push_back(std::make_shared<sysmenu_care_t>());
  if (status_panel && status_refresh()) status_refresh()(*status_panel);
  if (!facility || !facility->activate(*this)) PlaySoundEffect(u"se003");
  // The key that opened the camp must not act in it.
  refresh_input();
}

system_t::~system_t() {
  if (effects_used) ClearAllEffects();
  switch_player_listeners.clear();
  balloon_panel.reset();
  amount_panel.reset();
  status_panel.reset();
  // A bridge that outlives the camp must not reach it any more.
  if (auto* const bridge = dynamic_cast<camp_io_t*>(io_view); bridge && bridge->system == this) {
    bridge->holder.reset();
    bridge->system = nullptr;
  }
  facility.reset();
  io.reset();
}

void system_t::keep_behind_moving() {
  const char* name = nullptr;
  bool story_scene = false;
  if (facility && facility->over_script) {
    name = "Script";
    story_scene = true;
  } else if (facility && !facility->own_background) {
    name = "Battle";
  }
  if (!name || ProcessStack().empty()) return;
  CProcess* const behind = FindProcess(name);
  if (!behind) return;
  const std::shared_ptr<process_advancer_t> advancer = make_process_advancer(behind, story_scene);
  advance_list().add(advancer);
  suicider::adopt(holder_list(), advancer);
}

void system_t::notify_switch_player(const std::int32_t player) {
  for (std::size_t i = 0; i < switch_player_listeners.size();) {
    const std::shared_ptr<on_switch_player_t> listener = switch_player_listeners[i].lock();
    if (!listener) {
      switch_player_listeners.erase(switch_player_listeners.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    listener->on_switch(player);
    ++i;
  }
}

void system_t::add_description(std::vector<std::shared_ptr<void>>& shown, const description_request_t& request) {
  if (request.panel) shown.push_back(request.panel);
  // While the list holds the pair, the balloon's backdrop is blurred and dimmed.
  if (request.balloon_wanted && balloon_panel) shown.push_back(balloon_panel->make_parts(1));
}

std::shared_ptr<system_t> make_camp_system_shared(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> facility) {
  return pre_shared::make<system_t>(std::move(facility), std::move(io));
}

std::shared_ptr<system_t> current_camp_system() { return current_system().lock(); }

int start_camp_process(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> facility) {
  // The slot never holds a camp that has ended (its body clears the slot when it ends), so a
  // refused start has no reference to drop and leaves the running camp as it is.
  return process::start_immediate(
      [io = std::move(io), facility = std::move(facility)]() mutable -> std::shared_ptr<core::core_t> {
        std::shared_ptr<system_t> system = make_camp_system_shared(std::move(io), std::move(facility));
        current_system() = system;
        return system;
      });
}

}  // namespace tovrane::camp
