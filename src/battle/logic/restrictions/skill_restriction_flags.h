// The bits of a skill record and of a summoned unit's record that the action restrictions test,
// and the restriction word of a kind-25 passive. The master data places the category flags of a
// skill in byte 86 and its usage flags in byte 83.
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

// The passive kinds the restrictions read.
inline constexpr std::int32_t restriction_passive_kind = 25;  // first value: the restriction word
inline constexpr std::int32_t stopping_passive_kind = 54;     // a state that stops normal action
inline constexpr std::int32_t skill_pair_passive_kind = 40;   // chooses one of a skill's pair flags

// Bits of the 16-bit restriction word (low byte bits 0-7, high byte bits 8-15).
namespace restriction_bits {
inline constexpr std::uint32_t no_move = 1u << 1;
inline constexpr std::uint32_t first_category = 1u << 3;
inline constexpr std::uint32_t second_category = 1u << 4;
inline constexpr std::uint32_t third_category = 1u << 5;
inline constexpr std::uint32_t own_restriction = 1u << 7;
inline constexpr std::uint32_t item_uses = 1u << 8;  // high bit 0: skills of type 1; blocks throwing
inline constexpr std::uint32_t first_record = 1u << 9;
inline constexpr std::uint32_t second_record = 1u << 10;
inline constexpr std::uint32_t third_record = 1u << 11;
// The bits whose skills `can_use_skills` counts: low 0x38 and high 0x0F.
inline constexpr std::uint32_t skill_mask = 0x0F38u;
}  // namespace restriction_bits

// A kind-25 passive's restriction word (the low 16 bits of its first value).
inline std::uint32_t restriction_word(const info::passiveinf_t& entry) {
  return static_cast<std::uint32_t>(entry.passive_param()) & 0xFFFFu;
}

namespace skill_restriction_flags {
inline bool first_category(const info::skillinf_t& s) { return (s.bytes[86] & 0x01u) != 0; }
inline bool second_category(const info::skillinf_t& s) { return (s.bytes[86] & 0x02u) != 0; }
inline bool third_category(const info::skillinf_t& s) { return (s.bytes[86] & 0x04u) != 0; }
// The skill's own restriction test.
inline bool own_restriction(const info::skillinf_t& s) { return (s.bytes[86] & 0x08u) != 0; }
// Refused to a unit without passive 40 / to a unit with it.
inline bool needs_pair_passive(const info::skillinf_t& s) { return (s.bytes[86] & 0x40u) != 0; }
inline bool refused_by_pair_passive(const info::skillinf_t& s) { return (s.bytes[86] & 0x80u) != 0; }
inline bool no_link(const info::skillinf_t& s) { return (s.bytes[83] & 0x01u) != 0; }
inline bool needs_hp(const info::skillinf_t& s) { return (s.bytes[83] & 0x02u) != 0; }
inline bool capacity_limited(const info::skillinf_t& s) { return (s.bytes[83] & 0x04u) != 0; }
// The unit record a summoning skill names (the int32 at 32), 0 for none.
inline std::int32_t summoned_record(const info::skillinf_t& s) { return s.field<std::int32_t>(32); }
}  // namespace skill_restriction_flags

// The three record tests on a summoned unit's record: neutral (byte 70 bit 1), the boss group
// (byte 71 bit 5), a DP-bound kind (byte 73 bit 2).
namespace summon_record_tests {
inline bool first(const info::unitinf_t& r) { return (r.bytes[70] & 0x02u) != 0; }
inline bool second(const info::unitinf_t& r) { return (r.bytes[71] & 0x20u) != 0; }
inline bool third(const info::unitinf_t& r) { return (r.bytes[73] & 0x04u) != 0; }
}  // namespace summon_record_tests

}  // namespace tovrane::battle::logic
