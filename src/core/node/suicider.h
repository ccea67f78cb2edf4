// Self-removing nodes: a holder list owns them through shared pointers, and a node may end
// itself during its own call (`suicide`), or be released with all the others when its owner
// ends (`release_all`, newest first).
#pragma once

#include <memory>
#include <vector>

#include "tlib/noncopyable.h"

namespace tovrane::suicider {

class node_t;

// The owner of its nodes; a scene core has one, drawing-tree parents their own.
using holder_list_t = std::vector<std::shared_ptr<node_t>>;

// Told when a node's holder list lets it go: `owner_gone` is false when the node ended
// itself, true when its owner emptied the list.
class has_on_suicide {
 public:
  virtual void on_suicide(bool owner_gone) = 0;

 protected:
  ~has_on_suicide() = default;
};

class node_t : noncopyable {
 public:
  virtual ~node_t() = default;

  // Takes this node's entry out of its holder list (searched from the back) and returns it;
  // the node then has no holder list. Only for a node that has one.
  std::shared_ptr<node_t> detach();
  // Leaves the holder list, calls `on_suicide(false)` and drops the list's reference, which
  // may destroy the node. False, with nothing called, for a node without a holder list.
  bool suicide();

  holder_list_t* holder_list() const { return holder_list_; }

 private:
  friend void adopt_node(holder_list_t& list, const std::shared_ptr<node_t>& node);
  friend void release_all(holder_list_t& list);

  holder_list_t* holder_list_ = nullptr;  // the list that owns this node, if any
};

// Makes `list` the owner of `node`, taking it from its previous holder list; nothing when the
// list already owns it.
void adopt_node(holder_list_t& list, const std::shared_ptr<node_t>& node);

template <class T>
void adopt(holder_list_t& list, const std::shared_ptr<T>& node) {
  adopt_node(list, std::static_pointer_cast<node_t>(node));
}

// Empties the list from its newest entry to its oldest, calling `on_suicide(true)` on each.
void release_all(holder_list_t& list);

}  // namespace tovrane::suicider
