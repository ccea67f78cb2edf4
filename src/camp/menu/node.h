// The camp's menu tree: every camp menu is a node that knows the camp system and the path of
// live nodes from the tree's root down to itself (weak references, so the path never keeps a
// closed menu alive). A node is owned by the camp core's holder list once attached, and the
// camp lives while an attached node does. Nodes are made under pre-shared ownership, so the
// weak self reference is valid in their constructors. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/node/pre_shared.h"
#include "core/node/suicider.h"

namespace tovrane::camp {

class system_t;
class io_t;
class facilitator_t;

// Camp nodes alive now; when it falls to 0 the input is held back for a moment, so the key
// that closed the last menu does not reach the scene below.
std::int32_t live_camp_nodes();

namespace detail {

// Counts the live nodes.
class node_t {
 public:
  explicit node_t(system_t& system);
  virtual ~node_t();

  system_t* const system;
};

}  // namespace detail

class node_t : public detail::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<node_t> {
 public:
  using path_t = std::vector<std::weak_ptr<node_t>>;

  // `parent_path`: the opener's path (empty for a root); its live entries are kept.
  node_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);
  ~node_t() override = default;

  // The first time, the camp core's holder list takes the node and the core's life list lists it.
  virtual void attach(bool first);
  virtual bool yes_no() { return true; }
  virtual void show() {}
  virtual void refresh_selection() {}

  // Removes this node and every live node of its path, from the last to the first.
  void close_chain();

  path_t path;
  std::uint8_t attached = 0;
  std::int32_t close_guard = 0;
  io_t* const io;
  facilitator_t* const facility;
};

}  // namespace tovrane::camp
