// The dump lines of an action's act order: the order (user, motion, skill row, value and use flag,
// result, direction, the user's area, the focus rectangle and cells, the given-target flag, the
// causing units), one line per subject (unit, result, state, HP change, flags, turn, capture),
// then its sub-orders indented. Every other order and sub-order goes to the report, floor and
// effect dumpers.
#pragma once

#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/logic/support/report_order_dump.h"

namespace order_dump {

inline std::string dump_any_suborder(const act::suborder_t& suborder) {
  std::string out = dump_report_suborder(suborder);
  return out != "unknown suborder\n" ? out : dump_floor_suborder(suborder);
}

inline std::string dump_subject(const act::subject_t& subject) {
  line_t line("  subject_t");
  line.num(subject.unit).num(subject.result).num(subject.doa).num(subject.dead_reason).num(subject.dead_value);
  if (subject.hp) {
    line.real(subject.hp->before).real(subject.hp->after).real(subject.hp->max).real(subject.hp->change);
  } else {
    line.text(tovrane::wstring_t());
  }
  return line.flag(subject.critical).flag(subject.evaded).flag(subject.excluded).num(subject.missed_flag)
      .num(subject.turn_to).rect(subject.area_after).num(subject.capture).str();
}

inline std::string dump_action(const act::action_t& action) {
  std::string cells = "[";
  for (std::size_t i = 0; i < action.focus_cells.size(); ++i) {
    cells += (i ? ",(" : "(") + std::to_string(action.focus_cells[i].x) + "," + std::to_string(action.focus_cells[i].y) +
             ")";
  }
  line_t line("action_t");
  line.num(action.user.unit).num(action.motion_id).num(action.skill.id()).num(action.value).num(action.use_flag)
      .num(action.result).num(action.direction).rect(action.user_area).rect(action.target_area);
  std::string out = line.str();
  out.pop_back();
  out += " " + cells + "] " + (action.given_target ? "1" : "0") + " ";
  out += line_t("causing").list(action.causing_units).str();
  for (const act::subject_t& subject : action.subjects) out += dump_subject(subject);
  for (const auto& suborder : action.suborders) out += "  " + (suborder ? dump_any_suborder(*suborder) : "null\n");
  return out;
}

// An action's order by `dump_action`, any other by the report, floor and effect dumpers.
inline std::string dump_any_order(const act::order_t& order) {
  if (const auto* action = dynamic_cast<const act::action_t*>(&order)) return dump_action(*action);
  std::string out = dump_report_order(order);
  return out != "unknown order\n" ? out : dump_floor_order(order);
}

inline std::string dump_any_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += order ? dump_any_order(*order) : "null\n";
  return out;
}

}  // namespace order_dump
