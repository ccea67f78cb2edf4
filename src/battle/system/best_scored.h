// Picking one entry of a range by a score: the entry a scorer rates lowest, and the point nearest
// a reference. The first of equally good entries wins; an empty range gives its end. A score that
// is NaN never wins, so a range scored NaN throughout also gives its end.
#pragma once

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

// The squared Euclidean distance between two points with `x` and `y`, as a double: exact while
// the points lie within 2^26 of each other (any two grid cells), never overflowing beyond.
template <class A, class B>
double squared_distance(const A& a, const B& b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dy = static_cast<double>(a.y) - static_cast<double>(b.y);
  return dx * dx + dy * dy;
}

template <std::forward_iterator Iterator, class Point>
Iterator nearest_point(const Iterator first, const Iterator last, const Point& reference) {
  return best_scored(first, last, [&reference](const auto& point) { return squared_distance(point, reference); });
}

}  // namespace tovrane::battle
