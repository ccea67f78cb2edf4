// One draw's work, split into its two phases: preparation (vertex processing, assembly,
// clipping and set-up, into chunks of primitives) and rasterisation of any band of rows.
// Draw runs one job; DrawQueue prepares many and then draws every band through all of them.
#pragma once

#include <functional>
#include <vector>

#include "platform/d3d9/raster/pixel_pipeline.h"
#include "platform/d3d9/raster/rasterizer.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/tap_stack.h"

namespace platform::d3d9::raster {

struct LineSegment {
  ScreenVertex a, b;
};

// The rows a triangle covers, kept apart from the triangle so that a band finds its triangles
// by reading a few bytes each, not a whole set-up triangle.
struct RowRange {
  int y0, y1;
};

// The primitives set up from one run of a draw's primitives, in order.
struct Chunk {
  std::vector<Triangle> triangles;  // the first rows.size() are the chunk's; the rest are spare
  std::vector<RowRange> rows;       // of each triangle
  std::vector<LineSegment> lines;
  std::vector<ScreenVertex> points;
  long long pixels = 0;  // an estimate of the pixels they cover
  RowRange reach{0, -1};  // every row a primitive of the chunk may touch

  void Clear();
  // The next triangle is set up in place (no copy): Next gives its slot, Add keeps it.
  Triangle& Next();
  void Add();
  void Reach(int y0, int y1);
};

// Memory a job fills; kept between draws so that it is allocated once.
struct DrawScratch {
  std::vector<ProcessedVertex> vertices;
  std::vector<unsigned> codes;        // each vertex's clip codes (when projected once)
  std::vector<ScreenVertex> screen;   // each vertex on the screen, where its codes are 0 (or pre-transformed)
  std::vector<Chunk> chunks;
};

class DrawJob {
 public:
  // state, call and scratch must outlive the job.
  DrawJob(const PipelineState& state, const DrawCall& call, DrawScratch& scratch);
  // A job under the state of `like` (which must outlive it), taking its pixel set-up; the
  // call's vertices must be pre-transformed when like's are, and only then.
  DrawJob(const DrawJob& like, const DrawCall& call, DrawScratch& scratch);
  // A draw small enough to prepare on one thread without spreading it over the pool.
  bool Small() const;
  // Processes vertices and sets up primitives; with spread, over the worker pool.
  void Prepare(bool spread);
  // After Prepare: the rows it may draw (none when y0 > y1) and its estimated pixels.
  const PixelRect& Clip() const { return clip_; }
  long long Pixels() const;
  // After Prepare: the rows DrawBand may draw in (none when y0 > y1), so that a band walking
  // many draws passes over those that cannot reach it without reading their primitives.
  RowRange Rows() const { return rows_; }
  // Draws the job's primitives in rows [y0, y1], in order.
  void DrawBand(int y0, int y1) const;

 private:
  void SetUp();
  void ProcessVertices(bool spread);
  void Assemble(bool spread);
  const ProcessedVertex* Corner(UINT i, int k) const;
  UINT CornerIndex(UINT i, int k) const;
  bool AddRect(UINT i, Chunk& out) const;
  void AssembleOne(UINT i, Chunk& out) const;
  void AddLine(ProcessedVertex a, ProcessedVertex b, Chunk& out) const;
  long long LinePixels(const ScreenVertex& a, const ScreenVertex& b) const;
  void AddTriangle(const ProcessedVertex& a, ProcessedVertex b, ProcessedVertex c, Chunk& out) const;
  void EmitTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Chunk& out) const;

  const PipelineState& s_;
  const DrawCall& c_;
  DrawScratch& scratch_;
  PixelRect clip_;
  const bool pre_;
  bool rects_ = false;  // quads as rectangles: vertices go straight onto the screen (scratch screen)
  bool projected_ = false;  // vertices classified and projected once each (scratch codes, screen)
  PixelPipeline pixels_;
  int chunkCount_ = 0;
  RowRange rows_{0, -1};  // every chunk's reach, or the clip rectangle's rows for stacked taps
  TapStack taps_;  // the draw's rectangles as one filter, when they are stacked taps
};

// The position in the index stream of corner k of primitive i.
UINT StreamPosition(DWORD primitive, UINT i, int k);
int VerticesPerPrimitive(DWORD primitive);

// Cuts rows [y0, y1] into bands and calls band(first, last) for each: spread over the worker
// pool when there are enough pixels to share, else on the calling thread in one go.
void DrawInBands(int y0, int y1, long long pixels, const std::function<void(int, int)>& band);

// Calls task(i) for i in [0, count), then band(first, last) for each band of rows [y0, y1], in
// one batch of the worker pool (tasks handed out first, in order): a band starts when every
// task has ended. Saves a second wake-up of the pool when many small draws are prepared.
void RunThenDrawInBands(int count, const std::function<void(int)>& task, int y0, int y1,
                        const std::function<void(int, int)>& band);

// As RunThenDrawInBands for draws in stages (each may read what the stages before it drew):
// band(stage, first, last, after) for each band of each stage's rows, when every task has
// ended; after() returns when every band of the stages before it has ended too (called by the
// band before it draws what depends on them, else when it returns).
void RunThenDrawStagesInBands(int count, const std::function<void(int)>& task, const std::vector<RowRange>& stages,
                              const std::function<void(int, int, int, const std::function<void()>&)>& band);

}  // namespace platform::d3d9::raster
