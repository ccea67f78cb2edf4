// The dump line of any order a turn step makes: a move by its figure, cell and direction, the
// turn's closing order by its two flags, every order the order dumpers know as they dump it, and
// any other by its type name.
#pragma once

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/support/action_dump.h"

namespace order_dump {

inline std::string dump_turn_order(const act::order_t* order) {
  if (order == nullptr) return "null\n";
  if (const auto* move = dynamic_cast<const act::move_t*>(order)) {
    return "move_t " + std::to_string(static_cast<std::int64_t>(move->figure)) + " (" + std::to_string(move->target.x) +
           "," + std::to_string(move->target.y) + ") " + std::to_string(move->direction) + "\n";
  }
  if (const auto* close = dynamic_cast<const act::turnend_t*>(order)) {
    return std::string("turnend_t player ") + (close->flag ? "1" : "0") + " enemies " +
           (close->reset_move_pace ? "1" : "0") + "\n";
  }
  const std::string dumped = dump_any_order(*order);
  if (dumped != "unknown order\n") return dumped;
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(*order).name(), nullptr, nullptr, &status), std::free);
  std::string type = status == 0 && name ? name.get() : typeid(*order).name();
  if (const std::size_t last = type.rfind("::"); last != std::string::npos) type.erase(0, last + 2);
  return type + "\n";
}

inline std::string dump_turn_orders(const std::vector<std::shared_ptr<act::order_t>>& orders) {
  std::string out;
  for (const auto& order : orders) out += dump_turn_order(order.get());
  return out;
}

}  // namespace order_dump
