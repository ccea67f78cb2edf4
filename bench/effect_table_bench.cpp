// The effect table's per-frame update over 2,000 effects, a tenth of which end and are replaced
// every frame, beside a plain loop that calls the same Update through a vector of pointers and
// replaces the ended ones itself; the argument is the update's weight in channel evaluations.
// The table should stay within 1.5 times of the plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effect/channels/channels.h"
#include "effect/runtime/effect.h"
#include "effect/runtime/effect_table.h"
#include "effect/runtime/effect_test_controls.h"

namespace {

constexpr int kEffects = 2000;
constexpr int kLifeFrames = 10;  // a tenth ends every frame

// How many channel evaluations each update does: 0 is a bare update (two float steps), 4 the
// work of a small effect that moves a few parts along their channels.
int g_channels_per_update = 0;

// Moves a point and ends after its frames. Its update is kept out of line, as every real
// effect's is to the table, so that the plain loop cannot fold it into its body.
class BenchEffect : public tovrane::CEffect {
 public:
  BenchEffect(const int frames, const std::int32_t mode) : CEffect(16, 1, 1, 0.0, mode), frames_left_(frames) {}
  [[gnu::noinline]] bool Update(const double dt) override {
    position.x += static_cast<float>(velocity_ * dt);
    position.y -= static_cast<float>(9.8 * dt * dt);
    for (int i = 0; i < g_channels_per_update; ++i) {
      tovrane::efEffect::ChannelLerp3(parts_[i & 3], start_, clock, 2.0, tovrane::EaseSquareRoot, target_, nullptr);
    }
    return --frames_left_ > 0;
  }

 private:
  int frames_left_;
  double velocity_ = 3.0;
  float parts_[4][3]{};
  float start_[3]{0.0f, 1.0f, 2.0f};
  float target_[3]{4.0f, 5.0f, 6.0f};
};

void BM_UpdateAllEffects(benchmark::State& state) {
  g_channels_per_update = static_cast<int>(state.range(0));
  tovrane::efEffect::test::ResetEffectTable();
  for (int i = 0; i < kEffects; ++i) new BenchEffect(1 + i % kLifeFrames, 1);
  tovrane::UpdateAllEffects(0.0);  // every effect's first update, with 0
  const tovrane::EffectTable& table = tovrane::EffectTable::Instance();
  for (auto _ : state) {
    tovrane::UpdateAllEffects(1.0 / 60.0);
    const std::size_t ended = table.free_indices.size();
    for (std::size_t i = 0; i < ended; ++i) new BenchEffect(kLifeFrames, 1);
    benchmark::DoNotOptimize(table.entries.data());
  }
  tovrane::efEffect::test::ResetEffectTable();
}
BENCHMARK(BM_UpdateAllEffects)->Arg(0)->Arg(4);

void BM_PlainUpdateLoop(benchmark::State& state) {
  g_channels_per_update = static_cast<int>(state.range(0));
  tovrane::efEffect::test::ResetEffectTable();
  std::vector<tovrane::CEffect*> effects;
  for (int i = 0; i < kEffects; ++i) effects.push_back(new BenchEffect(1 + i % kLifeFrames, 0));
  for (tovrane::CEffect* const effect : effects) effect->Update(0.0);
  for (auto _ : state) {
    for (tovrane::CEffect*& effect : effects) {
      if (!effect->Update(1.0 / 60.0)) {
        delete effect;
        effect = new BenchEffect(kLifeFrames, 0);
      }
    }
    benchmark::DoNotOptimize(effects.data());
  }
  for (tovrane::CEffect* const effect : effects) delete effect;
}
BENCHMARK(BM_PlainUpdateLoop)->Arg(0)->Arg(4);

}  // namespace
