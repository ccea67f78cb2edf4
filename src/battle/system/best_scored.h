// Picking one entry of a range by a score: the entry a scorer rates lowest, and the point nearest
// a reference. The first of equally good entries wins; an empty range gives its end. A score that
// is NaN never wins, so a range scored NaN throughout also gives its end.
#pragma once

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

namespace tovrane::battle {

template <std::forward_iterator Iterator, class Scorer>
Iterator best_scored(Iterator first, const Iterator last, Scorer&& scorer) {
  using score_t = std::decay_t<decltype(scorer(*first))>;
  Iterator best = last;
  score_t best_score{};
  for (; first != last; ++first) {
    score_t score = scorer(*first);
    if (!(score == score)) continue;
    if (best == last || score < best_score) {
      best = first;
      best_score = std::move(score);
    }
  }
  return best;
}

// The squared Euclidean distance between two points with `x` and `y`: exact in 64 bits for
// whole coordinates, a double otherwise.
template <class A, class B>
auto squared_distance(const A& a, const B& b) {
  using coordinate_t = std::common_type_t<decltype(a.x), decltype(b.x)>;
  using wide_t = std::conditional_t<std::is_integral_v<coordinate_t>, std::int64_t, double>;
  const wide_t dx = static_cast<wide_t>(a.x) - static_cast<wide_t>(b.x);
  const wide_t dy = static_cast<wide_t>(a.y) - static_cast<wide_t>(b.y);
  return dx * dx + dy * dy;
}

template <std::forward_iterator Iterator, class Point>
Iterator nearest_point(const Iterator first, const Iterator last, const Point& reference) {
  return best_scored(first, last, [&reference](const auto& point) { return squared_distance(point, reference); });
}

}  // namespace tovrane::battle
