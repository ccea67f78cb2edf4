// Running recorded draws: many small draws prepared in the batch that draws the bands give the
// picture of drawing each call on its own, and rows handed on after the draws hold their final
// pixels, each row handed once, whatever the thread count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/d3d9/raster/draw_job.h"
#include "platform/d3d9/raster/raster_canvas.h"

namespace raster_test {
namespace {

constexpr int kW = 200, kH = 150;

// 300 translucent triangles in the top 100 rows, one call each (900 vertices: prepared in the
// band batch on more than one thread).
std::vector<TlVertex> Triangles() {
  std::vector<TlVertex> v;
  for (int i = 0; i < 300; ++i) {
    const float x = static_cast<float>((i * 37) % 170), y = static_cast<float>((i * 53) % 70);
    const std::uint32_t color = 0x80000000u | (static_cast<std::uint32_t>(i) * 0x010307u & 0xFFFFFF);
    v.push_back({x, y, 0.5f, 1, color, 0, 0});
    v.push_back({x + 30, y + 5, 0.5f, 1, color, 1, 0});
    v.push_back({x + 10, y + 30, 0.5f, 1, color, 0, 1});
  }
  return v;
}

DrawCall Call(const std::vector<TlVertex>& v, int i) {
  DrawCall call;
  call.primitive = kTriangleList;
  call.primitiveCount = 1;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v.data() + 3 * i);
  call.vertexCount = 3;
  call.layout = TlLayout();
  return call;
}

void Blending(Canvas& c) {
  c.state.blend = true;
  c.state.srcBlend = kSrcAlpha;
  c.state.destBlend = kInvSrcAlpha;
}

TEST(DrawQueueRun, RowsHandedOnHoldTheirFinalPixelsOnAnyThreadCount) {
  const std::vector<TlVertex> v = Triangles();
  Canvas alone(kW, kH, 0xFF102030u);
  Blending(alone);
  for (int i = 0; i < 300; ++i) Draw(alone.state, Call(v, i));
  for (const int threads : {1, 2, 0}) {
    SetThreadCount(threads);
    Canvas c(kW, kH, 0xFF102030u);
    Blending(c);
    DrawQueue queue;
    for (int i = 0; i < 300; ++i) queue.Add(c.state, Call(v, i));
    std::vector<std::uint32_t> handed(c.color.size(), 0);
    std::vector<std::atomic<int>> times(kH);
    queue.Run(kH, [&](int first, int last) {
      for (int y = first; y <= last; ++y) {
        times[static_cast<std::size_t>(y)].fetch_add(1);
        std::memcpy(&handed[static_cast<std::size_t>(y) * kW], &c.color[static_cast<std::size_t>(y) * kW], kW * 4);
      }
    });
    for (int y = 0; y < kH; ++y) ASSERT_EQ(times[static_cast<std::size_t>(y)].load(), 1) << "row " << y << ", threads " << threads;
    EXPECT_EQ(c.color, alone.color) << "threads " << threads;
    EXPECT_EQ(handed, c.color) << "threads " << threads;
  }
  SetThreadCount(0);
}

TEST(DrawQueueRun, BandsStartWhenEveryTaskHasEnded) {
  SetThreadCount(0);
  constexpr int kTasks = 97;
  std::atomic<int> ended{0}, early{0};
  std::vector<std::atomic<int>> rows(1000);
  RunThenDrawInBands(
      kTasks,
      [&](int i) {
        volatile int spin = 0;
        for (int k = 0; k < 1000 * (i % 7); ++k) spin = spin + k;
        ended.fetch_add(1);
      },
      0, 999,
      [&](int first, int last) {
        if (ended.load() != kTasks) early.fetch_add(1);
        for (int y = first; y <= last; ++y) rows[static_cast<std::size_t>(y)].fetch_add(1);
      });
  EXPECT_EQ(early.load(), 0);
  for (std::size_t y = 0; y < rows.size(); ++y) ASSERT_EQ(rows[y].load(), 1) << y;
}

}  // namespace
}  // namespace raster_test
