// The order dumper's lines for the resolver's and the effect actions' orders and suborders (HP
// figures, shows, erasures, shakes, held objects, radar cells, revealed traps, marker refreshes
// and hides, costs, figure removals and discards); anything else goes to the shared dumper.
#pragma once

#include <string>
#include <vector>

#include "battle/logic/support/order_dump.h"

namespace order_dump {

// Writes the line and returns true only if the suborder is this very instance of the template;
// otherwise `out` stays as it was, so that calls for several N can be chained.
template <std::uint32_t N>
bool dump_held_until(const act::suborder_t& suborder, std::string& out) {
  const auto* held = dynamic_cast<const act::discard_object_t<N>*>(&suborder);
  if (held == nullptr) return false;
  // The number is part of the printed name, as in discard_object_t<3>, so orders that differ only
  // in N give different lines.
  const std::string name = "discard_object_t<" + std::to_string(N) + ">";
  out = line_t(name.c_str()).num(held->moment).shared(held->held).str();
  return true;
}

// Works as dump_held_until does, for the burnt items: figure, cell, item and the burnt mark follow
// the moment.
template <std::uint32_t N>
bool dump_burn_item(const act::suborder_t& suborder, std::string& out) {
  const auto* burn = dynamic_cast<const act::burn_item_t<N>*>(&suborder);
  if (burn == nullptr) return false;
  const std::string name = "burn_item_t<" + std::to_string(N) + ">";
  out = line_t(name.c_str()).num(burn->moment).num(burn->figure).num(burn->cell.x).num(burn->cell.y).num(burn->item)
            .num(burn->burnt).str();
  return true;
}

// Tries the known types one after the other, and the first match gives the line. Expected texts in
// tests depend on the order of the fields, so a field added or moved here changes them.
inline std::string dump_effect_suborder(const act::suborder_t& suborder) {
  std::string out;
  // Each N is a type of its own and needs its own call. The chain stops at the first success, so
  // `out` holds that one line.
  if (dump_held_until<2>(suborder, out) || dump_held_until<3>(suborder, out) || dump_held_until<6>(suborder, out) ||
      dump_burn_item<3>(suborder, out) || dump_burn_item<6>(suborder, out)) {
    return out;
  }
  if (const auto* o = dynamic_cast<const act::hide_actor_t*>(&suborder)) {
    return line_t("hide_actor_t").num(o->unit).shared(o->token).flag(o->timing_flag).flag(o->second_flag)
        .flag(o->animate).str();
  }
  // The units are copied into a vector of long long, the element type handed to list() here.
  if (const auto* o = dynamic_cast<const act::reset_marker_t*>(&suborder)) {
    return line_t("reset_marker_t").flag(o->set_mode).num(o->mode)
        .list(std::vector<long long>(o->units.begin(), o->units.end())).str();
  }
  if (const auto* o = dynamic_cast<const act::update_detect_so*>(&suborder)) {
    return line_t("update_detect_so").num(o->mode).str();
  }
  // Matches the instance for 7 alone; a show_log_t with another number goes on to the shared
  // dumper.
  if (const auto* o = dynamic_cast<const act::show_log_t<7>*>(&suborder)) {
    return line_t("show_log_t<7>").num(o->moment).text(o->text).weak(o->actor).shared(o->keep).str();
  }
  if (const auto* o = dynamic_cast<const act::show_hp_t*>(&suborder)) {
    line_t line("show_hp_t");
    line.num(o->unit).num(o->display).flag(o->immediate);
    // The HP part is printed only when the order carries one, so a show without figures gives a
    // shorter line and not zeros.
    if (o->hp) line.real(o->hp->after).real(o->hp->max).num(o->hp->tag).flag(o->hp->show_requested);
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::shows_so<3>*>(&suborder)) {
    line_t line("shows_so<3>");
    line.num(o->moment);
    // Each target adds two fields, its unit and its owner, with no count before them.
    for (const auto& [unit, owner] : o->targets) line.num(unit).weak(owner);
    return line.flag(o->timing_flag).flag(o->second_flag).num(o->priority).str();
  }
  if (const auto* o = dynamic_cast<const act::erase_actors_t*>(&suborder)) {
    return line_t("erase_actors_t").list(o->units).shared(o->held).flag(o->late).num(o->style).str();
  }
  if (const auto* o = dynamic_cast<const act::erase_actor_t*>(&suborder)) {
    return line_t("erase_actor_t").num(o->unit).real(o->fade).flag(o->late).str();
  }
  if (const auto* o = dynamic_cast<const act::shake_so*>(&suborder)) {
    return line_t("shake_so").real(o->strength).real(o->duration).flag(o->late).real(o->lead).str();
  }
  if (const auto* o = dynamic_cast<const act::touch_ladar_so*>(&suborder)) {
    return line_t("touch_ladar_so").list(o->cells).str();
  }
  if (const auto* o = dynamic_cast<const act::ignite_actor_t*>(&suborder)) {
    return line_t("ignite_actor_t").num(o->unit).flag(o->on).flag(o->with_sound).str();
  }
  if (const auto* o = dynamic_cast<const act::show_consumed_t*>(&suborder)) {
    line_t line("show_consumed_t");
    line.num(o->unit).real(o->hp).num(o->consumed).num(o->tp).real(o->dp).real(o->hp_second).num(o->consumed_extra)
        .num(o->tp_second).shared(o->voices);
    // The shared pointer is printed first, then id, variant and speaker of each voice, so a
    // missing list and an empty one are told apart by that pointer field alone.
    if (o->voices) {
      for (const auto& voice : *o->voices) line.num(voice.id).num(voice.variant).num(voice.speaker);
    }
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::update_marker_t*>(&suborder)) {
    return line_t("update_marker_t").flag(o->set_mode).num(o->mode).flag(o->refresh).real(o->delay).str();
  }
  // Of `extra` and `held_list` only the sizes are printed: two orders whose entries differ but are
  // equal in number give the same line.
  if (const auto* o = dynamic_cast<const act::add_actor_t*>(&suborder)) {
    return line_t("add_actor_t").num(o->unit).num(o->x).num(o->y).num(o->facing).real(o->hp).real(o->hp_max)
        .list(o->conditions).num(static_cast<long long>(o->extra.size())).num(o->appearance).num(o->flags)
        .num(static_cast<long long>(o->held_list.size())).weak(o->owner).str();
  }
  // Reached when no cast above matched. A type that needs its own line must be tested before this.
  return dump_suborder(suborder);
}

inline std::string dump_effect_order(const act::order_t& order) {
  if (const auto* o = dynamic_cast<const act::del_unit_actor_t*>(&order)) {
    return base("del_unit_actor_t", *o).num(o->figure).real(o->fade).str();
  }
  // Tested ahead of discard_t, so a waited_discard_t gets the shared dumper's line even if the
  // cast to discard_t would match it as well.
  if (const auto* o = dynamic_cast<const act::waited_discard_t*>(&order)) return dump_order(*o);
  if (const auto* o = dynamic_cast<const act::discard_t*>(&order)) {
    line_t line = base("discard_t", *o);
    // The number of objects comes before the objects, so an empty discard still shows a 0.
    line.num(static_cast<long long>(o->objects.size()));
    for (const auto& object : o->objects) line.shared(object);
    return line.str();
  }
  return dump_order(order);
}

// A null entry gives a "null" line, so that line count and positions still follow the list; an
// empty list gives an empty string.
inline std::string dump_effect_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += order ? dump_effect_order(*order) : "null\n";
  return out;
}

// Prints the suborders only, without indentation; the action's own fields and its subjects do not
// appear, so a test can compare the effects alone.
inline std::string dump_effect_suborders(const act::action_t& action) {
  std::string out;
  for (const auto& suborder : action.suborders) out += suborder ? dump_effect_suborder(*suborder) : "null\n";
  return out;
}

}  // namespace order_dump
