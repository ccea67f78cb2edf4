// The allies rows, their order and the valet descriptions they ask the balloon for.
#include "camp/allies/valet_rows.h"

#include <limits>
#include <map>

#include "camp/describe/line_list.h"
#include "camp/describe/valet_status.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/race_figure.h"
#include "camp/system/system.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_table.h"
#include "platform/kernel/format.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

// Turns valet ids into balloon descriptions and into an ordered list of ally rows. The request
// functions ask the balloon viewer for a status or preview and return a shared handle, which the
// rows put into the caller's panel list and also hold themselves. Valet records are looked up
// afresh at each call, and a missing one gives zeros or empty text. The plug-in asks for the
// sorted ids and makes one row for each id that yields one.
constexpr std::int32_t kNoUnitRecordOrder = std::numeric_limits<std::int32_t>::max();

valet_figure_maker figure_maker(balloon_viewer_t& viewer) {
  // The maker captures the system pointer, not the viewer, so it stays usable after this call for
  // as long as the system exists.
  system_t* const system = &viewer.owner();
  return [system](const std::int32_t valet_id) { return valet_view_token(*system, valet_id); };
}

std::int32_t sort_number(const std::int32_t valet_id) {
  const info::unitinf_t* const unit = info::unitinf_find(valet_id);
  // A valet without a unit record gets the largest number and so sorts behind the others.
  return unit ? static_cast<std::int32_t>(unit->record_order()) : kNoUnitRecordOrder;
}

}  // namespace

// Drops null requests, so callers can pass a result straight on without testing it.
void keep_request(panel_list_t& panels, std::shared_ptr<void> request) {
  if (request) panels.push_back(std::move(request));
}

// Turns a cost into a change of money: 300 becomes -300. INT32_MIN has no positive counterpart in
// 32 bits and negating it would overflow, so it becomes INT32_MAX.
std::int32_t payment(const std::int32_t cost) { return cost == INT32_MIN ? INT32_MAX : -cost; }

std::shared_ptr<void> request_unit_status(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                          const std::int32_t mode) {
  return valet_status_underlined(viewer, valet_id, 1, mode, figure_maker(viewer)).keep;
}

std::shared_ptr<void> unit_description(balloon_viewer_t& viewer, const std::int32_t valet_id) {
  return valet_status_of(viewer, valet_id, 1, figure_maker(viewer)).keep;
}

std::array<std::int32_t, 4> valet_youkon_values(const std::int32_t valet_id) {
  // Returns a copy, with four zeros for id 0 or a valet missing from the table.
  const data::valet_record_t* const record = valet_id != 0 ? data::valet_record(valet_id) : nullptr;
  return record ? record->youkon : std::array<std::int32_t, 4>{};
}

std::shared_ptr<void> request_youkon_view(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                          const std::array<std::int32_t, 4>& values, const std::int32_t mode) {
  // The panel shows the valet's own amounts plus a change: the change that gives `values`.
  const std::array<std::int32_t, 4> own = valet_youkon_values(valet_id);
  std::array<std::int32_t, 4> changes{};
  // Wanted 30 with 20 owned gives a change of 10. The difference is taken in 64 bits and clamped,
  // as two extreme amounts could overflow. Index 0 is skipped, so values[0] has no effect.
  for (std::size_t i = 1; i < changes.size(); ++i) changes[i] = clamp_to_int32(std::int64_t{values[i]} - own[i]);
  // When nothing differs, the plain status is requested instead of a preview.
  if (changes == std::array<std::int32_t, 4>{}) return request_unit_status(viewer, valet_id, mode);
  // `points` holds the address of `changes`, so the array must stay in scope until the request
  // below returns.
  const point_preview_t points{&changes, 0, 0, 0};
  return valet_status_point_preview(viewer, valet_id, 1, points, mode, figure_maker(viewer)).keep;
}

std::shared_ptr<void> request_youkon_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                             const std::array<std::int32_t, 4>& changes, const std::int32_t index,
                                             const std::int32_t step) {
  constexpr std::int32_t kYoukonUnderline = 2;
  // Takes changes, not target amounts as request_youkon_view does, and passes them on even when
  // they are all zero. The caller's array is referenced, not copied here.
  const point_preview_t points{&changes, index, step, 0};
  return valet_status_point_preview(viewer, valet_id, 1, points, kYoukonUnderline, figure_maker(viewer)).keep;
}

std::shared_ptr<void> request_youriki_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                              const std::int32_t rank_change, const std::int32_t mode) {
  const youriki_preview_t youriki{rank_change, 0, 1};
  return valet_status_youriki_preview(viewer, valet_id, 1, youriki, mode, figure_maker(viewer)).keep;
}

std::shared_ptr<void> request_level_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                            const std::int32_t level_change, const std::int32_t mode) {
  return valet_status_level_preview(viewer, valet_id, level_change, 1, mode, figure_maker(viewer)).keep;
}

std::vector<std::int32_t> allies_in_order() {
  // Several valets can share an order number, and all those without a unit record do, so a plain
  // map would lose some. Equal keys keep insertion order: ids 1, 2, 3 with orders 5, 3, 5 come out
  // as 2, 1, 3.
  std::multimap<std::int32_t, std::int32_t> ordered;
  for (const auto& [valet_id, record] : data::valet_table()) {
    // Hidden valets get no row.
    if (record.hidden != 0) continue;
    ordered.emplace(sort_number(valet_id), valet_id);  // after its equals: ascending id
  }
  std::vector<std::int32_t> ids;
  ids.reserve(ordered.size());
  for (const auto& entry : ordered) ids.push_back(entry.second);
  return ids;
}

// ---- Rows -------------------------------------------------------------------------------------------

wstring_t base_valets_menu_t::data_t::name() const { return categorized_text(valet_id); }

wstring_t base_valets_menu_t::data_t::count_text() const {
  const data::valet_record_t* const record = valet_id != 0 ? data::valet_record(valet_id) : nullptr;
  // A valet that has left the table shows an empty count.
  if (!record) return wstring_t();
  return to_basic_string_t(platform::Format(u"%I32i%s", record->level.level, u""));
}

// Adds nothing when there is no panel or the request comes back null.
void base_valets_menu_t::data_t::describe_quantity(panel_list_t& output, balloon_viewer_t* const panel) const {
  if (!panel) return;
  if (std::shared_ptr<void> status = request_unit_status(*panel, valet_id, panel_mode)) {
    output.push_back(std::move(status));
  }
}

void base_valets_menu_t::data_t::describe(panel_list_t& requests, std::int32_t) const {
  describe_quantity(requests, system->balloon_panel.get());
  // Copies the whole list, including requests the caller had already put in, so the row shares
  // ownership of them until its next description replaces `lines`.
  lines = requests;
}

void base_valets_menu_t::data_t::describe_detail(panel_list_t& requests) const {
  describe_quantity(requests, system->balloon_panel.get());
  lines = requests;
}

// ---- Plug-in ----------------------------------------------------------------------------------------

std::weak_ptr<void> base_valets_menu_t::plugin_t::owner() const { return system->weak_from_this(); }

void base_valets_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  for (const std::int32_t valet_id : allies_in_order()) {
    // make_row may return null to leave a valet out; the remaining rows keep their order.
    if (std::unique_ptr<itemlike_data_t> row = make_row(valet_id)) make_row_payload(widget, std::move(row));
  }
}

}  // namespace tovrane::camp
