// Playing a cached 0.5 s effect through the sound player (an instance made from the cached PCM,
// started, mixed for one block into the capture sink, released) beside a plain copy of the same
// PCM bytes. The reported time is per play or per copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/sound/buffer_cache.h"
#include "core/sound/sound_player.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "scratch_folder.h"

namespace {

constexpr double kSeconds = 0.5;

std::vector<std::uint8_t> TonePcm() {
  const std::vector<std::int16_t> frames = test_support::SineFrames(2, 44100, kSeconds, 440.0, 8000.0);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(frames.data());
  return std::vector<std::uint8_t>(bytes, bytes + frames.size() * sizeof(std::int16_t));
}

// A program folder with sound\tone.wav, and the sound device on a message-only window.
class sound_stage_t {
 public:
  sound_stage_t() {
    folder_ = bench_scratch::ScratchFolder("zerin_sound_play_bench");
    std::filesystem::create_directories(folder_ / "sound");
    const std::vector<std::uint8_t> file = test_support::MakeWave(2, 44100, 16, TonePcm());
    std::ofstream(folder_ / "sound" / "tone.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(folder_.string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  ~sound_stage_t() {
    tovrane::sound::empty_buffer_cache();
    tovrane::files::test::SetProgramFolder(u"");
    std::filesystem::remove_all(folder_);
  }
  bool ready() const { return sound_.result() == DS_OK; }

 private:
  std::filesystem::path folder_;
  test_support::SoundDevice sound_;
};

void BM_PlayCachedEffect(benchmark::State& state) {
  sound_stage_t stage;
  if (!stage.ready()) {
    state.SkipWithError("no audio output (set SDL_AUDIODRIVER=dummy)");
    return;
  }
  std::vector<tovrane::DSSound*> instances;
  std::vector<std::int16_t> sink;
  if (!tovrane::sound::play(u"tone", 1.0f, 0.0f, &instances)) {
    state.SkipWithError("the tone did not play");
    return;
  }
  for (tovrane::DSSound* sound : instances) sound->Release();
  instances.clear();
  for (auto _ : state) {
    tovrane::sound::play(u"tone", 1.0f, 0.0f, &instances);
    sink.clear();
    platform::test::MixSound(64, &sink);
    for (tovrane::DSSound* sound : instances) sound->Release();
    instances.clear();
  }
}
BENCHMARK(BM_PlayCachedEffect)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The plain copy a play cannot do without: the PCM bytes into a new block of their own.
void BM_CopySamePcm(benchmark::State& state) {
  const std::vector<std::uint8_t> pcm = TonePcm();
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(pcm.begin(), pcm.end());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopySamePcm)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The same bytes into a block that already exists (the cheapest copy there is).
void BM_CopyIntoExistingBlock(benchmark::State& state) {
  const std::vector<std::uint8_t> pcm = TonePcm();
  std::vector<std::uint8_t> copy(pcm.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), pcm.data(), pcm.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyIntoExistingBlock)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace
