// Sound costs: the software mix of 32 playing voices with volume, pan and frequency changes into
// 44.1 kHz stereo (one iteration = one second of audio, so "core_percent" is the share of one
// core the mix takes), and decoding speed of Ogg Vorbis and MP3 through the engine's decoding
// beside the decoder library alone ("x_realtime" = seconds of audio decoded per second).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/sound/sound_decode.h"
#include "platform/sound/dsound.h"
#include "platform/sound/msacm.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kVoices = 32;
constexpr DWORD kOutputRate = 44100;
// A second is not a whole number of blocks: the loop below runs 87 times, so an iteration mixes
// 44,544 frames, about 1.01 seconds.
constexpr DWORD kBlockFrames = 512;

// Derives the format from the index, so the mix meets mono and stereo, 8 and 16 bits, and two
// rates. Index 3 gives stereo, 8 bits, 22,050 Hz: align 2 and an 88,200-byte buffer. The voice is
// returned already playing, and the caller owns its one reference.
IDirectSoundBuffer8* MakeVoice(IDirectSound8* sound, int index) {
  const WORD channels = index % 2 ? 2 : 1;
  const WORD bits = index % 4 == 3 ? 8 : 16;
  const DWORD rate = index % 3 == 0 ? 22050 : 44100;
  const WORD align = static_cast<WORD>(channels * bits / 8);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
  const DWORD bytes = rate * align * 2;  // two seconds, looped
  DSBUFFERDESC desc{sizeof desc, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, bytes, 0, &format, {}};
  IDirectSoundBuffer* buffer = nullptr;
  if (sound->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
  IDirectSoundBuffer8* voice = nullptr;
  buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&voice));
  // The queried interface holds a reference of its own, so the first one can go here.
  buffer->Release();
  void* p1 = nullptr;
  DWORD n1 = 0;
  // Locking from offset 0 over the full length cannot wrap, so no second region is asked for.
  voice->Lock(0, bytes, &p1, &n1, nullptr, nullptr, 0);
  auto* data = static_cast<BYTE*>(p1);
  // The multiplier differs per voice and the shifted term changes every 128 bytes, so the voices
  // do not hold the same data. For index 0, byte 200 is 600 ^ 1 = 601, cut to 89.
  for (DWORD i = 0; i < n1; ++i) data[i] = static_cast<BYTE>((i * (index + 3)) ^ (i >> 7));
  voice->Unlock(p1, n1, nullptr, 0);
  voice->Play(0, 0, DSBPLAY_LOOPING);
  return voice;
}

