// The battle's section of a save: `system_t::write_section` writes the battle's state as one
// tagged-value object, and `system_t::restore_data` rebuilds a battle on a new system from it.
// The reader takes every element by position with its default, so a short array, a value of
// another kind or a missing key never stops a restore; ids are given anew and every saved
// reference is turned into the new id through the two id maps.
#include "battle/visit/battle_section.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "battle/hud/callbacks.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/report/status_compare.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_backup.h"
#include "battle/stratum/grid.h"
#include "battle/system/floor_loading.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_records.h"
#include "battle/unit/valet_unit.h"
#include "battle/visit/look_camera.h"
#include "core/graphic/camera.h"
#include "core/scene3d/has_3d.h"
#include "battle/logic/records/logic_types.h"
#include "data/info/floor_records.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/lazy.h"
#include "data/state/tables/value_stores.h"
#include "data/tagged_numbers.h"

namespace tovrane::battle {
namespace {

// Four little-endian bytes for each word of floor_seed. restore_data accepts the saved seeds only
// at exactly this length.
constexpr std::size_t seed_bytes = 16;
constexpr double stopped_fade_seconds = 0.5;

// ---- Writing ---------------------------------------------------------------------------------

void put_key(value_writer& writer, const char* key) { value_writer_put_string(writer, key, -1); }
void put_bool(value_writer& writer, const bool value) {
  value_writer_put_tag(writer, value ? tdl::type_true : tdl::type_false, 0);
}
void put_binary(value_writer& writer, const std::vector<std::uint8_t>& bytes) {
  value_writer_put_binary(writer, bytes.data(), bytes.data() + bytes.size());
}

// Writes the key, lets `fill` add the elements to a child writer and closes the child. The parent
// must not be written to from inside `fill`, because the array is still open until the close.
template <class Fill>
void put_array(value_writer& writer, const char* key, Fill&& fill) {
  put_key(writer, key);
  value_writer array = value_writer::make_child(writer, tdl::type_array);
  fill(array);
  array.close();
}

void put_alert(value_writer& writer, const char* key, const alert_state_t* state) {
  // No key is written for a missing state. read_alert turns the missing key back into null, so
  // absence survives the round trip.
  if (state == nullptr) return;
  put_array(writer, key, [&](value_writer& array) {
    data::tdl_write_signed(array, state->turns);
    data::tdl_write_float(array, state->interval_bonus);
    data::tdl_write_signed(array, state->count_bonus);
  });
}

// Weather in the low byte, flags in the next one: weather 3 with flags 2 gives 515. A missing
// weather gives 0, the same word as weather 0 without flags.
std::uint32_t weather_word(const floor_weather_t* weather) {
  return weather != nullptr ? std::uint32_t{weather->weather} | (std::uint32_t{weather->flags} << 8) : 0u;
}

// The signed ids of the valet units on the floor, as one tagged-value array.
std::vector<std::uint8_t> capture_marker(const system_t& system) {
  // Made as a root of its own, since the result is stored as a binary member and parsed separately
  // by read_marker_ids.
  value_writer array = value_writer::make_root(tdl::type_array, false);
  for (const auto& [id, unit] : system.units) {
    if (dynamic_cast<const unit::valet_unit_t*>(unit.get()) != nullptr) data::tdl_write_signed(array, id);
  }
  return value_writer_take(array);
}

// ---- Reading ---------------------------------------------------------------------------------

// The elements of an array member; none for a missing key or another kind.
const value_array* array_member(const value_node& section, const char* key) {
  const value_node* node = section.find(key);
  return node != nullptr ? node->array() : nullptr;
}

// Position `index` of an array read with its default.
struct positional_t {
  // Null stands for a missing member. at() then finds nothing and each reader returns its default,
  // so callers need no check of their own.
  const value_array* elements = nullptr;
  const value_node* at(std::size_t index) const {
    return elements != nullptr && index < elements->size() ? &(*elements)[index] : nullptr;
  }
  std::uint32_t u32(std::size_t index, std::uint32_t fallback) const {
    const value_node* node = at(index);
    return node != nullptr ? data::tdl_value_to_u32_or(*node, fallback) : fallback;
  }
  // A signed value; a bool reads as 0 or 1.
  std::int32_t i32(std::size_t index, std::int32_t fallback) const {
    const value_node* node = at(index);
    if (node == nullptr) return fallback;
    if (data::tdl_is_boolean(*node)) return data::tdl_type_of(*node) == tdl::type_true ? 1 : 0;
    return data::tdl_value_to_int_or(*node, fallback);
  }
  bool flag(std::size_t index, bool fallback) const {
    const value_node* node = at(index);
    return node != nullptr ? value_to_bool_or(*node, fallback) : fallback;
  }
  // A real-or-int value; a value that is not finite takes the default.
  float real(std::size_t index, float fallback) const {
    const value_node* node = at(index);
    if (node == nullptr) return fallback;
    const double value = value_to_double(*node, fallback);
    // The limit lies just under the largest float, so a finite double too large for the cast also
    // takes the default.
    return std::isfinite(value) && std::fabs(value) <= 3.0e38 ? static_cast<float>(value) : fallback;
  }
};

// A 64-bit unsigned scalar, or nothing.
std::optional<std::uint64_t> read_u64(const value_node* node) {
  if (node == nullptr || !node->is_scalar()) return std::nullopt;
  const value_node::scalar_view view = node->scalar();
  const value_read<std::uint64_t> read = value_to_u64(view.tag, view.end, node->table().get());
  return read.ok ? std::optional<std::uint64_t>(read.value) : std::nullopt;
}

// Without a readable state the generator keeps the one it already has.
void read_generator(const value_node& section, const char* key, Xorshift::xorshift_t<64>& generator) {
  if (const std::optional<std::uint64_t> state = read_u64(section.find(key))) generator.set_state(*state);
}

// The bytes of a binary member; empty for a missing key or another kind.
std::span<const std::uint8_t> binary_member(const value_node& section, const char* key) {
  const value_node* node = section.find(key);
  if (node == nullptr) return {};
  const auto [begin, end] = value_binary_range(*node);
  // The span borrows the bytes of the value, so the section must stay alive while it is used. The
  // pointer checks keep the length from becoming negative.
  if (begin == nullptr || end == nullptr || end < begin) return {};
  return {begin, end};
}

// An empty array counts as no state. A short one is completed by defaults: [4] gives 4 turns, an
// interval bonus of 1.0 and a count bonus of 0.
std::unique_ptr<alert_state_t> read_alert(const value_node& section, const char* key) {
  const positional_t values{array_member(section, key)};
  if (values.elements == nullptr || values.elements->empty()) return nullptr;
  return std::make_unique<alert_state_t>(alert_state_t{values.i32(0, 1), values.real(1, 1.0f), values.i32(2, 0)});
}

// The ids a tagged-value array of signed values holds (the "marker" bytes).
std::set<std::int32_t> read_marker_ids(std::span<const std::uint8_t> bytes) {
  std::set<std::int32_t> ids;
  const std::uint8_t* cursor = bytes.data();
  const value_node root = parse_value(cursor, bytes.data() + bytes.size(), false);
  const value_array* elements = root.array();
  if (elements == nullptr) return ids;
  for (const value_node& element : *elements) {
    std::int64_t id = 0;
    // Ids outside the 32-bit range are skipped, because cutting them down could yield the id of
    // another unit.
    if (data::tdl_read_int64(id, element) && id >= INT32_MIN && id <= INT32_MAX) ids.insert(static_cast<std::int32_t>(id));
  }
  return ids;
}

// Keeps both directions in step. If a section holds the same saved id twice, references follow the
// element read last.
void enter_ids(section_ids_t& ids, const std::int32_t saved, const std::int32_t made) {
  ids.saved_to_new[saved] = made;
  ids.new_to_saved[made] = saved;
}

// The camera of the 3D part the facade draws with on the middle of the cell, eye and target at
// once.
void place_camera_on_cell(system_t& system, const horizontal_t<int> cell) {
  core::has_3d_t::implement_t& part = visit::facade_scene(system).part();
  const D3DXVECTOR3 centre = stratum::fpoint_to_world(stratum::grid_point_to_float(cell));
  graphic::raw_camera_t* const camera = graphic::unshare_camera(part.context().camera);
  camera->target_x = centre.x;
  camera->target_y = centre.y;
  camera->target_z = centre.z;
  part.update_now();
}

// The player as the restore leaves it: its status computed, then its TP, its face and the
// passive states its conditions show.
void show_restored_player(system_t& system, unit::unit_t& player) {
  // Placed before the interface check, so the status cache is filled even when nothing is drawn.
  player.compute_status();
  if (!system.interface) return;
  const Interface::interface_t& facade = *system.interface;
  const auto figure = static_cast<gameid::UNIT_ID>(player.id);
  const logic::status_marks_t marks = logic::status_marks_of(player, {}, logic::held_condition_ids(player));
  facade.root()->push(facade.tp_figures(figure, unit::player_tp_now(), unit::player_tp_max(), true));
  facade.root()->push(Interface::make_change_face_callback(*facade.impl, figure, marks.face));
  for (const auto& [mark, on] : marks.marks) facade.root()->push(facade.set_passive(figure, mark, on, false));
}

// Every unit's and floor object's actor made again, in key order: a stopped unit faded out, the
// camera on the player and its actor refreshed, the holds posed, the watched units noted; under
// a time stop the scope refreshed and the fast-forward kept for the first drawn frame; the
// player's status, TP, face and passive states and, while the HUD is still to be built, the HUD
// with the loss and darkness overlays.
void rebuild_presentation(system_t& system, const bool time_stopped_at_save) {
  // Holds are only noted in the loop and posed after it. The holder may come before the held unit
  // in key order, and the pose needs both actors to exist.
  std::vector<std::pair<std::int32_t, std::int32_t>> hugs;  // {holder, held}
  for (const auto& [id, unit] : system.units) {
    const bool is_player = (unit->type & unit::type_bits::player) != 0;
    const system_t::node_ptr chain = is_player ? system.add_player_actor(*unit) : system.add_enemy_actor(*unit, false);
    if (is_player) place_camera_on_cell(system, {unit->area().left, unit->area().top});
    if (system.interface && chain) {
      const auto* npc = dynamic_cast<const unit::npc_unit_t*>(unit.get());
      // `hidden` belongs to the unit's saved state, but the new actor knows nothing of it, so it
      // is faded out here.
      if (npc != nullptr && unit->ai && unit->ai->hidden) {
        chain->push(system.interface->fade_in_out(static_cast<gameid::UNIT_ID>(id), false, false));
      }
      if (is_player && system.services != nullptr) {
        if (auto* player = dynamic_cast<unit::player_unit_t*>(unit.get())) system.services->update_player_actor(*player);
      }
    }
    if (unit->hold) {
      // The held reference is weak, and it points to the new unit only because relink has run
      // before. A hold whose partner is gone gets no pose.
      if (const std::shared_ptr<unit::unit_t> held = unit->hold->held.lock()) hugs.emplace_back(id, held->id);
    }
    if ((unit->type & unit::type_bits::leader) != 0) {
      system.note_death_motion(*unit);
      system.guarded_units.push_back(unit);
    }
  }
  if (system.interface && system.interface->impl) {
    for (const auto& [holder, held] : hugs) {
      system.interface->root()->push(Interface::make_begin_hug_callback(
          *system.interface->impl, static_cast<gameid::UNIT_ID>(holder), static_cast<gameid::UNIT_ID>(held), true));
    }
  }
  // Floor objects come after all units, in the order of the cell index.
  for (const unit::cell_entry& entry : system.cells.entries()) system.add_lower_actor(*entry.object, false);

  const std::shared_ptr<unit::unit_t> player = system.player();
  if (time_stopped_at_save && system.interface) {
    const Interface::interface_t* facade = system.interface.get();
    // The peephole the player's view holds is shown again over the stopped floor.
    if (player && player->pc && player->pc->scope_token) {
      const std::shared_ptr<unsigned int>& token = player->pc->scope_token;
      facade->root()->push(facade->scope(static_cast<std::int32_t>(*token), token, true));
    }
    // The slot may outlive the battle (the 3D part goes after the facade): a gone battle plays
    // nothing.
    const std::weak_ptr<core::core_t> alive = system.weak_from_this();
    // The raw pointer is used only after the weak one has been locked. `kept` then holds the
    // battle through the call.
    system_t* const battle = &system;
    visit::facade_scene(system).part().rendered_function =
        std::make_shared<core::has_3d_t::rendered_function_t>([alive, battle] {
          const std::shared_ptr<core::core_t> kept = alive.lock();
          if (!kept || !battle->interface) return;
          battle->interface->root()->push(Interface::make_fast_forward_callback(*battle->interface));
        });
  }

  if (player) show_restored_player(system, *player);
  if (system.hud_pending && player) {
    // Cleared before the set-up, so a later pass does not build the HUD a second time.
    system.hud_pending = false;
    system.mp_popup = false;
    system.setup_hud(*player);
    if (system.interface && system.flags) {
      if (system.flags->loss) system.interface->root()->push(system.interface->show_loss(true, true));
      if (const darkness_state_t* dark = system.flags->darkness.get()) {
        // One overlay serves both levels, so the larger one is shown: 0.3 and 0.7 give 0.7.
        const float level = std::max(dark->party_level, dark->other_level);
        system.interface->root()->push(Interface::make_dark_callback(*system.interface, level, 0));
      }
    }
  }
}

}  // namespace

// Restores one unit and enters it in the system. An element that is no object, names an unknown
// race or cannot be rebuilt is left out and gets no id entry, so references to it find nothing in
// the map later.
std::shared_ptr<unit::unit_t> read_unit_element(system_t& system, const value_node& element, section_ids_t& ids,
                                                std::vector<std::shared_ptr<unit::unit_t>>& collected) {
  if (!element.is_object()) return nullptr;
  if (info::unitinf_find(unit::read_race_id(element, 0)) == nullptr) return nullptr;
  const std::shared_ptr<unit::unit_t> made = unit::restore_unit(system, element);
  if (!made) return nullptr;
  enter_ids(ids, unit::read_unit_id(element, 0), made->id);
  system.units[made->id] = made;
  // The counter skips 0 when it wraps, going from its largest value to 1.
  if (++system.units_version == 0) system.units_version = 1;
  if (std::dynamic_pointer_cast<unit::player_unit_t>(made)) system.cache_player(made);
  if (std::dynamic_pointer_cast<unit::valet_unit_t>(made)) data::note_valet_table_change();
  // Keeps the order of the save, which restore_data hands on to register_allies.
  collected.push_back(made);
  return made;
}

// Works like read_unit_element, with one difference: an unknown race is not refused here, and
// restore_lower is called with a null record.
std::shared_ptr<unit::lower_t> read_lower_element(system_t& system, const value_node& element, section_ids_t& ids) {
  if (!element.is_object()) return nullptr;
  const info::unitinf_t* record = info::unitinf_find(unit::read_race_id(element, 0));
  const std::shared_ptr<unit::lower_t> made = unit::restore_lower(system, record, element);
  if (!made) return nullptr;
  enter_ids(ids, unit::read_unit_id(element, 0), made->id);
  system.cells.add(made);
  return made;
}

// Writes the section in the layout restore_data expects. Array elements are known by position
// only, so a value added in the middle or moved would be read as its neighbour. Optional states
// are left out completely, and the missing key stands for their absence.
bool system_t::write_section(value_writer& writer) {
  put_array(writer, "turn", [&](value_writer& array) {
    // Signed counters go out as unsigned words and are cast back on reading, so even a negative
    // value returns unchanged.
    data::tdl_write_unsigned(array, static_cast<std::uint32_t>(pc));
    data::tdl_write_unsigned(array, static_cast<std::uint32_t>(en));
    put_bool(array, ally_phase_due);
    put_bool(array, enemy_phase_due);
    data::tdl_write_unsigned(array, ex);
    data::tdl_write_unsigned(array, turn_a);
    data::tdl_write_unsigned(array, turn_b);
    data::tdl_write_unsigned(array, tw);
  });
  // May be null. The "general" array then writes zeros in the places of these values, because
  // leaving them out would shift all later positions.
  const battle_flags_t* conditions = flags.get();
  put_array(writer, "general", [&](value_writer& array) {
    data::tdl_write_unsigned32(array, general_a);
    data::tdl_write_signed(array, general_b);
    data::tdl_write_signed(array, hunger_counter);
    data::tdl_write_signed(array, mutant_reserved);
    data::tdl_write_unsigned(array, conditions != nullptr ? *conditions->source1 : 0u);
    put_bool(array, zako_reserved);
    put_bool(array, general_flag2);
    data::tdl_write_signed(array, conditions != nullptr ? conditions->mirrored() : 0);
    put_bool(array, conditions != nullptr && conditions->open != 0);
    data::tdl_write_unsigned(array, conditions != nullptr ? *conditions->source3 : 0u);
    data::tdl_write_signed(array, conditions != nullptr ? conditions->last : 0);
    data::tdl_write_unsigned32(array, weather_word(floor_weather.get()));
  });
  // Stored as two parallel arrays: the pairs (5, 1) and (9, 4) become [5, 9] and [1, 4]. Both
  // loops walk the same container, so equal positions belong together.
  if (conditions != nullptr && !conditions->extras.empty()) {
    put_array(writer, "gacnd", [&](value_writer& pair) {
      value_writer keys = value_writer::make_child(pair, tdl::type_array);
      for (const auto& [key, mask] : conditions->extras) data::tdl_write_signed(keys, key);
      keys.close();
      value_writer masks = value_writer::make_child(pair, tdl::type_array);
      for (const auto& [key, mask] : conditions->extras) data::tdl_write_unsigned(masks, mask);
      masks.close();
    });
  }
  if (conditions != nullptr) {
    put_alert(writer, "alert", conditions->alert.get());
    put_alert(writer, "anacoustic", conditions->silence.get());
    if (conditions->loss) {
      put_array(writer, "loss", [&](value_writer& array) { data::tdl_write_signed(array, conditions->loss->turns); });
    }
  }
  // A null queue writes no key. An existing but empty one writes an empty array, which comes back
  // as null.
  if (hi) {
    put_array(writer, "hi", [&](value_writer& array) {
      for (const std::int32_t id : *hi) data::tdl_write_signed(array, id);
    });
  }
  // The key is written even without a map. Its bytes are then empty, and the restore skips them.
  std::vector<std::uint8_t> radar;
  if (floor.floor && floor.floor->mapRef) stratum::Serialize(*floor.floor->mapRef, radar);
  put_key(writer, "radar");
  put_binary(writer, radar);
  put_key(writer, "result");
  put_binary(writer, data::latest_result_stored());
  for (const auto& [key, groups] : {std::pair<const char*, const std::set<std::int32_t>*>{"lyki", &lyki},
                                    std::pair<const char*, const std::set<std::int32_t>*>{"lyriki", &lyriki}}) {
    if (groups->empty()) continue;
    const std::set<std::int32_t>& listed = *groups;  // clang 14 captures no structured binding
    put_array(writer, key, [&listed](value_writer& array) {
      for (const std::int32_t group : listed) data::tdl_write_signed(array, group);
    });
  }
  if (conditions != nullptr && conditions->darkness) {
    put_array(writer, "dkfh", [&](value_writer& array) {
      data::tdl_write_float(array, conditions->darkness->party_level);
      data::tdl_write_float(array, conditions->darkness->other_level);
    });
  }
  if (conditions != nullptr && conditions->time_stop) {
    put_array(writer, "stw", [&](value_writer& array) { data::tdl_write_signed(array, conditions->time_stop->turns); });
  }
  std::array<std::uint8_t, seed_bytes> seed{};
  for (std::size_t i = 0; i < floor_seed.size(); ++i) {
    // Lowest byte first: 0x11223344 becomes 44 33 22 11. Spelling the bytes out keeps the layout
    // independent of the machine's byte order.
    for (std::size_t b = 0; b < 4; ++b) seed[4 * i + b] = static_cast<std::uint8_t>(floor_seed[i] >> (8 * b));
  }
  put_key(writer, "seeds");
  value_writer_put_binary(writer, seed.data(), seed.data() + seed.size());
  // Each generator has its own key, so one that is missing in a save does not disturb the others.
  for (const auto& [key, generator] : {std::pair<const char*, const Xorshift::xorshift_t<64>*>{"reloc", &rng_reloc},
                                       {"rlocate", &rng_locate},
                                       {"ritem", &rng_item},
                                       {"rtrap", &rng_trap},
                                       {"rbomb", &rng_bomb}}) {
    put_key(writer, key);
    data::tdl_write_unsigned64(writer, generator->state());
  }
  // Two states in fixed order, the drawing engine and then the check engine. Without a distributer
  // the key is left out, and the restore does not make one for it.
  if (race_distributer) {
    put_array(writer, "renemy", [&](value_writer& array) {
      data::tdl_write_unsigned64(array, race_distributer->engine.state());
      data::tdl_write_unsigned64(array, race_distributer->check_engine.state());
    });
  }
  put_array(writer, "racqs", [&](value_writer& array) {
    for (const auto& generator : rng_acq) data::tdl_write_unsigned64(array, generator.state());
  });
  if (raw_stratum) {
    put_key(writer, "stratum");
    value_writer object = open_object(writer);
    write_marker(*raw_stratum, object);
    object.close();
  }
  // Captured by the first save and then kept. Later saves write the same bytes even if allies have
  // come or gone, unless saved_marker is cleared in between.
  if (!saved_marker) saved_marker = capture_marker(*this);
  put_key(writer, "marker");
  put_binary(writer, *saved_marker);
  // Each unit writes its own object with the ids valid now. Their references stay as they are, and
  // translating them is the work of the restore.
  put_array(writer, "units", [&](value_writer& array) {
    for (const auto& [id, unit] : units) {
      value_writer object = value_writer::make_child(array, tdl::type_object);
      unit->write(object);
      object.close();
    }
  });
  // The index's order after its refresh: by cell, and the objects of one cell as they were
  // added, so a restored battle writes them in the same order.
  cells.refresh();
  put_array(writer, "lowers", [&](value_writer& array) {
    for (const unit::cell_entry& entry : cells.entries()) {
      value_writer object = value_writer::make_child(array, tdl::type_object);
      entry.object->write(object);
      object.close();
    }
  });
  return true;
}

// Rebuilds the battle in stages that depend on one another: counters, flags and generators, then
// the floor, then units and floor objects, then the references between them, and last the
// presentation. References can be translated only once every saved id has a new one, and the
// actors need the finished references.
bool system_t::restore_data(const value_node& section) {
  raw_stratum.reset();
  section_ids_t ids;

  // The defaults describe a battle at its start: both turn counters at 1, both phases due, the
  // rest 0.
  const positional_t turn{array_member(section, "turn")};
  pc = static_cast<std::int32_t>(turn.u32(0, 1));
  en = static_cast<std::int32_t>(turn.u32(1, 1));
  ally_phase_due = turn.flag(2, true);
  enemy_phase_due = turn.flag(3, true);
  ex = turn.u32(4, 0);
  turn_a = turn.u32(5, 0);
  turn_b = turn.u32(6, 0);
  tw = turn.u32(7, 0);
  // Derived and not saved, so it has to follow the read of `en`.
  en_is_first = en == 1;

  if (!flags) flags = std::make_unique<battle_flags_t>(difficulty != nullptr ? *difficulty : info::default_difficulty());
  battle_flags_t& conditions = *flags;
  const positional_t general{array_member(section, "general")};
  general_a = general.u32(0, 0xffffffffu);
  general_b = general.i32(1, 0);
  hunger_counter = general.i32(2, 0);
  // Any non-zero number becomes 1. The value therefore comes back as a plain yes or no.
  mutant_reserved = general.i32(3, 0) != 0 ? 1 : 0;
  *conditions.source1 = general.u32(4, 0);
  zako_reserved = general.flag(5, false);
  general_flag2 = general.flag(6, false);
  conditions.set_mirrored(general.i32(7, 0));
  conditions.open = general.flag(8, false) ? 1 : 0;
  *conditions.source3 = general.u32(9, 0);
  conditions.last = general.i32(10, 0);
  const std::uint32_t weather = general.u32(11, 0);
  // Made even when the saved word is 0, so after a restore there is always a weather object. The
  // word 515 splits into weather 3 and flags 2.
  floor_weather = std::make_unique<floor_weather_t>(
      floor_weather_t{static_cast<std::uint8_t>(weather & 0xffu), static_cast<std::uint8_t>((weather >> 8) & 0xffu)});

  if (const value_array* pairs = array_member(section, "gacnd"); pairs != nullptr && pairs->size() >= 2) {
    const value_array* keys = (*pairs)[0].array();
    const value_array* masks = (*pairs)[1].array();
    if (keys != nullptr && masks != nullptr) {
      // A key without a mask, or a mask without a key, is dropped: three keys and two masks give
      // two pairs.
      const std::size_t count = std::min(keys->size(), masks->size());
      conditions.extras.reserve(conditions.extras.size() + count);
      for (std::size_t i = 0; i < count; ++i) {
        conditions.extras.emplace_back(data::tdl_value_to_int_or((*keys)[i], 0), data::tdl_value_to_u32_or((*masks)[i], 0));
      }
    }
  }
  conditions.alert = read_alert(section, "alert");
  conditions.silence = read_alert(section, "anacoustic");
  if (const positional_t loss{array_member(section, "loss")}; loss.elements != nullptr && !loss.elements->empty()) {
    conditions.loss = std::make_unique<loss_state_t>(loss_state_t{loss.i32(0, 1)});
  }
  const positional_t stw{array_member(section, "stw")};
  // Remembered apart from the state itself, because rebuild_presentation needs at the very end to
  // know what the save held.
  const bool time_stopped_at_save = stw.elements != nullptr && !stw.elements->empty();
  if (time_stopped_at_save) conditions.time_stop = std::make_unique<time_stop_state_t>(time_stop_state_t{stw.i32(0, 1)});
  // Runs once the sources, extras, alert, silence, loss and time stop read above are in place, so
  // it works on restored values.
  conditions.update();

  // The ids are still the saved ones here. They are translated further down, after the units have
  // been read. An entry of 0 is dropped, and a queue left empty stays null.
  hi.reset();
  if (const value_array* queue = array_member(section, "hi")) {
    auto restored = std::make_unique<std::deque<std::int32_t>>();
    for (const value_node& element : *queue) {
      if (const std::int32_t id = data::tdl_value_to_int_or(element, 0); id != 0) restored->push_back(id);
    }
    if (!restored->empty()) hi = std::move(restored);
  }

  // The node is tested because binary_member returns empty bytes for a missing key as well. A save
  // without the key leaves the latest result untouched.
  if (const value_node* result = section.find("result"); result != nullptr) {
    data::lazy_load_stored(data::game_tables().latest_result, binary_member(section, "result"));
  }
  for (const auto& [key, groups] : {std::pair<const char*, std::set<std::int32_t>*>{"lyki", &lyki},
                                    std::pair<const char*, std::set<std::int32_t>*>{"lyriki", &lyriki}}) {
    // The writer omits empty sets, so a missing key has to mean an empty set. Without the clear,
    // old groups would remain.
    groups->clear();
    if (const value_array* members = array_member(section, key)) {
      for (const value_node& element : *members) {
        if (const std::int32_t group = data::tdl_value_to_int_or(element, 0); group != 0) groups->insert(group);
      }
    }
  }
  // Unlike for the loss and the time stop, an empty array is enough here and gives both levels 0.
  if (const positional_t dark{array_member(section, "dkfh")}; dark.elements != nullptr) {
    conditions.darkness = std::make_unique<darkness_state_t>(darkness_state_t{dark.real(0, 0.0f), dark.real(1, 0.0f)});
  }

  // Seeds of any other length are ignored as a whole, and floor_seed keeps its present words. It
  // never ends up half replaced.
  if (const std::span<const std::uint8_t> seed = binary_member(section, "seeds"); seed.size() == seed_bytes) {
    for (std::size_t i = 0; i < floor_seed.size(); ++i) {
      std::uint32_t word = 0;
      for (std::size_t b = 0; b < 4; ++b) word |= std::uint32_t{seed[4 * i + b]} << (8 * b);
      floor_seed[i] = word;
    }
  }
  read_generator(section, "reloc", rng_reloc);
  read_generator(section, "rlocate", rng_locate);
  read_generator(section, "ritem", rng_item);
  read_generator(section, "rtrap", rng_trap);
  read_generator(section, "rbomb", rng_bomb);
  if (const positional_t races{array_member(section, "renemy")}; races.elements != nullptr) {
    // A new distributer is seeded from floor_seed, so this has to come after the seeds are read.
    // The saved engine states, where readable, then replace the seeded ones.
    if (!race_distributer) race_distributer = std::make_unique<race_distributer_t>(floor_seed, 1);
    if (const std::optional<std::uint64_t> state = read_u64(races.at(0))) race_distributer->engine.set_state(*state);
    if (const std::optional<std::uint64_t> state = read_u64(races.at(1))) race_distributer->check_engine.set_state(*state);
  }
  if (const value_array* acquisitions = array_member(section, "racqs")) {
    // Extra saved states are ignored, and generators without a saved one keep theirs. An
    // unreadable element skips only its own generator.
    const std::size_t count = std::min(acquisitions->size(), rng_acq.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (const std::optional<std::uint64_t> state = read_u64(&(*acquisitions)[i])) rng_acq[i].set_state(*state);
    }
  }

  // Key, serial and level come from the game's variables and not from this section, so those must
  // already hold the battle's values when the restore starts.
  floor_mode.layout_key = static_cast<std::uint32_t>(data::get_signed(layout_key_variable));
  floor_mode.serial = data::get_signed(floor_serial_variable);
  floor_mode.level = data::get_signed(floor_level_variable);
  // Found by the serial set two lines above. It may be null for a serial without a record.
  floor_mode.record = info::floorinf_find(floor_mode.serial);
  distributer_pending = (floor_mode.layout_key & no_race_preload_flag) == 0;
  reference_floors.clear();

  if (const value_node* stored = section.find("stratum"); stored != nullptr && stored->is_object()) {
    // The floor must stand before the radar is laid over it, since that step is skipped without a
    // floor.
    load_saved_stratum(read_raw_stratum(*stored));
  }

  std::set<std::int32_t> marked;
  // A present but empty marker still sets saved_marker, so the next save does not capture a new
  // one. With the key missing, saved_marker stays as it was.
  if (const value_node* marker = section.find("marker"); marker != nullptr) {
    const std::span<const std::uint8_t> bytes = binary_member(section, "marker");
    saved_marker.emplace(bytes.begin(), bytes.end());
    marked = read_marker_ids(bytes);
  }
  if (const std::span<const std::uint8_t> radar = binary_member(section, "radar"); !radar.empty() && floor.floor) {
    stratum::restore_map(*floor.floor, radar.data(), radar.size());
  }

  std::vector<std::shared_ptr<unit::unit_t>> collected;
  if (const value_array* elements = array_member(section, "units")) {
    for (const value_node& element : *elements) read_unit_element(*this, element, ids, collected);
  }
  // Registered together after all units are read. The player is filtered out explicitly, since the
  // test on ally_mask alone could let its type through.
  std::vector<std::shared_ptr<unit::unit_t>> restored_allies;
  for (const auto& unit : collected) {
    if ((unit->type & unit::type_bits::ally_mask) != 0 && (unit->type & unit::type_bits::player) == 0) {
      restored_allies.push_back(unit);
    }
  }
  register_allies(restored_allies);
  if (const value_array* elements = array_member(section, "lowers")) {
    for (const value_node& element : *elements) read_lower_element(*this, element, ids);
  }

  // References: the battle logic's reservations, then the units, then the floor objects.
  if (data::global_object_t* state = data::find_global_object()) {
    // These records live in the global state and not in the section, yet they name units by saved
    // ids, so they need the same translation.
    for (auto& [kind, record] : state->reservations) {
      if (record) record->remap(ids.saved_to_new);
    }
  }
  // Waits until units and floor objects are all made, because an early unit may refer to one that
  // comes later in the save.
  for (const auto& [id, unit] : units) unit->relink(ids.saved_to_new, 0);
  for (const unit::cell_entry& entry : cells.entries()) entry.object->relink(ids.saved_to_new, 0);

  // Holds the new ids of the marked valets. One that could not be restored has no entry in the map
  // and is left out.
  restored_set = std::make_unique<std::set<std::int32_t>>();
  for (const std::int32_t saved : marked) {
    if (const auto found = ids.saved_to_new.find(saved); found != ids.saved_to_new.end()) restored_set->insert(found->second);
  }
  // An id without a new unit becomes 0 but keeps its place in the queue: with 4 mapped to 101 and
  // 9 unknown, 4, 9 becomes 101, 0.
  if (hi) {
    for (std::int32_t& id : *hi) {
      const auto found = ids.saved_to_new.find(id);
      id = found != ids.saved_to_new.end() ? found->second : 0;
    }
  }
  // Done here because the floor's layout key has been read and asks for the preload. The flag is
  // cleared first, so the work is not repeated.
  if (distributer_pending) {
    distributer_pending = false;
    race_distributer_t& races = make_race_distributer();
    std::vector<std::int32_t> preload;
    for (const auto& entry : races.entries) {
      // Races with weight 0 or less are not worth loading and stay out of the list. An empty list
      // is not sent at all.
      if (entry.weight > 0.0) preload.push_back(static_cast<std::int32_t>(entry.value));
    }
    if (interface && interface->impl && !preload.empty()) interface->impl->presentation_preload_list(preload);
  }

  // Needs the finished units, cells, holds and flags, so it follows all reading and relinking.
  rebuild_presentation(*this, time_stopped_at_save);

  // Neither ex_mark nor miasma_passed is in the section. The first restarts level with the
  // restored ex, the second at 0.
  ex_mark = ex;
  miasma_passed = 0;
  check_turn_limit(true);
  floor_reveal();
  return true;
}


}  // namespace tovrane::battle
