// Floor loading: the current floor from the game's variables, or a floor from a layout key or a
// size, built once into the floor holder and dressed with its 3D stage; the weather of the
// current floor; the loaded floor's record a restore reads back.
#include "battle/system/floor_loading.h"

#include <limits>
#include <string>

#include "battle/stratum/field_stage_scene.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/stage_files.h"
#include "battle/system/floor_keys.h"
#include "battle/system/floor_weather.h"
#include "battle/system/system.h"
#include "data/config/bt_config.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/state/tables/value_stores.h"
#include "data/stratum/room_records.h"
#include "data/tagged_numbers.h"

namespace tovrane::battle {
namespace {

// Every load of the current floor dresses its stage in this variant.
constexpr std::int32_t stage_variant = 2;
// Kinds of the raw-stratum record.
constexpr std::int32_t from_layout_key = 1;
constexpr std::int32_t open_field = 2;
// Generator modes: rooms and passages, the room table's fixed size, a random size.
constexpr std::int32_t rooms_mode = 0, fixed_size_mode = 1, random_size_mode = 2;
// The field record's last byte: bits 0-4 switch a boss floor to configured sizes.
constexpr std::size_t size_switch_byte = 43;
constexpr std::int32_t size_switch_count = 5;
constexpr std::int32_t switched_size_start = 9;
// The field record's flag byte, bit 0: the floor's stage is shown in the 3D part's mode 5.
constexpr std::size_t stage_flag_byte = 40;
constexpr std::int32_t flagged_stage_mode = 5, plain_stage_mode = 1;

std::function<bool(system_t&, const stage_request_t&)>& stage_setup_slot() {
  static std::function<bool(system_t&, const stage_request_t&)> setup;
  return setup;
}

xorshift128_t seed_view(const std::array<std::uint32_t, 4>& seed) { return {seed[0], seed[1], seed[2], seed[3]}; }

std::u8string u8_name(const std::string_view name) {
  return std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

struct field_size_t {
  std::int32_t width, height;
};

// A boss floor's size from its field record's switches: from 9 x 9, each set switch in order
// takes its pair of entries, with the size so far as their defaults.
field_size_t switched_size(const std::uint8_t switches) {
  field_size_t size{switched_size_start, switched_size_start};
  for (std::int32_t bit = 0; bit < size_switch_count; ++bit) {
    if (!(switches & (1u << bit))) continue;
    const std::int32_t entry = first_switch_size_entry + 2 * bit;
    size.width = btconfig_int(entry, size.width);
    size.height = btconfig_int(entry + 1, size.height);
  }
  return size;
}

// The floor parameters the data bridge answers, from the floor keys and the battle mode.
void store_floor_params(floor_params_t& params, const floor_keys_t& keys) {
  const data::game_mode_state_t& mode = data::game_mode_state();
  params.floor_id = keys.serial;
  params.levels = {mode.difficulty, mode.adjusted_difficulty};
  params.extra = mode.value;
  params.flag = mode.adjust_flag;
  params.marker = 1;
  params.record = keys.record;
}

// The generator mode a floor of a layout key is built with for its floor type (see `load_stratum`),
// which a restore builds the saved floor with again.
std::int32_t generator_mode_of(const std::uint32_t floor_type) {
  switch (floor_type) {
    case floor_monster:
    case floor_event:
      return random_size_mode;
    case floor_boss:
      return fixed_size_mode;
    default:
      return rooms_mode;
  }
}

bool fits_record(const std::int32_t size) {
  return size >= std::numeric_limits<std::int16_t>::min() && size <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

bool system_t::load_stratum(const bool flag) {
  floor_mode.layout_key = static_cast<std::uint32_t>(data::get_signed(layout_key_variable));
  floor_mode.serial = data::get_signed(floor_serial_variable);
  floor_mode.level = data::get_signed(floor_level_variable);
  floor_mode.record = info::floorinf_find(floor_mode.serial);
  store_floor_params(floor_params, floor_mode);  // the builds store them again
  distributer_pending = !(floor_mode.layout_key & no_race_preload_flag);
  floor_weather = std::make_unique<floor_weather_t>(roll_floor_weather(floor_mode));
  reference_floors.clear();
  if (race_distributer) {
    race_distributer->entries.clear();
    race_distributer->prepare();
  }
  const info::floorinf_t* const record = floor_mode.record;
  if (!record) return false;
  const std::string_view name = record->stage_name();
  switch (floor_mode.floor_type()) {
    case floor_monster:
    case floor_event:
      return load_raw_stratum(random_size_mode, record->layout_key(), name, stage_variant, flag);
    case floor_rest:
      return load_sized_stratum(btconfig_int(rest_width_entry, 5), btconfig_int(rest_height_entry, 5), name,
                                stage_variant, flag);
    case floor_boss: {
      const std::uint8_t switches = stratum::field_record_of_floor(*record).bytes[size_switch_byte] & 0x1fu;
      if (switches != 0) {
        const field_size_t size = switched_size(switches);
        return load_sized_stratum(size.width, size.height, name, stage_variant, flag);
      }
      if (record->field_height() == 0) {
        return load_raw_stratum(fixed_size_mode, record->layout_key(), name, stage_variant, flag);
      }
      return load_sized_stratum(record->field_width(), record->field_height(), name, stage_variant, flag);
    }
    case floor_rescue:
      return load_sized_stratum(btconfig_int(rescue_width_entry, 9), btconfig_int(rescue_height_entry, 9), name,
                                stage_variant, flag);
    default:
      if ((record->type_word() & type_sized_field) && record->field_height() != 0) {
        return load_sized_stratum(record->field_width(), record->field_height(), name, stage_variant, flag);
      }
      return load_raw_stratum(rooms_mode, record->layout_key(), name, stage_variant, flag);
  }
}

bool system_t::load_raw_stratum(const std::int32_t mode, const std::int32_t key, const std::string_view stage_name,
                                const std::int32_t variant, const bool flag) {
  floor_mode.width = 0;
  floor_mode.height = 0;
  store_floor_params(floor_params, floor_mode);
  raw_stratum = std::make_unique<raw_stratum_t>(raw_stratum_t{from_layout_key, variant, key, u8_name(stage_name)});
  const xorshift128_t seed = seed_view(floor_seed);
  stratum::floor_size_t size;
  if (!stratum::make_rogue_generator(floor, &seed, &draw_list(), &advance_list(), mode, key, &size)) return false;
  floor_mode.width = size.width;
  floor_mode.height = size.height;
  return load_stage(stage_name, variant, flag);
}

bool system_t::load_sized_stratum(const std::int32_t width, const std::int32_t height,
                                  const std::string_view stage_name, const std::int32_t variant, const bool flag) {
  floor_mode.width = width;
  floor_mode.height = height;
  store_floor_params(floor_params, floor_mode);
  raw_stratum_t record{open_field, variant, 0, u8_name(stage_name)};
  record.set_cell(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  raw_stratum = std::make_unique<raw_stratum_t>(std::move(record));
  // A size the record cannot hold would restore as another floor: it is refused like a size no
  // cell map holds.
  if (!fits_record(width) || !fits_record(height)) return false;
  const bool built = stratum::build_stratum(floor, &draw_list(), &advance_list(), [width, height](ROGUE::CRogueMap& map) {
    stratum::CreateFixedMap(map, width, height);
  });
  return built && load_stage(stage_name, variant, flag);
}

bool system_t::load_stage(const std::string_view stage_name, const std::int32_t variant, const bool flag) {
  core::has_3d_t::implement_t& scene = part();
  scene.load_field([this, stage_name, variant, flag](core::has_3d_t::context_t& work, core::field_map_t&,
                                                     std::vector<core::field_object_t*>&) {
    if (!floor.floor) return false;
    const xorshift128_t seed = seed_view(floor_seed);
    const stage_request_t request{*floor.floor, work, seed, variant, stage_name, flag};
    const auto& setup = stage_setup_slot();
    return setup ? setup(*this, request) : set_up_stage(*this, request);
  });
  const bool flagged = floor.floor && (floor.floor->field.bytes[stage_flag_byte] & 0x01u);
  scene.mode_word = flagged ? flagged_stage_mode : plain_stage_mode;
  scene.update_transforms();
  return true;
}

bool set_up_stage(system_t& system, const stage_request_t& request) {
  auto scene = std::make_shared<stratum::field_stage_scene_t>();
  const bool loaded =
      stratum::stage_files(request.floor, *scene, &request.seed, request.variant, std::string(request.stage_name));
  request.field_work.loaded = scene->settings;
  system.stage_scene = std::move(scene);
  return loaded;
}

std::int32_t read_int_by_key(const value_node& object, const char* const key, const std::int32_t fallback) {
  const value_node* const element = object.find(key);
  return element ? data::tdl_value_to_int_or(*element, fallback) : fallback;
}

std::int16_t read_short_by_key(const value_node& object, const char* const key, const std::int16_t fallback) {
  const value_node* const element = object.find(key);
  std::int64_t value = 0;
  if (!element || !data::tdl_read_int64(value, *element)) return fallback;
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) return fallback;
  return static_cast<std::int16_t>(value);
}

bool system_t::load_saved_stratum(const raw_stratum_t& record) {
  const std::string_view name(reinterpret_cast<const char*>(record.name.data()), record.name.size());
  if (record.type == from_layout_key) {
    return load_raw_stratum(generator_mode_of(floor_mode.floor_type()), record.rank, name, record.ver, true);
  }
  if (record.type == open_field) return load_sized_stratum(record.x(), record.z(), name, record.ver, true);
  return false;
}

raw_stratum_t read_raw_stratum(const value_node& object) {
  raw_stratum_t record;
  record.type = read_int_by_key(object, "type", 0);
  record.ver = read_int_by_key(object, "ver", 0);
  if (const value_node* const name = object.find("name"); name && value_is_string(*name)) {
    const narrow_read text = value_to_narrow(*name);
    if (text.ok && !text.text.empty()) record.name = u8_name(std::string_view(text.text.c_str(), text.text.length()));
  }
  if (record.type == from_layout_key) {
    record.rank = read_int_by_key(object, "rank", 0);
  } else if (record.type == open_field) {
    record.set_cell(read_short_by_key(object, "x", 0), read_short_by_key(object, "z", 0));
  }
  return record;
}

namespace test {
void set_stage_setup(std::function<bool(system_t&, const stage_request_t&)> setup) {
  stage_setup_slot() = std::move(setup);
}
}  // namespace test

}  // namespace tovrane::battle
