// The order-form and action-form sinks of the status comparison, and the report helpers.
#include "battle/logic/report/status_reports.h"

#include <utility>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/report/departures.h"
#include "battle/logic/report/floor_bit_names.h"
#include "battle/logic/report/refresh_calls.h"
#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/state/tables/floor_state.h"

namespace tovrane::battle::logic {
namespace {

namespace report_bits = unit::type_bits;

// Sent with every form change by both sink sets, while the kind below goes with the aura_change
// sink. The order form also writes the value into the order's own kind field.
constexpr std::int32_t figure_aura_kind = 5;
constexpr std::int32_t passive_aura_kind = 2;
// Text numbers handed to compose_bt_line. Each line has one name to fill in, which the lambda at
// the call supplies: the object's name here, the names of the floor bits for the next one.
constexpr std::int32_t removed_object_text = 0x18;
constexpr std::int32_t faded_bits_text = 0x125;

gameid::UNIT_ID report_id_of(const unit::unit_t& unit) { return static_cast<gameid::UNIT_ID>(unit.id); }
bool report_is_player(const unit::unit_t& unit) { return (unit.type & report_bits::player) != 0; }
bool report_has_text(const wstring_t& text) { return !text.empty() && text.length() > 0; }

// Both kinds take the same two factors from the unit; only the kind number in the request differs.
// The action form passes the request on whole, while the order form copies the pair out and sets
// the kind itself.
Interface::aura_request_t report_aura_of(unit::unit_t& unit, const std::int32_t kind) {
  const std::array<float, 2> pair = unit.kind119_factors();
  return {kind, pair[0], pair[1]};
}

// The one place a report appends a suborder.
template <class Suborder>
Suborder& append_report_suborder(act::action_t& action, std::unique_ptr<Suborder> made) {
  // The reference has to be taken before the move, because `made` is null once the pointer has
  // been handed over. The list owns the object from then on.
  Suborder& ref = *made;
  action.suborders.push_back(std::move(made));
  return ref;
}

// ---- Order form ----

// What every order-form sink captures.
struct order_sink_context_t {
  // All three members are references, so the context owns nothing. The list, the unit and the
  // source pointer must outlive every sink made from it.
  status_order_list& orders;
  unit::unit_t& unit;
  const std::shared_ptr<unit::unit_t>& source;

