// The floor's turn limit: the miasma rises in stages as the turns pass on one floor. Members of
// `system_t` (battle/system/system.h).
#include <algorithm>

#include "battle/hud/callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "data/config/bt_config.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle {
namespace {

// Battle-config entries: the number of stages, and the first stage's turn threshold (each stage
// three entries on).
constexpr std::int32_t miasma_stage_count_entry = 53;
constexpr std::int32_t miasma_threshold_entry = 54;
// The log line of stage i is battle text 184 + i.
constexpr std::int32_t miasma_first_text = 184;

std::uint32_t miasma_threshold(const std::int32_t stage) {
  return static_cast<std::uint32_t>(std::max(0, btconfig_int(miasma_threshold_entry + 3 * stage, 0)));
}

// The stage count, held to the stages whose threshold entry the configuration holds: a count past
// its end names no stage, and would be walked stage by stage at every turn.
std::int32_t miasma_stage_count() {
  const std::int32_t asked = btconfig_int(miasma_stage_count_entry, 0);
  std::int32_t held = 0;
  while (held < asked && btconfig_find(miasma_threshold_entry + 3 * held) != nullptr) ++held;
  return held;
}

}  // namespace

void system_t::check_turn_limit(const bool silent) {
  ex_mark = ex;
  if (floor_mode.floor_type() == floor_rest) return;
  const turn_limit_test_t test{ex - tw, silent, miasma_stage_count()};
  if (miasma_next == 0) {
    miasma_next = no_miasma_threshold;
    miasma_next_stage = -1;
    for (std::int32_t stage = test.count - 1; stage >= 0; --stage) {
      const std::uint32_t threshold = miasma_threshold(stage);
      if (threshold <= miasma_passed) break;
      if (test.elapsed < threshold) {
        miasma_next = threshold;
        miasma_next_stage = stage;
        continue;
      }
      apply_turn_limit_stage(test, stage);
      if (!silent) break;
    }
  } else if (miasma_next <= test.elapsed && miasma_next < no_miasma_threshold) {
    apply_turn_limit_stage(test, miasma_next_stage);
  }
}

void system_t::apply_turn_limit_stage(const turn_limit_test_t& test, const std::int32_t stage) {
  miasma_next = 0;
  miasma_passed = test.elapsed;
  if (interface) {
    const Interface::interface_t& facade = *interface;
    if (!test.silent) {
      const bt_message_t line = expand_bt_text_tags(miasma_first_text + stage, 0);
      const auto key_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(order_sequence));
      const auto key_high = static_cast<std::int32_t>(static_cast<std::uint32_t>(order_sequence >> 32));
      facade.root()->push(
          facade.log(key_low, key_high, wstring_t(line.text.c_str(), static_cast<int>(line.text.size()))));
    }
    facade.root()->push(Interface::make_miasma_callback(facade, stage, test.silent));
  }
  miasma_last = test.count != 0 && stage + 1 >= test.count;
  miasma_stage = stage;
}

}  // namespace tovrane::battle
