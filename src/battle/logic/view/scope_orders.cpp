// The scope orders and the order forms of a view batch's flush.
#include "battle/logic/view/scope_orders.h"

#include <utility>

#include "battle/logic/view/view_batch.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

// Turns a view batch into act orders in a fixed sequence: hides, discards, the blind switch, then
// markers. The two public flushes only fill in a form that says how each kind is addressed and
// chained, and the shared flush runs the steps, each building its order through this template.
// Every step empties its own part of the batch. The remembered blind mode and marker ids live in
// the record behind `batch.blind`, which outlasts the batch and lets a later flush send only
// changes.
template <class Order>
std::unique_ptr<Order> make_flush_order(const flush_form_t& form, const std::pair<bool, bool> flags) {
  auto order = std::make_unique<Order>(0);
  order->unit = form.unit;
  if (form.units != nullptr) order->units = *form.units;
  order->serial = flags.first;
  order->detached = flags.second;
  return order;
}

// The pair reads (serial, detached) and exactly one is set: `after_all` gives {true, false},
// otherwise {false, true}.
std::pair<bool, bool> chained_or_detached(const bool after_all) { return {after_all, !after_all}; }

void flush_hides(order_list& orders, scoped_t& batch, const flush_form_t& form) {
  if (batch.hide_list.empty()) return;
  auto hides = make_flush_order<act::hides_t>(form, form.hides);
  hides->entries.reserve(batch.hide_list.size());
  for (act::hide_entry_t& entry : batch.hide_list) {
    // The batch tuple is (id, level, token) while the order's entry takes token, level, id, so the
    // fields are turned round here.
    hides->entries.push_back({std::move(std::get<2>(entry)), std::get<1>(entry), std::get<0>(entry)});
  }
  hides->timing = form.hide_timing;
  orders.push_back(std::move(hides));
  batch.hide_list.clear();
}

void flush_discards(order_list& orders, scoped_t& batch, const flush_form_t& form) {
  if (batch.show_list.empty()) return;
  auto discards = make_flush_order<act::discard_t>(form, form.discards);
  // The order takes over the tokens, which keeps them alive until it lets them go.
  discards->objects = std::move(batch.show_list);
  batch.show_list.clear();
  orders.push_back(std::move(discards));
}

void flush_blind(order_list& orders, pc_t::blind_record_t& blind, const flush_form_t& form,
                 const std::int32_t blind_mode) {
  // Going back to 0 without an order makes the next flush with mode 1 or 2 count as a change and
  // send the switch again.
  if (form.turn_end) {
    blind.mode = 0;
    return;
  }
  // With 2 remembered, another 2 sends nothing, while a 1 is stored and sent with `blind` true. A
  // change to 0 is stored silently.
  if (blind.mode == blind_mode) return;
  blind.mode = blind_mode;
  if (blind_mode == 0) return;
  auto order = make_flush_order<act::marker_blind_t>(form, form.screen);
  order->blind = blind_mode == 1;
  orders.push_back(std::move(order));
}

void flush_markers(order_list& orders, scoped_t& batch, pc_t::blind_record_t& blind, const flush_form_t& form) {
  // An empty set does not cancel a dirty flag raised while the batch was filled, so a marker order
  // without ids can still go out. For a filled set, remembered {3, 5} against {3, 7} raises the
  // flag, and equal sets leave it as it was.
  if (batch.marker_ids.empty()) {
    blind.ids.clear();
  } else if ((form.force_markers && !form.turn_end) || marker_sets_differ(blind.ids, batch.marker_ids)) {
    batch.marker_dirty = true;
  }
  if (batch.marker_dirty) {
    batch.marker_dirty = false;
    auto order = make_flush_order<act::marker_t>(form, form.screen);
    for (const std::int32_t id : batch.marker_ids) order->marker.insert(static_cast<gameid::UNIT_ID>(id));
    orders.push_back(std::move(order));
  }
  batch.marker_ids.clear();
}

}  // namespace

std::unique_ptr<act::scope_t> make_scope(const unit::unit_t& unit, const std::int32_t scope_id,
                                         const std::shared_ptr<unsigned int>& token, const bool flag) {
  auto order = std::make_unique<act::scope_t>(0);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->serial = false;
  order->detached = false;
  order->size_level = scope_id;
  order->token = token;
  order->immediate = flag;
  return order;
}

std::unique_ptr<act::scope_so> make_scope_so(const std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                                             const bool flag) {
  auto made = std::make_unique<act::scope_so>();
  made->mode = scope_id;
  made->target = token;
  made->flag = flag;
  return made;
}

bool marker_sets_differ(const std::set<std::int32_t>& a, const std::set<std::int32_t>& b) { return a != b; }

// `batch.blind` is dereferenced without a test, so the batch must carry a record.
void flush_batch(order_list& orders, scoped_t& batch, const flush_form_t& form, const std::int32_t blind_mode) {
  flush_hides(orders, batch, form);
  flush_discards(orders, batch, form);
  flush_blind(orders, *batch.blind, form, blind_mode);
  flush_markers(orders, batch, *batch.blind, form);
}

void flush_scope_orders(order_list& orders, scoped_t& batch, const unit::unit_t& unit, const bool after_all,
                        const std::int32_t blind_mode, const bool force_markers) {
  flush_form_t form;
  form.unit = static_cast<gameid::UNIT_ID>(unit.id);
  form.hides = chained_or_detached(after_all);
  form.hide_timing = after_all;
  // Discards stay chained in both cases, even when the hides and the screen orders run detached.
  form.discards = {true, false};
  form.screen = chained_or_detached(after_all);
  form.force_markers = force_markers;
  flush_batch(orders, batch, form, blind_mode);
}

void flush_turn_end_orders(order_list& orders, scoped_t& batch, const unit::unit_t& unit, const bool after_all) {
  flush_form_t form;
  form.unit = static_cast<gameid::UNIT_ID>(unit.id);
  // With `after_all` the hides are neither serial nor detached, unlike the discards and the screen
  // orders, so `chained_or_detached` does not fit here.
  form.hides = after_all ? std::pair{false, false} : std::pair{false, true};
  form.hide_timing = after_all;
  form.discards = chained_or_detached(after_all);
  form.screen = chained_or_detached(after_all);
  form.turn_end = true;
  flush_batch(orders, batch, form, 0);
}

}  // namespace tovrane::battle::logic
