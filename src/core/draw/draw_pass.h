// One pass over a draw list: the draw state every pass starts with, and the pass scope that
// puts the device's texture filter and blend into the state's wanted values for the pass,
// touching the device only where wanted and applied values differ, and setting everything
// back when it ends (also when a node's draw throws).
#pragma once

#include <cstdint>
#include <optional>

#include "core/graphic/blend.h"
#include "core/node/draw_state.h"
#include "device/d3d/scoped_states.h"

namespace tovrane::draw {

// The screen transform, nothing applied yet, the 2D filter and alpha blending (preset 1).
state_t top_state();

// Sets sampler 0's filters to `filter` unless they are applied already or no filter is wanted.
class pass_filter_holder_t {
 public:
  pass_filter_holder_t(std::int32_t applied, std::int32_t filter);

  const std::int32_t filter;

 private:
  std::optional<scoped_sampler_filter_t> scope_;
};

// Applies blend preset `blend` unless it is applied already or none is wanted, after
// capturing the device's blend, which it puts back at its end.
class pass_blend_holder_t {
 public:
  pass_blend_holder_t(std::int32_t applied, std::int32_t blend);
  pass_blend_holder_t(const pass_blend_holder_t&) = delete;
  pass_blend_holder_t& operator=(const pass_blend_holder_t&) = delete;

  const std::int32_t blend;

 private:
  std::optional<graphic::blend_restorer_t<graphic::raw_blend_t>> restorer_;  // empty: nothing to put back
};

// A state and its two holders, built in this order and ended in reverse.
class pass_scope_t {
 public:
  explicit pass_scope_t(const state_t& top);

  const state_t& state() const { return state_; }

 private:
  state_t state_;
  pass_filter_holder_t filter_;
  pass_blend_holder_t blend_;
};

}  // namespace tovrane::draw
