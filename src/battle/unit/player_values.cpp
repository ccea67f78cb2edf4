// The player's stored battle values: HP, MP, TP and gauge with their clamps and maxima, the
// kind-16 bits and the passive bonus with the floor's term.
#include <algorithm>
#include <memory>

#include "battle/system/system.h"
#include "battle/unit/player_unit.h"
#include "data/config/bt_config.h"
#include "data/progress/skill_lists.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_vitals.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"

namespace tovrane::battle::unit {
namespace {

constexpr std::uint32_t mp_max_value = 14;
constexpr std::int32_t bits_kind = 16;
constexpr std::int32_t gauge_list_limit = 99;

const data::player_status_t& stored() { return data::player_status(data::status_store()); }
data::player_status_t& stored_for_change() { return data::player_status_for_change(data::status_store()); }

template <class T>
T below_or_floored(T value, T stored_value) {
  // The floor applies to the stored value only. With 8 stored, 5 gives 5 and 9 gives 8; with -3
  // stored, 2 gives 0.
  return value < stored_value ? value : std::max(stored_value, T{0});
}

// A null pointer means not read yet, so a maximum of 0 can be cached like any other. The
// function-local static is created on first use.
std::unique_ptr<float>& gauge_max_cache() {
  static std::unique_ptr<float> cache;
  return cache;
}

}  // namespace

bool set_player_hp(const system_t* system, double hp) {
  data::player_status_t& status = stored_for_change();
  // While undying, 0.3 and -20 both become 1. Without a system, or when not undying, the value is
  // stored unchanged, negatives included.
  status.hp = system != nullptr && system->undying && hp < 1.0 ? 1.0 : hp;
  return false;
}

std::int32_t player_mp() { return stored().mp; }
std::int32_t player_tp() { return stored().tp; }
float player_gauge() { return stored().gauge; }
void set_player_mp(std::int32_t mp) { stored_for_change().mp = mp; }
void set_player_tp(std::int32_t tp) { stored_for_change().tp = tp; }
void set_player_gauge(float gauge) { stored_for_change().gauge = gauge; }

std::int32_t clamp_to_player_mp(std::int32_t value) { return below_or_floored(value, player_mp()); }
std::int32_t clamp_to_player_tp(std::int32_t value) { return below_or_floored(value, player_tp()); }
float clamp_to_player_gauge(float value) { return below_or_floored(value, player_gauge()); }

std::int32_t player_mp_max() { return data::get_signed(mp_max_value); }
// The maximum takes the place of the value here: 30 stored under a maximum of 20 gives 20, and 10
// stored gives 10.
std::int32_t player_mp_now() { return below_or_floored(player_mp_max(), player_mp()); }

std::int32_t player_tp_max() {
  const std::int32_t limit = btconfig_int(4, 1);
  const std::int64_t floor_bonus = data::floor_state(data::battle_state()).tp_bonus;
  // Added in 64 bits and clamped, so a large floor bonus cannot wrap.
  const std::int32_t with_bonus = clamp_to_int32(std::int64_t{btconfig_int(3, 1)} + floor_bonus);
  // With a limit of 200 and a base of 100, a bonus of 50 gives 150, a bonus of 150 stops at 200,
  // and a bonus of -120 gives 0.
  return below_or_floored(limit, with_bonus);
}

std::int32_t player_tp_now() { return below_or_floored(player_tp_max(), player_tp()); }

float player_gauge_max() {
  std::unique_ptr<float>& cache = gauge_max_cache();
  if (!cache) {
    // Owns the list only for this block; the maximum is copied into the cache before the list
    // goes.
    std::unique_ptr<data::devil_skill_list_t> list;
    cache = std::make_unique<float>(static_cast<float>(data::devil_skill_list(list, gauge_list_limit).max_group));
  }
  return *cache;
}

player_maxima_t player_maxima(unit_t& player) {
  return {player.status()[0], player_mp_max(), player_tp_max(), player_gauge_max()};
}

std::int32_t player_kind16_bits(unit_t& player) {
  // -1 marks the bits as not computed. 0 is a real answer, for a player without such passives, and
  // is cached too.
  if (const std::int32_t bits = stored().kind16_bits; bits != -1) return bits;
  std::int32_t bits = 0;
  // Values are joined bit by bit: 1 and 4 give 5, and a repeated value changes nothing.
  for (const auto& [passive, count] : player.collect_passives(bits_kind)) bits |= passive->passive_param();
  stored_for_change().kind16_bits = bits;
  return bits;
}

void passive_scan_values(unit_t& player, status_t& out, const status_t& input) {
  // The qualified name skips virtual dispatch. The player's override calls this function, so a
  // plain call would recurse without end.
  player.unit_t::passive_bonus(out, input);
  // Added after the base scan, so the floor's term comes on top of what the passives gave.
  out[0] += data::real_vital_bonus(data::floor_state(data::battle_state()));
}

namespace test {
void reset_player_gauge_max() { gauge_max_cache().reset(); }
}  // namespace test

}  // namespace tovrane::battle::unit
