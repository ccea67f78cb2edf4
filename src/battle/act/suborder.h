// Suborders: what the battle logic records beside an action, run once when the action plays.
// A timed suborder starts its work on the action's shared wait node of one moment, so every
// suborder (and motion part) asking for the same time starts in the same frame, in list order.
#pragma once

#include <cstdint>
#include <utility>

#include "battle/presentation/chains/timeline.h"

namespace tovrane::battle::act {

class play_context_t;
struct timing_t;

class suborder_t {
 public:
  virtual ~suborder_t();
  virtual void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) = 0;
};

template <std::uint32_t N>
class timing_suborder_t;

// Runs `work` on the wait node of `moment` (0 to 8; larger moments wait 0 s).
template <>
class timing_suborder_t<0> : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;
  virtual void work(Interface::interface_t& iface, Interface::node_handle_t& at) = 0;

  std::uint32_t moment = 0;
};

// The `<N>` form of a timed kind: its `<0>` form, made to work at moment N. A kind declares
// `template <std::uint32_t N> class kind_t : public moment_form_t<kind_t<0>, N>` beside its
// `kind_t<0>` and inherits the constructors.
template <class ZeroForm, std::uint32_t N>
class moment_form_t : public ZeroForm {
 public:
  template <class... Args>
  explicit moment_form_t(Args&&... args) : ZeroForm(std::forward<Args>(args)...) {
    this->moment = N;
  }
};

template <std::uint32_t N>
class timing_suborder_t : public moment_form_t<timing_suborder_t<0>, N> {
 public:
  using moment_form_t<timing_suborder_t<0>, N>::moment_form_t;
};

// The ally's turn shown by its own order; as a suborder it shows nothing. It carries the same
// record as `change_valet_turn_t`: the race and its three counts.
class show_valet_turn_t : public suborder_t {
 public:
  void run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) override;

  std::int32_t id = 0;
  std::int32_t counts[3]{};
};

}  // namespace tovrane::battle::act
