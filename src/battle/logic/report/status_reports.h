// The two sink sets of the status comparison and the small reports callers use beside them.
//
// Order form (`report_unit_change`): every finding becomes complete act orders appended to an
// order list; used where no action is being resolved (turn ends, set-up, immediate updates).
// Orders about the unit are addressed to it alone (detached) without a source, and to the pair
// [unit, source] (not detached) with one.
//
// Action form (`report_unit_change_ex`): every finding becomes suborders of the act action being
// resolved, played at moments of its timing; log lines take the default timing the caller holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/report/status_compare.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::act {
class action_t;
class order_t;
}  // namespace tovrane::battle::act

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::logic {

class status_snapshot_t;

using status_order_list = std::vector<std::shared_ptr<act::order_t>>;

// The comparison reported as orders; `source` is the unit in whose presentation it shows (null:
// none).
void report_unit_change(status_order_list& orders, unit::unit_t& unit, const condition_ids& before,
                        const condition_ids& after, const condition_id_set& excluded,
                        const std::shared_ptr<unit::unit_t>& source, std::uint8_t end_text_variant = 0,
                        std::int32_t expiry = 0);

// The comparison reported as suborders of `action`; `default_timing` is read whenever a line
// takes it.
void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const condition_ids& before,
                           const condition_ids& after, const condition_id_set& excluded,
                           std::uint8_t end_text_variant, const CL_TIMING& default_timing);

// Marks the target entry's status as reported, then reports its unit in the action form.
void report_subject_change(act::action_t& action, status_snapshot_t& subject, const condition_ids& before,
                           const condition_ids& after, const condition_id_set& excluded,
                           const CL_TIMING& default_timing);

// The unit's condition icons and passive icons: an order, or a suborder (late for kind 2).
void push_condition_icons(status_order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source);
void push_condition_icons_so(act::action_t& action, unit::unit_t& unit, std::int32_t kind);

// A log line at the moment its timing names (0: the default timing; 5: no line).
void make_show_log_by_timing(act::action_t& action, const CL_TIMING& default_timing, const wstring_t& text,
                             CL_TIMING timing);

// The floor bits that went off named in a log line (when any has a name), then the markers
// refreshed with `marker_value`.
void report_marker_change(status_order_list& orders, unit::unit_t& unit, const std::uint32_t& bits_before,
                          const std::uint32_t& bits_now, const std::int32_t& marker_value,
                          const std::shared_ptr<unit::unit_t>& source);

// Each floor object's figure removed and its removal line, in order (null entries skipped).
void report_removed_objects(status_order_list& orders, unit::unit_t& unit, const std::vector<unit::lower_t*>& objects,
                            const std::shared_ptr<unit::unit_t>& source);

}  // namespace tovrane::battle::logic
