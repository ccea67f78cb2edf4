// Holder lists and self-removing nodes.
#include "core/node/suicider.h"

#include <algorithm>

namespace tovrane::suicider {

// Keeps each node's back pointer in step with the holder list that owns it as nodes join, leave or
// end. A local reference is held before a list lets go, so a node outlives its own erasure and
// callback.
std::shared_ptr<node_t> node_t::detach() {
  holder_list_t& list = *holder_list_;
  const auto entry = std::find_if(list.rbegin(), list.rend(),
                                  [this](const std::shared_ptr<node_t>& held) { return held.get() == this; });
  std::shared_ptr<node_t> self = std::move(*entry);
  // A reverse iterator's base lies one past its element, hence `std::next`: for the last entry,
  // `entry.base()` is `end()`.
  list.erase(std::next(entry).base());
  holder_list_ = nullptr;
  return self;
}

bool node_t::suicide() {
  if (!holder_list_) return false;
  std::shared_ptr<node_t> self = detach();
  if (auto* const listener = dynamic_cast<has_on_suicide*>(this)) listener->on_suicide(false);
  self.reset();
  return true;
}

void adopt_node(holder_list_t& list, const std::shared_ptr<node_t>& node) {
  if (!node || node->holder_list_ == &list) return;
  // `node` may refer to the very slot that `detach` empties and erases, so a copy is taken first.
  std::shared_ptr<node_t> keep = node;
  if (node->holder_list_) node->detach();
  node->holder_list_ = &list;
  list.push_back(std::move(keep));
}

void release_all(holder_list_t& list) {
  while (!list.empty()) {
    std::shared_ptr<node_t> node = std::move(list.back());
    list.pop_back();
    if (!node) continue;
    node->holder_list_ = nullptr;
    if (auto* const listener = dynamic_cast<has_on_suicide*>(node.get())) listener->on_suicide(true);
  }
}

}  // namespace tovrane::suicider
