// The effect type table, the makers, the internal rows and the action serial.
#include "battle/logic/effect/effect_factory.h"

#include <array>
#include <limits>

#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/classes/floor_wide_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/plain_effects.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/classes/recovery_effects.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/classes/trap_zone_effects.h"
#include "battle/logic/effect/conditions/condition_effects.h"

namespace tovrane::battle::logic {

namespace {

using effect_maker_fn = std::unique_ptr<action_t> (*)(act::action_t&, status_snapshot_t&, shared_set_t&,
                                                      action_context_t&, const info::skillinf_t&,
                                                      const info::skillinf_t*);

// One function per class, all with the same signature, so that the address of any of them fits
// effect_maker_fn and can stand in the table. The new object is handed back as its base, action_t,
// and the caller owns it.
template <class T>
std::unique_ptr<action_t> make_effect_as(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                         action_context_t& request, const info::skillinf_t& row,
                                         const info::skillinf_t* item) {
  return std::make_unique<T>(act, user, shared, request, row, item);
}

// One row of the table: the effect type number of the skill row and the function that builds its
// object.
struct effect_type_entry_t {
  std::int32_t type;
  effect_maker_fn make;
};

// Every type that makes an object; the others (10, 33, 39, 40, 43, 44, 46, 48, 50, 53, 54, 57,
// 60, 64, 74, 85) make none. No class serves two types.
constexpr effect_type_entry_t kEffectTypes[] = {
    {2, &make_effect_as<attack_t>},        {3, &make_effect_as<repair_t>},
    {4, &make_effect_as<condition_t>},     {5, &make_effect_as<refresh_t>},
    {6, &make_effect_as<balloon_t>},       {7, &make_effect_as<warp_t>},
    {8, &make_effect_as<level_t>},         {9, &make_effect_as<curse_t>},
    {11, &make_effect_as<capture_t>},      {12, &make_effect_as<summon_t>},
    {13, &make_effect_as<call_t>},         {14, &make_effect_as<refine_t>},
    {15, &make_effect_as<append_t>},       {16, &make_effect_as<detector_t>},
    {17, &make_effect_as<retreat_t>},      {18, &make_effect_as<cremation_t>},
    {19, &make_effect_as<remove_t>},       {20, &make_effect_as<dash_t>},
    {21, &make_effect_as<knockback_t>},    {22, &make_effect_as<combine_t>},
    {23, &make_effect_as<oust_t>},         {24, &make_effect_as<mutant_t>},
    {25, &make_effect_as<rev_log_t>},      {26, &make_effect_as<down_mtg_t>},
    {27, &make_effect_as<forget_map_t>},   {28, &make_inflict},
    {29, &make_effect_as<forget_item_t>},  {30, &make_effect_as<hit_t>},
    {31, &make_effect_as<alert_t>},        {32, &make_effect_as<drop_items_t>},
    {34, &make_effect_as<sacrifice_t>},    {35, &make_effect_as<add_zone_t>},
    {36, &make_effect_as<appraise_t>},     {37, &make_effect_as<steal_t>},
    {38, &make_effect_as<req_step_t>},     {41, &make_effect_as<e_summon_t>},
    {42, &make_effect_as<absorb_t>},       {45, &make_effect_as<take_bomb_t>},
    {47, &make_effect_as<greed_t>},        {49, &make_effect_as<swap_t>},
    {51, &make_effect_as<walk_t>},         {52, &make_effect_as<dealert_t>},
    {55, &make_effect_as<repos_valet_t>},  {56, &make_effect_as<loss_t>},
    {58, &make_effect_as<add_tp_t>},       {59, &make_effect_as<add_trap_t>},
    {61, &make_effect_as<copy_conditions_t>}, {62, &make_effect_as<take_t>},
    {63, &make_effect_as<add_trap_fr_t>},  {65, &make_effect_as<usage_rate_t>},
    {66, &make_effect_as<add_trap_ex_t>},  {67, &make_effect_as<jamming_t>},
    {68, &make_effect_as<drop_equip_t>},   {69, &make_effect_as<message_t>},
    {70, &make_effect_as<unequip_t>},      {71, &make_effect_as<r_summon_t>},
    {72, &make_effect_as<darkness_t>},     {73, &make_effect_as<y_summon_t>},
    {75, &make_effect_as<s_summon_t>},     {76, &make_effect_as<time_stop_t>},
    {77, &make_effect_as<z_summon_t>},     {78, &make_effect_as<sweets_t>},
    {79, &make_effect_as<decurse_t>},      {80, &make_effect_as<append_vital_t>},
    {81, &make_effect_as<anacoustic_t>},   {82, &make_effect_as<deanacoustic_t>},
    {83, &make_effect_as<reset_hunger_t>}, {84, &make_effect_as<handover_t>},
    {86, &make_effect_as<ensuite_t>},      {87, &make_effect_as<reserve_t<1>>},
    {88, &make_reserve<2>},                {89, &make_reserve<3>},
    {90, &make_add_trap_eff},              {91, &make_nothing},
};
// Types 0 to 91 are 92 numbers; the 16 listed above and types 0 and 1 have no maker, which leaves
// 92 - 18 = 74. The check counts rows and does not see a number entered twice: the later row would
// then replace the earlier one in kMakerByType.
static_assert(std::size(kEffectTypes) == 74);

// Sizes kMakerByType and bounds the lookup in make_effect, so a new type above 91 needs this
// raised too. An entry beyond it would index past the array while the table is built at compile
// time, and the build would stop.
constexpr std::int32_t kLastEffectType = 91;

// The maker of each type from 0 to 91; null for a type without a class.
constexpr std::array<effect_maker_fn, kLastEffectType + 1> kMakerByType = [] {
  // The braces set all 92 slots to null first; slots that the loop does not reach stay null, and
  // make_effect answers null for them.
  std::array<effect_maker_fn, kLastEffectType + 1> table{};
  for (const effect_type_entry_t& entry : kEffectTypes) table[static_cast<std::size_t>(entry.type)] = entry.make;
  return table;
}();

// ---- The internal rows ----

constexpr std::array<std::int32_t, 4> kInternalTypes = {28, 60, 64, 74};
// The byte and the bit that mark a row as built here; byte 84 lies in the last four bytes of the
// 88-byte row.
constexpr std::size_t kInternalFlagByte = 84;
constexpr std::uint8_t kInternalFlagBit = 0x20;
// Written as raw bits: read as a signed int32 this is the lowest value, INT32_MIN, and not zero,
// so an unset parameter stays distinct from a real 0.
constexpr std::uint32_t kInternalNotSet = 0x80000000u;
// The bit pattern of a quiet NaN in a 32-bit float. Comparisons such as greater or less with it
// are false, so it cannot pass for a real number.
constexpr std::uint32_t kInternalNanBits = 0x7FC00000u;
static_assert(sizeof(info::skillinf_t) == 88, "the internal rows are written at fixed offsets of an 88-byte row");

// Starts from a zeroed row and fills the fixed offsets: the type at 28, a zero at 32, four integer
// parameters at 36, 40, 44 and 48 marked as not set, and four float parameters at 52, 56, 60 and
// 64 holding NaN.
info::skillinf_t build_internal_row(const std::int32_t type) {
  info::skillinf_t row{};
  row.set_field<std::int32_t>(28, type);
  row.bytes[kInternalFlagByte] |= kInternalFlagBit;
  for (std::size_t offset = 36; offset < 52; offset += 4) row.set_field<std::uint32_t>(offset, kInternalNotSet);
  for (std::size_t offset = 52; offset < 68; offset += 4) row.set_field<std::uint32_t>(offset, kInternalNanBits);
  row.set_field<std::int32_t>(32, 0);
  return row;
}

// The rows are built together and are const once stored, so pointers into the array stay good
// while it is held. The count tells how often the array was built.
struct internal_rows_t {
  std::unique_ptr<const std::array<info::skillinf_t, kInternalTypes.size()>> rows;
  int makes = 0;
};

// A function-local static, created at the first call, so the rows do not depend on the order in
// which globals of other files are set up.
internal_rows_t& internal_rows() {
  static internal_rows_t held;
  return held;
}

// Unsigned, so that counting past the signed range is well defined. It holds the serial given out
// last; 0 means none yet.
std::uint32_t& action_serial_counter() {
  static std::uint32_t counter = 0;
  return counter;
}

}  // namespace

// Builds the effect object for a row, or answers null when the type has no class or lies outside 0
// to 91. Callers must be ready for null.
std::unique_ptr<action_t> make_effect(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                      action_context_t& request, const info::skillinf_t& row,
                                      const info::skillinf_t* item) {
  // A registered extra maker is asked before the table, so it can replace the class of a known
  // type or serve a number the table lacks. When it answers null, the normal lookup goes on.
  if (const test::effect_maker_t& extra = test::extra_effect_maker()) {
    if (std::unique_ptr<action_t> made = extra(act, user, shared, request, row, item)) return made;
  }
  const std::int32_t type = row.effect_type();
  // Must come before the cast below: a negative type would turn into a huge index. Type 91 is
  // still looked up, 92 is not.
  if (type < 0 || type > kLastEffectType) return nullptr;
  const effect_maker_fn make = kMakerByType[static_cast<std::size_t>(type)];
  return make != nullptr ? make(act, user, shared, request, row, item) : nullptr;
}

std::unique_ptr<action_t> make_inflict(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item) {
  return std::make_unique<inflict_t>(act, user, shared, request, row, item);
}

// Types 88 and 89 come here with N = 2 and 3; type 87 uses make_effect_as with reserve_t<1>
// directly.
template <int N>
std::unique_ptr<action_t> make_reserve(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item) {
  return std::make_unique<reserve_t<N>>(act, user, shared, request, row, item);
}
// The template body is in this source file, so the two instances are created explicitly for
// callers elsewhere to link against. Another N called from outside needs a line of its own here.
template std::unique_ptr<action_t> make_reserve<2>(act::action_t&, status_snapshot_t&, shared_set_t&,
                                                   action_context_t&, const info::skillinf_t&,
                                                   const info::skillinf_t*);
template std::unique_ptr<action_t> make_reserve<3>(act::action_t&, status_snapshot_t&, shared_set_t&,
                                                   action_context_t&, const info::skillinf_t&,
                                                   const info::skillinf_t*);

std::unique_ptr<action_t> make_add_trap_eff(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                            action_context_t& request, const info::skillinf_t& row,
                                            const info::skillinf_t* item) {
  return std::make_unique<add_trap_eff_t>(act, user, shared, request, row, item);
}

std::unique_ptr<action_t> make_nothing(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                       action_context_t& request, const info::skillinf_t& row,
                                       const info::skillinf_t* item) {
  return std::make_unique<nothing_t>(act, user, shared, request, row, item);
}

// No type number in the table leads here or to make_hug_condition; code that wants these
// conditions has to call the maker by name.
std::unique_ptr<action_t> make_bad_condition(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                             action_context_t& request, const info::skillinf_t& row,
                                             const info::skillinf_t* item) {
  return std::make_unique<bad_condition_t>(act, user, shared, request, row, item);
}

std::unique_ptr<action_t> make_hug_condition(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                             action_context_t& request, const info::skillinf_t& row,
                                             const info::skillinf_t* item) {
  return std::make_unique<hug_condition_t>(act, user, shared, request, row, item);
}

// The extra parameter keeps this maker out of the table, whose functions take six arguments.
std::unique_ptr<action_t> make_auto_capture(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                            action_context_t& request, const info::skillinf_t& row,
                                            const info::skillinf_t* item, const bool* capture) {
  auto made = std::make_unique<auto_capture_t>(act, user, shared, request, row, item);
  // The flag is read once, now, and a null pointer counts as false. A later change of the caller's
  // bool does not reach the effect.
  made->capture = capture != nullptr && *capture;
  return made;
}

// Finds the built-in row of a type by its place in kInternalTypes: 64 is at index 2 and gets the
// third row. Other types get null, and asking for them builds nothing.
const info::skillinf_t* internal_row(const std::int32_t type) {
  std::size_t index = 0;
  while (index < kInternalTypes.size() && kInternalTypes[index] != type) ++index;
  if (index == kInternalTypes.size()) return nullptr;
  internal_rows_t& held = internal_rows();
  // The first valid request builds all four rows at once; later ones reuse them, so repeated calls
  // for one type answer the same address.
  if (!held.rows) {
    // Filled through a non-const pointer, then moved into the holder, which sees the array as
    // const.
    auto rows = std::make_unique<std::array<info::skillinf_t, kInternalTypes.size()>>();
    for (std::size_t i = 0; i < kInternalTypes.size(); ++i) (*rows)[i] = build_internal_row(kInternalTypes[i]);
    held.rows = std::move(rows);
    ++held.makes;
  }
  return &(*held.rows)[index];
}

// Steps the counter and skips 0 when it wraps: after 0xFFFFFFFF comes 1. Serials from 0x80000000
// on come out negative, so compare them for equality and not for size.
std::int32_t next_action_serial() {
  std::uint32_t& counter = action_serial_counter();
  counter = counter == std::numeric_limits<std::uint32_t>::max() ? 1u : counter + 1u;
  return static_cast<std::int32_t>(counter);
}

namespace test {

// Sets the serial given out last, not the next one: after 41 the next call answers 42, after
// 0xFFFFFFFF it answers 1.
void set_action_serial(const std::uint32_t value) { action_serial_counter() = value; }

// Frees the rows, so pointers taken earlier from internal_row must not be used afterwards. The
// next valid request builds them anew and counts from 0 again.
void reset_internal_rows() {
  internal_rows().rows.reset();
  internal_rows().makes = 0;
}

int internal_row_makes() { return internal_rows().makes; }

// Handed out by reference so that it can be assigned; make_effect reads it on each call, and an
// empty maker switches it off.
effect_maker_t& extra_effect_maker() {
  static effect_maker_t maker;
  return maker;
}

}  // namespace test

}  // namespace tovrane::battle::logic
