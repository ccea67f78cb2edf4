// The story frame (story_scene.h) through the device. The argument is the thread count (0:
// every processor the process may use). Each run also times a full-screen fill on the same
// device and reports the frame as a multiple of it.
#include <benchmark/benchmark.h>

#include "story_scene.h"

namespace {

using namespace story_bench;

void StoryFrameThroughTheDevice(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(static_cast<int>(state.range(0)));
  Story story;
  if (!story.ok()) {
    state.SkipWithError("the scene could not be set up");
    return;
  }
  story.Frame();  // the glyph cache and the planes' vertices warm up
  const double fill = story.FillSeconds();
  const auto start = Clock::now();
  for (auto _ : state) story.Frame();
  const double frame = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  state.counters["fill_us"] = fill * 1e6;
  state.counters["frame/fill"] = frame / fill;
}
BENCHMARK(StoryFrameThroughTheDevice)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
