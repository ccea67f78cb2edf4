// The headless replay of the dungeon visit: the whole program on the built data (dungeon_visit.h)
// plays the program test's input log (tests/data/battle/dungeon_visit_input.txt) from the first
// floor's first wait to the wait after the last input, each frame drawn by the software device
// on one thread, the clock moved 1/60 s a frame, with the battle drawn or with its drawing off
// (the start option: the battle runs as drawn, nothing of it is drawn). Timed from the
// first wait, so the start-up, the floor's build and its caption stay out (timed on their own as
// the entry); reported as turns per second, frames per turn (of them, the frames from a key's
// press until its turn counts) and milliseconds per frame, passed and of the main thread's
// processor time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/visit/visit.h"
#include "platform/d3d9/raster/state.h"
#include "dungeon_visit.h"

namespace {

using namespace tovrane;
using dungeon_bench::Clock;
using dungeon_bench::Seconds;

void DungeonVisitReplay(benchmark::State& state) {
  platform::d3d9::raster::SetThreadCount(1);
  const bool shown = state.range(0) != 0;
  battle::set_drawing_off(!shown);
  const std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  if (inputs.empty()) {
    state.SkipWithError("no input log");
    return;
  }
  double seconds = 0.0, thread_seconds = 0.0, entry_seconds = 0.0;
  int turns = 0, frames = 0, to_turn = 0;
  for (auto _ : state) {
    const dungeon_bench::ProgramShell shell;
    const Clock::time_point launched = Clock::now();
    Clock::time_point start;
    double thread_start = 0.0;
    int first_turn = 0, last_turn = 0;
    std::vector<story_test::PlayStep> steps = dungeon_visit::InputSteps(inputs, [&] {
      start = Clock::now();
      entry_seconds += Seconds(start - launched);
      thread_start = dungeon_bench::ThreadSeconds();
      first_turn = battle::visit::battle_system()->pc;
    });
    // The replay ends at the wait after the last input.
    steps.push_back({[] { return true; }, [&] {
                       seconds += Seconds(Clock::now() - start);
                       thread_seconds += dungeon_bench::ThreadSeconds() - thread_start;
                       last_turn = battle::visit::battle_system()->pc;
                     }});
    // Each frame asks the step it waits on once: the frames from the first wait on, told apart
    // as frames until a pressed key's turn is counted (the even steps) and frames until the
    // battle waits again (the odd ones).
    for (std::size_t index = 1; index < steps.size(); ++index)
      steps[index].ready = [ready = std::move(steps[index].ready), &frames, &to_turn, index] {
        ++frames;
        if (index % 2 == 0) ++to_turn;
        return ready();
      };
    const std::size_t count = steps.size();
    const story_test::PlayResult result = dungeon_visit::PlayFromTheDungeon(std::move(steps));
    if (result.steps_taken != count) {
      state.SkipWithError("the replay did not play to its end");
      return;
    }
    turns += last_turn - first_turn;
  }
  state.counters["turns"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
  state.counters["turns_per_s"] = turns / seconds;
  state.counters["replay_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["entry_s"] = entry_seconds / static_cast<double>(state.iterations());
  state.counters["frames_per_turn"] = static_cast<double>(frames) / turns;
  state.counters["frames_to_count"] = static_cast<double>(to_turn) / turns;
  state.counters["ms_per_frame"] = seconds / frames * 1e3;
  state.counters["cpu_ms_per_frame"] = thread_seconds / frames * 1e3;
  battle::set_drawing_off(false);
}
// The argument: whether the battle is drawn (the visit script shows it on every floor) or runs
// with its drawing off.
BENCHMARK(DungeonVisitReplay)->ArgName("shown")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