  template <class Order>
  std::shared_ptr<Order> addressed() const {
    // The addressees are filled in before the sink sets its own fields, so a sink can still
    // override what address_units decided. The end-of-hug order relies on this when it clears
    // `detached`.
    auto order = std::make_shared<Order>(0);
    address_units(*order, unit, source, true);
    return order;
  }
  void add(std::shared_ptr<act::order_t> order) const { orders.push_back(std::move(order)); }
};

// The two flagged end lines of an enemy shown to a party unit go to both, still detached.
void order_removal_line(const order_sink_context_t& c, const wstring_t& text, const bool flagged) {
  // A missing source counts as not being a party unit, and the null test has to stand first
  // because the type is read through the pointer.
  const bool to_party = c.source && (c.source->type & report_bits::ally_mask) != 0;
  // All three conditions are needed: a flagged line, an enemy as the unit, and a party unit as the
  // source. A flagged line of a party member takes the plain path below.
  if (flagged && (c.unit.type & report_bits::enemy_mask) != 0 && to_party) {
    std::shared_ptr<act::log_t> line = make_shared_log(c.unit, c.source, text);
    line->detached = true;
    c.add(std::move(line));
    return;
  }
  c.add(make_shared_log(c.unit, c.source, text));
}

// Appends the orders in a fixed sequence: HP, model, figure aura and, for the player alone, TP.
// They describe the unit as it is now, so the comparison must have settled form and HP before it
// calls this sink.
void order_figure_change(const order_sink_context_t& c, const std::int32_t shape, const float veil_factor,
                         const float size_factor, const bool veiled, const bool quiet, const std::int32_t marker,
                         const status_footer_t& footer) {
  unit::unit_t& unit = c.unit;
  shared_order hp;
  // The current HP goes in twice, so the order shows no gain or loss. It restates HP against the
  // maximum, which may have moved with the form.
  push_change_hp(hp, unit, c.source, unit,
                 make_hp_change_figures(unit.hp_raw(), unit.hp_raw(), unit.max_hp(), 0.0, unit.is_dying()), false, 0.0);
  c.add(std::move(hp));

  auto model = c.addressed<act::modify_actor_t>();
  model->word = 0;
  model->target = {report_id_of(unit), unit.area()};
  model->force = true;
  model->model = {shape, veil_factor, size_factor, veiled, marker};
  model->immediate = quiet;
  // True exactly when no source is given, unlike `immediate`, which follows the quiet flag of the
  // comparison.
  model->quick = !c.source;
  model->footer = footer.text;
  // The footer figures pass through unchecked. A footer left at its defaults therefore arrives
  // with a NaN as HP and 0 as maximum.
  model->hp_after = footer.hp;
  model->hp_max = footer.max;
  model->footer_tag = footer.pinch;
  c.add(std::move(model));

  auto aura = c.addressed<act::change_aura_t>();
  aura->figure = report_id_of(unit);
  const Interface::aura_request_t pair = report_aura_of(unit, figure_aura_kind);
  aura->value[0] = pair.first;
  aura->value[1] = pair.second;
  aura->kind = figure_aura_kind;
  // Follows the veil, so the same order switches the aura on when the unit becomes veiled and off
  // when a later form change finds it unveiled.
  aura->on = veiled;
  c.add(std::move(aura));

  // The TP functions take no unit and give the player's figures, so without this guard another
  // unit's form change would show the player's TP on its figure.
  if (!report_is_player(unit)) return;
  auto tp = c.addressed<act::change_tp_t>();
  tp->figure = report_id_of(unit);
  tp->tp = unit::player_tp();
  tp->tp_max = unit::player_tp_max();
  tp->animate = true;
  c.add(std::move(tp));
}

// The seized partner let go: its end-of-hug order is never detached, with or without a source.
void order_hug_change(const order_sink_context_t& c, unit::unit_t& partner, const bool ended) {
  // An NPC partner has its view refreshed both when a hug begins and when it ends; for other
  // partners the cast gives null and the step is skipped. Only an ended hug goes on to the order
  // below.
  if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&partner)) refresh_npc_view(c.orders, *npc);
  if (!ended) return;
  auto order = c.addressed<act::end_hug_t>();
  order->detached = false;
  order->figure = report_id_of(partner);
  // The cell is the top left corner of the partner's area, read as the sink runs, so the partner
  // must already stand where it is to appear.
  order->position = {partner.area().left, partner.area().top};
  order->facing = partner.dir;
  c.add(std::move(order));
}

// Asks the replaceable handler that fits the unit's class, valet first and then enemy. The result
// is the handler's own answer; an empty handler, or a unit of another class, counts as no
// departure.
bool order_departure(const order_sink_context_t& c) {
  const departure_handlers_t& handlers = departure_handlers();
  if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&c.unit)) {
    return handlers.valet ? handlers.valet(c.orders, c.unit, *valet, c.source) : false;
  }
  if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&c.unit)) {
    return handlers.enemy ? handlers.enemy(c.orders, c.unit, *enemy, c.source) : false;
  }
  return false;
}

void order_status_line(const order_sink_context_t& c, const wstring_t& text) {
  // An empty line adds no order and also leaves the battle's order sequence alone.
  if (!report_has_text(text)) return;
  c.add(make_shared_log(c.unit, c.source, text));
  // The sequence moves on once per status line added, and only while a battle is running. Removal
  // lines do not touch it.
  if (system_t* const battle = running_battle()) ++battle->order_sequence;
}

