// DecodeSoundFile: reads the file, skips an ID3v2 tag, picks the decoder by the first bytes
// (MP3 frame sync, "Ogg", else a canonical 44-byte WAVE header), and applies the gain.
// WAVE sizes are outside input: a file under 44 bytes is refused, the stated data size is
// clamped to the bytes the file has, and nothing is read past the bytes in memory.
#include "device/sound/sound_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/sound/sound_decode_formats.h"
#include "device/sound/sound_io.h"

namespace tovrane {
namespace sound_decode {
namespace {

constexpr DWORD kWaveHeaderBytes = 44;
constexpr DWORD kId3HeaderBytes = 10;

DWORD ReadLe32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD ReadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Bytes of a leading ID3v2 tag to skip, 0 when there is none or the data is shorter than it.
DWORD Id3TagBytes(const BYTE* data, DWORD size) {
  if (size < kId3HeaderBytes || std::memcmp(data, "ID3", 3) != 0) return 0;
  const DWORD tag = ((data[6] & 0x7Fu) << 21 | (data[7] & 0x7Fu) << 14 | (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu)) +
                    kId3HeaderBytes;
  return size >= tag ? tag : 0;
}

}  // namespace

void WriteFormat(WAVEFORMATEX* out, const WAVEFORMATEX& format) { std::memcpy(out, &format, 16); }

BYTE* AllocateSamples(DWORD bytes) { return static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1)); }

void Deliver(BYTE* block, DWORD delivered, const Request& request) {
  if (*request.samples) {
    std::memcpy(*request.samples, block, delivered);
    std::free(block);
  } else {
    *request.samples = block;
  }
}

void LogDecodeError(std::u16string_view kind, LPCWSTR name, const char* message) {
  std::u16string line = u"dslib:";
  line += kind;
  line += u" Error(";
  line += name ? name : u"";
  line += u"): ";
  for (const char* p = message; *p; ++p) line += static_cast<char16_t>(static_cast<unsigned char>(*p));
  WriteSoundLog(line);
}

DWORD DecodeWave(const BYTE* data, DWORD size, DWORD file_size, const Request& request) {
  if (size < kWaveHeaderBytes || file_size < kWaveHeaderBytes) return 0;
  const DWORD data_size = std::min(ReadLe32(data + 40), file_size - kWaveHeaderBytes);
  const WORD block_align = ReadLe16(data + 32);
  const WORD bits = ReadLe16(data + 34);
  const DWORD rate = ReadLe32(data + 24);
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, ReadLe16(data + 22), rate, rate * block_align, block_align, bits, 0};
  WriteFormat(request.format, format);
  const DWORD result = request.limit ? request.limit : data_size;
  if (!request.samples || result == 0) return result;
  BYTE* block = AllocateSamples(result);
  if (!block) return 0;
  const DWORD copied = std::min({data_size, result, size - kWaveHeaderBytes});
  std::memcpy(block, data + kWaveHeaderBytes, copied);
  // Unsigned 8-bit PCM is silent at 128, not 0.
  if (bits == 8) std::memset(block + copied, 0x80, result - copied);
  Deliver(block, result, request);
  return result;
}

}  // namespace sound_decode

DWORD DecodeSoundImage(const SoundFileImage& image, LPCWSTR name, WAVEFORMATEX* format, BYTE** samples, DWORD limit,
                       float gain) {
  if (!image.bytes || !format) return 0;
  const sound_decode::Request request{name, format, samples, limit};
  const DWORD skip = sound_decode::Id3TagBytes(image.bytes, image.size);
  const BYTE* data = image.bytes + skip;
  const DWORD size = image.size - skip;
  const DWORD file_size = std::max(image.file_size, image.size) - skip;
  DWORD delivered = 0;
  if (size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0)
    delivered = sound_decode::DecodeMp3(data, size, request);
  else if (size >= 3 && std::memcmp(data, "Ogg", 3) == 0)
    delivered = sound_decode::DecodeOgg(data, size, request);
  else
    delivered = sound_decode::DecodeWave(data, size, file_size, request);
  if (delivered && samples && *samples && gain != 1.0f && format->wFormatTag == WAVE_FORMAT_PCM)
    ApplySoundGain(*samples, delivered, format->wBitsPerSample, gain);
  return delivered;
}

DWORD DecodeSoundFile(LPCWSTR path, WAVEFORMATEX* format, BYTE** samples, DWORD limit, float gain) {
  const bool head_only = (!samples || limit) && limit <= 0xFFFFFFFFu - sound_decode::kWaveHeaderBytes;
  const DWORD head = head_only ? limit + sound_decode::kWaveHeaderBytes : 0;
  std::vector<BYTE> bytes;
  DWORD file_size = 0;
  if (!ReadSoundFile(path, head, &bytes, &file_size)) return 0;
  const SoundFileImage image{bytes.data(), static_cast<DWORD>(bytes.size()), file_size};
  return DecodeSoundImage(image, path, format, samples, limit, gain);
}

void FreeSoundSamples(BYTE* samples) { std::free(samples); }

}  // namespace tovrane
