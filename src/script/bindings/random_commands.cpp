// The random, lot and registry commands.
#include "script/bindings/random_commands.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/settings/settings_values.h"
#include "data/random/xorshift128_draws.h"
#include "platform/kernel/registry.h"
#include "script/bindings/command_texts.h"
#include "script/utility/lot_table.h"
#include "tlib/rounding.h"
#include "tlib/sys/random.h"
#include "tlib/sys/registry_settings.h"

namespace {

using tovrane::saturate_to_float;
using tovrane::truncate_to_int32;
using tovrane::script::lot_table;
using tovrane::script::command_texts::Wide;

// The shared draw of the commands: one step of the global generator, 0 to 2147483647.
std::int32_t Draw() { return tovrane::random_range(0, 2147483647); }

}  // namespace

double random_cmd_getregistry(const char* name) {
  // A value of another size than four bytes is not this command's: it reads as missing.
  std::uint32_t value = 0;
  DWORD size = 0;
  if (!RegReadValue(tovrane::kMainSection, Wide(name).c_str(), value, &size) || size != sizeof value) return 0;
  return static_cast<std::int32_t>(value);
}

void random_cmd_setregistry(const char* name, const double value) {
  const std::int32_t stored = truncate_to_int32(value);
  RegWriteValue(tovrane::kMainSection, Wide(name).c_str(), REG_DWORD, &stored, sizeof stored);
}

double random_cmd_random(const double a_number, const double b_number) {
  const std::int32_t a = truncate_to_int32(a_number), b = truncate_to_int32(b_number);
  const std::int32_t r = Draw();
  if (a == b) return a == 0 ? 0 : r % a;
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  // Unsigned 32-bit arithmetic: the whole int32 range wraps to 0 and answers lo.
  const std::uint32_t n = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
  if (n == 0) return lo;
  return static_cast<std::int32_t>(std::int64_t{lo} + static_cast<std::uint32_t>(r) % n);
}

double random_cmd_frandom(const double a_number, const double b_number) {
  const float a = saturate_to_float(a_number), b = saturate_to_float(b_number);
  if (a == b) return random_float({0.0f, 0.99999994f}) * a;
  return random_float({std::min(a, b), std::max(a, b)});
}

void random_cmd_clearlot() { lot_table().clear(); }

void random_cmd_setlot(const double value, const double weight) {
  lot_table().add(truncate_to_int32(value), truncate_to_int32(weight));
}

double random_cmd_totallot() { return static_cast<double>(lot_table().total()); }

double random_cmd_getlot() {
  const std::int64_t sum = lot_table().total();
  if (sum <= 0) return -1;
  return lot_table().pick(Draw() % sum);
}
