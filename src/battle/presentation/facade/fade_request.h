// What one wish to fade an actor is made of: the request the actor's fader queues and the
// speeds it moves at.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

namespace tovrane::Interface {

// How fast a fade goes: a flag (true: at once; false: no speed given here) or the seconds of a
// full sweep of the factor between 0 and 1 (0 or less, or NaN: at once).
class fade_speed_t {
 public:
  fade_speed_t() = default;
  explicit fade_speed_t(bool immediate) : value_(immediate) {}
  explicit fade_speed_t(double seconds) : value_(seconds) {}

  bool is_immediate() const;
  bool gives_duration() const { return std::holds_alternative<double>(value_); }
  // The seconds of a sweep; only meaningful when `gives_duration`.
  double duration() const { return gives_duration() ? std::get<double>(value_) : 0.0; }

 private:
  std::variant<bool, double> value_{false};
};

// One wish of the fader's queue; live while its owner is (an empty owner never is).
struct fade_request_t {
  std::weak_ptr<const void> owner;
  std::int32_t priority = 0;
  bool fading = false;  // false: keep the actor fully visible, whatever the target
  double target = 1.0;  // the factor wanted, within [0, 1]
  fade_speed_t approach;
  fade_speed_t return_speed;  // the speed back toward 1 once this request has gone

  bool live() const { return !owner.expired(); }
};

}  // namespace tovrane::Interface
