// Walking chain trees for their tails, with an explicit stack.
#include "core/driver/tails.h"

#include <unordered_set>
#include <utility>

namespace tovrane::driver::detail {

// Walks depth first over its own stack instead of recursing, so a long chain costs heap and not
// call stack. Roots and followers are stacked in reverse, which makes tails come out in push
// order.
std::vector<std::shared_ptr<node_t>> collect_tails(const std::vector<std::shared_ptr<node_t>>& roots,
                                                   const predicate_t* const predicate) {
  std::vector<std::shared_ptr<node_t>> tails;
  std::unordered_set<const node_t*> visited;
  std::vector<std::pair<std::shared_ptr<node_t>, bool>> pending;  // node, accepted on its path
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
    if (*root) pending.emplace_back(*root, false);
  }
  while (!pending.empty()) {
    auto [node, accepted] = std::move(pending.back());
    pending.pop_back();
    // A node shared by several paths, such as a stopper behind two tails, counts only on the path
    // popped first, with that path's accepted flag.
    if (!visited.insert(node.get()).second) continue;
    accepted = accepted || !predicate || (*predicate)(*node);
    bool has_follower = false;
    const auto& followers = node->followers();
    for (auto follower = followers.rbegin(); follower != followers.rend(); ++follower) {
      // Null followers don't count: a node that has nothing else is still a tail.
      if (!*follower) continue;
      has_follower = true;
      pending.emplace_back(*follower, accepted);
    }
    if (!has_follower && accepted) tails.push_back(std::move(node));
  }
  return tails;
}

void push_after(has_push_t& target, std::vector<std::shared_ptr<node_t>> tails, std::shared_ptr<stopper_t>& stopper) {
  if (tails.empty()) tails.push_back(target.push(nullptr));
  if (!stopper) stopper = std::make_shared<stopper_t>();
  for (const std::shared_ptr<node_t>& tail : tails) {
    // Watch first, then push: a tail that has already finished may start the stopper at once, and
    // its check finishes it if nothing is watched yet.
    stopper->watched.push_back(tail);
    tail->push(stopper);
  }
}

std::shared_ptr<node_t> join(has_push_t& target, const std::vector<std::shared_ptr<node_t>>& tails) {
  // Returns the dummy itself; push_after would add a stopper behind it.
  if (tails.empty()) return target.push(nullptr);
  std::shared_ptr<stopper_t> stopper;
  push_after(target, tails, stopper);
  return stopper;
}

}  // namespace tovrane::driver::detail
