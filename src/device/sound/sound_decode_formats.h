// The decoders behind DecodeSoundImage, one per file kind, and the steps they share.
// Internal to the sound code.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace tovrane::sound_decode {

struct Request {
  LPCWSTR name;            // for log lines
  WAVEFORMATEX* format;    // first 16 bytes written
  BYTE** samples;          // as DecodeSoundFile's
  DWORD limit;             // 0 = the whole sound
};

// Where a RIFF WAVE file keeps its samples: the "fmt " chunk as the PCM format to deliver and
// the "data" chunk, found by walking the chunks of the first `size` bytes (the stated data
// size is clamped to the `file_size` bytes of the whole file). fault says why a file is refused:
// not RIFF WAVE, chunks missing from these bytes, or a format the mixer cannot play (anything
// but 8- or 16-bit PCM or extensible PCM in one or two channels).
struct WaveLayout {
  WAVEFORMATEX format{};
  DWORD data_start = 0;
  DWORD data_size = 0;
  std::string fault;
};
WaveLayout ReadWaveLayout(const BYTE* data, DWORD size, DWORD file_size);

DWORD DecodeWave(const BYTE* data, DWORD size, DWORD file_size, const Request& request);
DWORD DecodeMp3(const BYTE* data, DWORD size, const Request& request);
DWORD DecodeOgg(const BYTE* data, DWORD size, const Request& request);

// The ACM source format of an MP3 stream, from its first frame header (4 bytes).
MPEGLAYER3WAVEFORMAT Mp3SourceFormat(const BYTE* header);

// Writes the six fields of a PCM format (16 bytes); cbSize is left alone.
void WriteFormat(WAVEFORMATEX* out, const WAVEFORMATEX& format);
// A zero-filled block, null when it cannot be had.
BYTE* AllocateSamples(DWORD bytes);
// Hands `delivered` bytes of `block` to the caller as the request asks: the block itself, or a
// copy into the caller's block (then `block` is freed).
void Deliver(BYTE* block, DWORD delivered, const Request& request);
// Logs "dslib:<kind> Error(<name>): <message>".
void LogDecodeError(std::u16string_view kind, LPCWSTR name, const char* message);

}  // namespace tovrane::sound_decode
