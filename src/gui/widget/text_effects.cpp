// The effect kernels and their scaled offsets.
#include "gui/widget/text_effects.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tlib/rounding.h"

namespace tovrane::widget {
namespace {

using offsets_t = std::vector<std::array<float, 2>>;

const offsets_t kShadow = {{-0.75f, -0.75f}, {0.9f, 0.45f}, {0.45f, 0.9f}, {0.9f, 0.9f}, {1.5f, 1.5f}};
// The diagonals use 0.71, about 1/√2, so all eight points lie at distance 1.
const offsets_t kSmallOutline = {{0.0f, -1.0f},    {0.0f, 1.0f},    {-1.0f, 0.0f},   {1.0f, 0.0f},
                                 {-0.71f, -0.71f}, {0.71f, -0.71f}, {-0.71f, 0.71f}, {0.71f, 0.71f}};
// Also eight points at about distance 1, but turned by 22.5 degrees, so none lies on an axis.
const offsets_t kLargeOutline = {{-0.92f, -0.38f}, {0.92f, -0.38f}, {-0.92f, 0.38f}, {0.92f, 0.38f},
                                 {-0.38f, -0.92f}, {0.38f, -0.92f}, {-0.38f, 0.92f}, {0.38f, 0.92f}};
// The points of kLargeOutline times 1.75.
const offsets_t kWideRing = {{-1.61f, -0.665f}, {1.61f, -0.665f}, {-1.61f, 0.665f}, {1.61f, 0.665f},
                             {-0.665f, -1.61f}, {0.665f, -1.61f}, {-0.665f, 1.61f}, {0.665f, 1.61f}};

// Rings from radius 5/3 to 4, each with points about a spacing apart: 8, 10, 12 and 13 points.
offsets_t rings() {
  offsets_t out;
  constexpr float kTurn = 6.2831855f;
  float r = 1.6666666f, d = 1.3089970f;
  // The radii used are about 1.67, 2.33, 3 and 3.67; the next, 4.33, ends the loop. That makes 43
  // points.
  while (r <= 4.0f) {
    const int n = static_cast<int>(round_even_float(r * kTurn / d));
    for (int k = 0; k < n; ++k) {
      // Starts half a step before angle 0, so the points straddle the axis: with 8 points the
      // first two are at -22.5 and 22.5 degrees.
      const float a = -(kTurn / static_cast<float>(n)) / 2.0f + static_cast<float>(k) * kTurn / static_cast<float>(n);
      out.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    r += 0.6666667f;
    d *= 1.1f;
  }
  return out;
}

// More copies of the text overlap with a longer list, so the weight falls and the exponent rises
// with n: 16 points and numerator 1.5 give 0.375 and 2. The list must not be empty, as n is a
// divisor.
effect_kernel_t make(offsets_t offsets, const double weight_numerator) {
  // Taken before the list is moved from in the next line.
  const auto n = static_cast<double>(offsets.size());
  return {std::move(offsets), weight_numerator / std::sqrt(n), std::pow(n, 0.25)};
}

offsets_t joined(offsets_t a, const offsets_t& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The kernels are static, so their addresses stay fixed; scaled_offsets relies on this and uses
// the address as its cache key. Height 24 still counts as small, 25 does not.
const effect_kernel_t* effect_kernel(const std::int32_t effect_kind, const std::int32_t font_height) {
  static const effect_kernel_t shadow = make(kShadow, 1.0);
  static const effect_kernel_t small_outline = make(kSmallOutline, 1.5);
  static const effect_kernel_t large_outline = make(kLargeOutline, 1.0);
  static const effect_kernel_t small_wide = make(joined(kSmallOutline, kWideRing), 1.5);
  static const effect_kernel_t ringed = make(rings(), 1.0);
  const bool small = font_height < 25;
  switch (effect_kind) {
    case 1: return &shadow;
    case 2: return small ? &small_outline : &large_outline;
    case 3: return small ? &small_wide : &ringed;
    default: return nullptr;
  }
}

// With weight 0.375 and exponent 2, an alpha of 128 gives 128 x 0.252 x 0.375 = 12.09, so 12, and
// 255 gives 95.
std::uint32_t effect_alpha(const std::uint32_t a, const effect_kernel_t& kernel) {
  const double m = a < 255 ? std::pow(a / 255.0, kernel.exponent) : 1.0;
  const double value = std::trunc(a * m * kernel.weight);
  return value >= 255.0 ? 255u : value > 0.0 ? static_cast<std::uint32_t>(value) : 0u;
}

const offsets_t& scaled_offsets(const effect_kernel_t& kernel, const std::int32_t font_height) {
  struct cache_t {
    std::map<std::int32_t, offsets_t> by_key;
    // The two sizes looked up last, tried before the map. The pointers stay valid because map
    // nodes do not move and nothing is erased, which also keeps the returned references valid.
    const offsets_t* recent[2] = {nullptr, nullptr};
    std::int32_t recent_key[2] = {0, 0};
  };
  static std::map<const effect_kernel_t*, cache_t> caches;
  const double h = std::max(font_height, 1);
  const auto key = static_cast<std::int32_t>(std::trunc(round_even_double(h / 24.0 * 20.0)));
  cache_t& cache = caches[&kernel];
  for (int i = 0; i < 2; ++i)
    if (cache.recent[i] && cache.recent_key[i] == key) return *cache.recent[i];
  auto found = cache.by_key.find(key);
  if (found == cache.by_key.end()) {
    // Small fonts get larger offsets than their size alone would give: height 24 gives 1 and
    // height 48 gives 2, but height 20 also gives 2, where key / 20 would be only 0.85.
    const double factor = std::max(key / 20.0, std::min(2.0, std::max(1.0, 2.0 - (h - 20.0) * 0.25)));
    offsets_t scaled = kernel.offsets;
    for (auto& o : scaled) {
      o[0] = static_cast<float>(o[0] * factor);
      o[1] = static_cast<float>(o[1] * factor);
    }
    found = cache.by_key.emplace(key, std::move(scaled)).first;
  }
  // The newer slot moves down before it is overwritten, which pushes out the older one.
  cache.recent[1] = cache.recent[0];
  cache.recent_key[1] = cache.recent_key[0];
  cache.recent[0] = &found->second;
  cache.recent_key[0] = key;
  return found->second;
}

}  // namespace tovrane::widget
