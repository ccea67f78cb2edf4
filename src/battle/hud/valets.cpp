// The ally column: panels added, filed under their feed keys, removed, and laid out under the
// party member's panel with the DP gauge at its head, once per frame at most.
#include "battle/hud/valets.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/hud/cockpit.h"
#include "core/scene/core.h"

namespace tovrane::Interface {
namespace {

// Keeps the ally column through two maps of weak references, one from unit to panel and one from
// feed key to panel. Adding, filing and removing change the maps and then ask for a relocation
// instead of moving the column themselves. Requests share one pending relocater, and its removal
// calls relocate_valets, which sorts the living panels, shows or hides the DP gauge and gives each
// panel its slot. A panel being removed leaves the maps at once while it still moves out of view.
constexpr float kValetOutsideX = -300.0f;
// Put into the gauge's fade_clock when the column empties, so a panel that arrives before it runs
// out finds the gauge still standing and show() cancels the hide.
constexpr double kDpHideDelay = 0.1;

// Whether two weak references name the same panel, also once it has gone.
bool same_valet_panel(const std::weak_ptr<vl_drawer_t>& a, const std::weak_ptr<vl_drawer_t>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// One panel of the column as the layout orders it.
struct valet_place_t {
  // The slot as unsigned: the -1 of an unfiled panel becomes 0xFFFFFFFF and sorts behind the filed
  // ones with the same flag.
  std::uint32_t word;
  bool flag;
  std::int32_t unit;
  std::shared_ptr<vl_drawer_t> panel;
};

// Unflagged panels come first, then the lower slot, then the lower unit. Slots 2 and -1 without
// the flag and slot 0 with it are ordered 2, -1, 0.
bool valet_place_before(const valet_place_t& a, const valet_place_t& b) {
  if (a.flag != b.flag) return !a.flag;
  if (a.word != b.word) return a.word < b.word;
  if (a.unit != b.unit) return a.unit < b.unit;
  return std::less<const vl_drawer_t*>()(a.panel.get(), b.panel.get());
}

}  // namespace

void valet_relocater_t::advance(const advancer::state_t& /*state*/) { suicide(); }

void valet_relocater_t::on_drive() { suicide(); }

void valet_relocater_t::on_suicide(const bool owner_gone) {
  if (owner_gone || !pending) return;
  // Cleared before the layout runs, so one relocater cannot lay the column out twice.
  pending = false;
  if (const std::shared_ptr<cockpit_t> owner = cockpit.lock()) owner->relocate_valets(immediate);
}

void vl_drawer_t::place_valet_panel(const std::int32_t slot, const bool immediate) {
  if (!in_use || holder_list() == nullptr) return;
  // Rows are 26 apart: slot 1 stands at 78 and slot 2 at 104.
  const auto y = static_cast<float>(52.0 + 26.0 * slot);
  // A panel with a negative y is first put outside its own row at once, so that the move below
  // brings it in sideways and not diagonally across the column.
  if (position.y < 0.0f && !immediate) move_to(D3DXVECTOR2(kValetOutsideX, y), true, false);
  move_to(D3DXVECTOR2(0.0f, y), immediate, false);
  refresh_face();
  refresh_level();
  refresh_hp(true);
}

void cockpit_t::add_valet_panel(const std::int32_t unit, const std::int32_t level, const bool immediate,
                                const double hp, const double maximum_hp) {
  if (unit == 0) return;
  // A unit already shown has its figures updated in place and needs no relocation; a panel out of
  // use is not revived, and a new one takes over its entry.
  if (const std::shared_ptr<vl_drawer_t> shown = find_valet(unit); shown && shown->in_use) {
    shown->set_level(level);
    if (shown->set_hp(hp, maximum_hp, immediate)) shown->refresh_hp(false);
    return;
  }
  const std::shared_ptr<vl_drawer_t> panel = make_vl_drawer(*core, unit, level, hp, maximum_hp, true);
  suicider::adopt(core->holder_list(), panel);
  valets[unit] = panel;
  request_valet_relocation(immediate);
}

// `unit` works both ways: nonzero files that unit's panel under the key, while 0 unfiles the key
// and returns the unit of the panel it named, if that panel still lives.
void cockpit_t::file_valet_panel(const std::int32_t key, const slot_record_t slot, std::int32_t& unit,
                                 const bool immediate) {
  if (key == 0) return;
  if (unit == 0) {
    const auto filed = valet_keys.find(key);
    if (filed == valet_keys.end()) return;
    if (const std::shared_ptr<vl_drawer_t> panel = filed->second.lock()) {
      unit = panel->actor_id;
      panel->slot = -1;
      panel->slot_flag = false;
    }
    valet_keys.erase(filed);
    request_valet_relocation(immediate);
    return;
  }
  const auto found = valets.find(unit);
  if (found == valets.end()) return;
  const std::shared_ptr<vl_drawer_t> panel = found->second.lock();
  if (!panel || !panel->in_use || panel->holder_list() == nullptr) {
    valets.erase(found);
    return;
  }
  panel->slot = slot.word;
  panel->slot_flag = slot.flag;
  std::weak_ptr<vl_drawer_t>& entry = valet_keys[key];
  // Compared before the entry is overwritten, since afterwards the two would be equal.
  const bool changed = entry.lock() != panel;
  entry = panel;
  if (changed) request_valet_relocation(immediate);
}

void cockpit_t::remove_valet_panel(const std::int32_t key, const bool immediate) {
  // Unit 0 makes file_valet_panel unfile the key and report its unit; it stays 0 when the key is
  // unknown or its panel is gone, and then nothing is removed.
  std::int32_t unit = 0;
  file_valet_panel(key, slot_record_t{}, unit, immediate);
  if (unit != 0) remove_panel_of_unit(unit, immediate);
}

void cockpit_t::remove_unit_panel(const std::int32_t unit) {
  record_cockpit_call("remove_unit_panel " + std::to_string(unit));
  const std::shared_ptr<vl_drawer_t> panel = find_valet(unit);
  if (!panel) return;
  for (const auto& [key, filed] : valet_keys) {
    if (filed.lock() == panel) {
      remove_valet_panel(key, false);  // the first key filing it; the map changes, so stop here
      return;
    }
  }
  remove_panel_of_unit(unit, false);
}

void cockpit_t::remove_panel_of_unit(const std::int32_t unit, const bool immediate) {
  const auto found = valets.find(unit);
  if (found == valets.end()) return;
  const std::weak_ptr<vl_drawer_t> entry = found->second;
  if (const std::shared_ptr<vl_drawer_t> panel = entry.lock();
      panel && panel->in_use && panel->holder_list() != nullptr) {
    panel->in_use = false;
    // The y is kept, so the panel leaves along its own row.
    panel->move_to(D3DXVECTOR2(kValetOutsideX, panel->position.y), immediate, true);
  }
  // Compared by ownership and not by lock(): expired references all lock to null, so the keys of
  // other vanished panels would match too.
  std::erase_if(valet_keys, [&entry](const auto& filed) { return same_valet_panel(filed.second, entry); });
  valets.erase(found);
  request_valet_relocation(immediate);
}

void cockpit_t::request_valet_relocation(const bool immediate) {
  if (const std::shared_ptr<valet_relocater_t> pending = relocater.lock()) {
    // One immediate request makes the whole shared layout immediate; a later gliding request does
    // not undo it.
    if (immediate) pending->immediate = true;
    return;
  }
  const auto made = std::make_shared<valet_relocater_t>(weak_from_this(), immediate);
  core->advance_list().add(std::static_pointer_cast<advancer::node_t>(made));
  suicider::adopt(core->holder_list(), made);
  relocater = made;
}

void cockpit_t::relocate_valets(const bool immediate) {
  std::vector<valet_place_t> column;
  for (const auto& [unit, entry] : valets) {
    // The braces below are evaluated left to right, so the slot and flag are read before the panel
    // pointer is moved away.
    if (std::shared_ptr<vl_drawer_t> panel = entry.lock())
      column.push_back({static_cast<std::uint32_t>(panel->slot), panel->slot_flag, unit, std::move(panel)});
  }
  std::sort(column.begin(), column.end(), valet_place_before);
  std::shared_ptr<dp_drawer_t> dp = dp_drawer.lock();
  // With no panels left the gauge goes too. The delay starts only from the shown state (-1), so a
  // countdown already running is not restarted.
  if (column.empty()) {
    if (!dp) return;
    if (immediate) dp->hide(true);
    else if (dp->fade_clock < 0.0) dp->fade_clock = kDpHideDelay;  // it hides itself then
    return;
  }
  if (!dp || dp->holder_list() == nullptr) {
    dp = make_dp_drawer(*core, loss_ratio());
    suicider::adopt(core->holder_list(), dp);
    dp_drawer = dp;
    dp->show(immediate);
  } else if (dp->fade_clock >= 0.0) {
    dp->show(immediate);  // hidden, or a delayed hide pending
  }
  dp->set_dp(dp_value, false);
  // Slot 0 is left to the gauge, which stands at 50 above the first panel's 78.
  std::int32_t slot = 1;
  for (const valet_place_t& place : column) place.panel->place_valet_panel(slot++, immediate);
}

}  // namespace tovrane::Interface