// Each lambda holds the context by reference, so the returned set must not be used after the
// context is gone. All eleven sinks are filled, even the spare one.
status_sinks_t order_sinks(const order_sink_context_t& c) {
  status_sinks_t sinks;
  // The timing is dropped, since an order in the list has no action moment to play at; the lines
  // appear in the order in which they were added.
  sinks.removal_line = [&c](const wstring_t& text, CL_TIMING, const bool flagged) {
    order_removal_line(c, text, flagged);
  };
  sinks.spare = [](bool) {};
  sinks.figure_change = [&c](const std::int32_t shape, const float veil, const float size, const bool veiled,
                             const bool quiet, const std::int32_t marker, const status_footer_t& footer) {
    order_figure_change(c, shape, veil, size, veiled, quiet, marker, footer);
  };
  sinks.view_change = [&c](bool) {
    auto* const player = dynamic_cast<unit::player_unit_t*>(&c.unit);
    // Units other than the player get no order from a view change in this form.
    if (player == nullptr) return;
    const h_rect_t<int> area = player->area();
    // The view is refreshed for the grid index of the top left cell of the player's area.
    refresh_player_view(c.orders, *player, static_cast<std::int32_t>(stratum::grid_index_xy(area.left, area.top)));
  };
  sinks.hug_change = [&c](unit::unit_t& partner, const bool ended) { order_hug_change(c, partner, ended); };
  sinks.aura_change = [&c](const bool on) {
    auto aura = c.addressed<act::change_aura_t>();
    aura->figure = report_id_of(c.unit);
    const Interface::aura_request_t pair = report_aura_of(c.unit, passive_aura_kind);
    aura->value[0] = pair.first;
    aura->value[1] = pair.second;
    aura->kind = passive_aura_kind;
    aura->on = on;
    c.add(std::move(aura));
  };
  sinks.departure = [&c] { return order_departure(c); };
  sinks.status_line = [&c](const wstring_t& text) { order_status_line(c, text); };
  sinks.face_change = [&c](const puppet::face_id face) {
    auto order = c.addressed<act::change_face_t>();
    order->figure = report_id_of(c.unit);
    order->face = face;
    c.add(std::move(order));
  };
  sinks.passive_mark = [&c](const std::int32_t mark, const bool on) {
    auto order = c.addressed<act::set_passive_t>();
    order->figure = report_id_of(c.unit);
    order->code = mark;
    order->on = on;
    order->restart = false;
    c.add(std::move(order));
  };
  // The dormant flag is not used, because the icon lists are read from the unit itself.
  sinks.condition_icons = [&c](bool) { push_condition_icons(c.orders, c.unit, c.source); };
  return sinks;
}

// ---- Action form ----

struct action_sink_context_t {
  act::action_t& action;
  unit::unit_t& unit;
  const CL_TIMING& default_timing;
};

// The action counterpart of order_figure_change, with the same sequence of HP, model, figure aura
// and the player's TP.
void action_figure_change(const action_sink_context_t& c, const std::int32_t shape, const float veil_factor,
                          const float size_factor, const bool veiled, const std::int32_t marker,
                          const status_footer_t& footer) {
  unit::unit_t& unit = c.unit;
  add_show_hp(c.action, unit, unit.hp_raw(), unit.max_hp(), unit.is_dying(), false);

  auto model = std::make_unique<act::modify_actor_s>();
  model->unit = report_id_of(unit);
  model->model = {shape, veil_factor, size_factor, veiled, marker};
  model->footer_text = footer.text;
  model->hp = footer.hp;
  model->hp_max = footer.max;
  model->footer_tag = footer.pinch;
  // The quiet flag does not reach this form. The swap is immediate only when the caller's default
  // timing is -4, the action's moment 0.
  model->immediate = c.default_timing == -4;
  append_report_suborder(c.action, std::move(model));

  auto aura = std::make_unique<act::change_aura_so>();
  aura->unit = report_id_of(unit);
  aura->aura = report_aura_of(unit, figure_aura_kind);
  aura->on = veiled;
  append_report_suborder(c.action, std::move(aura));

  if (!report_is_player(unit)) return;
  auto tp = std::make_unique<act::show_tp_t>();
  tp->unit = report_id_of(unit);
  tp->value = unit::player_tp();
  tp->second = unit::player_tp_max();
  tp->flag = true;
  append_report_suborder(c.action, std::move(tp));
}

// The partner's new cell goes with it into the action: its end-of-hug suborder, and the area of
// its subject entries and of the user record when the partner acts.
void action_hug_change(const action_sink_context_t& c, unit::unit_t& partner, const bool ended) {
  // Queued for a hug that began as well as for one that ended; only the end adds the suborder and
  // the new areas below.
  queue_moved_unit(partner);
  if (!ended) return;
  const h_rect_t<int> area = partner.area();
  auto end = std::make_unique<act::end_hug_so>();
  end->unit = report_id_of(partner);
  end->cell = {area.left, area.top};
  end->direction = partner.dir;
  append_report_suborder(c.action, std::move(end));
  // The loop does not stop at the first match, so a partner listed as subject several times gets
  // the new area in every entry.
  for (act::subject_t& subject : c.action.subjects) {
    if (subject.unit == report_id_of(partner)) subject.area_after = area;
  }
  if (c.action.user.unit == report_id_of(partner)) c.action.user.area_after = area;
}

