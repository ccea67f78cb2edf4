// Ids and seeds of new units, the unit backup into the battle's tagged-value tree, and the
// restore of a unit from it.
#include <bit>

#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/unit_records.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::unit {
namespace {

// Draws ids and generator states for new units, writes a unit out as tagged values and builds a
// unit again from them. Writing puts each field under a short key. Restoring checks the stored
// cell, fills a creation record from the same keys and passes it to the maker that the stored type
// word selects. A restored unit draws a new id from the system's counter, but its generator state
// comes from the backup, not from that id.
constexpr std::uint32_t restored_high_seed = 0x139408Du;

const value_node* member(const value_node& object, const char* key) { return object.find(key); }

std::int32_t backup_int_member(const value_node& object, const char* key, std::int32_t fallback) {
  const value_node* node = member(object, key);
  return node != nullptr ? data::tdl_value_to_int_or(*node, fallback) : fallback;
}

// The first element of an array member, or null.
const value_node* array_element(const value_node& object, const char* key, std::size_t index) {
  // A missing key, a value that is no array and an array that is too short all give null, so
  // callers need a single test.
  const value_node* node = member(object, key);
  const value_array* elements = node != nullptr ? node->array() : nullptr;
  return elements != nullptr && elements->size() > index ? &(*elements)[index] : nullptr;
}

}  // namespace

Xorshift::xorshift_t<64> unit_seeds(std::int32_t id, const std::array<std::uint32_t, 4>& floor_seed) {
  const auto a = static_cast<std::uint32_t>(id);
  // Taking the id as unsigned keeps indexes and rotations in range for a negative id too. Id 10
  // gives q = 1: the high word is seed 1 rotated by 1, the low word seed 2 (10 & 3) rotated by 10.
  const std::uint32_t q = a / 7u;
  const std::uint32_t high = std::rotl(floor_seed[q & 3u], static_cast<int>(q & 31u));
  const std::uint32_t low = std::rotl(floor_seed[a & 3u], static_cast<int>(a % 31u));
  // A xorshift generator never leaves state 0, so two zero words are replaced by the default
  // state.
  if (low == 0 && high == 0) return Xorshift::xorshift_t<64>{Xorshift::xorshift_t<64>::default_state};
  return Xorshift::xorshift_t<64>{(std::uint64_t{high} << 32) | low};
}

creation_record_t new_creation_record(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                      horizontal_t<int> cell, std::int32_t dir,
                                      const std::array<std::uint32_t, 4>& floor_seed, std::uint32_t type) {
  creation_record_t record;
  record.system = system;
  // The id must be drawn before the seeds, which are derived from it. `counter` is dereferenced
  // untested and must not be null.
  record.id = allocate_object_id(*counter);
  record.info = info;
  record.x = cell.x;
  record.z = cell.y;
  record.dir = dir;
  record.seeds = unit_seeds(record.id, floor_seed);
  record.type = type;
  return record;
}

creation_record_t read_creation_record(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                       const value_node& backup, std::uint32_t type) {
  creation_record_t record;
  record.system = system;
  record.id = allocate_object_id(*counter);
  record.info = info;
  record.x = backup_int_member(backup, "x", 0);
  record.z = backup_int_member(backup, "z", 0);
  const value_node* dir = member(backup, "dir");
  // A direction that is missing or not stored as an integer becomes 4.
  record.dir = dir != nullptr && data::tdl_is_integer(*dir) ? data::tdl_value_to_int_or(*dir, 4) : 4;
  std::int64_t seeds = 0;
  const value_node* stored = member(backup, "seeds");
  if (stored != nullptr && data::tdl_read_int64(seeds, *stored)) {
    // The state was read as a signed number; the cast back keeps its bit pattern.
    record.seeds.set_state(static_cast<std::uint64_t>(seeds));
  } else {
    // Without readable seeds each unit starts from this same state. Its low half is 0 but the
    // whole is not, which a xorshift state needs.
    record.seeds.set_state(std::uint64_t{restored_high_seed} << 32);
  }
  record.type = type;
  // With no system or no services the log and both controllers stay null. A missing "pc" or "ai"
  // key reaches the service as a null pointer.
  if (system != nullptr && system->services != nullptr) {
    unit_controllers_t controllers = system->services->make_unit_log(member(backup, "pc"), member(backup, "ai"));
    record.log = std::move(controllers.log);
    record.ai = std::move(controllers.ai);
    record.pc = std::move(controllers.pc);
  }
  const value_node* general = array_element(backup, "general", 0);
  record.general = general != nullptr ? data::tdl_value_to_int_or(*general, 0) : 0;
  const value_node* hug = member(backup, "hug2");
  const value_array* hug_values = hug != nullptr ? hug->array() : nullptr;
  if (hug_values != nullptr) record.hold = hold_from_backup(*hug_values);
  return record;
}

