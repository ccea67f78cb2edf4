/*
 * Builds a unit's on-screen figure from its record and keeps it in step with the battle. The actor
 * holds its own placement, facing and factors and copies them into the puppet when there is one,
 * so most calls also work without it. The drawn position is the sum of base_position and
 * footprint_offset; whoever changes either must recompute it. modify() swaps in another puppet and
 * carries the old one's state across, and the destructor leaves a residuum of the figure's last
 * measurements.
 */
#include "battle/presentation/actor/actor.h"

#include <algorithm>
#include <cmath>

#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/actor/hug.h"
#include "battle/presentation/actor/take_along.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/grid_types.h"
#include "core/scene/core.h"
#include "data/state/tables/lazy.h"
#include "data/random/xorshift.h"
#include "device/d3d/d3d_application.h"
#include "puppet/attachments/accessory.h"
#include "puppet/holders/model_holder.h"
#include "puppet/locaters/locater.h"

namespace tovrane::Interface {
namespace {

bool any_nan(const D3DXVECTOR3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

// The random facing of records that ask for one: 270° turned by up to 60° in steps of 10°.
float random_facing() {
  // One generator serves all actors. The draw is 0 to 12, so r - 6 runs from -6 to 6 and the
  // result from 210° to 330°.
  static Xorshift::xorshift_t<64> generator = Xorshift::xorshift_t<64>::seeded();
  const auto r = static_cast<std::int32_t>(generator.next() % 13u);
  return static_cast<float>(r - 6) * 0.17453292f + 4.712389f;
}

std::uint8_t colour_byte(const float channel) {
  // The negated test also catches NaN, whose conversion to an integer would be undefined. Above
  // it, 0.5 becomes 127.5 + 0.5 = 128.
  if (!(channel > 0.0f)) return 0;
  if (channel >= 1.0f) return 255;
  return static_cast<std::uint8_t>(channel * 255.0f + 0.5f);
}

D3DCOLOR packed_colour(const D3DCOLORVALUE& colour) {
  return D3DCOLOR_ARGB(colour_byte(colour.a), colour_byte(colour.r), colour_byte(colour.g), colour_byte(colour.b));
}

}  // namespace

unit_actor_init_t::unit_actor_init_t(const gameid::UNIT_ID unit, const std::int32_t presentation_id,
                                     const std::int32_t marker, const std::int32_t cell_x, const std::int32_t cell_y,
                                     const double shadow_param, const bool object_flag)
    : cell_x(cell_x), cell_y(cell_y) {
  this->unit = unit;
  this->presentation_id = presentation_id;
  this->marker = marker;
  this->shadow_param = shadow_param;
  this->object_flag = object_flag;
}

D3DXVECTOR3 cell_to_world(const std::int32_t cell_x, const std::int32_t cell_y) {
  return stratum::fpoint_to_world(stratum::grid_point_to_float({cell_x, cell_y}));
}

// place.info must not be null, as the initialisers already read it; place.facade may be null,
// which leaves the owner empty and the core null.
actor_t::actor_t(const std::weak_ptr<actor_t>& self, const actor_init_t& init, const actor_place_t& place)
    : puppet_option(place.puppet_option),
      shadow_param(init.shadow_param),
      owner(place.facade != nullptr ? place.facade->weak_from_this() : std::weak_ptr<implement_t>()),
      object_flag(init.object_flag),
      aura_params(init.aura.first, init.aura.second),
      presentation_id(init.presentation_id),
      info(place.info),
      init_scale(init.scale),
      scale(init.scale),
      facade(place.facade),
      unit(init.unit),
      footer_on_top(init.footer_on_top),
      footprint(init.footprint),
      is_unit(init.is_unit),
      invertible((place.info->flags() & 0x80u) == 0 && place.invert_flag) {
  const actorinf_t& record = *info;
  // A footprint of 1 gives no offset; a footprint of 3 gives (3 - 1) * 2.5 = 5, so the figure
  // stands 5 along x and -5 along z from its base.
  const float spread = static_cast<float>(footprint - 1) * 2.5f;
  footprint_offset = D3DXVECTOR3(spread, 0.0f, -spread);
  position = base_position + footprint_offset;
  marker_state.initial = init.marker;
  // Flag 0x10 forces marker 3, while the requested marker stays in `initial`, which modify() falls
  // back on when it is passed 0.
  marker_state.marker = (record.flags() & 0x10u) != 0 ? 3 : init.marker;
  marker_state.registered = marker_state.marker == 13;
  marker_state.unit = unit;
  marker_state.actor = self;
  core::core_t* const core = facade != nullptr ? facade->core : nullptr;

  actor_puppet_t loaded = load_actor_puppet(core, record, invertible, init.scale, init.opacity, puppet_option, true);
  puppet = std::move(loaded.puppet);
  opacity_factor = std::move(loaded.opacity);
  // Kept apart from the holder's facing because turn_to() adds it to each angle and
  // actor_snapshot() takes it off again.
  if ((record.flags() & 0x08u) != 0) facing = random_facing();

  // A unit whose puppet could not be made still stands, answers and leaves its residuum.
  if (puppet) {
    puppet::implement_t& figure = *puppet->get();
    std::string start = record.start_anime();
    if (!start.empty()) {
      string_t key(start.c_str());
      basic_string_t_make_upper(key);
      resident_keep.push_back(figure.set_anime(key, nullptr, start_anime_priority, true, false, -1, false));
    }
    // One NaN component rejects the whole position, and the base then keeps the value it had.
    if (!any_nan(place.position)) {
      base_position = place.position;
      position = base_position + footprint_offset;
      figure.base_position = position;
    }
    if (puppet::holder_t* const holder = figure.holder()) {
      // A NaN facing means none was asked for; the holder's own facing is then replaced only if
      // the record drew a random one.
      if (!std::isnan(place.facing)) {
        holder->facing = facing + place.facing;
      } else if (facing != 0.0f) {
        holder->facing = facing;
      }
    }
    figure.offset = D3DXVECTOR3(0.0f, record.anchor_height() * init.scale, record.anchor_depth());
    figure.holder_parameter = 0.01f;
    figure.set_pull(record.extent(), 1.0f);
    install_lighting();
    apply_shadow();
    // Read after the facing has been applied, so the rest yaw includes the placement's angle and
    // the random turn.
    if (puppet::holder_t* const holder = figure.holder()) {
      rest_yaw = holder->facing;
      rest_tilt = holder->facing_offset;
      holder->set_option(true);
    }
  } else if (!any_nan(place.position)) {
    base_position = place.position;
    position = base_position + footprint_offset;
  }

  // The weak self is not published until construction ends: the auras and the bob are given it.
  if (init.aura.kind != 0) place_aura(self, core, init.aura, true);
  // These flags add kinds 1, 3 and 4 to whatever kind was requested, with the two parameters of
  // init.aura even when its own kind is 0.
  if ((record.flags() & 0x01u) != 0) place_aura(self, core, {1, aura_params.first, aura_params.second}, true);
  if ((record.flags() & 0x20u) != 0) place_aura(self, core, {3, aura_params.first, aura_params.second}, true);
  if ((record.flags() & 0x40u) != 0) place_aura(self, core, {4, aura_params.first, aura_params.second}, true);
  if ((record.flags() & 0x04u) != 0) start_floating(core, self);
  set_cell(place.cell_x, place.cell_y);
}

actor_t::~actor_t() {
  // The hug ends first, while this actor and its puppet are still whole.
  if (const std::shared_ptr<hug_t> running = current_hug.lock()) running->end(false);
  // Has to run before the puppet goes, since scale and top are read from it. The weak owner covers
  // an actor that outlives its facade.
  if (const std::shared_ptr<implement_t> alive = owner.lock()) record_residuum(*alive->residua, unit, *this);
  while (!resident_keep.empty()) resident_keep.pop_back();
  // The render callback captures a raw `this`, so it is detached before the members are destroyed.
  if (puppet) puppet->set_render_callback({});
}

// The reference leads to storage that the next call rewrites; copy the pair to keep a value.
// Without a puppet it is 1 by 1.
const std::pair<float, float>& actor_t::get_scale() const {
  static thread_local std::pair<float, float> unscaled{1.0f, 1.0f};
  if (!puppet) return unscaled;
  scale_view_ = {puppet->get()->horizontal_scale, puppet->get()->vertical_scale};
  return scale_view_;
}

// A record width of 2 at scale 1.5 and size ratio 1 gives 2 * 5 * 1.5 = 15. A NaN width gives a
// plain 5, with no scale applied.
float actor_t::get_width() const {
  const float width = info->width();
  if (std::isnan(width)) return 5.0f;
  return width * 5.0f * get_scale().first * size_ratio;
}

float actor_t::get_height() const {
  const float height = info->height();
  if (std::isnan(height)) return 1.0f;
  return get_scale().second * height * size_ratio;
}

float actor_t::get_top() const { return puppet ? puppet->get()->pull() : 0.0f; }

// True for the hugger alone; the held figure answers false, and so does an actor whose hug has
// expired.
bool actor_t::is_hugging() const {
  const std::shared_ptr<hug_t> running = current_hug.lock();
  return running && running->hugger == this;
}

void actor_t::set_base_position(const D3DXVECTOR3& base) {
  if (base == base_position) return;
  if (base.y != base_position.y) {
    // Fades the figure out with height: y = 10 or lower gives full opacity and drops the factor, y
    // = 20 gives 0.5, and y = 30 or higher gives 0 through the clamp.
    const double t = 1.0 - ((static_cast<double>(base.y) - 10.0) / 20.0) * 1.0;
    if (t >= 1.0) {
      height_fade.reset();
    } else {
      if (!height_fade) height_fade = push_opacity_factor(1.0);
      *height_fade = std::clamp(t, 0.0, 1.0);
    }
  }
  base_position = base;
  position = base_position + footprint_offset;
  // A hugger's own position is still updated, but its puppet is not moved from here.
  if (!is_hugging() && puppet) puppet->get()->base_position = position;
  if (mover) *mover = true;
}

bool actor_t::keeps_orientation() const {
  // Flag 0x08 is the one that drew the random facing at construction; turning such a figure would
  // undo it.
  return (info != nullptr && (info->flags() & 0x08u) != 0) || is_hugging();
}

void actor_t::turn_to(const float angle) {
  if (std::isnan(angle)) return;
  // Stored before the check below, so an angle given to a figure that may not turn, or has no
  // puppet, is still remembered.
  rest_yaw = angle;
  if (keeps_orientation() || !puppet) return;
  if (puppet::holder_t* const holder = puppet->get()->holder()) holder->facing = angle + facing;
}

// Serves callers that changed footprint_offset, such as the floating motion; unlike
// set_base_position() it leaves the height fade and the mover flag alone.
void actor_t::update_position() {
  position = base_position + footprint_offset;
  if (!is_hugging() && puppet) puppet->get()->base_position = position;
}

// The list holds weak pointers: the caller owns the factor, and a value written to it later, or
// its release, shows at the next apply_scale_factors(). A factor of 1 cannot change the product,
// so it needs no pass now.
std::shared_ptr<float> actor_t::push_scale_factor(const float initial) {
  auto factor = std::make_shared<float>(initial);
  scale_factors.push_back(factor);
  if (initial != 1.0f) apply_scale_factors();
  return factor;
}

void actor_t::apply_scale_factors() {
  float product = base_scale_factor;
  // Multiplies and prunes in one pass, which works because the predicate runs once per entry. A
  // base of 1 with live factors 0.5 and 1.2 gives 0.6; expired entries are removed even when there
  // is no puppet.
  std::erase_if(scale_factors, [&product](const std::weak_ptr<float>& entry) {
    const std::shared_ptr<float> factor = entry.lock();
    if (!factor) return true;
    product *= *factor;
    return false;
  });
  if (!puppet) return;
  puppet->get()->horizontal_scale = product;
  puppet->get()->vertical_scale = product;
}

std::shared_ptr<double> actor_t::push_opacity_factor(const double initial) {
  // The factor made without a puppet affects nothing, but lets callers such as set_base_position()
  // write through the result.
  return puppet ? puppet->push_factor(initial) : std::make_shared<double>(initial);
}

void actor_t::set_motion(const std::int32_t code, const bool on, const bool restart) {
  if (!on) {
    if (motion_requests) motion_requests->erase(code);
    return;
  }
  if (!motion_requests) {
    motion_requests = std::make_unique<std::unordered_map<std::int32_t, std::shared_ptr<puppet::implement_t::passive_t>>>(8);
    motion_requests->max_load_factor(1.0f);
  }
  std::shared_ptr<puppet::implement_t::passive_t>& request = (*motion_requests)[code];
  // Dropping the held request first makes a restart pass the check below; otherwise a motion
  // already on is left as it is.
  if (restart) request.reset();
  if (request) return;
  pose_keep.clear();
  const motion_entry_t& motion = motion_code_name(code);
  // The empty request made without a puppet marks the code as on, so the next call returns early
  // just as it would with a figure.
  request = puppet ? puppet->set_anime(motion.name, code, true, false, motion.option, motion.fixed)
                   : std::make_shared<puppet::implement_t::passive_t>();
}

// The request is not entered in motion_requests, so set_motion() cannot switch it off; the caller
// holds the result.
std::shared_ptr<puppet::implement_t::passive_t> freeze_request_on(puppet::puppet_t* const puppet) {
  const motion_entry_t& motion = motion_code_name(motion_freeze);
  if (puppet == nullptr) return std::make_shared<puppet::implement_t::passive_t>();
  return puppet->set_anime(motion.name, motion_freeze, false, false, motion.option, motion.fixed);
}

std::shared_ptr<puppet::implement_t::passive_t> actor_t::make_freeze_request() {
  return freeze_request_on(puppet.get());
}

// With id and scale unchanged only the opacity is altered. Otherwise the new puppet is loaded and
// prepared beside the old one before the members change, so an unknown id or a failed load returns
// with the actor, its marker and its floating as they were.
void actor_t::modify(const std::int32_t new_id, const float new_scale, const float opacity, std::int32_t marker) {
  core::core_t* const core = facade != nullptr ? facade->core : nullptr;
  if (info != nullptr && new_id == presentation_id && new_scale == scale) {
    opacity_factor = opacity == 1.0f ? nullptr : push_opacity_factor(static_cast<double>(opacity));
  } else {
    std::array<bool, aura_kinds> occupied{};
    // Noted before the swap, so that the loop after it can switch the same kinds on or off for the
    // new figure.
    for (std::size_t kind = 0; kind < aura_kinds; ++kind) occupied[kind] = auras[kind] != nullptr;
    const actorinf_t* const record = find_actorinf(new_id);
    if (record == nullptr) return;
    actor_puppet_t loaded = load_actor_puppet(core, *record, invertible, new_scale, opacity, puppet_option, true);
    if (!loaded.puppet) return;
    stop_passive_reapply(stop_passive, *loaded.puppet);
    invert_reapply(invert_color, *loaded.puppet);
    puppet::implement_t& fresh = *loaded.puppet->get();
    if (puppet) {
      const puppet::implement_t& old = *puppet->get();
      fresh.base_position = old.base_position;
      fresh.offset = old.offset;
      if (old.holder() != nullptr && fresh.holder() != nullptr) {
        fresh.holder()->facing = old.holder()->facing;
        fresh.holder()->facing_offset = old.holder()->facing_offset;
        fresh.holder()->last_facing = std::numeric_limits<float>::max();  // forget the cached turn
      }
      fresh.holder_parameter = old.holder_parameter;
      fresh.set_pull(old.base_pull(), old.render_pull());
      for (std::size_t slot = 0; slot < old.accessory_count(); ++slot) {
        if (const puppet::implement_t::accessory_t* const accessory = old.accessory(static_cast<std::int32_t>(slot)))
          fresh.set_accessory(accessory->slot, accessory->model_name, accessory->animated);
      }
      // The factors must follow the figure: holders of those from push_opacity_factor() would
      // otherwise keep writing to a puppet that is no longer shown.
      fresh.add_colour_factors(puppet::lock_factors(old.colour_factors()));
      fresh.add_brightness_factors(puppet::lock_factors(old.brightness_factors()));
      fresh.add_opacity_factors(puppet::lock_factors(old.opacity_factors()));
      puppet->set_render_callback({});
    }
    opacity_factor = std::move(loaded.opacity);
    scale = new_scale;
    presentation_id = new_id;
    info = record;
    puppet = std::move(loaded.puppet);
    // Both work on the puppet and info members, so they have to follow the assignments above.
    install_lighting();
    apply_shadow();
    // Measured against the scale at construction, not the previous one: from 2 at first to 3 now
    // gives 1.5, which get_width() and get_height() multiply in.
    size_ratio = new_scale / init_scale;
    puppet->step_now(0.0);
    for (std::size_t kind = 0; kind < aura_kinds; ++kind)
      set_aura(core, {static_cast<std::int32_t>(kind), aura_params.first, aura_params.second}, occupied[kind]);
    rebind_auras();
  }
  // Reached by the opacity-only path too; with flag 0x04 each call replaces the floating object
  // with a new one.
  set_floating(core, (info->flags() & 0x04u) != 0);
  if (marker == 0) marker = marker_state.initial;
  marker_state.marker = marker;
  // Markers 1 to 6 leave the registration alone; any other value clears it and removes the unit's
  // entry from the facade's table.
  if (marker < 1 || marker > 6) {
    marker_state.registered = false;
    if (facade != nullptr) data::lazy_change(facade->markers).erase(static_cast<std::int32_t>(unit));
  }
}

void actor_t::set_floating(core::core_t* const core, const bool on) {
  if (!on) {
    floating.reset();
    return;
  }
  start_floating(core, weak_from_this());
}

// Takes the weak self as a parameter because weak_from_this() is still empty while the constructor
// runs.
void actor_t::start_floating(core::core_t* const core, const std::weak_ptr<actor_t>& self) {
  floating = std::make_shared<floating_t>(self);
  if (core != nullptr) core->advance_list().add(floating);
}

void actor_t::floating_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  const std::shared_ptr<actor_t> figure = actor.lock();
  // Time does not add up while the actor is frozen, so the motion resumes at the height where it
  // stopped.
  if (!figure || figure->is_frozen()) return;
  elapsed += state.delta;
  // The height runs from 0.1 at elapsed 0 to 2.1 at pi and back. Only y is written; x and z keep
  // the footprint's spread.
  figure->footprint_offset.y = static_cast<float>(1.0 - std::cos(elapsed) + 0.1);
  figure->update_position();
}

void actor_t::apply_shadow() {
  if (!puppet) return;
  // The depth is the negative of the one the constructor puts into the figure's offset.
  puppet->get()->make_shadow(D3DXVECTOR3(0.0f, 0.0f, -info->anchor_depth()), info->shadow_size(),
                             static_cast<float>(shadow_param));
}

void actor_t::install_lighting() {
  // The cast also yields null for a missing holder, so only figures held by a model get the
  // callback.
  if (!puppet || dynamic_cast<puppet::model_t*>(puppet->get()->holder()) == nullptr) return;
  puppet->set_render_callback([this](const puppet::render_callback_param_t& param) {
    light_model(param.before);
    return false;
  });
}

// Runs in pairs around a model's drawing: the call before switches the field's light off and sets
// its ambient colour, the call after undoes exactly what the two flags record.
bool actor_t::light_model(const bool before) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr || facade == nullptr) return false;
  if (before) {
    const field_lighting_t& lighting = facade->field_lighting;
    if (!lighting.enabled || lighting.light == -1) return false;
    BOOL enabled = FALSE;
    // A light that was already off is left out, or the call after would turn it on. The index is
    // saved so the same light is restored even if the field's lighting changes in between.
    if (SUCCEEDED(device->GetLightEnable(static_cast<DWORD>(lighting.light), &enabled)) && enabled) {
      light_index = lighting.light;
      light_switched = true;
      device->LightEnable(static_cast<DWORD>(lighting.light), FALSE);
    }
    DWORD ambient = 0;
    const D3DCOLOR wanted = packed_colour(lighting.ambient);
    if (SUCCEEDED(device->GetRenderState(D3DRS_AMBIENT, &ambient))) {
      saved_ambient = ambient;
      if (ambient != wanted) {
        ambient_switched = true;
        device->SetRenderState(D3DRS_AMBIENT, wanted);
      }
    }
    return false;
  }
  if (ambient_switched) {
    ambient_switched = false;
    device->SetRenderState(D3DRS_AMBIENT, saved_ambient);
  }
  if (light_switched) {
    light_switched = false;
    device->LightEnable(static_cast<DWORD>(light_index), TRUE);
  }
  return false;
}

