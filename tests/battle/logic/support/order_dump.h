// A text dump of act orders and suborders for reference texts: one line per order and suborder,
// the class name and then each field in declaration order; texts quoted (UTF-8), weak and shared
// references as "set"/"empty". Doubles print with %.17g so the dump is exact and repeatable.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "tlib/text/basic_string.h"

namespace order_dump {

namespace act = tovrane::battle::act;

// Collects one dump line. The text starts with the class name, each adder passes its value to
// field(), which puts a space before it, and returns the line so that calls can be chained. str()
// closes the line: line_t("show_dp_t").num(5).str() gives "show_dp_t 5" and a line break. The
// order of the calls is the order of the fields, so changing it changes every reference text that
// holds the line.
class line_t {
 public:
  explicit line_t(const char* name) : text_(name) {}
  // Integers of all widths arrive as long long, so a 32-bit unsigned value keeps its positive
  // form.
  line_t& num(long long value) { return field(std::to_string(value)); }
  // Seventeen significant digits are enough to tell any two doubles apart: 0.5 prints as 0.5, but
  // 0.1 as 0.10000000000000001. A float is widened first, so 0.1f prints as 0.10000000149011612.
  // The longest finite result has 24 characters, well within the buffer.
  line_t& real(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return field(buffer);
  }
  line_t& flag(bool value) { return field(value ? "1" : "0"); }
  // An empty text prints as null without quotes, which keeps it apart from a text that reads
  // "null". If the conversion to UTF-8 yields nothing for a text that is not empty, the field is a
  // pair of quotes. Quotes and line breaks inside the text are not escaped.
  line_t& text(const tovrane::wstring_t& value) {
    if (value.empty()) return field("null");
    const tovrane::u8string_t utf8 = tovrane::wstring_to_u8string(value);
    return field("\"" + std::string(utf8.empty() ? "" : reinterpret_cast<const char*>(utf8.c_str())) + "\"");
  }
  // Follows the same null and quoting rules as the wide overload, but the bytes are already UTF-8
  // and go in unchanged.
  line_t& text(const tovrane::u8string_t& value) {
    return field(value.empty() ? "null" : "\"" + std::string(reinterpret_cast<const char*>(value.c_str())) + "\"");
  }
  // A reference that was never assigned and one whose object has died both print as "empty". The
  // result therefore depends on what still owns the object at the moment of the dump.
  template <class T>
  line_t& weak(const std::weak_ptr<T>& value) { return field(value.expired() ? "empty" : "set"); }
  // Only presence is printed, since an address would differ between runs.
  template <class T>
  line_t& shared(const std::shared_ptr<T>& value) { return field(value ? "set" : "empty"); }
  // One field without inner spaces, in the order left, top, right, bottom, such as (1,2,3,4).
  line_t& rect(const tovrane::h_rect_t<int>& r) {
    return field("(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom) + ")");
  }
  // The cast makes enums and narrow integer types print as numbers. The values 3 and 7 give [3,7],
  // and an empty vector gives [], so the field is present in either case.
  template <class T>
  line_t& list(const std::vector<T>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(static_cast<long long>(values[i]));
    return field(out + "]");
  }
  // Returns a copy with the line break and leaves the collected text as it was.
  std::string str() const { return text_ + "\n"; }

