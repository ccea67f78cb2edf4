// The motion definitions "btMotion": a document read into motions, whose every list, part group
// and part is then walked and timed.
#include <cstdint>

#include "battle/act/motion/motion.h"
#include "battle/act/timing.h"
#include "fuzz_support.h"

namespace {

using namespace tovrane::battle::act;

void Walk(const part_list_t& list, const timing_t& timing) {
  for (const auto& [mark, times] : list)
    for (const auto& [time, parts] : times) {
      const double moment = motion_time(timing, mark, time);
      fuzz::Consume(&moment, sizeof moment);
      for (const part_ptr& part : parts)
        fuzz::Consume(static_cast<std::uint64_t>(part->needs_prepare() + 2 * part->shows_damage() +
                                                 4 * part->flashes_valets()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const motion_map_t motions = read_motions(data, size);
  timing_t timing;
  timing.moment1 = 0.25;
  timing.moment3 = 0.5;
  timing.moment4 = 0.75;
  timing.moment5 = 1.0;
  timing.moment6 = 1.25;
  for (const auto& [key, motion] : motions) {
    if (motion.name.length() > 0) fuzz::Consume(motion.name.c_str(), static_cast<std::size_t>(motion.name.length()));
    fuzz::Consume(static_cast<std::uint64_t>(motion.options) + motion.end_flags + motion.end_mark);
    for (const part_list_t* list : {&motion.parts, &motion.parts_effective, &motion.parts_missed,
                                    &motion.parts_untargeted, &motion.parts_moved, &motion.parts_unmoved})
      Walk(*list, timing);
  }
  return 0;
}
