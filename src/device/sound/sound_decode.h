// Sound file decoding into PCM for DirectSound buffers: WAVE data as it stands, MP3 through the
// Audio Compression Manager (ID3 tags skipped), Ogg Vorbis through vorbisfile from memory.
#pragma once

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace tovrane {

// A sound file read into memory: the first `size` bytes of a file of `file_size` bytes
// (fewer than the whole when only a head of the file was read).
struct SoundFileImage {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
  DWORD file_size = 0;
};

// Decodes the sound file at `path` (an engine path) and returns the PCM bytes delivered, 0 on
// any failure. `format` receives the PCM format (its first 16 bytes).
// samples: null = only the format and the size; pointing to null = a zero-filled block is
// allocated (free it with FreeSoundSamples); pointing to a block = the samples are copied there.
// limit: 0 = the whole sound, else at most `limit` bytes; WAVE data then gives exactly `limit`
// bytes, padded with silence. gain: 1.0 leaves the samples as they are; 16-bit and 8-bit
// samples are scaled with saturation.
// When only the format is wanted, or a limit is given, only the first limit + 44 bytes of the
// file are read.
DWORD DecodeSoundFile(LPCWSTR path, WAVEFORMATEX* format, BYTE** samples, DWORD limit, float gain);

// The same over a file already in memory. `name` is the path shown in log lines.
DWORD DecodeSoundImage(const SoundFileImage& image, LPCWSTR name, WAVEFORMATEX* format, BYTE** samples,
                       DWORD limit, float gain);

// Frees a block that the decoding allocated.
void FreeSoundSamples(BYTE* samples);

// Scales PCM samples in place by `gain`: 16-bit samples become trunc(sample x gain) clamped to
// -32768..32767; 8-bit samples (128 = silence) trunc((sample - 128) x gain) + 128 clamped to
// 0..255; other widths are left alone. The product is taken in single precision.
void ApplySoundGain(BYTE* samples, DWORD bytes, WORD bits_per_sample, float gain);

}  // namespace tovrane
