// What the act action shows of a value change: the HP display record of a subject, its gauge
// change records, whether a subject speaks reactions, and finding a unit's subject.
//
// A subject's gauge records (`act::subject_t::resources`) hold one entry per gauge of stat
// indices 11, 12 and 13 (MP, TP, gauge): the first value (`present`, unset until the first
// change), the newest value (`first`), the maximum (`second`) and the accumulated change
// (`spare`); the gauge entry keeps the first and the newest value only.
#pragma once

#include <cstdint>

#include "battle/act/views.h"
#include "battle/logic/status_snapshot.h"

namespace tovrane::battle::act {
class action_t;
}

namespace tovrane::battle::logic {

// Records a change of the value `index` names for `entry` (the other side's indices): 23 adds
// the HP change to the subject's HP record (the unit's dying test as its display form), a new
// value below 1 marks the subject fallen, and `held` marks the record as showing the amount
// asked for; 24, 25, 26 update the gauge's entry. Other indices record nothing.
void record_stat_change(act::subject_t& subject, const status_snapshot_t& entry, std::int32_t index, double value,
                        double change, double old_value, bool held);
// The HP form alone: `hp` the new HP, `change` the change that led to it.
void record_hp_change(const status_snapshot_t& entry, act::subject_t& subject, double hp, double change);

// The accumulated change of the gauge of stat index 11, 12 or 13 (0 without a record).
double gauge_change_of(const act::subject_t& subject, std::int32_t index);

// Whether the subject speaks reactions: the flag (byte 0x46 bit 5) of the subject's unit record,
// else of the unit's own.
bool speaks_reactions(const act::subject_t& subject, const unit::unit_t& unit);

// The unit's subject in the act action (by unit id), appended when it has none. Appending may
// move the other subjects: references taken before do not survive it.
act::subject_t& subject_for_unit(act::action_t& action, const unit::unit_t& unit);

}  // namespace tovrane::battle::logic
