/*
 * Lays an animation's parts out along a clock and plays them back step by step. build_timeline
 * turns the timing list into start times closed by an end mark; a player queues pointers to those
 * entries and to the events, and its advance hands over whatever has come due, events before
 * parts. The queues own nothing, so the animation must outlive the player and its timeline must
 * not be rebuilt while one still has entries queued.
 */
#include "puppet/animation/player.h"

#include <algorithm>
#include <cmath>

#include "puppet/animation/anime_scope.h"

namespace tovrane::puppet {

namespace {

double zero_if_nan(const double value) { return std::isnan(value) ? 0.0 : value; }

}  // namespace

implement_t::player_t::player_t(const anime_inf_t& anime, const bool direct, const bool loop, const bool repeat,
                                std::weak_ptr<passive_t> request, const double minimum_length)
    : direct(direct), loop(loop), repeat(repeat), request(std::move(request)) {
  for (const auto& [time, part] : anime.timeline) {
    parts_.emplace(time, part.flags == anime_part_end ? nullptr : &part);
  }
  for (const auto& [time, event] : anime.events) events_.emplace(time, event.get());
  const double first = anime.timeline.empty() ? 0.0 : std::max(0.0, anime.timeline.begin()->first);
  // One representable step past the first start, so that part is already due on a first advance of
  // 0.
  clock_ = std::nextafter(first, std::numeric_limits<double>::infinity());
  const double length = anime.timeline.empty() ? 0.0 : anime.timeline.rbegin()->first;
  // NaN is replaced first: an end of NaN would fail every comparison with the clock and never be
  // reached.
  end_ = std::max(zero_if_nan(length), zero_if_nan(minimum_length));
}

implement_t::player_t::~player_t() = default;

bool implement_t::player_t::advance(const double step, puppet_t* owner, implement_t& implement) {
  const bool starting = !advanced_;
  advanced_ = true;
  // Firing an event or playing a part can replace the player; a changed generation means returning
  // without touching members again.
  const std::uint32_t generation = implement.player_generation_;
  clock_ += step;
  while (!events_.empty() && events_.begin()->first <= clock_) {
    const event_t* const event = events_.begin()->second;
    // Dequeued before firing, so a nested call cannot meet the same event again.
    events_.erase(events_.begin());
    event->fire(owner, implement);
    if (implement.player_generation_ != generation) return false;
  }
  bool started = false;
  while (!parts_.empty()) {
    // An end mark at infinity stays queued here, which keeps the end check below from being
    // reached.
    if (parts_.begin()->first > clock_) return started;
    const anime_part_t* const part = parts_.begin()->second;
    parts_.erase(parts_.begin());
    if (part != nullptr) {
      if (implement.plaied(part)) started = true;
      if (implement.player_generation_ != generation) return started;
    }
    loop = false;
  }
  // A repeating animation that ends where it starts restarts at the next step, not at once:
  // a zero-length loop would otherwise restart without end.
  if (end_ <= clock_ && !(repeat && starting)) implement.plaied(nullptr);
  return started;
}

void build_timeline(implement_t::anime_inf_t& anime, const std::function<double(const string_t&)>& length) {
  auto& timeline = anime.timeline;
  timeline.clear();
  const auto put = [&timeline](double at, const anime_part_t& part) {
    if (!timeline.empty()) {
      const double last = timeline.rbegin()->first;
      // Keys must rise strictly: a part at or before the last key (or at NaN) moves just past it,
      // keeping list order.
      if (!(at > last)) at = std::nextafter(last, std::numeric_limits<double>::infinity());
    }
    timeline.emplace(at, part);
  };
  const auto value_of = [](const anime_part_t& part) {
    return std::visit([](const auto v) { return static_cast<double>(v); }, part.value);
  };
  // How long a holder animation part plays, with its count and start point.
  const auto duration = [&](const anime_part_t& part) {
    const double each = length(part.name);
    double count = (part.flags & anime_part_counted) != 0 ? value_of(part) : 1.0;
    if ((part.flags & anime_part_ranged) == 0) return std::max(0.0, count) * each;
    double start = part.first_time;
    if (!(each > 0.0) || !std::isfinite(each)) {
      start = 0.0;
    } else if (start >= std::numeric_limits<double>::max()) {
      start = each;
      count = 0.0;
    } else if (start >= each && count > 0.0) {
      // Whole periods by division: a start point many periods in would loop for long.
      const double periods = std::min(count, std::floor(start / each));
      // With length 2, start 5 and count 4, two periods go: start 1, count 2, and the result is 2
      // + 1 = 3.
      start -= periods * each;
      count -= periods;
      // Rounding in the division can leave one whole period over.
      if (start >= each && count > 0.0) {
        start -= each;
        count -= 1.0;
      }
    }
    count = std::max(0.0, count);
    return count > 0.0 ? (count - 1.0) * each + (each - start) : 0.0;
  };

  const auto& parts = anime.timing && anime.timing->parts ? *anime.timing->parts : std::vector<anime_part_t>{};
  double clock = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const anime_part_t& part = parts[i];
    put(clock, part);
    const bool wait = (part.flags & anime_part_wait) != 0;
    const bool named = (part.flags & anime_part_named) != 0;
    const bool counted = named && (part.flags & anime_part_counted) != 0;
    if (i + 1 < parts.size()) {
      if (wait) {
        clock += value_of(part);
      } else if (named) {
        clock += duration(part);
      } else if ((static_cast<std::uint32_t>(part.flags) >> 16) == 0) {
        // Parts with any of the upper 16 flag bits set add no time, so the next one follows
        // immediately.
        clock += 0.5;
      }
      continue;
    }
    double end = std::numeric_limits<double>::infinity();  // played until replaced
    if (wait) {
      end = clock + value_of(part);
    } else if (counted) {
      end = clock + duration(part);
    }
    anime_part_t mark;
    mark.flags = anime_part_end;
    put(end, mark);
  }

  const anime_timing_t& timing = anime.timing ? *anime.timing : anime_timing_t{};
  anime.prepared_l = timing.l_time;
  anime.prepared_h = timing.h_time;
  // Capping h_time keeps an infinite one from making this infinite when d_time is finite.
  anime.prepared_d = std::isnan(timing.d_time)
                         ? timing.h_time
                         : std::max(timing.d_time, std::min(timing.h_time, std::numeric_limits<double>::max()));
  // The last key is the end mark's, hence infinity when the final part plays until replaced.
  anime.last_part_start = timeline.empty() ? 0.0 : timeline.rbegin()->first;
  anime.prepared_hold = timing.given;
  // The timing is used up: another call without a new one would leave the timeline empty.
  anime.timing.reset();
}

}  // namespace tovrane::puppet