actor_t::snapshot_t actor_snapshot(const actor_t& actor) {
  actor_t::snapshot_t snapshot{actor.base_position, actor.footprint_offset, 1.0f, 1.0f, actor.rest_yaw};
  if (!actor.puppet) return snapshot;
  const puppet::implement_t& figure = *actor.puppet->get();
  const float size = actor.info->size();
  // A size of 0 would divide by zero, so both scales stay 1. With a figure scale of 3, a
  // horizontal scale of 0.5 and a size of 2, scale_x is 0.75.
  if (size != 0.0f) {
    snapshot.scale_x = figure.scale() * figure.horizontal_scale / size;
    snapshot.scale_y = figure.scale() * figure.vertical_scale / size;
  }
  const bool rest = actor.keeps_orientation();
  // Without the random turn, the value can be passed to turn_to(), which adds it again. Figures
  // that keep their orientation report the rest yaw.
  if (!rest && figure.holder() != nullptr) snapshot.facing = figure.holder()->facing - actor.facing;
  return snapshot;
}

std::pair<std::map<gameid::UNIT_ID, residuum_t>::iterator, bool> record_residuum(
    std::map<gameid::UNIT_ID, residuum_t>& residua, const gameid::UNIT_ID unit, const action_informer_t& actor) {
  // The first residuum of a unit wins: a later one returns the existing entry and false. The lower
  // bound doubles as the insertion hint.
  const auto found = residua.lower_bound(unit);
  if (found != residua.end() && found->first == unit) return {found, false};
  residuum_t left(actor.get_info(), actor.get_position(), actor.get_base(), actor.get_scale(), actor.get_width(),
                  actor.get_height(), actor.get_init_scale(), actor.get_top());
  return {residua.emplace_hint(found, unit, left), true};
}

}  // namespace tovrane::Interface
