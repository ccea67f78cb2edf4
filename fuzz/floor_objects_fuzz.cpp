// Floor objects and holds from the battle's backup: the bytes parsed as one object's backup and
// restored as a plain object, a trap and a lying item, each named and written; its backup must
// restore again to the same bytes. Its "hug2" is read as a hold and written back the same way.
#include <cstdlib>
#include <vector>

#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"
#include "tlib/tagged/tagged_value.h"

namespace {

using namespace tovrane;
using namespace tovrane::battle::unit;

std::vector<std::uint8_t> Written(const lower_t& object) {
  value_writer writer = value_writer::make_root(tdl::type_object, false);
  object.write(writer);
  return value_writer_take(writer);
}

void Name(const object_t& object) {
  const wstring_t name = object.full_name();
  const wstring_t label = object.label();
  fuzz::Consume(name.c_str(), name.empty() ? 0 : static_cast<std::size_t>(name.length()) * 2);
  fuzz::Consume(label.c_str(), label.empty() ? 0 : static_cast<std::size_t>(label.length()) * 2);
  bt_message_t message{u"<unit> <item> <trap>"};
  append_lower_name(message, object);
  fuzz::Consume(message.text.data(), message.text.size() * 2);
}

// Restores the object of each kind, names it, and checks that its backup restores to itself. A
// backup the loader refuses (a cell out of range) restores nothing; one it wrote never is.
void RestoreAs(const value_node& backup, std::int32_t kind) {
  const std::shared_ptr<battle::system_t> system_owner = battle::test::make_bare_system();
  battle::system_t& system = *system_owner;
  info::unitinf_t record{};
  record.set_field<std::int32_t>(0, 0x100 + kind);
  record.set_field<std::int32_t>(12, kind);
  const std::shared_ptr<lower_t> object = restore_lower(system, &record, backup);
  if (!object) return;
  Name(*object);
  const std::vector<std::uint8_t> first = Written(*object);
  const std::uint8_t* cursor = first.data();
  const value_node again = parse_value(cursor, first.data() + first.size(), false);
  system.shared_counter = 0;
  const std::shared_ptr<lower_t> restored = restore_lower(system, &record, again);
  if (!restored || Written(*restored) != first) std::abort();
}

// The hold's values written back, or nothing when the loader refuses them.
std::vector<std::uint8_t> HoldBytes(const value_array& values) {
  const std::shared_ptr<hug_t> hold = hold_from_backup(values);
  if (!hold) return {};
  value_writer writer = value_writer::make_root(tdl::type_array, false);
  write_hold(writer, *hold);
  return value_writer_take(writer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* cursor = data;
  const value_node backup = parse_value(cursor, data + size, false);
  if (backup.object() == nullptr) return 0;
  for (const std::int32_t kind : {1, 3, 6}) RestoreAs(backup, kind);
  const value_node* hug = backup.find("hug2");
  if (hug == nullptr || hug->array() == nullptr) return 0;
  const std::vector<std::uint8_t> first = HoldBytes(*hug->array());
  if (first.empty()) return 0;  // refused
  const std::uint8_t* at = first.data();
  const value_node again = parse_value(at, first.data() + first.size(), false);
  if (again.array() == nullptr || HoldBytes(*again.array()) != first) std::abort();
  return 0;
}