void unit_t::write(value_writer& writer) const {
  object_t::write(writer);
  value_writer_put_string(writer, "x", -1);
  // The area's left and top edges are what the restore reads back as the unit's x and z.
  data::tdl_write_signed(writer, has_area_t::area.left);
  value_writer_put_string(writer, "z", -1);
  data::tdl_write_signed(writer, has_area_t::area.top);
  value_writer_put_string(writer, "dir", -1);
  data::tdl_write_signed(writer, dir);
  value_writer_put_string(writer, "seeds", -1);
  data::tdl_write_unsigned64(writer, seeds.state());
  value_writer_put_string(writer, "type", -1);
  data::tdl_write_unsigned(writer, type);
  services_write_controllers(writer);
  value_writer_put_string(writer, "general", -1);
  // The single value is wrapped in an array because the restore reads element 0 of `general`.
  value_writer values = value_writer::make_child(writer, tdl::type_array);
  data::tdl_write_signed(values, general);
  values.close();
  // A unit that holds nobody gets no "hug2" key, and the restore then leaves `hold` null.
  if (hold) {
    value_writer_put_string(writer, "hug2", -1);
    value_writer array = value_writer::make_child(writer, tdl::type_array);
    write_hold(array, *hold);
    array.close();
  }
}

void unit_t::services_write_controllers(value_writer& writer) const {
  unit_services_t* services = system != nullptr ? system->services : nullptr;
  // Without services neither controller is written; otherwise each one present gets its own key
  // and array.
  if (services == nullptr) return;
  if (pc) {
    value_writer_put_string(writer, "pc", -1);
    value_writer array = value_writer::make_child(writer, tdl::type_array);
    services->write_pc(*pc, array);
    array.close();
  }
  if (ai) {
    value_writer_put_string(writer, "ai", -1);
    value_writer array = value_writer::make_child(writer, tdl::type_array);
    services->write_ai(*ai, array);
    array.close();
  }
}

std::shared_ptr<unit_t> restore_unit(system_t& system, const value_node& backup) {
  if (system.services == nullptr) return nullptr;
  const std::int32_t x = backup_int_member(backup, "x", 0);
  const std::int32_t z = backup_int_member(backup, "z", 0);
  // The test comes before the creation record is read, so a refused backup uses up no id of the
  // shared counter.
  if (!stored_cell_in_range(x) || !stored_cell_in_range(z)) {
    LogPrintfA("unit backup refused: cell (%d, %d) out of range.", x, z);
    return nullptr;
  }
  const info::unitinf_t* info = info::unitinf_find(backup_int_member(backup, "race", 0));
  const value_node* stored_type = member(backup, "type");
  const auto type = stored_type != nullptr ? data::tdl_value_to_u32_or(*stored_type, 0) : 0u;
  const creation_record_t record = read_creation_record(&system, &system.shared_counter, info, backup, type);
  // The player bit lies inside the ally mask, so it has to be tested first: type 1 would otherwise
  // be restored as a valet.
  if ((type & type_bits::player) != 0) return system.services->make_player_unit(record);
  // Any other low-byte bit selects a valet. A type with an empty low byte, such as 0x200, or a
  // missing type, read as 0, goes on to the enemy maker.
  if ((type & type_bits::ally_mask) != 0) {
    const value_node* id = array_element(backup, "valet", 0);
    const value_node* flag = array_element(backup, "valet", 1);
    const value_node* value = array_element(backup, "valet", 2);
    // Each element has its own fallback, so a short or missing "valet" array still gives a unit:
    // id 0xFFFFFFFE, flag false, value 0.
    return system.services->make_valet_unit(record, id != nullptr ? data::tdl_value_to_u32_or(*id, 0xFFFFFFFEu) : 0xFFFFFFFEu,
                                            flag != nullptr && value_to_bool_or(*flag, false),
                                            value != nullptr ? data::tdl_value_to_int_or(*value, 0) : 0);
  }
  const value_node* npc = member(backup, "npc");
  std::span<const std::uint8_t> bytes;
  if (npc != nullptr) {
    const auto [begin, end] = value_binary_range(*npc);
    // The span stays empty when the key is missing or yields no valid range, and the enemy maker
    // is called all the same.
    if (begin != nullptr && end != nullptr && end >= begin) bytes = {begin, end};
  }
  return system.services->make_enemy_unit(record, bytes);
}

}  // namespace tovrane::battle::unit