status_sinks_t action_sinks(const action_sink_context_t& c) {
  status_sinks_t sinks;
  // The flag is ignored here: a suborder belongs to the action and is not addressed to a pair of
  // units. The timing counts instead, with 0 standing for the caller's default.
  sinks.removal_line = [&c](const wstring_t& text, const CL_TIMING timing, bool) {
    make_show_log_by_timing(c.action, c.default_timing, text, timing);
  };
  sinks.spare = [](bool) {};
  sinks.figure_change = [&c](const std::int32_t shape, const float veil, const float size, const bool veiled, bool,
                             const std::int32_t marker, const status_footer_t& footer) {
    action_figure_change(c, shape, veil, size, veiled, marker, footer);
  };
  // Any unit is queued, not just the player as in the order form.
  sinks.view_change = [&c](bool) { queue_moved_unit(c.unit); };
  sinks.hug_change = [&c](unit::unit_t& partner, const bool ended) { action_hug_change(c, partner, ended); };
  sinks.aura_change = [&c](const bool on) {
    auto aura = std::make_unique<act::change_aura_so>();
    aura->unit = report_id_of(c.unit);
    aura->aura = report_aura_of(c.unit, passive_aura_kind);
    aura->on = on;
    append_report_suborder(c.action, std::move(aura));
  };
  // Departures are not handled in this form: the handlers are not asked and the comparison is told
  // that none took place.
  sinks.departure = [] { return false; };
  // Status lines go to the same call that timing 4 uses, whatever the default timing is, and do
  // not advance the order sequence.
  sinks.status_line = [&c](const wstring_t& text) {
    if (report_has_text(text)) make_show_log8_b(c.action, text);
  };
  sinks.face_change = [&c](const puppet::face_id face) {
    auto order = std::make_unique<act::change_face_so>();
    order->unit = report_id_of(c.unit);
    order->face = face;
    append_report_suborder(c.action, std::move(order));
  };
  sinks.passive_mark = [&c](const std::int32_t mark, const bool on) {
    auto order = std::make_unique<act::set_pasive_so>();
    order->unit = report_id_of(c.unit);
    order->passive = mark;
    order->on = on;
    order->restart = false;
    append_report_suborder(c.action, std::move(order));
  };
  sinks.condition_icons = [&c](bool) { push_condition_icons_so(c.action, c.unit, 0); };
  return sinks;
}

}  // namespace

departure_handlers_t default_departure_handlers() { return {push_valet_departure, push_enemy_departure}; }

// One shared set, built from the defaults on first use and handed out by mutable reference. The
// order form reads it at each departure, so a replaced handler takes effect from the next one on.
departure_handlers_t& departure_handlers() {
  static departure_handlers_t handlers = default_departure_handlers();
  return handlers;
}

void report_unit_change(status_order_list& orders, unit::unit_t& unit, const condition_ids& before,
                        const condition_ids& after, const condition_id_set& excluded,
                        const std::shared_ptr<unit::unit_t>& source, const std::uint8_t end_text_variant,
                        const std::int32_t expiry) {
  // The sinks point into this local context, which is enough because they are used only until
  // update_unit_status returns. Do not store them beyond the call.
  const order_sink_context_t context{orders, unit, source};
  status_sinks_t sinks = order_sinks(context);
  update_unit_status(unit, before, after, excluded, end_text_variant, expiry, sinks);
}

void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const condition_ids& before,
                           const condition_ids& after, const condition_id_set& excluded,
                           const std::uint8_t end_text_variant, const CL_TIMING& default_timing) {
  const action_sink_context_t context{action, unit, default_timing};
  status_sinks_t sinks = action_sinks(context);
  // Expiry is fixed at 0, so the other end line of the rousing cannot be picked in this form.
  update_unit_status(unit, before, after, excluded, end_text_variant, 0, sinks);
}

void report_subject_change(act::action_t& action, status_snapshot_t& subject, const condition_ids& before,
                           const condition_ids& after, const condition_id_set& excluded,
                           const CL_TIMING& default_timing) {
  // Set even when the comparison finds nothing to report. The entry must hold a unit, as it is
  // dereferenced without a test.
  subject.status_refresh = true;
  report_unit_change_ex(action, *subject.unit, before, after, excluded, 0, default_timing);
}

