// The order dumper's lines for the status reports' orders and suborders (HP refreshes, model
// changes, auras, TP, hug ends, faces, passive marks, condition icons, marker refreshes); anything
// else goes to the shared dumper.
#pragma once

#include <string>
#include <vector>

#include "battle/logic/support/order_dump.h"

namespace order_dump {

// Asks for the status reports' order classes first and leaves the rest to dump_order, whose
// "unknown order" line is then the last resort. Each line starts with the shared fields from
// base(), so report orders and common orders can be compared in one reference text.
inline std::string dump_report_order(const act::order_t& order) {
  if (const auto* o = dynamic_cast<const act::modify_actor_t*>(&order)) {
    // The nested target and model are flattened into the line: figure and area, then after the
    // force flag the five model fields, with the footer and HP values behind the two speed flags.
    return base("modify_actor_t", *o).num(o->word).num(o->target.figure).rect(o->target.area).flag(o->force)
        .num(o->model.presentation_id).real(o->model.scale).real(o->model.opacity).flag(o->model.flag)
        .num(o->model.marker).flag(o->immediate).flag(o->quick).text(o->footer).real(o->hp_after).real(o->hp_max)
        .num(o->footer_tag).str();
  }
  if (const auto* o = dynamic_cast<const act::change_aura_t*>(&order)) {
    return base("change_aura_t", *o).num(o->figure).real(o->value[0]).real(o->value[1]).num(o->kind).flag(o->on)
        .str();
  }
  if (const auto* o = dynamic_cast<const act::change_tp_t*>(&order)) {
    return base("change_tp_t", *o).num(o->figure).num(o->tp).num(o->tp_max).flag(o->animate).str();
  }
  if (const auto* o = dynamic_cast<const act::end_hug_t*>(&order)) {
    return base("end_hug_t", *o).num(o->figure).num(o->position.x).num(o->position.y).num(o->facing).str();
  }
  if (const auto* o = dynamic_cast<const act::change_face_t*>(&order)) {
    return base("change_face_t", *o).num(o->figure).num(o->face).str();
  }
  if (const auto* o = dynamic_cast<const act::set_passive_t*>(&order)) {
    return base("set_passive_t", *o).num(o->figure).num(o->code).flag(o->on).flag(o->restart).str();
  }
  if (const auto* o = dynamic_cast<const act::upd_marker_t*>(&order)) {
    return base("upd_marker_t", *o).flag(o->set_mode).num(o->mode).flag(o->flag).str();
  }
  return dump_order(order);
}

// Handles the report suborders and, for show_hp_t and actor_condition_so, writes a fuller line
// than dump_suborder does. The same suborder thus reads differently in the two dumps, and a
// reference text fits only the dumper it was made with.
inline std::string dump_report_suborder(const act::suborder_t& suborder) {
  std::string out;
  // A line of moment N is also a line of moment 0: the higher moments are asked first.
  if (dump_show_log<8>(suborder, out) || dump_show_log<7>(suborder, out) || dump_show_log<6>(suborder, out) ||
      dump_show_log<5>(suborder, out) || dump_show_log<4>(suborder, out) || dump_show_log<3>(suborder, out) ||
      dump_show_log<2>(suborder, out) || dump_show_log<1>(suborder, out) || dump_show_log<0>(suborder, out)) {
    return out;
  }
  if (const auto* o = dynamic_cast<const act::show_hp_t*>(&suborder)) {
    line_t line("show_hp_t");
    // Adds the display value between unit and immediate flag: unit 3, display 0, immediate set and
    // no HP gives "show_hp_t 3 0 1", where the shared dumper gives "show_hp_t 3 1".
    line.num(o->unit).num(o->display).flag(o->immediate);
    if (o->hp) line.real(o->hp->after).real(o->hp->max).num(o->hp->tag).flag(o->hp->show_requested);
    return line.str();
  }
  if (const auto* o = dynamic_cast<const act::modify_actor_s*>(&suborder)) {
    return line_t("modify_actor_s").num(o->unit).num(o->model.presentation_id).real(o->model.scale)
        .real(o->model.opacity).flag(o->model.flag).num(o->model.marker).text(o->footer_text).real(o->hp)
        .real(o->hp_max).num(o->footer_tag).flag(o->immediate).str();
  }
  if (const auto* o = dynamic_cast<const act::show_tp_t*>(&suborder)) {
    return line_t("show_tp_t").num(o->unit).num(o->value).num(o->second).flag(o->flag).str();
  }
  if (const auto* o = dynamic_cast<const act::end_hug_so*>(&suborder)) {
    return line_t("end_hug_so").num(o->unit).num(o->cell.x).num(o->cell.y).num(o->direction).str();
  }
  if (const auto* o = dynamic_cast<const act::change_face_so*>(&suborder)) {
    return line_t("change_face_so").num(o->unit).num(o->face).str();
  }
  if (const auto* o = dynamic_cast<const act::set_pasive_so*>(&suborder)) {
    // The name is spelled exactly as the class is; reference texts compare it letter by letter.
    return line_t("set_pasive_so").num(o->unit).num(o->passive).flag(o->on).flag(o->restart).str();
  }
  if (const auto* o = dynamic_cast<const act::actor_condition_so*>(&suborder)) {
    line_t line("actor_condition_so");
    line.num(o->unit).flag(o->late).flag(o->last).list(o->conditions);
    // Writes each aura in full instead of a count, so a changed aura value shows here. They end
    // the line and need no number in front.
    for (const auto& aura : o->extra) line.num(aura.kind).real(aura.first).real(aura.second);
    return line.str();
  }
  // Every log moment from 8 to 0 has been asked by now, so the log checks inside dump_suborder
  // find nothing more.
  return dump_suborder(suborder);
}

// Null orders keep their place as "null" lines, as in the shared dump.
inline std::string dump_report_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += order ? dump_report_order(*order) : "null\n";
  return out;
}

// Goes through dump_report_suborder for each entry, so the fuller lines apply to the whole action.
inline std::string dump_report_suborders(const act::action_t& action) {
  std::string out;
  for (const auto& suborder : action.suborders) out += suborder ? dump_report_suborder(*suborder) : "null\n";
  return out;
}

}  // namespace order_dump
