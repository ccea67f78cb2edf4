// The comparison of a unit's conditions before and after a change: which form the unit now
// shows, whether its HP follows a changed HP cap, its face and passive marks, a hug that ended or
// began, and the log lines of the change. It builds no order itself: every finding goes to one
// of the eleven sinks of `status_sinks_t` (the two sink sets are in status_reports.h).
//
// Both condition lists are sorted ascending. The after list may hold the three silent markers
// (transformation, veil, resize) that make a change of that state quiet.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "puppet/face/face_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::info {
struct unitinf_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

using condition_ids = std::vector<std::int32_t>;
using condition_id_set = std::set<std::int32_t>;

// The moment of an action a line plays at: 0 the sink's default, -4 to 4 the moments 0 to 8,
// 5 nothing; any other value moment 4.
using CL_TIMING = std::int32_t;

namespace status_id {
inline constexpr std::int32_t view = 0x24000006;
inline constexpr std::int32_t seizure = 0x24000007;
inline constexpr std::int32_t no_surprise_face = 0x24000010;
inline constexpr std::int32_t transformed = 0x24000011;
inline constexpr std::int32_t veiled = 0x24000012;
inline constexpr std::int32_t dormant = 0x24000019;
inline constexpr std::int32_t departing = 0x24000028;
inline constexpr std::int32_t lapsing = 0x2400002D;
inline constexpr std::int32_t resized = 0x24000035;
inline constexpr std::int32_t roused = 0x24000037;
inline constexpr std::int32_t shown_a = 0x24000004;  // the two whose display flags always count
inline constexpr std::int32_t shown_b = 0x24000039;
// Silent markers a caller adds to the after list to keep a change of that state quiet.
inline constexpr std::int32_t quiet_transformation = 0x24800001;
inline constexpr std::int32_t quiet_veil = 0x24800002;
inline constexpr std::int32_t quiet_resize = 0x24800003;
}  // namespace status_id

// The figures shown under a unit's figure as the form change hands them on: a name shown in
// place of the unit's own (the disguise), the HP, the maximum and the pinch mark.
struct status_footer_t {
  wstring_t text;
  double hp = std::numeric_limits<double>::quiet_NaN();
  double max = 0.0;
  std::int32_t pinch = 0;
};

// The model the figure shows and its two factors (the unit's appearance state).
struct status_figure_t {
  float size_factor = 1.0f;
  float veil_factor = 1.0f;
  std::int32_t shape = 0;
};

// The passive marks that changed, in order, and the face the conditions now ask for (-1 none).
struct status_marks_t {
  std::vector<std::pair<std::int32_t, bool>> marks;
  puppet::face_id face = -1;
};

// An enemy's disguise: its name, the figure marker and the record it shows (null: none).
struct disguise_form_t {
  wstring_t name;
  std::int32_t marker = 0;
  const info::unitinf_t* record = nullptr;
};

// The eleven findings of a comparison. Calling an empty one raises `std::bad_function_call`.
struct status_sinks_t {
  std::function<void(const wstring_t& text, CL_TIMING timing, bool flagged)> removal_line;
  std::function<void(bool)> spare;  // never called
  std::function<void(std::int32_t shape, float veil_factor, float size_factor, bool veiled, bool quiet,
                     std::int32_t marker, const status_footer_t& footer)>
      figure_change;
  std::function<void(bool now)> view_change;
  std::function<void(unit::unit_t& partner, bool ended)> hug_change;
  std::function<void(bool on)> aura_change;
  std::function<bool()> departure;
  std::function<void(const wstring_t& text)> status_line;
  std::function<void(puppet::face_id face)> face_change;
  std::function<void(std::int32_t mark, bool on)> passive_mark;
  std::function<void(bool dormant)> condition_icons;
};

// Compares `before` with `after` and reports the findings through `sinks`, in a fixed order:
// departure, form (icons, figure, aura), view, status lines, hug, face and marks, removal lines.
// `end_text_variant` picks the end line of the seizure; `expiry` 1 picks the other end line of
// the rousing. Changes the unit only through its form and HP.
void update_unit_status(unit::unit_t& unit, const condition_ids& before, const condition_ids& after,
                        const condition_id_set& excluded, std::uint8_t end_text_variant, std::int32_t expiry,
                        status_sinks_t& sinks);

// The log line of a condition that ended ("<unit>" filled), with its timing and whether it is one
// of the two lines the order form may address to both units; empty when the condition has none.
wstring_t make_status_end_text(const unit::unit_t& unit, std::int32_t condition, std::uint8_t end_text_variant,
                               CL_TIMING& timing, bool& flagged);

// The model, veil factor and size factor the unit's figure shows now (the appearance state).
status_figure_t status_figure_of(const unit::unit_t& unit, bool resized, bool dormant);

// The face and the changed passive marks between the two lists.
status_marks_t status_marks_of(const unit::unit_t& unit, const condition_ids& before, const condition_ids& after);

// The display flags of a list for a unit whose record does not show all conditions: those of
// condition 0x24000004 when the list holds it or 0x24000039, else 0.
std::uint32_t status_flags_for_face(const condition_ids& list);

// The OR of the display flag words of the conditions' records (ids without a record add nothing).
std::uint32_t condition_flags_of(const condition_ids& ids);

// The enemy's disguise, chosen by its controller on first use.
disguise_form_t disguise_form_of(unit::unit_t& enemy);

}  // namespace tovrane::battle::logic
