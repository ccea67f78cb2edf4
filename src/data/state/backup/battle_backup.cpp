// The battle backup buffer and the battle system's backup writer.
#include "data/state/backup/battle_backup.h"

#include <utility>

#include "tlib/tagged/tagged_value.h"

namespace tovrane::data {
namespace {

battle_backup_writer& Writer() {
  static battle_backup_writer writer;
  return writer;
}

}  // namespace

std::vector<std::uint8_t>& battle_backup_buffer() {
  static std::vector<std::uint8_t> buffer;
  return buffer;
}

void clear_battle_backup_buffer() { std::vector<std::uint8_t>().swap(battle_backup_buffer()); }

void set_battle_backup_writer(battle_backup_writer writer) { Writer() = std::move(writer); }

std::vector<std::uint8_t> write_battle_backup() {
  // A copy runs, so a writer that replaces itself is not destroyed while it runs.
  const battle_backup_writer writer = Writer();
  if (!writer) return {};
  value_writer object = value_writer::make_root(tdl::type_object, false);
  if (!writer(object)) return {};
  return value_writer_take(object);
}

}  // namespace tovrane::data