void push_condition_icons(status_order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source) {
  shared_order order;
  // Icons and passive marks come from the unit's present state, not from the before and after
  // lists, so they show what the unit holds when this runs.
  push_actor_condition_ex(order, unit, source, report_id_of(unit), sorted_icon_conditions(unit), passive_marks(unit));
  orders.push_back(std::move(order));
}

void push_condition_icons_so(act::action_t& action, unit::unit_t& unit, const std::int32_t kind) {
  auto icons = std::make_unique<act::actor_condition_so>();
  icons->unit = report_id_of(unit);
  icons->late = kind == 2;
  icons->last = false;
  icons->conditions = sorted_icon_conditions(unit);
  icons->extra = passive_marks(unit);
  append_report_suborder(action, std::move(icons));
}

void make_show_log_by_timing(act::action_t& action, const CL_TIMING& default_timing, const wstring_t& text,
                             const CL_TIMING timing) {
  // The default is looked up only once. Timing 0 with a default of -2 plays at moment 2; with a
  // default of 0 it falls through to moment 4, and with a default of 5 there is no line.
  const CL_TIMING t = timing == 0 ? default_timing : timing;
  // The moment is the timing plus 4, so -1 gives 3 and 3 gives 7. Values outside -4 to 5 end in
  // the default branch instead of being dropped.
  switch (t) {
    case -4: append_report_suborder(action, make_show_log_copied<0>(text)); return;
    case -3: append_report_suborder(action, make_show_log_copied<1>(text)); return;
    case -2: append_report_suborder(action, make_show_log_copied<2>(text)); return;
    case -1: append_report_suborder(action, make_show_log_copied<3>(text)); return;
    case 1: append_report_suborder(action, make_show_log_copied<5>(text)); return;
    case 2: append_report_suborder(action, make_show_log_copied<6>(text)); return;
    case 3: append_report_suborder(action, make_show_log_copied<7>(text)); return;
    case 4: make_show_log8_b(action, text); return;
    case 5: return;
    default: make_show_log4(action, text); return;
  }
}

void report_marker_change(status_order_list& orders, unit::unit_t& unit, const std::uint32_t& bits_before,
                          const std::uint32_t& bits_now, const std::int32_t& marker_value,
                          const std::shared_ptr<unit::unit_t>& source) {
  // Keeps the bits that were set before and are not now: 0110 before and 0011 now leave 0100. Bits
  // that came on are not named.
  const std::optional<std::u16string> names = floor_bit_names(bits_before & ~bits_now);
  if (names && !names->empty()) {
    orders.push_back(make_shared_log(
        unit, source, compose_bt_line(faded_bits_text, [&names](bt_message_t& message) { message.replace_str_tag(*names); })));
  }
  // The marker refresh goes out even when no bit faded, and after the line when there is one.
  auto markers = std::make_shared<act::upd_marker_t>(0);
  address_units(*markers, unit, source, true);
  markers->set_mode = true;
  markers->mode = marker_value;
  // The floor's marker flag: bit 0 of the second byte of the floor state's floor flags.
  const std::uint32_t floor_flags = data::floor_state(data::battle_state()).floor_info;
  markers->flag = ((floor_flags >> 8) & 0x01u) != 0;
  orders.push_back(std::move(markers));
}

void report_removed_objects(status_order_list& orders, unit::unit_t& unit, const std::vector<unit::lower_t*>& objects,
                            const std::shared_ptr<unit::unit_t>& source) {
  // The objects must still exist here, because both the id and the name are read from them. Figure
  // removal and line alternate object by object.
  for (const unit::lower_t* object : objects) {
    if (object == nullptr) continue;
    auto removal = std::make_shared<act::del_unit_actor_t>(0);
    // Addressed to the reporting unit and its source; the floor object itself appears only as the
    // figure to remove.
    address_units(*removal, unit, source, true);
    removal->figure = static_cast<gameid::UNIT_ID>(object->id);
    removal->fade = 0.0;
    orders.push_back(std::move(removal));
    const wstring_t text = compose_bt_line(removed_object_text,
                                           [object](bt_message_t& message) { unit::append_lower_name(message, *object); });
    orders.push_back(make_shared_log(unit, source, text));
  }
}

}  // namespace tovrane::battle::logic
