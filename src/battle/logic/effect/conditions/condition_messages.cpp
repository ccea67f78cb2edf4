// The condition lines with their reaction codes, and the change report of the conditions.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/orders/log_orders.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// The status comparison's action form (`logic/report/status_reports.h`, a folder above this one).
void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                           const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded,
                           std::uint8_t end_text_variant, const std::int32_t& default_timing);

namespace {

// How a condition's line reacts: no code, a code of its own, or the generic reaction.
enum class condition_reaction : std::uint8_t { plain, coded, generic };

struct condition_line_t {
  std::int32_t condition;
  std::int32_t base;  // base + 0: the unit had it before; base + 1: new
  condition_reaction kind;
  std::int32_t reaction;
};

constexpr condition_reaction plain = condition_reaction::plain;
constexpr condition_reaction coded = condition_reaction::coded;
constexpr condition_reaction generic = condition_reaction::generic;

// Sorted by condition id.
constexpr std::array<condition_line_t, 30> condition_lines = {{
    {0x24000001, 25, coded, 18},  {0x24000002, 28, coded, 19},  {0x24000003, 31, coded, 20},
    {0x24000004, 34, coded, 21},  {0x24000005, 37, plain, 0},   {0x24000006, 40, coded, 23},
    {0x24000007, 157, plain, 0},  {0x24000008, 43, coded, 25},  {0x24000009, 46, generic, 0},
    {0x2400000A, 51, generic, 0}, {0x2400000B, 60, plain, 0},   {0x2400000C, 54, generic, 0},
    {0x2400000D, 62, plain, 0},   {0x2400000E, 57, generic, 0}, {0x2400000F, 64, plain, 0},
    {0x24000010, 66, plain, 0},   {0x24000011, 77, plain, 0},   {0x24000015, 48, generic, 0},
    {0x24000017, 60, plain, 0},   {0x24000018, 64, plain, 0},   {0x2400001A, 174, generic, 0},
    {0x2400001B, 69, generic, 0}, {0x2400001F, 192, plain, 0},  {0x24000021, 195, generic, 0},
    {0x24000022, 80, plain, 0},   {0x24000023, 230, generic, 0}, {0x24000032, 271, plain, 0},
    {0x24000035, 277, generic, 0}, {0x24000036, 280, generic, 0}, {0x24000039, 34, coded, 21},
}};

const condition_line_t* condition_line_of(const std::int32_t condition) {
  const auto found = std::lower_bound(condition_lines.begin(), condition_lines.end(), condition,
                                      [](const condition_line_t& line, std::int32_t id) { return line.condition < id; });
  return found != condition_lines.end() && found->condition == condition ? &*found : nullptr;
}

}  // namespace

condition_message_t make_condition_message(const unit::unit_t& unit, const info::conditioninf_t& condition,
                                           const bool forced, const bool present_now, const bool present_before) {
  condition_message_t out;
  const condition_line_t* const line = condition_line_of(condition.id());
  if (!present_now || line == nullptr) return out;
  out.text = compose_unit_line(line->base + (present_before ? 0 : 1), unit);
  if (forced || !present_before) {
    out.reaction = line->kind == coded ? line->reaction : 0;
    out.generic = line->kind == generic;
  }
  return out;
}

void report_condition_unit_change(act::action_t& act, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                                  const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded) {
  // Log lines of the comparison play at the default moment (4), as the condition lines do.
  constexpr std::int32_t default_timing = 0;
  report_unit_change_ex(act, unit, before, after, excluded, 0, default_timing);
}

}  // namespace tovrane::battle::logic
