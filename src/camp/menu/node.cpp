// The camp node base: the live-node count, the path, the first attach and the closing of a chain.
#include "camp/menu/node.h"

#include <algorithm>

#include "camp/system/system.h"

namespace tovrane::camp {
namespace {

std::int32_t live_node_count = 0;

}  // namespace

std::int32_t live_camp_nodes() { return live_node_count; }

namespace detail {

node_t::node_t(system_t& system) : system(&system) { ++live_node_count; }

node_t::~node_t() {
  if (--live_node_count == 0) system->suppress_input();
}

}  // namespace detail

node_t::node_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : detail::node_t(system), io(system.io_view), facility(system.facility_view) {
  weak_this_ = self;
  path.reserve(parent_path.size() + 1);
  std::copy_if(parent_path.begin(), parent_path.end(), std::back_inserter(path),
               [](const std::weak_ptr<node_t>& entry) { return !entry.expired(); });
  path.push_back(self);
}

void node_t::attach(const bool first) {
  if (!first) return;
  const std::shared_ptr<node_t> self = weak_this_.lock();
  if (!self) return;
  suicider::adopt(system->holder_list(), self);
  auto& entries = system->life_list().entries;
  while (!entries.empty() && entries.back().expired()) entries.pop_back();
  entries.push_back(self);
}

void node_t::close_chain() {
  if (close_guard != 0) return;
  const std::shared_ptr<node_t> hold = weak_this_.lock();
  ++close_guard;
  suicide();
  // Copied: the walk must not depend on a path that a closing node might change.
  const path_t chain = path;
  for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry) {
    if (const std::shared_ptr<node_t> node = entry->lock()) node->close_chain();
  }
  --close_guard;
}

}  // namespace tovrane::camp