void BM_Mix32Voices(benchmark::State& state) {
  platform::test::SetSoundMixingManual(true);
  IDirectSound8* sound = nullptr;
  if (DirectSoundCreate8(nullptr, &sound, nullptr) != DS_OK) {
    state.SkipWithError("no audio output (set SDL_AUDIODRIVER=dummy)");
    return;
  }
  std::vector<IDirectSoundBuffer8*> voices;
  for (int i = 0; i < kVoices; ++i) voices.push_back(MakeVoice(sound, i));
  std::vector<std::int16_t> sink;
  // Room for 87 stereo blocks (89,088 samples) is reserved before timing, and clear() keeps the
  // capacity from one iteration to the next.
  sink.reserve(kOutputRate * 2 + kBlockFrames * 2);
  int tick = 0;
  // This is processor time of the process, not wall time, so waiting does not count towards the
  // share of a core.
  const std::clock_t cpu_start = std::clock();
  for (auto _ : state) {
    sink.clear();
    for (DWORD done = 0; done < kOutputRate; done += kBlockFrames) {
      // Every block a few voices move: the kind of change fades and positional sound make.
      for (int k = 0; k < 4; ++k) {
        // Four neighbouring voices a block: tick 0 moves voices 0 to 3, tick 7 moves 28 to 31, and
        // tick 8 starts again at 0.
        IDirectSoundBuffer8* v = voices[(tick * 4 + k) % kVoices];
        // The remainders keep each value within DirectSound's limits: volume 0 to -2999
        // (hundredths of a decibel), pan -10000 to 10000, frequency 20,000 to 49,999 Hz. Tick 100
        // gives -700, -8901 and 29,700.
        v->SetVolume(-(tick * 37 % 3000));
        v->SetPan((tick * 211 % 20001) - 10000);
        v->SetFrequency(20000 + tick * 97 % 30000);
      }
      ++tick;
      platform::test::MixSound(kBlockFrames, &sink);
    }
    benchmark::DoNotOptimize(sink.data());
  }
  // One iteration is one second of audio: CPU seconds per iteration x 100 = percent of a core.
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  state.counters["core_percent"] = benchmark::Counter(100.0 * cpu_seconds, benchmark::Counter::kAvgIterations);
  for (IDirectSoundBuffer8* v : voices) v->Release();
  sound->Release();
  platform::test::SetSoundMixingManual(false);
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

// ---- Decoding ---------------------------------------------------------------------------------

constexpr double kOggSeconds = 10.0;

const std::vector<std::uint8_t>& OggInput() {
  // Encoded once, on the first call, and shared by both Ogg benchmarks; they fetch it before their
  // loops, so encoding is not timed.
  static const std::vector<std::uint8_t> ogg = [] {
    auto pcm = test_support::SineFrames(2, 44100, kOggSeconds, 440.0, 8000.0);
    const auto overtone = test_support::SineFrames(2, 44100, kOggSeconds, 1250.0, 3000.0);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(pcm[i] + overtone[i]);
    return test_support::EncodeOggVorbis(pcm, 2, 44100);
  }();
  return ogg;
}

// The MP3 fixture (0.25 s) repeated forty times: ten seconds of constant-bit-rate frames.
const std::vector<BYTE>& Mp3Input() {
  static const std::vector<BYTE> mp3 = [] {
    std::ifstream in(std::string(ZERIN_BENCH_DATA) + "/sound/tone440_mono.mp3", std::ios::binary);
    const std::vector<BYTE> one{std::istreambuf_iterator<char>(in), {}};
    std::vector<BYTE> all;
    for (int i = 0; i < 40; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
  }();
  return mp3;
}

// Call it after the timing loop, when the iteration count is complete. kIsRate divides by the
// measured time: 50 iterations of 10 seconds in 2 seconds give 250.
void ReportRealtime(benchmark::State& state, double seconds_per_iteration) {
  state.counters["x_realtime"] = benchmark::Counter(seconds_per_iteration * state.iterations(), benchmark::Counter::kIsRate);
}

// The samples are released inside the loop, so the figure includes freeing them, while the
// library-alone benchmarks reuse one output buffer. `seconds` must match the length of `file`,
// since the rate is computed from it.
void DecodeThroughEngine(benchmark::State& state, const std::vector<BYTE>& file, double seconds) {
  const tovrane::SoundFileImage image{file.data(), static_cast<DWORD>(file.size()), static_cast<DWORD>(file.size())};
  for (auto _ : state) {
    WAVEFORMATEX format{};
    BYTE* samples = nullptr;
    const DWORD size = tovrane::DecodeSoundImage(image, u"bench", &format, &samples, 0, 1.0f);
    benchmark::DoNotOptimize(size);
    tovrane::FreeSoundSamples(samples);
  }
  ReportRealtime(state, seconds);
}

void BM_DecodeOggEngine(benchmark::State& state) { DecodeThroughEngine(state, OggInput(), kOggSeconds); }
BENCHMARK(BM_DecodeOggEngine)->Unit(benchmark::kMillisecond);

// A read cursor over bytes it does not own; the read callback needs position to stay at or below
// size, or its unsigned subtraction would wrap.
struct Memory {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

void BM_DecodeOggLibraryAlone(benchmark::State& state) {
  const auto& ogg = OggInput();
  // The close callback stays null, so ov_clear leaves the memory to this function.
  ov_callbacks callbacks{};
  callbacks.read_func = [](void* out, std::size_t element, std::size_t count, void* context) -> std::size_t {
    auto* m = static_cast<Memory*>(context);
    // Only whole elements are handed out: with 100 bytes left, a request for 8,500 single bytes
    // returns 100, and the next returns 0, which vorbisfile takes as the end.
    const std::size_t whole = std::min(count, (m->size - m->position) / element);
    std::memcpy(out, m->data + m->position, whole * element);
    m->position += whole * element;
    return whole;
  };
  // Returning 0 marks the stream as seekable. A seek to the end followed by the tell callback
  // gives the library the file's length; targets past the end are clamped to it.
  callbacks.seek_func = [](void* context, ogg_int64_t offset, int whence) -> int {
    auto* m = static_cast<Memory*>(context);
    const ogg_int64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    m->position = static_cast<std::size_t>(std::min<ogg_int64_t>(base + offset, m->size));
    return 0;
  };
  callbacks.tell_func = [](void* context) -> long { return static_cast<long>(static_cast<Memory*>(context)->position); };
  // Ten seconds of 16-bit stereo take 1,764,000 bytes. The extra 65,536 match the size offered to
  // each ov_read, so even the call that finds the end has its full room.
  std::vector<char> out(static_cast<std::size_t>(44100 * 4 * kOggSeconds) + 65536);
  for (auto _ : state) {
    // A new cursor at position 0 each time, so opening the stream and reading its headers are part
    // of the measured work.
    Memory memory{ogg.data(), ogg.size(), 0};
    OggVorbis_File file;
    ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
    std::size_t filled = 0;
    int section = 0;
    // ov_read returns the bytes written, 0 at the end and a negative value on an error, so either
    // of the last two ends the loop. Its arguments ask for little-endian, 2-byte, signed samples.
    long got = 0;
    while ((got = ov_read(&file, out.data() + filled, 65536, 0, 2, 1, &section)) > 0) filled += got;
    ov_clear(&file);
    benchmark::DoNotOptimize(filled);
  }
  ReportRealtime(state, kOggSeconds);
}
BENCHMARK(BM_DecodeOggLibraryAlone)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3Engine(benchmark::State& state) { DecodeThroughEngine(state, Mp3Input(), 10.0); }
BENCHMARK(BM_DecodeMp3Engine)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3LibraryAlone(benchmark::State& state) {
  const auto& mp3 = Mp3Input();
  // 970,200 bytes: eleven seconds of 16-bit mono at 44.1 kHz, one more than the input's ten,
  // allocated once outside the timing.
  std::vector<BYTE> out(44100 * 2 * 11);
  for (auto _ : state) {
    const DWORD size = platform::test::DecodeMp3WithLibraryAlone(mp3.data(), static_cast<DWORD>(mp3.size()),
                                                                 out.data(), static_cast<DWORD>(out.size()));
    benchmark::DoNotOptimize(size);
  }
  ReportRealtime(state, 10.0);
}
BENCHMARK(BM_DecodeMp3LibraryAlone)->Unit(benchmark::kMillisecond);

// Where no audio output exists the dummy driver stands in, so the mix still runs.
const bool dummy_audio = [] { return setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();

}  // namespace
