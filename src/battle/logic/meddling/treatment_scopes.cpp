#include "battle/logic/meddling/treatment_scopes.h"

#include <vector>

#include "battle/stratum/grid.h"

namespace tovrane::battle::logic {
namespace {

// Newest last. Expired entries leave from the top only: one below a live scope waits until the
// scopes above it have gone.
std::vector<std::weak_ptr<meddling_scope_t>>& meddling_scopes() {
  static std::vector<std::weak_ptr<meddling_scope_t>> scopes;
  return scopes;
}

void pop_expired_meddling_scopes() {
  auto& scopes = meddling_scopes();
  while (!scopes.empty() && scopes.back().expired()) scopes.pop_back();
}

std::shared_ptr<meddling_scope_t> push_meddling_scope(meddling_scope_t scope) {
  auto made = std::make_shared<meddling_scope_t>(std::move(scope));
  meddling_scopes().push_back(made);
  return made;
}

}  // namespace

std::shared_ptr<meddling_scope_t> treat_meddling_as_usual() {
  pop_expired_meddling_scopes();
  auto& scopes = meddling_scopes();
  if (!scopes.empty()) {
    if (auto top = scopes.back().lock(); top && top->first == IS_MEDDLING_UNIT::AS_USUAL) return top;
  }
  return push_meddling_scope({IS_MEDDLING_UNIT::AS_USUAL, {}});
}

std::shared_ptr<meddling_scope_t> treat_meddling_on_cells(std::deque<stratum::grid_no> cells) {
  pop_expired_meddling_scopes();
  return push_meddling_scope({IS_MEDDLING_UNIT::ON_CELLS, std::move(cells)});
}

std::shared_ptr<void const> register_meddling_cells(const std::deque<horizontal_t<int>>& cells) {
  std::deque<stratum::grid_no> indices;
  for (const horizontal_t<int>& cell : cells) indices.push_back(stratum::grid_index(cell));
  return treat_meddling_on_cells(std::move(indices));
}

const meddling_scope_t& current_meddling_scope() {
  static const meddling_scope_t default_scope{IS_MEDDLING_UNIT::IGNORE, {}};
  pop_expired_meddling_scopes();
  // The scope stays alive while its holder keeps it; the reference is good for the caller's
  // present check.
  for (auto it = meddling_scopes().rbegin(); it != meddling_scopes().rend(); ++it) {
    if (const auto live = it->lock()) return *live;
  }
  return default_scope;
}

namespace test {
void reset_meddling_scopes() { meddling_scopes().clear(); }
std::size_t meddling_stack_depth() { return meddling_scopes().size(); }
}  // namespace test

}  // namespace tovrane::battle::logic
