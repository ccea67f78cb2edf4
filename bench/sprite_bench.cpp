// 2,000 looping sprites (cells 1 to 8 at 20 ms, with a move) advanced by one UpdateAllSprites of
// 1/60 s, beside a plain loop adding the same time to the same sprites' clocks. The reported
// time is per sprite. The sprites start at scattered points, as in a scene, so whether a sprite
// shows its next cell in a frame cannot be predicted; the in-step variant starts them together.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/sprite/sprite.h"

namespace {

constexpr int kSprites = 2000;
constexpr double kFrame = 1.0 / 60.0;

// "p1-8m16,0" as the sprite reader compiles it, in a block named "a".
constexpr std::uint16_t kBlock[] = {
    32, 0x0061, tovrane::kSpritePattern, 1, 2, 3, 4, 5, 6, 7, 8, tovrane::kSpritePatternEnd, tovrane::kSpriteMove,
    16, 0,      tovrane::kSpriteEnd};

struct Scene {
  explicit Scene(const bool in_step = false) {
    data->ref_count = kSprites + 1;
    const tovrane::SpriteAnimation animation{reinterpret_cast<const char*>(kBlock + 1), kBlock, 160, 8};
    for (int i = 0; i < kSprites; ++i) {
      sprites.push_back(std::make_unique<tovrane::ISprite>());
      sprites.back()->data = data;
      // Started at different points so that the sprites do not change cells in step.
      sprites.back()->set_animation(&animation, tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP,
                                    in_step ? 0.0 : (i % 97) * 0.0013);
    }
  }
  ~Scene() {
    sprites.clear();
    data->release();
  }
  tovrane::SpriteData* data = new tovrane::SpriteData();
  std::vector<std::unique_ptr<tovrane::ISprite>> sprites;
};

void Report(benchmark::State& state) {
  state.counters["per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UpdateAllSprites(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  for (auto _ : state) {
    tovrane::UpdateAllSprites(kFrame);
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_UpdateAllSprites)->ArgName("in_step")->Arg(0)->Arg(1);

void BM_PlainClockLoop(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (const auto& sprite : scene.sprites) {
      sprite->elapsed += kFrame;
      sprite->pattern_clock += kFrame;
      sprite->frame_clock += kFrame;
    }
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_PlainClockLoop);

}  // namespace
