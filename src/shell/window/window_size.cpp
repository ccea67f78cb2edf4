// Choosing the client size from the display modes.
//
// The candidate order matters: ties go to the first candidate, and the candidates stand in the
// order of a set compared byte by byte over (width, height) as little-endian 32-bit integers
// (not numerically), reordered by two-ended partitions.
#include "shell/window/window_size.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "platform/windows/window.h"

namespace tovrane::shell {
namespace {

// Compares as raw bytes, so the low byte of the width counts first. 2560 (bytes 00 0A) sorts
// before 1920 (bytes 80 07) although it is larger. Changing this order changes which mode wins a
// tie in ChooseFromModes.
struct SizeBytes {
  std::uint8_t bytes[8];  // width then height, little-endian
  bool operator<(const SizeBytes& other) const { return std::memcmp(bytes, other.bytes, 8) < 0; }
};

SizeBytes ToBytes(const std::uint32_t width, const std::uint32_t height) {
  SizeBytes s{};
  for (int i = 0; i < 4; ++i) {
    s.bytes[i] = static_cast<std::uint8_t>(width >> (8 * i));
    s.bytes[4 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return s;
}

// Reads back what ToBytes wrote: offset 0 gives the width, offset 4 the height.
std::uint32_t Word(const SizeBytes& s, const int offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(s.bytes[offset + i]) << (8 * i);
  return value;
}

struct Candidate {
  int width, height;
  double scale;
  int integer_scale;
  double area_ratio;
};

// The scale is the largest at which the whole logical screen fits. 2560 x 1600 gives min(1600/720,
// 2560/1280) = 2, and an area ratio of 4096000 / 3686400, about 1.11. A ratio of 1 means the mode
// has exactly the logical shape; a larger one means more unused area.
Candidate MakeCandidate(const int width, const int height) {
  Candidate c{width, height, 0, 0, 0};
  c.scale = std::min(height / static_cast<double>(LogicalScreenHeight), width / static_cast<double>(LogicalScreenWidth));
  // The 0.1 lets a mode just short of a whole factor count as that factor: 1.95 becomes 2, 1.85
  // stays 1.
  c.integer_scale = static_cast<int>(std::floor(c.scale + 0.1));
  const double logical_area = (c.scale * LogicalScreenWidth) * (c.scale * LogicalScreenHeight);
  c.area_ratio = static_cast<double>(width) * height / std::max(2.220446049250313e-16, logical_area);
  return c;
}

// Moves the elements that satisfy the predicate to the front, swapping from both ends;
// returns the end of the front part.
template <class It, class Pred>
It TwoEndedPartition(It first, It last, Pred pred) {
  // Everything before first satisfies the predicate and everything from last on fails it. The
  // order within the parts is not kept: picking the even numbers from 1 2 3 4 leaves 4 2 3 1 and
  // returns the position of the 3.
  for (;;) {
    while (first != last && pred(*first)) ++first;
    if (first == last) return first;
    --last;
    while (first != last && !pred(*last)) --last;
    if (first == last) return first;
    std::iter_swap(first, last);
    ++first;
  }
}

std::set<SizeBytes> PrimaryDisplaySizes() {
  std::set<SizeBytes> sizes;
  // Stops at the first index Windows has no mode for. Modes that differ only in refresh rate or
  // colour depth collapse into one entry of the set.
  for (DWORD n = 0; n < 1000; ++n) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsExW(nullptr, n, &mode, 4)) break;
    sizes.insert(ToBytes(mode.dmPelsWidth, mode.dmPelsHeight));
  }
  return sizes;
}

SIZE ChooseFromModes(const int screen_width, const int screen_height) {
  std::vector<Candidate> candidates;
  for (const SizeBytes& s : PrimaryDisplaySizes()) {
    const auto width = static_cast<std::int32_t>(Word(s, 0));
    const auto height = static_cast<std::int32_t>(Word(s, 4));
    // A mode must be smaller than the screen in both directions, so 3840 x 1600 is out on a 3840 x
    // 2160 screen.
    if (width >= screen_width || height >= screen_height || width <= LogicalScreenWidth) continue;
    const Candidate c = MakeCandidate(width, height);
    if (c.integer_scale >= 2) candidates.push_back(c);
  }
  auto end = candidates.end();
  // Widens the tolerance until some scale lies near a multiple of one half. No scale is further
  // than 0.25 from one, so a list that isn't empty gets its match before the loop ends. A round
  // without a match swaps nothing and leaves the order alone.
  for (double tolerance = 0.05; tolerance <= 0.5; tolerance += 0.05) {
    const auto near_half = [tolerance](const Candidate& c) {
      return std::fabs(c.scale - std::nearbyint(2 * c.scale) / 2) <= tolerance;
    };
    const auto front_end = TwoEndedPartition(candidates.begin(), candidates.end(), near_half);
    if (front_end != candidates.begin()) {
      end = front_end;
      break;
    }
  }
  if (candidates.begin() == end) return SIZE{LogicalScreenWidth, LogicalScreenHeight};
  const int best_scale = std::max_element(candidates.begin(), end, [](const Candidate& a, const Candidate& b) {
                           return a.integer_scale < b.integer_scale;
                         })->integer_scale;
  // Narrows the front part to the largest whole factor. It can't become empty, since best_scale
  // was taken from one of its elements.
  end = TwoEndedPartition(candidates.begin(), end, [best_scale](const Candidate& c) {
    return c.integer_scale == best_scale;
  });
  const Candidate* best = &candidates.front();
  // The strict comparison keeps the earlier candidate on equal ratios, which is why the order left
  // by the partitions matters.
  for (auto it = candidates.begin() + 1; it < end; ++it)
    if (it->area_ratio < best->area_ratio) best = &*it;
  return SIZE{best->width, best->height};
}

struct Cache {
  bool valid = false;
  int screen_width = 0, screen_height = 0;
  SIZE size{};
};

Cache& ChosenSize() {
  static Cache cache;
  return cache;
}

}  // namespace

SIZE ChooseWindowSize() {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  Cache& cache = ChosenSize();
  // Only a changed primary screen size causes a new choice; a change in the list of modes alone
  // does not.
  if (cache.valid && cache.screen_width == screen_width && cache.screen_height == screen_height) return cache.size;
  const SIZE size = screen_width < 2560 ? SIZE{LogicalScreenWidth, LogicalScreenHeight}
                                        : ChooseFromModes(screen_width, screen_height);
  cache = Cache{true, screen_width, screen_height, size};
  return size;
}

namespace test {
void ForgetChosenWindowSize() { ChosenSize() = Cache{}; }
}  // namespace test

}  // namespace tovrane::shell
