// An act order that plays nothing and carries a label: what the turn tests' doubles hand around
// where the battle logic would give real orders.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "battle/act/order.h"

namespace battle_test {

class labelled_order_t : public tovrane::battle::act::order_t {
 public:
  explicit labelled_order_t(std::string label) : label(std::move(label)) {}
  void run(tovrane::battle::act::act_batch_t& /*batch*/) override {}

  std::string label;
};

inline std::shared_ptr<tovrane::battle::act::order_t> LabelledOrder(std::string label) {
  return std::make_shared<labelled_order_t>(std::move(label));
}

}  // namespace battle_test
