// DecodeSoundFile: reads the file, skips an ID3v2 tag, picks the decoder by the first bytes
// (MP3 frame sync, "Ogg", else RIFF WAVE), and applies the gain. WAVE files are walked chunk by
// chunk for their format and data; their sizes are outside input: a file under 44 bytes is
// refused, the stated data size is clamped to the bytes the file has, and nothing is read past
// the bytes in memory.
#include "device/sound/sound_decode.h"

#include <algorithm>
#include <cstdint>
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
constexpr WORD kWaveFormatExtensible = 0xFFFE;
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

bool IsChunk(const BYTE* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The sub-format of WAVE_FORMAT_EXTENSIBLE PCM: KSDATAFORMAT_SUBTYPE_PCM.
constexpr BYTE kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The PCM format of a "fmt " chunk body of `length` bytes (all inside the data), or what it
// holds that the mixer cannot play.
std::string ReadFormatChunk(const BYTE* body, DWORD length, WAVEFORMATEX& format) {
  if (length < 16) return "The format chunk is too short.";
  const WORD tag = ReadLe16(body);
  const bool extensible = tag == kWaveFormatExtensible && length >= 40 && std::memcmp(body + 24, kPcmSubFormat, 16) == 0;
  if (tag != WAVE_FORMAT_PCM && !extensible) return "Unsupported format tag " + std::to_string(tag) + ".";
  const WORD channels = ReadLe16(body + 2), block_align = ReadLe16(body + 12), bits = ReadLe16(body + 14);
  if (bits != 8 && bits != 16) return "Unsupported sample size of " + std::to_string(bits) + " bits.";
  if (channels != 1 && channels != 2) return "Unsupported channel count " + std::to_string(channels) + ".";
  const DWORD rate = ReadLe32(body + 4);
  format = {WAVE_FORMAT_PCM, channels, rate, rate * block_align, block_align, bits, 0};
  return {};
}

}  // namespace

WaveLayout ReadWaveLayout(const BYTE* data, DWORD size, DWORD file_size) {
  WaveLayout wave;
  if (size < 12 || !IsChunk(data, "RIFF") || !IsChunk(data + 8, "WAVE")) {
    wave.fault = "Not a RIFF WAVE file.";
    return wave;
  }
  bool have_format = false;
  // Chunks: an id, a 32-bit length, the body and a pad byte when the length is odd.
  for (std::uint64_t at = 12; at + 8 <= size;) {
    const BYTE* chunk = data + at;
    const DWORD length = ReadLe32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (IsChunk(chunk, "fmt ")) {
      if (body + std::min<DWORD>(length, 40) > size) break;
      wave.fault = ReadFormatChunk(data + body, std::min<DWORD>(length, 40), wave.format);
      if (!wave.fault.empty()) return wave;
      have_format = true;
    } else if (IsChunk(chunk, "data")) {
      if (!have_format) break;
      wave.data_start = static_cast<DWORD>(body);
      wave.data_size = static_cast<DWORD>(std::min<std::uint64_t>(length, file_size > body ? file_size - body : 0));
      return wave;
    }
    at = body + length + (length & 1);
  }
  wave.fault = have_format ? "No data chunk." : "No format chunk.";
  return wave;
}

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
  const WaveLayout wave = ReadWaveLayout(data, size, file_size);
  if (!wave.fault.empty()) {
    LogDecodeError(u"WAVE", request.name, wave.fault.c_str());
    return 0;
  }
  WriteFormat(request.format, wave.format);
  const DWORD result = request.limit ? request.limit : wave.data_size;
  if (!request.samples || result == 0) return result;
  BYTE* block = AllocateSamples(result);
  if (!block) return 0;
  const DWORD present = size > wave.data_start ? size - wave.data_start : 0;
  const DWORD copied = std::min({wave.data_size, result, present});
  std::memcpy(block, data + wave.data_start, copied);
  // Unsigned 8-bit PCM is silent at 128, not 0.
  if (wave.format.wBitsPerSample == 8) std::memset(block + copied, 0x80, result - copied);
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
  // A WAVE file whose samples do not start at byte 44 (other chunks come first) needs more
  // than the canonical head: as far as its data chunk plus the limit, or all of it when the
  // head does not reach that chunk.
  if (head_only && bytes.size() < file_size) {
    const sound_decode::WaveLayout wave =
        sound_decode::ReadWaveLayout(bytes.data(), static_cast<DWORD>(bytes.size()), file_size);
    if (wave.data_start != sound_decode::kWaveHeaderBytes && bytes.size() >= 12 &&
        std::memcmp(bytes.data(), "RIFF", 4) == 0) {
      const bool reached = wave.data_start != 0 && wave.data_start <= 0xFFFFFFFFu - limit;
      if (!ReadSoundFile(path, reached ? wave.data_start + limit : 0, &bytes, &file_size)) return 0;
    }
  }
  const SoundFileImage image{bytes.data(), static_cast<DWORD>(bytes.size()), file_size};
  return DecodeSoundImage(image, path, format, samples, limit, gain);
}

void FreeSoundSamples(BYTE* samples) { std::free(samples); }

}  // namespace tovrane
