// The effect table's per-frame update over 2,000 effects, a tenth of which end and are replaced
// every frame, beside a plain loop that calls the same Update through a vector of pointers and
// replaces the ended ones itself. The table should stay within 1.5 times of the plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effect/runtime/effect.h"
#include "effect/runtime/effect_table.h"
#include "effect/runtime/effect_test_controls.h"

namespace {

constexpr int kEffects = 2000;
constexpr int kLifeFrames = 10;  // a tenth ends every frame

// Moves a point along a velocity and ends after its frames.
class BenchEffect : public tovrane::CEffect {
 public:
  BenchEffect(const int frames, const std::int32_t mode) : CEffect(16, 1, 1, 0.0, mode), frames_left_(frames) {}
  bool Update(const double dt) override {
    position.x += static_cast<float>(velocity_ * dt);
    position.y -= static_cast<float>(9.8 * dt * dt);
    return --frames_left_ > 0;
  }

 private:
  int frames_left_;
  double velocity_ = 3.0;
};

void BM_UpdateAllEffects(benchmark::State& state) {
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
BENCHMARK(BM_UpdateAllEffects);

void BM_PlainUpdateLoop(benchmark::State& state) {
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
BENCHMARK(BM_PlainUpdateLoop);

}  // namespace
