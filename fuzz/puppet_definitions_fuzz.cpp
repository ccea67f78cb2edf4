// The puppet definition file: a document read into the definitions table, whose every record,
// animation, part and event is then walked.
#include <cstdint>

#include "fuzz_support.h"
#include "puppet/definitions/definition.h"

namespace {

using namespace tovrane::puppet;

// Reads the input into a table of kinds, each mapping names to definitions, and hands every
// definition to Walk, which touches its counts, times and flags. No result is compared with an
// expected value, so a finding has to come from a fault while reading or walking.
void Walk(const definition_t& definition) {
  fuzz::Consume(definition.locater_names.size() + definition.shadow_points.size());
  // The trail, accessory points, face table and timing parts are optional, so each is tested
  // before use.
  if (definition.trail) fuzz::Consume(static_cast<std::uint64_t>(definition.trail->edge_points[1]));
  if (definition.accessory_points) fuzz::Consume(definition.accessory_points->size());
  if (definition.face_table) fuzz::Consume(definition.face_table->entries.size());
  for (const auto& [name, anime] : definition.animations) {
    fuzz::Consume(name.c_str(), static_cast<std::size_t>(name.length()));
    // Dereferenced without a test: every animation must come with its timing.
    const anime_timing_t& timing = *anime->timing;
    const double times[] = {timing.l_time, timing.h_time, timing.d_time};
    fuzz::Consume(times, sizeof times);
    if (timing.parts)
      for (const anime_part_t& part : *timing.parts) fuzz::Consume(static_cast<std::uint64_t>(part.flags));
    for (const auto& [time, event] : anime->events) fuzz::Consume(&time, sizeof time);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const implement_t::shared_t table = read_puppet_definitions(data, size);
  for (const auto& [kind, visuals] : table)
    for (const auto& [name, definition] : visuals) Walk(definition);
  return 0;
}
