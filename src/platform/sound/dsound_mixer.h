// The software mixer behind one DirectSound device: the voices of its secondary buffers, the
// primary format, and the mix of every playing voice into 16-bit stereo at the output rate.
// Internal to the platform layer. Every field is guarded by `mutex`.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace platform::sound {

// One secondary buffer as the mixer sees it. `data` never changes size after creation, so
// pointers handed out by Lock stay valid while the mixer reads it.
struct Voice {
  std::vector<BYTE> data;
  WAVEFORMATEX format{};
  DWORD frames = 0;          // whole blocks in `data`
  DWORD frequency = 0;       // playback rate in Hz; the format's rate when never set
  LONG volume = 0;           // hundredths of a decibel, -10000..0
  LONG pan = 0;              // -10000 (left only) .. 10000 (right only)
  bool playing = false;
  bool looping = false;
  bool lost = false;
  std::uint64_t position = 0;  // play position in frames, 32.32 fixed point
};

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Mixes `frames` frames of every playing voice into `out` (interleaved stereo). The caller
  // holds `mutex`.
  void Mix(std::int16_t* out, DWORD frames);

  // Byte offsets of the play and write cursors of a voice. The caller holds `mutex`.
  static DWORD PlayCursor(const Voice& voice);
  static DWORD WriteCursor(const Voice& voice);

  std::recursive_mutex mutex;
  std::vector<Voice*> voices;
  WAVEFORMATEX primary_format{};
  DWORD output_rate = 44100;
  LONG master_volume = 0;
  DWORD cooperative_level = 0;
  std::string output_name;       // empty = the default output
  std::uint32_t output_id = 0;   // 0 = no output open

 private:
  std::vector<float> accumulator_;
};

// Linear amplitude of a volume in hundredths of a decibel; 0 at or below -10000.
float AmplitudeOf(LONG hundredths_db);

// Opens (or reopens at the current output rate) the audio output of the mixer; false when no
// output can be opened. CloseOutput must be called without holding the mixer's mutex.
bool OpenOutput(Mixer& mixer);
void CloseOutput(Mixer& mixer);
// Whether any audio output exists; the device names are listed in `names`.
bool ListOutputs(std::vector<std::string>* names, std::string* driver);
// Keeps the audio subsystem up while a device lives.
bool AcquireAudio();
void ReleaseAudio();

// The process-wide list of live mixers, for the hand-driven test mix.
void RegisterMixer(const std::shared_ptr<Mixer>& mixer);
void UnregisterMixer(const Mixer* mixer);
std::vector<std::shared_ptr<Mixer>> LiveMixers();
bool MixingIsManual();

// Failure controls and the live-buffer count shared by the device and its buffers.
HRESULT TakeBufferCreationFailure();
void CountBuffer(int delta);

}  // namespace platform::sound
