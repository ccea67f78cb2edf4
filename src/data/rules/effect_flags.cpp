// The damage rule of a skill's effect record: the same test as a hostile effect's.
#include "data/rules/effect_flags.h"

namespace tovrane::data {

bool effect_record_flag(const info::skillinf_t& skill) { return info::is_hostile_effect(skill); }

}  // namespace tovrane::data
