// The animation a puppet plays now: its parts on a timeline and its timed events, walked by a
// clock; each part reached is handed to the puppet's part callback.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "puppet/definitions/anime.h"
#include "puppet/implement/implement.h"

namespace tovrane::puppet {

// What an animation's events show while it plays (animation/anime_scope.h).
struct anime_scope_t;

// The flag word of a timeline's end mark.
inline constexpr std::int32_t anime_part_end = static_cast<std::int32_t>(0x80000000u);

class implement_t::player_t {
 public:
  player_t(const anime_inf_t& anime, bool direct, bool loop, bool repeat, std::weak_ptr<passive_t> request,
           double minimum_length);
  ~player_t();

  // Moves the clock on by `step`: fires the events and starts the parts reached. True when a
  // part started.
  bool advance(double step, puppet_t* owner, implement_t& implement);

  // Drops the events at or before `time`, so that a copy catching up with another play does
  // not fire them again.
  void skip_events_through(double time) { events_.erase(events_.begin(), events_.upper_bound(time)); }

  bool direct;
  bool loop;
  bool repeat;
  std::weak_ptr<passive_t> request;
  string_t key;  // the animation's name
  double clock() const { return clock_; }
  double end() const { return end_; }
  std::unique_ptr<anime_scope_t> scope;

 private:
  std::multimap<double, const anime_part_t*> parts_;  // end marks are null
  std::multimap<double, const event_t*> events_;
  double clock_ = 0.0;
  double end_ = 0.0;
  bool advanced_ = false;
};

// Lays out an animation's parts on its timeline and computes its derived values; `length` gives
// a holder animation's length.
void build_timeline(implement_t::anime_inf_t& anime, const std::function<double(const string_t&)>& length);

}  // namespace tovrane::puppet
