// The story frame with the message window as the story scene draws it: the story engine's own
// text target (an R5G6B5 render-target texture of two bands, glyph coverage above and coloured
// glyphs below) and its three planes (the shadow and the mask darkening with ZERO / INVSRCCOLOR,
// the words adding with ONE / ONE), in the game's frame loop (game_story.h), frame for frame
// beside the plain story frame on the same device. The game's frames are told apart as steady (a
// page standing, no glyph drawn), typing (glyphs drawn as the page is typed) and page turns (the
// first frame of a page; while skipping, the whole page drawn in it). Arguments: the thread count
// (0: every processor the process may use) and how the pages go on (auto mode or skipping).
#include <benchmark/benchmark.h>

#include "game_story.h"

namespace {

using namespace story_bench;

void MessageWindowFrame(benchmark::State& state) { TimeGameBesidePlainFrame(state); }
BENCHMARK(MessageWindowFrame)
    ->ArgNames({"threads", "reading"})
    ->ArgsProduct({{1, 2, 0}, {static_cast<int>(Reading::kWaiting), static_cast<int>(Reading::kAuto), static_cast<int>(Reading::kSkipping)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
