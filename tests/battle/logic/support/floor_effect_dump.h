// The dump lines of the floor-wide screen orders and sub-orders (alert, silence, loss, darkness,
// time stop, trap ignition, marker refresh); anything else goes to the effect dumper.
#pragma once

#include <string>

#include "battle/logic/support/effect_order_dump.h"

namespace order_dump {

// Tries the floor-wide suborder classes one after another by dynamic_cast and hands whatever
// matches none to dump_effect_suborder. The first match decides the line, so a new class goes
// above that fallback.
inline std::string dump_floor_suborder(const act::suborder_t& suborder) {
  if (const auto* o = dynamic_cast<const act::show_alert_so*>(&suborder)) return line_t("show_alert_so").flag(o->on).str();
  if (const auto* o = dynamic_cast<const act::show_anacoustic_so*>(&suborder)) {
    return line_t("show_anacoustic_so").flag(o->on).str();
  }
  if (const auto* o = dynamic_cast<const act::show_loss_so*>(&suborder)) return line_t("show_loss_so").flag(o->on).str();
  if (const auto* o = dynamic_cast<const act::show_dark_so*>(&suborder)) {
    return line_t("show_dark_so").real(o->strength).num(o->kind).str();
  }
  if (const auto* o = dynamic_cast<const act::time_stop_so*>(&suborder)) {
    // Prints only whether a holder is present; a pointer value would change from run to run and
    // spoil a comparison with a reference text.
    return line_t("time_stop_so").flag(o->holder != nullptr).str();
  }
  return dump_effect_suborder(suborder);
}

// base() writes the shared order fields first. A show_loss_t with unit 3, no units, both flags
// off, lane 0 and on set gives "show_loss_t 3 [] 0 0 0 1".
inline std::string dump_floor_order(const act::order_t& order) {
  if (const auto* o = dynamic_cast<const act::show_dark_t*>(&order)) {
    return base("show_dark_t", *o).real(o->level).num(o->mode).str();
  }
  if (const auto* o = dynamic_cast<const act::restore_time_t*>(&order)) return base("restore_time_t", *o).str();
  if (const auto* o = dynamic_cast<const act::show_loss_t*>(&order)) return base("show_loss_t", *o).flag(o->on).str();
  return dump_effect_order(order);
}

// A null entry still takes a line, so later orders keep their position; an empty list gives an
// empty string.
inline std::string dump_floor_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += order ? dump_floor_order(*order) : "null\n";
  return out;
}

inline std::string dump_floor_suborders(const act::action_t& action) {
  std::string out;
  for (const auto& suborder : action.suborders) out += suborder ? dump_floor_suborder(*suborder) : "null\n";
  return out;
}

}  // namespace order_dump
