// The battle's section of a save: the bytes parsed and, when they are an object, restored into a
// new bare battle system (the floor's stage set-up replaced by nothing), which is written; the
// written section restored into another new system must write the same bytes again.
#include <cstdlib>
#include <vector>

#include "battle/system/floor_loading.h"
#include "battle/system/system.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"
#include "tlib/tagged/tagged_value.h"

namespace {

using namespace tovrane;

std::vector<std::uint8_t> Written(battle::system_t& system) {
  value_writer writer = value_writer::make_root(tdl::type_object, false);
  if (!system.write_section(writer)) std::abort();
  return value_writer_take(writer);
}

// A new system with the section restored, and its section written.
std::vector<std::uint8_t> RestoreAndWrite(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* cursor = data;
  const value_node section = parse_value(cursor, data + size, false);
  if (!section.is_object()) return {};
  const std::shared_ptr<battle::system_t> system = battle::test::make_bare_system();
  if (!system->restore_data(section)) std::abort();
  std::vector<std::uint8_t> written = Written(*system);
  system->allies.clear();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  battle::test::set_stage_setup([](battle::system_t&, const battle::stage_request_t&) { return true; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> first = RestoreAndWrite(data, size);
  if (first.empty()) return 0;
  fuzz::Consume(first.data(), first.size());
  const std::vector<std::uint8_t> second = RestoreAndWrite(first.data(), first.size());
  const std::vector<std::uint8_t> third = RestoreAndWrite(second.data(), second.size());
  if (second != third) std::abort();
  return 0;
}
