// Stacked taps drawn as one filter: the weights from the taps' colours and blends, the filter
// across each texel row once per horizontal shift, the rows summed per pixel in the kernels.
#include "platform/d3d9/raster/tap_stack.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/d3d9/raster/draw_job.h"

namespace platform::d3d9::raster {
namespace {

// Steps and starts of the taps closer than this (in texels) count as the same.
constexpr double kSameTapStep = 1.0e-6;

// More cells than this (taps covering very different rectangles) are not worth a filter; nine
// taps shifted every way without a clip make 19 x 19.
constexpr std::size_t kMostTapCells = 400;

bool NoPixels(const PixelRect& r) { return r.x0 > r.x1 || r.y0 > r.y1; }

std::uint32_t TapByte(std::uint32_t packed, int channel) { return (packed >> (8 * channel)) & 0xFFu; }

std::uint16_t TapFixed16(double value) {
  return static_cast<std::uint16_t>(std::clamp<long long>(std::llround(value * 65536.0), 0, 65535));
}

// A texel coordinate (less one half, as the filter reads it) as a whole texel and a weight of
// 0 .. 255 in 1/256 on the next one.
void SplitTexelCoordinate(double coordinate, std::int32_t& whole, std::uint32_t& weight) {
  const double floor = std::floor(coordinate);
  whole = static_cast<std::int32_t>(floor);
  weight = static_cast<std::uint32_t>((coordinate - floor) * 256.0 + 0.5);
  if (weight == 256) ++whole, weight = 0;
}

// The sorted bounds of the intervals the taps' first and last columns (or rows) cut [low, high] into.
std::vector<int> TapCuts(const Chunk& chunk, int low, int high, bool columns) {
  std::vector<int> cuts{low, high + 1};
  for (std::size_t i = 0; i < chunk.rows.size(); ++i) {
    const PixelRect& b = chunk.triangles[i].bounds;
    cuts.push_back(columns ? b.x0 : b.y0);
    cuts.push_back((columns ? b.x1 : b.y1) + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// Filtered rows kept for the rows of a band that follow (each thread its own): each group's in
// a ring of `ring` slots by row number, the ring longer than the rows one row of the sum reads,
// so that no two rows read together share a slot.
struct FilteredTapRows {
  struct Slot {
    int row = -1;
    std::uint16_t* words = nullptr;
  };
  std::vector<std::uint16_t> memory;
  std::vector<Slot> slots;
  int ring = 1;

  void Reset(int groups, int ringSize, int pixels) {
    ring = ringSize;
    const std::size_t rowWords = 4 * static_cast<std::size_t>(pixels) + 64;  // room for a vector past the row
    const std::size_t count = static_cast<std::size_t>(groups) * static_cast<std::size_t>(ring);
    if (memory.size() < count * rowWords) memory.resize(count * rowWords);
    slots.assign(count, Slot{});
    for (std::size_t i = 0; i < count; ++i) slots[i].words = memory.data() + i * rowWords;
  }
  Slot& At(int group, int row) { return slots[static_cast<std::size_t>(group * ring + (row & (ring - 1)))]; }
};

FilteredTapRows& TapBandRows() {
  thread_local FilteredTapRows rows;
  return rows;
}

std::atomic<int> g_tap_stacks_taken{0};

}  // namespace

bool TapStack::Set(const PixelPipeline& pixels, const Chunk& chunk) {
  Clear();
  const std::size_t count = chunk.rows.size();
  if (count < 3 || count > kMostTaps || !chunk.lines.empty() || !chunk.points.empty()) return false;
  if (!pixels.TapSource(source_)) return false;
  reach_ = chunk.triangles[0].bounds;
  for (std::size_t i = 0; i < count; ++i) {
    const Triangle& t = chunk.triangles[i];
    if (!t.rect || t.oow.dx != 0.0f || t.oow.dy != 0.0f || !(t.oow.at != 0.0f)) return false;
    reach_ = {std::min(reach_.x0, t.bounds.x0), std::min(reach_.y0, t.bounds.y0), std::max(reach_.x1, t.bounds.x1),
              std::max(reach_.y1, t.bounds.y1)};
  }
  if (NoPixels(reach_) || !SetTaps(pixels, chunk)) {
    Clear();
    return false;
  }
  g_tap_stacks_taken.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// Each tap's rows and group, the columns of each group, and the cells' weights.
bool TapStack::SetTaps(const PixelPipeline& pixels, const Chunk& chunk) {
  const int set = pixels.TexCoordSet();
  const std::size_t count = chunk.rows.size();
  const double width = source_.width, height = source_.height;
  std::vector<double> groupStarts;
  double du = 0.0, dv = 0.0;
  std::vector<kernels::UniformTexels> runs(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Triangle& t = chunk.triangles[i];
    const double w = 1.0 / static_cast<double>(t.oow.at);
    const Plane& pu = t.attr[kTex0U + 2 * set];
    const Plane& pv = t.attr[kTex0V + 2 * set];
    if (pu.dy != 0.0f || pv.dx != 0.0f) return false;
    const double stepU = static_cast<double>(pu.dx) * w * width, stepV = static_cast<double>(pv.dy) * w * height;
    if (i == 0) {
      du = stepU, dv = stepV;
    } else if (std::abs(stepU - du) > kSameTapStep || std::abs(stepV - dv) > kSameTapStep) {
      return false;
    }
    kernels::UniformTexels& run = runs[i];
    if (!pixels.RectTexels(t.attr, static_cast<float>(w), run) || run.alphaFunc != 0 || run.towardFactor ||
        run.blend != kernels::BlendKind::kOver)
      return false;
    // The blend's alpha may not come from the texels (then each tap's weight is the same all
    // over it): an opaque level's read as 255.
    if (source_.format != kernels::TexelFormat::kXrgb32 && (run.fromTexel >> 24) != 0) return false;
    keepAlpha_ = run.keepAlpha;
    const double u0 = (static_cast<double>(pu.at) + static_cast<double>(pu.dx) * (reach_.x0 - t.refX)) * w * width - 0.5;
    const double v0 = (static_cast<double>(pv.at) + static_cast<double>(pv.dy) * (reach_.y0 - t.refY)) * w * height - 0.5;
    std::size_t group = 0;
    while (group < groupStarts.size() && std::abs(groupStarts[group] - u0) > kSameTapStep) ++group;
    if (group == groupStarts.size()) groupStarts.push_back(u0);
    taps_.push_back(Tap{static_cast<int>(group), v0, dv});
  }
  xs_ = TapCuts(chunk, reach_.x0, reach_.x1, true);
  ys_ = TapCuts(chunk, reach_.y0, reach_.y1, false);
  if ((xs_.size() - 1) * (ys_.size() - 1) > kMostTapCells) return false;
  // The taps read rows at most this far apart in one row of the sum (they step down alike).
  double low = taps_[0].v0, high = taps_[0].v0;
  for (const Tap& tap : taps_) low = std::min(low, tap.v0), high = std::max(high, tap.v0);
  const double apart = high - low;
  if (!(apart < 256.0)) return false;
  ring_ = 1;
  while (ring_ < static_cast<int>(apart) + 4) ring_ *= 2;
  groups_.assign(groupStarts.size(), Columns{});
  for (std::size_t g = 0; g < groups_.size(); ++g) SetColumns(groups_[g], groupStarts[g], du);
  SetCells(chunk, runs);
  return true;
}

// For each cell, the blends of the taps that cover it as one sum, from the last tap down: what
// lies under a tap of alpha a keeps 1 - a of itself.
void TapStack::SetCells(const Chunk& chunk, const std::vector<kernels::UniformTexels>& runs) {
  const std::size_t columns = xs_.size() - 1, rows = ys_.size() - 1;
  cells_.assign(columns * rows, Weights{});
  for (std::size_t j = 0; j < rows; ++j) {
    for (std::size_t i = 0; i < columns; ++i) {
      Weights& cell = cells_[j * columns + i];
      double kept = 1.0;
      for (std::size_t k = runs.size(); k-- > 0;) {
        const PixelRect& b = chunk.triangles[k].bounds;
        if (xs_[i] < b.x0 || xs_[i] > b.x1 || ys_[j] < b.y0 || ys_[j] > b.y1) continue;
        cell.drawn = true;
        const kernels::UniformTexels& run = runs[k];
        const std::uint32_t alphaByte = (run.fromTexel >> 24) != 0 ? TapByte(run.m, 3) : TapByte(run.k, 3);
        const double alpha = alphaByte / 255.0;
        for (int c = 0; c < 3; ++c) {
          if (TapByte(run.fromTexel, c) != 0) {
            cell.tap[k][c] = static_cast<float>(alpha * (TapByte(run.m, c) / 255.0) * kept);
          } else {
            cell.constant[c] += alpha * TapByte(run.k, c) * kept;
          }
        }
        cell.constant[3] += alpha * alphaByte * kept;
        kept *= 1.0 - alpha;
      }
      cell.dest = kept;
    }
  }
}

void TapStack::SetColumns(Columns& columns, const double u0, const double du) const {
  const int n = reach_.x1 - reach_.x0 + 1;
  const int last = source_.width - 1;
  columns.left.assign(static_cast<std::size_t>(n) + 8, 0);
  columns.right.assign(static_cast<std::size_t>(n) + 8, 0);
  columns.weight.assign(static_cast<std::size_t>(n) + 8, 0);
  columns.steady = true;
  for (int i = 0; i < n; ++i) {
    std::int32_t whole = 0;
    std::uint32_t weight = 0;
    SplitTexelCoordinate(u0 + i * du, whole, weight);
    const auto k = static_cast<std::size_t>(i);
    columns.left[k] = std::clamp(whole, 0, last);
    columns.right[k] = std::clamp(whole + 1, 0, last);
    columns.weight[k] = static_cast<std::uint16_t>(weight);
    columns.steady = columns.steady && whole >= 0 && whole + 1 <= last && whole == columns.left[0] + i &&
                     weight == columns.weight[0];
  }
  // Four pixels at a time, their texels picked out of the eight from the first one's left texel.
  columns.blocks.assign(static_cast<std::size_t>(n / 4), kernels::TapBlock{});
  for (std::size_t b = 0; b < columns.blocks.size(); ++b) {
    kernels::TapBlock& block = columns.blocks[b];
    const std::size_t first = 4 * b;
    block.base = columns.left[first];
    block.picked = block.base + 8 <= source_.width;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::int32_t left = columns.left[first + k] - block.base, right = columns.right[first + k] - block.base;
      block.picked = block.picked && left >= 0 && left < 8 && right >= 0 && right < 8;
      block.pick[k] = left;
      block.pick[4 + k] = right;
      for (int c = 0; c < 4; ++c) {
        block.right[4 * k + static_cast<std::size_t>(c)] = columns.weight[first + k];
        block.left[4 * k + static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(256 - columns.weight[first + k]);
      }
    }
  }
}

// The terms of a row: each tap's two texel rows and their weights down; taps of one group
// reading one row share it. Answers whether a row was clamped to the level's.
bool TapStack::RowTerms(int y, std::vector<RowTerm>& terms) const {
  terms.clear();
  bool clamped = false;
  const int lastRow = source_.height - 1;
  for (std::size_t t = 0; t < taps_.size(); ++t) {
    const Tap& tap = taps_[t];
    std::int32_t row = 0;
    std::uint32_t down = 0;
    SplitTexelCoordinate(tap.v0 + (y - reach_.y0) * tap.dv, row, down);
    clamped = clamped || row < 0 || row + 1 > lastRow;
    const std::int32_t rows[2] = {std::clamp(row, 0, lastRow), std::clamp(row + 1, 0, lastRow)};
    const double parts[2] = {(256 - down) / 256.0, down / 256.0};
    for (int r = 0; r < 2; ++r) {
      if (parts[r] == 0.0) continue;
      auto term = std::find_if(terms.begin(), terms.end(), [&](const RowTerm& e) { return e.group == tap.group && e.row == rows[r]; });
      if (term == terms.end()) term = terms.insert(terms.end(), RowTerm{tap.group, rows[r], 0, {}, {}});
      term->tap[term->count] = static_cast<int>(t);
      term->part[term->count++] = parts[r];
    }
  }
  return clamped;
}

// The terms' weights in each cell of a row of cells, and what each cell adds besides.
void TapStack::WeighCells(std::size_t cellRow, const std::vector<RowTerm>& terms, std::vector<CellSum>& sums) const {
  const std::size_t columns = xs_.size() - 1;
  sums.resize(columns);
  for (std::size_t i = 0; i < columns; ++i) {
    const Weights& cell = cells_[cellRow * columns + i];
    CellSum& sum = sums[i];
    sum.drawn = cell.drawn;
    sum.coef.clear();
    for (const RowTerm& term : terms) {
      double weight[4] = {};
      for (int m = 0; m < term.count; ++m)
        for (int c = 0; c < 3; ++c) weight[c] += cell.tap[term.tap[m]][c] * term.part[m];
      sum.coef.push_back({TapFixed16(weight[0]), TapFixed16(weight[1]), TapFixed16(weight[2]), TapFixed16(weight[3])});
    }
    for (int c = 0; c < 4; ++c) {
      sum.finish.dest[c] = c < 3 || keepAlpha_ ? TapFixed16(cell.dest) : 0;
      sum.finish.constant[c] = static_cast<std::uint16_t>(std::clamp<long long>(std::llround(cell.constant[c] * 256.0), 0, 65535));
    }
    sum.finish.keepAlpha = keepAlpha_;
  }
}

void TapStack::DrawBand(const PixelPipeline& pixels, int y0, int y1) const {
  y0 = std::max(y0, reach_.y0);
  y1 = std::min(y1, reach_.y1);
  if (y0 > y1) return;
  const kernels::SpanKernels& k = pixels.Kernels();
  const int n = reach_.x1 - reach_.x0 + 1;
  const std::size_t columns = xs_.size() - 1;
  FilteredTapRows& kept = TapBandRows();
  kept.Reset(static_cast<int>(groups_.size()), ring_, n);
  const ColorTarget& target = pixels.Target();
  std::vector<RowTerm> terms, next;
  std::vector<CellSum> sums;
  std::vector<const std::uint16_t*> filtered;
  std::vector<kernels::TapTerm> weighted;
  std::size_t cellRow = 0, weighedRow = static_cast<std::size_t>(-1);
  bool clamped = true;
  for (int y = y0; y <= y1; ++y) {
    while (ys_[cellRow + 1] <= y) ++cellRow;
    // A row whose taps read the rows after the last row's with the same weights (a picture
    // drawn at its own height) keeps its terms' weights.
    const bool nextClamped = RowTerms(y, next);
    const bool shifted = !clamped && !nextClamped && cellRow == weighedRow && next.size() == terms.size() &&
                         std::equal(next.begin(), next.end(), terms.begin(), [](const RowTerm& a, const RowTerm& b) {
                           return a.group == b.group && a.row == b.row + 1 && a.count == b.count &&
                                  std::equal(a.part, a.part + a.count, b.part);
                         });
    terms.swap(next);
    clamped = nextClamped;
    if (!shifted) {
      WeighCells(cellRow, terms, sums);
      weighedRow = cellRow;
    }
    // The filtered rows they read: kept from the rows before, or filtered now.
    filtered.clear();
    for (const RowTerm& term : terms) {
      FilteredTapRows::Slot& slot = kept.At(term.group, term.row);
      if (slot.row != term.row) {
        const Columns& across = groups_[static_cast<std::size_t>(term.group)];
        k.filterTapRow(source_, term.row,
                       {across.left.data(), across.right.data(), across.weight.data(), across.steady, across.blocks.data()},
                       n, slot.words);
        slot.row = term.row;
      }
      filtered.push_back(slot.words);
    }
    // Each cell of the row: the terms weighted by the taps that cover it.
    auto* const row = reinterpret_cast<std::uint32_t*>(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch);
    for (std::size_t i = 0; i < columns; ++i) {
      const CellSum& sum = sums[i];
      if (!sum.drawn) continue;
      const int from = xs_[i] - reach_.x0;
      weighted.clear();
      for (std::size_t e = 0; e < terms.size(); ++e) {
        const std::array<std::uint16_t, 4>& coef = sum.coef[e];
        if ((coef[0] | coef[1] | coef[2] | coef[3]) == 0) continue;
        weighted.push_back({filtered[e] + 4 * from, {coef[0], coef[1], coef[2], coef[3]}});
      }
      k.sumTapRows(weighted.data(), static_cast<int>(weighted.size()), sum.finish, xs_[i + 1] - xs_[i], row + xs_[i]);
    }
  }
}

}  // namespace platform::d3d9::raster

int platform::test::TapStacksTaken() { return platform::d3d9::raster::g_tap_stacks_taken.load(std::memory_order_relaxed); }
