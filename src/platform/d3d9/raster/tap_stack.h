// A draw of stacked taps: several copies of one picture, each shifted a little and blended
// "over" the one before with a colour of its own (a soft backdrop's blur). Blending them one
// after another is linear in the picture's texels, so the draw is done as one filter: the
// texel rows filtered across once for each horizontal shift, then each pixel's rows summed
// with the taps' weights and the target's own pixel, blended once (within three steps per
// channel of the taps drawn one by one). Where only some taps cover a pixel (at the edges of
// the screen), the sum is that of those taps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d9/raster/pixel_pipeline.h"
#include "platform/d3d9/raster/rasterizer.h"

namespace platform::d3d9::raster {

struct Chunk;

class TapStack {
 public:
  // Takes the rectangles of a prepared chunk as taps when they make one (three to sixteen
  // rectangles of one colour each reading the same picture at the same scale, shifted; a draw
  // the span kernels blend "over" from a 32-bit level under clamped addressing, opaque texels
  // or alpha not read from them, into a 32-bit target without depth test). False otherwise.
  bool Set(const PixelPipeline& pixels, const Chunk& chunk);
  bool Active() const { return !taps_.empty(); }
  void Clear() { taps_.clear(); }
  // Rows [y0, y1] of the draw.
  void DrawBand(const PixelPipeline& pixels, int y0, int y1) const;

 private:
  static constexpr int kMostTaps = 16;
  struct Tap {
    int group;      // its columns' filter across (shared by the taps of one horizontal shift)
    double v0, dv;  // the texel row coordinate (less one half) at the first row drawn, and its step
  };
  // What the blends of the taps that cover a cell of pixels add up to: each tap's weight on its
  // texels per colour channel (B, G, R; the alpha never comes from texels), a constant per
  // channel (in bytes) and the weight of the target's own pixel.
  struct Weights {
    bool drawn = false;  // some tap covers the cell
    float tap[kMostTaps][3] = {};
    double constant[4] = {};
    double dest = 1.0;
  };
  struct Columns {
    std::vector<std::int32_t> left, right;
    std::vector<std::uint16_t> weight;
    std::vector<kernels::TapBlock> blocks;
    bool steady = false;
  };
  // One filtered row of a row's sum (its group's filter across texel row `row`), the taps that
  // read it and how much of it each (its weight down).
  struct RowTerm {
    int group, row;
    int count;
    int tap[kMostTaps];
    double part[kMostTaps];
  };
  // A cell's weights of a row's terms (per channel, in 1/65536) and what it adds besides.
  struct CellSum {
    bool drawn = false;
    std::vector<std::array<std::uint16_t, 4>> coef;
    kernels::TapFinish finish{};
  };
  bool SetTaps(const PixelPipeline& pixels, const Chunk& chunk);
  bool RowTerms(int y, std::vector<RowTerm>& terms) const;
  void WeighCells(std::size_t cellRow, const std::vector<RowTerm>& terms, std::vector<CellSum>& sums) const;
  void SetCells(const Chunk& chunk, const std::vector<kernels::UniformTexels>& runs);
  void SetColumns(Columns& columns, double u0, double du) const;

  std::vector<Tap> taps_;
  std::vector<Columns> groups_;
  PixelRect reach_{0, 0, -1, -1};  // every pixel a tap covers lies here
  // The cells: columns [xs[i], xs[i + 1]) of rows [ys[j], ys[j + 1]) have weights cells[j * (xs.size() - 1) + i].
  std::vector<int> xs_, ys_;
  std::vector<Weights> cells_;
  kernels::TexelSource source_{};
  int ring_ = 1;  // filtered rows kept per group: a power of two beyond the rows one row reads
  bool keepAlpha_ = false;
};

}  // namespace platform::d3d9::raster

namespace platform::test {
// How many draws were taken as stacked taps since the program started.
int TapStacksTaken();
}  // namespace platform::test
