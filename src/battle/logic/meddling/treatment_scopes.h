// How hidden units count for the meddling check: a stack of scoped treatments. A caller takes a
// scope and keeps it in force while it holds the shared pointer; the newest live scope rules,
// and with none the default scope (hidden units never count) does.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

namespace IS_MEDDLING_UNIT {
enum TREATMENT : std::int32_t {
  IGNORE = 0,      // hidden units never count
  ON_CELLS = 1,    // they count while they cover one of the scope's cells
  AS_NEUTRAL = 2,  // they count by the relation rule as neutral units
  AS_USUAL = 3,    // they count by the relation rule like any other unit
};
}  // namespace IS_MEDDLING_UNIT

// The treatment and, for `ON_CELLS`, the cell indices (x + y * grid width) it covers.
using meddling_scope_t = std::pair<IS_MEDDLING_UNIT::TREATMENT, std::deque<stratum::grid_no>>;

// The live `AS_USUAL` scope on top of the stack, else a new one pushed above whatever rules.
std::shared_ptr<meddling_scope_t> treat_meddling_as_usual();
// Always a new `ON_CELLS` scope over the cells (a caller's list is copied).
std::shared_ptr<meddling_scope_t> treat_meddling_on_cells(std::deque<stratum::grid_no> cells);
// The cells (points of the floor grid) handed to the meddling check as an `ON_CELLS` scope; the
// registration lasts while the token lives.
std::shared_ptr<void const> register_meddling_cells(const std::deque<horizontal_t<int>>& cells);
// The ruling scope: the newest live one, else the default `IGNORE` scope.
const meddling_scope_t& current_meddling_scope();

namespace test {
// Empties the stack (scopes still held stay alive but no longer rule).
void reset_meddling_scopes();
// Entries on the stack, expired ones included.
std::size_t meddling_stack_depth();
}  // namespace test

}  // namespace tovrane::battle::logic
