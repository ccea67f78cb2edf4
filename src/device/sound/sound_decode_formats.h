// The decoders behind DecodeSoundImage, one per file kind, and the steps they share.
// Internal to the sound code.
#pragma once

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