 private:
  line_t& field(const std::string& value) {
    text_ += " " + value;
    return *this;
  }
  std::string text_;
};

// Starts an order's line with the fields all toppable_t orders share: unit, units, serial,
// detached, lane. The line is returned by value, so a caller may chain on the temporary up to
// str() in one expression, or keep it in a variable when it has to loop.
inline line_t base(const char* name, const act::toppable_t& order) {
  line_t line(name);
  line.num(order.unit).list(order.units).flag(order.serial).flag(order.detached).num(order.lane);
  return line;
}

// The screen-state orders of the view scope: hides, markers, the blind switch and the scope.
inline bool dump_screen_order(const act::order_t& order, std::string& out) {
  if (const auto* o = dynamic_cast<const act::hides_t*>(&order)) {
    line_t line = base("hides_t", *o);
    // The count comes before the entries because a flag follows them; with two entries, six fields
    // belong to the list and the next one is the timing.
    line.num(static_cast<long long>(o->entries.size()));
    for (const auto& entry : o->entries) line.num(entry.figure).real(entry.opacity).weak(entry.owner);
    out = line.flag(o->timing).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::marker_t*>(&order)) {
    line_t line = base("marker_t", *o);
    line.num(static_cast<long long>(o->marker.size()));
    for (const auto id : o->marker) line.num(id);
    out = line.str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::marker_blind_t*>(&order)) {
    out = base("marker_blind_t", *o).flag(o->blind).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::scope_t*>(&order)) {
    out = base("scope_t", *o).num(o->size_level).weak(o->token).flag(o->immediate).str();
    return true;
  }
  // On false, out has not been touched, so callers can join several of these helpers with || over
  // the same string.
  return false;
}

// The orders of falls and gauges: DP changes and a unit's death with its hook.
inline bool dump_fall_order(const act::order_t& order, std::string& out) {
  if (const auto* o = dynamic_cast<const act::change_dp_t*>(&order)) {
    out = base("change_dp_t", *o).num(o->dp).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::dead_to_hide_t*>(&order)) {
    out = base("dead_to_hide_t", *o).num(o->figure).num(o->kind_id).rect(o->cell).flag(o->no_hook).flag(o->killed)
              .flag(o->gone).num(o->reason).str();
    return true;
  }
  return false;
}

// Walks through the known order classes and returns at the first cast that succeeds. A
// dynamic_cast also accepts classes derived from the one named, so a derived order has to be asked
// before its base or it would print under the base's name and lose its own fields.
inline std::string dump_order(const act::order_t& order) {
  if (const auto* o = dynamic_cast<const act::log_t*>(&order)) {
    return base("log_t", *o).num(o->first).num(o->second).text(o->text).weak(o->subject).real(o->delay).str();
  }
  if (const auto* o = dynamic_cast<const act::change_valet_turn_t*>(&order)) {
    return base("change_valet_turn_t", *o).num(o->id).num(o->counts[0]).num(o->counts[1]).num(o->counts[2]).str();
  }
  if (const auto* o = dynamic_cast<const act::change_lv_t*>(&order)) {
    return base("change_lv_t", *o).num(o->figure).num(o->level).real(o->hp_after).real(o->hp_max).num(o->level_pops)
        .rect(o->cell).num(o->footer_tag).flag(o->player_figures).flag(o->ally_gauge).flag(o->pop_flag)
        .num(o->camera_mode).num(o->regard_unit).num(o->log_text).num(o->log_arg).text(o->log_words)
        .shared(o->hold).str();
  }
  if (const auto* o = dynamic_cast<const act::singly_od*>(&order)) {
    return base("singly_od", *o).num(o->effect_id).rect(o->origin).num(o->figure).rect(o->target).real(o->delay).str();
  }
  if (const auto* o = dynamic_cast<const act::flash_unit_t*>(&order)) return base("flash_unit_t", *o).num(o->figure).str();
  if (const auto* o = dynamic_cast<const act::pop_item_t*>(&order)) {
    return base("pop_item_t", *o).num(o->item).num(o->cell.x).num(o->cell.y).flag(o->burnt).str();
  }
  if (const auto* o = dynamic_cast<const act::del_unit_actor_t*>(&order)) {
    return base("del_unit_actor_t", *o).num(o->figure).real(o->fade).str();
  }
  if (const auto* o = dynamic_cast<const act::footer_t*>(&order)) {
    return base("footer_t", *o).num(o->figure).text(o->value).str();
  }
  if (const auto* o = dynamic_cast<const act::actor_condition_t*>(&order)) {
    line_t line = base("actor_condition_t", *o);
    line.num(o->figure).list(o->ids);
    // The auras have no count in front: they close the line, three fields each, so their number
    // follows from its length.
    for (const auto& aura : o->auras) line.num(aura.kind).real(aura.first).real(aura.second);
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::change_hp_t*>(&order)) {
    return base("change_hp_t", *o).num(o->figure).real(o->hp.before).real(o->hp.after).real(o->hp.max)
        .real(o->hp.change).flag(o->hp.show_requested).num(o->hp.tag).rect(o->cell).flag(o->player_figures)
        .flag(o->ally_gauge).flag(o->pop).real(o->delay).str();
  }
  if (const auto* o = dynamic_cast<const act::pop_hp_t*>(&order)) {
    return base("pop_hp_t", *o).num(o->figure).real(o->hp.before).real(o->hp.after).real(o->hp.max)
        .real(o->hp.change).flag(o->hp.show_requested).rect(o->cell).flag(o->damage).real(o->delay).str();
  }
  if (const auto* o = dynamic_cast<const act::se_speak_t*>(&order)) {
    line_t line = base("se_speak_t", *o);
    line.text(o->sound);
    // As the last part of the line, the voices need no count; each adds id, variant and speaker.
    for (const auto& voice : o->voices) line.num(voice.id).num(voice.variant).num(voice.speaker);
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::waited_discard_t*>(&order)) {
    line_t line = base("waited_discard_t", *o);
    // For two objects of which the second is null, the line continues with "2 set empty" and then
    // the wait.
    line.num(static_cast<long long>(o->objects.size()));
    for (const auto& object : o->objects) line.shared(object);
    return line.real(o->wait).str();
  }
  if (const auto* o = dynamic_cast<const act::discard_t*>(&order)) {
    line_t line = base("discard_t", *o);
    line.num(static_cast<long long>(o->objects.size()));
    for (const auto& object : o->objects) line.shared(object);
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::hide_t*>(&order)) {
    return base("hide_t", *o).weak(o->owner).real(o->opacity).num(o->figure).num(o->priority).flag(o->timing)
        .flag(o->second).str();
  }
  if (const auto* o = dynamic_cast<const act::show_t*>(&order)) {
    return base("show_t", *o).weak(o->owner).num(o->figure).num(o->priority).flag(o->timing).flag(o->second).str();
  }
  // The || stops at the first helper that recognises the order, so at most one of them writes out.
  if (std::string out; dump_screen_order(order, out) || dump_fall_order(order, out)) return out;
  // An order of no known class still gives a line, so it shows up in the comparison and does not
  // vanish from the sequence.
  return "unknown order\n";
}

// The figure suborders: the moment, then the targets and the three flags and values.
inline bool dump_figure_suborder(const act::suborder_t& suborder, std::string& out) {
  // The name is printed without its template argument; the moment field is what tells the lines
  // apart.
  if (const auto* o = dynamic_cast<const act::hides_so<0>*>(&suborder)) {
    line_t line("hides_so");
    line.num(o->moment).num(static_cast<long long>(o->targets.size()));
    // Each target adds three fields here but two in shows_so, which has no level.
    for (const auto& [figure, level, owner] : o->targets) line.num(figure).real(level).weak(owner);
    out = line.flag(o->timing_flag).flag(o->second_flag).num(o->priority).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::shows_so<0>*>(&suborder)) {
    line_t line("shows_so");
    line.num(o->moment).num(static_cast<long long>(o->targets.size()));
    for (const auto& [figure, owner] : o->targets) line.num(figure).weak(owner);
    out = line.flag(o->timing_flag).flag(o->second_flag).num(o->priority).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::discard_objects_t<0>*>(&suborder)) {
    line_t line("discard_objects_t");
    line.num(o->moment).num(static_cast<long long>(o->held.size()));
    for (const auto& held : o->held) line.shared(held);
    out = line.str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::discard_object_t<0>*>(&suborder)) {
    out = line_t("discard_object_t").num(o->moment).shared(o->held).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::marker_blind_so*>(&suborder)) {
    out = line_t("marker_blind_so").flag(o->blind).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::marker_so*>(&suborder)) {
    line_t line("marker_so");
    line.num(static_cast<long long>(o->marker.size()));
    for (const auto id : o->marker) line.num(id);
    out = line.flag(o->early).str();
    return true;
  }
  return false;
}

// The N in the printed name comes from the template argument, not from the object. Since a line of
// moment 5 also passes the cast for 0, asking for 0 first would label it show_log_t<0>; callers
// must go from the higher numbers down. On a failed cast out stays unchanged.
template <std::uint32_t N>
bool dump_show_log(const act::suborder_t& suborder, std::string& out) {
  const auto* line = dynamic_cast<const act::show_log_t<N>*>(&suborder);
  if (line == nullptr) return false;
  const std::string name = "show_log_t<" + std::to_string(N) + ">";
  out = line_t(name.c_str()).num(line->moment).num(line->style[0]).num(line->style[1]).text(line->text)
            .weak(line->actor).shared(line->keep).str();
  return true;
}

// The suborders of gauges, levels, single effects and condition marks.
inline bool dump_state_suborder(const act::suborder_t& suborder, std::string& out) {
  if (const auto* o = dynamic_cast<const act::show_dp_t*>(&suborder)) {
    out = line_t("show_dp_t").num(o->value).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::show_levelup_t*>(&suborder)) {
    out = line_t("show_levelup_t").num(o->flags).num(o->unit).rect(o->cell).num(o->level).real(o->hp).real(o->hp_max)
              .num(o->footer_extra).num(o->pops).flag(o->pop_flag).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::singly_so*>(&suborder)) {
    out = line_t("singly_so").num(o->effect_id).rect(o->origin).num(o->figure).rect(o->target).real(o->offset)
              .flag(o->late).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::show_hp_t*>(&suborder)) {
    line_t line("show_hp_t");
    line.num(o->unit).flag(o->immediate);
    // Without HP values the line ends after the immediate flag, so a missing block can be told
    // from one filled with zeros.
    if (o->hp) line.real(o->hp->after).real(o->hp->max).num(o->hp->tag).flag(o->hp->show_requested);
    out = line.str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::update_marker_t*>(&suborder)) {
    out = line_t("update_marker_t").flag(o->set_mode).num(o->mode).flag(o->refresh).real(o->delay).str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::combine_t*>(&suborder)) {
    line_t line("combine_t");
    line.num(o->unit).num(o->kind).num(o->toward).num(o->partner_facing).num(o->partner).num(o->partner_kind)
        .num(o->point).shared(o->held);
    // The six numbers of the two ends are written only when they exist; otherwise the line stops
    // after the held reference.
    if (o->ends) {
      line.num(o->ends->own_cell.x).num(o->ends->own_cell.y).num(o->ends->own_direction)
          .num(o->ends->partner_cell.x).num(o->ends->partner_cell.y).num(o->ends->partner_direction);
    }
    out = line.str();
    return true;
  }
  if (const auto* o = dynamic_cast<const act::actor_condition_so*>(&suborder)) {
    // Of the extra auras only the count is printed, so a change in their values does not alter
    // this line.
    out = line_t("actor_condition_so").num(o->unit).flag(o->late).flag(o->last).list(o->conditions)
              .num(static_cast<long long>(o->extra.size())).str();
    return true;
  }
  return false;
}

// Asks for log lines by moment first, then the single classes, then log lines of moment 0 and the
// two helpers. Moments 1, 2 and 7 are not asked by their own number, so such lines are caught by
// the cast for 0 and carry that number in their name.
inline std::string dump_suborder(const act::suborder_t& suborder) {
  std::string out;
  if (dump_show_log<8>(suborder, out) || dump_show_log<6>(suborder, out) || dump_show_log<5>(suborder, out) ||
      dump_show_log<4>(suborder, out) || dump_show_log<3>(suborder, out)) {
    return out;
  }
  // Has the same fields as singly_so and is asked before it, so the line keeps its own name even
  // if a cast to singly_so would succeed too.
  if (const auto* o = dynamic_cast<const act::flash_unit_so*>(&suborder)) {
    return line_t("flash_unit_so").num(o->effect_id).rect(o->origin).num(o->figure).rect(o->target).real(o->offset)
        .flag(o->late).str();
  }
  if (const auto* o = dynamic_cast<const act::footer_so*>(&suborder)) {
    return line_t("footer_so").num(o->moment).num(o->figure).text(o->value).str();
  }
  if (const auto* o = dynamic_cast<const act::scope_so*>(&suborder)) {
    return line_t("scope_so").num(o->mode).weak(o->target).flag(o->flag).str();
  }
  if (const auto* o = dynamic_cast<const act::change_aura_so*>(&suborder)) {
    return line_t("change_aura_so").num(o->unit).num(o->aura.kind).real(o->aura.first).real(o->aura.second)
        .flag(o->on).str();
  }
  if (dump_show_log<0>(suborder, out) || dump_figure_suborder(suborder, out) || dump_state_suborder(suborder, out)) {
    return out;
  }
  return "unknown suborder\n";
}

// A null pointer gives a "null" line in its place, so the dump has one line per entry of the
// vector.
inline std::string dump_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += order ? dump_order(*order) : "null\n";
  return out;
}

// Covers the suborders of one action in stored order, with the same "null" line for an absent one.
inline std::string dump_suborders(const act::action_t& action) {
  std::string out;
  for (const auto& suborder : action.suborders) out += suborder ? dump_suborder(*suborder) : "null\n";
  return out;
}

}  // namespace order_dump
