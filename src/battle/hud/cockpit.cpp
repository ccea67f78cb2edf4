// The cockpit's life, its drawer set-up, the ally panel lookups, the captions, the darkness
// requests and the time stop's late joiners; the presentation's calls into it; its recorder.
#include "battle/hud/cockpit.h"

#include <optional>
#include <utility>

#include "battle/hud/darkness.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "gui/widget/frame_boxes.h"

namespace tovrane::Interface {
namespace {

// Not owned: a recorder enters itself here on construction, and null turns recording off.
test::RecordCockpitCalls* cockpit_recorder = nullptr;

// The holder list test rejects a panel that somebody still references although it has already left
// its list. Stale entries are skipped, not erased, which lets the const lookups use this.
std::shared_ptr<vl_drawer_t> live_filed_panel(const std::map<std::int32_t, std::weak_ptr<vl_drawer_t>>& map,
                                              const std::int32_t key) {
  if (key == 0) return nullptr;
  const auto found = map.find(key);
  if (found == map.end()) return nullptr;
  std::shared_ptr<vl_drawer_t> panel = found->second.lock();
  if (!panel || panel->holder_list() == nullptr) return nullptr;
  return panel;
}

}  // namespace

void record_cockpit_call(std::string call) {
  if (cockpit_recorder) cockpit_recorder->calls.push_back(std::move(call));
}

// The radar is made in the initialiser list, so whatever it records comes before "made". The
// presentation's `core` must already be set at this point.
cockpit_t::cockpit_t(implement_t& presentation)
    : owner(&presentation), core(presentation.core), radar(make_radar(presentation)) {
  widget::frame_variant_switch = 1;  // the battle's menus stand on the blurred backdrop
  record_cockpit_call("made");
}

cockpit_t::~cockpit_t() { record_cockpit_call("gone"); }

// Each new drawer is built before the assignment lets go of the old one, so on a repeated set-up
// both exist for a moment.
void cockpit_t::set_up_drawers(const std::int32_t actor_id, const std::int32_t level, const hud_figures_t& current,
                               const hud_figures_t& maximum, const std::int32_t floor_number) {
  pc_drawer = make_pc_drawer(*core, actor_id, level, true, current.hp, maximum.hp);
  mp_drawer = make_mp_drawer(*core, current.mp, maximum.mp, true);
  tp_drawer = make_tp_drawer(*core, current.tp, maximum.tp, true);
  floor_drawer = make_floor_drawer(*core, floor_number, true);
  captions[0] = make_caption_drawer(*core, false);
  captions[1] = make_caption_drawer(*core, true);
}

std::shared_ptr<vl_drawer_t> cockpit_t::find_valet(const std::int32_t unit) const {
  return live_filed_panel(valets, unit);
}

std::shared_ptr<vl_drawer_t> cockpit_t::find_valet_by_key(const std::int32_t key) const {
  return live_filed_panel(valet_keys, key);
}

void cockpit_t::show_caption(std::shared_ptr<const wstring_t> first_line, std::shared_ptr<const wstring_t> second_line,
                             const std::shared_ptr<const void>& keeper, const bool instant) {
  // This must come before the push below, which moves `first_line` away.
  if (instant && captions[0]) captions[0]->remove_caption(first_line);
  const std::shared_ptr<caption_drawer_t>& drawer = captions[instant ? 1 : 0];
  // Until `set_up_drawers` has run there are no banners, and a caption is dropped.
  if (!drawer) return;
  drawer->push_caption(std::move(first_line), std::move(second_line), keeper, instant);
}

void cockpit_t::request_darkness(const float level, const std::int32_t requester) {
  if (level > 0.0f) {
    if (!dark_requests) dark_requests = std::make_unique<std::unordered_map<std::int32_t, float>>();
    (*dark_requests)[requester] = level;
  } else if (dark_requests) {  // withdrawn (a NaN level too: it never counts as a level)
    dark_requests->erase(requester);
    if (dark_requests->empty()) dark_requests.reset();
  }
  std::optional<float> greatest;
  if (dark_requests) {
    for (const auto& [key, value] : *dark_requests)
      if (!greatest || value > *greatest) greatest = value;
  }
  // The old darkness is released, not destroyed, so it fades out by itself while its successor
  // fades in. This happens on each call, also when the greatest level has not changed.
  if (const std::shared_ptr<dark_t> shown = darkness.lock()) shown->release();
  // `darkness` is a weak reference; the core's holder list keeps the object. With no level left it
  // goes on pointing at the released darkness while that fades.
  if (greatest && *greatest > 0.0f) darkness = make_dark(*owner, *greatest);
}

// The call is recorded before the checks, so it is written down even for a null actor or one that
// cannot be inverted.
void cockpit_t::join_time_stop(const std::shared_ptr<actor_t>& actor) {
  record_cockpit_call("join_time_stop");
  if (!actor || !actor->invertible) return;
  // The lock fails when no time stop is in force, and the actor is then left as it is.
  if (const std::shared_ptr<const void> holder = owner->time_stop.lock()) actor->invert(holder, true);
}

std::shared_ptr<cockpit_t> make_cockpit(implement_t& owner) { return std::make_shared<cockpit_t>(owner); }

void remove_unit_panel(cockpit_t& cockpit, const gameid::UNIT_ID unit) {
  cockpit.remove_unit_panel(static_cast<std::int32_t>(unit));
}

// An empty result means there is no radar, which keeps that case apart from a mode of 0.
std::optional<std::int32_t> radar_mode(const cockpit_t& cockpit) {
  if (!cockpit.radar) return std::nullopt;
  return cockpit.radar->mode();
}

// Without a radar the request is ignored; unlike `rebuild_radar`, this does not make one.
void switch_radar_mode(cockpit_t& cockpit, const std::int32_t mode) {
  if (cockpit.radar) cockpit.radar->rebuild(mode);
}

namespace test {

// The newest recorder replaces an earlier one, which receives nothing from then on.
RecordCockpitCalls::RecordCockpitCalls() { cockpit_recorder = this; }
RecordCockpitCalls::~RecordCockpitCalls() {
  // An older recorder that dies must not switch off a newer one. When the current one dies,
  // recording stops, even if an older one still lives.
  if (cockpit_recorder == this) cockpit_recorder = nullptr;
}

}  // namespace test
}  // namespace tovrane::Interface
