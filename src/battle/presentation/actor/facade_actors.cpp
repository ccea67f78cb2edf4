// The facade's work on its actors (`implement_t`, `interface_t`): adding and erasing them, the
// puppets read ahead for units that come later, and the questions about a unit's figure.
#include <cmath>
#include <limits>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/system/main.h"
#include "data/config/bt_config.h"
#include "puppet/definitions/anime.h"

namespace tovrane::Interface {
namespace {

// Radians per direction step: 6.2831855 × 0.125 is about 0.785, so direction 2 faces 1.571, a
// quarter turn.
constexpr float eighth_turn = 6.2831855f * 0.125f;

// Five zero timing values: what a unit without actor or animation answers.
const std::array<double, 5>& no_timing() {
  static const std::array<double, 5> zeros{};
  return zeros;
}

// The timeline's length as the battle waits for it. An animation whose last part plays until it
// is replaced (an attack that goes back to its stand loop) has no end: it counts as over where
// that part begins, since a wait for an endless length would hold the battle for ever.
double timed_length(const puppet::implement_t::anime_inf_t& anime) {
  // Searching from the back skips the endless parts at the tail. With starts at 0, 1.2 and
  // infinity the answer is 1.2; a timeline that is empty or has no finite start answers 0.
  for (auto at = anime.timeline.rbegin(); at != anime.timeline.rend(); ++at) {
    if (std::isfinite(at->first)) return at->first;
  }
  return 0.0;
}

// The order of the five values is fixed for the callers: the three prepared times, the length to
// wait for, then the hold flag as 1.0 or 0.0 so that it fits an array of doubles.
std::array<double, 5> timing_of(const puppet::implement_t::anime_inf_t& anime) {
  return {anime.prepared_l, anime.prepared_h, anime.prepared_d, timed_length(anime), anime.prepared_hold ? 1.0 : 0.0};
}

// The animation of `name` with its timeline built, or null.
puppet::implement_t::anime_inf_t* find_motion(const actor_t* actor, const string_t& name) {
  if (actor == nullptr || !actor->puppet || name.empty()) return nullptr;
  return actor->puppet->get()->find_anime(name, false);
}

}  // namespace

// Returns null, with nothing registered, for an empty init, UNIT_NONE, an unknown presentation id
// or an init that carries no cell. Otherwise the actor is built from the init and a place worked
// out here, then entered in the map and the lookup cache.
std::shared_ptr<actor_t> implement_t::add_actor(const std::shared_ptr<const actor_init_t>& init) {
  if (!init || init->unit == gameid::UNIT_NONE) return nullptr;
  const actorinf_t* const record = find_actorinf(init->presentation_id);
  if (record == nullptr) return nullptr;
  const auto* const on_cell = dynamic_cast<const unit_actor_init_t*>(init.get());
  if (on_cell == nullptr) return nullptr;
  actor_place_t place;
  place.facade = this;
  place.info = record;
  place.cell_x = on_cell->cell_x;
  place.cell_y = on_cell->cell_y;
  place.position = cell_to_world(on_cell->cell_x, on_cell->cell_y);
  // The cast turns a negative direction into a huge number, so one comparison checks the range 0
  // to 7. Anything outside it gets NaN as its facing instead of a wrong angle.
  place.facing = static_cast<std::uint32_t>(on_cell->direction) < 8u
                     ? static_cast<float>(on_cell->direction) * eighth_turn
                     : std::numeric_limits<float>::quiet_NaN();
  place.puppet_option = on_cell->puppet_option;
  place.invert_flag = on_cell->invert_flag;
  std::shared_ptr<actor_t> actor = pre_shared::make<actor_t>(*init, place);
  facade->join_time_stop(actor);
  if (actor) {
    ++generation;
    // An actor already registered for this unit loses the map's reference here.
    actors[init->unit] = actor;
    // The newest actor takes the first cache slot and the former one moves to the second. A blank
    // first slot is not moved, so it cannot push out a usable second one.
    if (cache_a.id != gameid::UNIT_NONE) cache_b = cache_a;
    cache_a = {init->unit, actor};
  }
  return actor;
}

void implement_t::erase_actor(const gameid::UNIT_ID id) {
  if (id == gameid::UNIT_NONE) return;
  const auto found = actors.find(id);
  if (found != actors.end()) {
    actor_t& actor = *found->second;
    // Others may still hold the actor once the map lets go of it. The factor of 0 is kept by the
    // actor itself, so its figure stays invisible for as long as it lives on.
    actor.resident_keep.push_back(actor.push_opacity_factor(0.0));
    // `actor` refers to what this entry holds and must not be used after this line.
    actors.erase(found);
  }
  // Blanking the id marks the slot as empty, which is also how `add_actor` recognises one. This
  // and the panel's removal happen even when the map had no such actor.
  if (cache_a.id == id) cache_a.id = gameid::UNIT_NONE;
  if (cache_b.id == id) cache_b.id = gameid::UNIT_NONE;
  remove_unit_panel(*cockpit, id);
}

// The caller must have created `preloads` first. The returned reference stays valid when more ids
// are added, because a `std::map` does not move its entries.
std::shared_ptr<void>& implement_t::preload_entry(const std::int32_t presentation_id) {
  std::shared_ptr<void>& entry = (*preloads)[presentation_id];
  // A puppet that could not be made leaves an empty entry behind, so the next request for the same
  // id tries to load it again.
  if (!entry) entry = make_preloaded_puppet(core, presentation_id);
  return entry;
}

std::shared_ptr<void> implement_t::presentation_preload(const std::int32_t presentation_id) {
  if (!preloads) preloads = std::make_unique<std::map<std::int32_t, std::shared_ptr<void>>>();
  return preload_entry(presentation_id);
}

void implement_t::presentation_preload_list(const std::vector<std::int32_t>& presentation_ids) {
  if (presentation_ids.empty()) return;
  if (!preloads) preloads = std::make_unique<std::map<std::int32_t, std::shared_ptr<void>>>();
  for (const std::int32_t id : presentation_ids) preload_entry(id);
}

// An unknown unit answers NaN in all three coordinates. NaN compares unequal even to itself, so
// test for it with `std::isnan`. For a known unit the reference points into the actor and is valid
// only while that actor lives.
const D3DXVECTOR3& implement_t::actor_position(const gameid::UNIT_ID id) {
  static const D3DXVECTOR3 nowhere(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::quiet_NaN());
  const std::shared_ptr<actor_t> actor = find_actor(id);
  return actor ? actor->position : nowhere;
}

// A live actor goes before what `residua` holds for the same unit. The pointer does not own what
// it points to.
const action_informer_t* implement_t::informer(const gameid::UNIT_ID id) {
  if (const std::shared_ptr<actor_t> actor = find_actor(id)) return actor.get();
  const auto left = residua->find(id);
  return left != residua->end() ? &left->second : nullptr;
}

// Measures come from the live or left-over figure if there is one, else from the unit's record and
// its presentation entry. When neither gives an answer, a default `metrics_t` is returned.
implement_t::metrics_t implement_t::actor_metrics(const gameid::UNIT_ID id) {
  if (const action_informer_t* const figure = informer(id))
    return {figure->get_init_scale(), figure->get_width(), figure->get_height(), true};
  const battle::unit_record_t* const unit = unit_record(id);
  if (unit == nullptr || unit->actor_id == gameid::RACE_ID{}) return {};
  const actorinf_t* const record = find_actorinf(static_cast<std::int32_t>(unit->actor_id));
  if (record == nullptr) return {};
  metrics_t metrics;
  metrics.scale = 1.0f;
  // The order matters: a unit with both kinds of status bits takes setting 118, and 117 is read
  // only when bit 0x04 of `status[1]` is clear.
  if ((unit->status[1] & 0x04u) != 0) {
    metrics.scale = btconfig_float(118, 1.0f);
  } else if ((unit->status[0] & 0x0Cu) != 0) {
    metrics.scale = btconfig_float(117, 1.0f);
  }
  // NaN in the record stands for a measure that is not given; width then counts as 5 and height as
  // 1.
  metrics.width = std::isnan(record->width()) ? 5.0f : record->width();
  metrics.height = std::isnan(record->height()) ? 1.0f : record->height();
  metrics.found = true;
  return metrics;
}

std::pair<float, float> interface_t::actor_size(const gameid::UNIT_ID unit, const float extra) const {
  const std::shared_ptr<actor_t> actor = impl->find_actor(unit);
  // `extra` is not added for a unit without actor, so the height is then 0 and not `extra`.
  if (!actor) return {0.0f, 0.0f};
  return {actor->get_width(), actor->get_height() + extra};
}

double interface_t::motion_length(const gameid::UNIT_ID unit, const string_t& name) const {
  // The local shared pointer keeps the actor alive while the raw animation pointer is read.
  const std::shared_ptr<actor_t> actor = impl->find_actor(unit);
  const puppet::implement_t::anime_inf_t* const anime = find_motion(actor.get(), name);
  return anime != nullptr ? timed_length(*anime) : 0.0;
}

double interface_t::motion_length_by_code(const gameid::UNIT_ID unit, const std::int32_t code) const {
  return motion_length(unit, motion_code_name(code).name);
}

std::array<double, 5> interface_t::motion_record(const gameid::UNIT_ID unit, const string_t& name) const {
  const std::shared_ptr<actor_t> actor = impl->find_actor(unit);
  const puppet::implement_t::anime_inf_t* const anime = find_motion(actor.get(), name);
  return anime != nullptr ? timing_of(*anime) : no_timing();
}

std::array<double, 5> interface_t::motion_record_of(const std::int32_t presentation_id, const string_t& name) const {
  // Loads a puppet of its own on each call, without looking in `preloads`, and lets it go on
  // return. A non-empty result has a puppet, so the dereference below needs no second test.
  const std::shared_ptr<actor_puppet_t> fresh = make_preloaded_puppet(core, presentation_id);
  if (!fresh || name.empty()) return no_timing();
  const puppet::implement_t::anime_inf_t* const anime = fresh->puppet->get()->find_anime(name, false);
  return anime != nullptr ? timing_of(*anime) : no_timing();
}

}  // namespace tovrane::Interface
