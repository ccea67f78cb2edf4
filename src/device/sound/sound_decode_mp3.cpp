// MP3 decoding through the Audio Compression Manager: the source format is built from the
// first frame header, an ID3v1 trailer is dropped, and the whole stream, from its first frame
// header on, is converted in one header. The size delivered is the size the ACM announced for
// a constant bit rate; a variable-rate file's size comes from the frame count of its info frame
// (Xing or VBRI), since the first frame's rate says nothing about the others. What the codec
// did not write stays silent.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "device/sound/sound_decode_formats.h"
#include "platform/sound/msacm.h"

namespace tovrane::sound_decode {
namespace {

constexpr DWORD kId3v1Bytes = 128;
constexpr DWORD kFrameHeaderBytes = 4;
constexpr WORD kCodecDelay = 1393;

// Bit rates in kbit/s by the header's bit-rate index. Rows: MPEG-1 layer I, II, III; MPEG-2
// layer I, II, III; MPEG-2.5 (any layer). Index 0 (free format) and 15 (bad) give 0.
constexpr WORD kBitRates[7][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
constexpr DWORD kSampleRates[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

const char* AcmMessage(MMRESULT code) {
  switch (code) {
    case 1: return "unspecified error.";
    case 2: return "device ID out of range.";
    case 3: return "driver failed enable.";
    case 4: return "device already allocated.";
    case 5: return "device handle is invalid.";
    case 6: return "no device driver present.";
    case 7: return "memory allocation error.";
    case 8: return "function isn't supported.";
    case 9: return "error value out of range.";
    case 10: return "invalid flag passed.";
    case 11: return "invalid parameter passed.";
    case 12: return "handle being used.";
    case 13: return "specified alias not found.";
    case 14: return "bad registry database.";
    case 15: return "registry key not found.";
    case 16: return "registry read error.";
    case 17: return "registry write error.";
    case 18: return "registry delete error.";
    case 19: return "registry value not found.";
    case 20: return "driver does not call DriverCallback.";
    case 21: return "more data to be returned.";
    case 512: return "The requested operation cannot be performed.";
    case 513: return "busy.";
    case 514: return "The stream header specified in pash is currently not prepared.";
    case 515: return "The user chose the Cancel button or the Close command on the System menu to close the dialog box.";
    default: return "unknown error.";
  }
}

}  // namespace

MPEGLAYER3WAVEFORMAT Mp3SourceFormat(const BYTE* header) {
  const int version_bits = (header[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, bit 4 clear MPEG-2.5
  const int version = version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2);
  const int layer_bits = (header[1] >> 1) & 3;    // 3 layer I, 2 layer II, 1 layer III
  const int bit_rate_index = header[2] >> 4;
  DWORD bit_rate = 0;
  if (layer_bits != 0) bit_rate = kBitRates[version == 2 ? 6 : version * 3 + (3 - layer_bits)][bit_rate_index];
  const DWORD rate = kSampleRates[version][(header[2] >> 2) & 3];
  MPEGLAYER3WAVEFORMAT f{};
  f.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  f.wfx.nChannels = (header[3] >> 6) == 3 ? 1 : 2;
  f.wfx.nSamplesPerSec = rate;
  f.wfx.nAvgBytesPerSec = bit_rate * 125;
  f.wfx.nBlockAlign = 1;
  f.wfx.wBitsPerSample = 0;
  f.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // A reserved sampling index gives rate 0: no block size rather than a division by zero.
  f.nBlockSize = static_cast<WORD>(rate ? 144000 * bit_rate / rate : 0);
  f.nFramesPerBlock = 1;
  f.nCodecDelay = kCodecDelay;
  return f;
}

namespace {

DWORD ReadBe32(const BYTE* p) { return DWORD{p[0]} << 24 | DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3]; }

// Samples one frame carries: 384 for layer I, 1152 for layer II, 1152 (MPEG-1) or 576
// (MPEG-2 and 2.5) for layer III.
DWORD SamplesPerFrame(const BYTE* header) {
  const int layer_bits = (header[1] >> 1) & 3;
  const bool mpeg1 = ((header[1] >> 3) & 3) == 3;
  if (layer_bits == 3) return 384;
  if (layer_bits == 2) return 1152;
  return mpeg1 ? 1152 : 576;
}

// The fewest bytes a frame of this stream can take: its samples at the lowest bit rate of its
// version and layer, rounded down (padding only adds). At least the frame header.
DWORD MinimalFrameBytes(const BYTE* header) {
  const int version_bits = (header[1] >> 3) & 3;
  const int version = version_bits == 3 ? 0 : (version_bits == 2 ? 1 : 2);
  const int layer_bits = (header[1] >> 1) & 3;
  const DWORD rate = kSampleRates[version][(header[2] >> 2) & 3];
  if (layer_bits == 0 || rate == 0) return kFrameHeaderBytes;
  const DWORD lowest = kBitRates[version == 2 ? 6 : version * 3 + (3 - layer_bits)][1];
  const DWORD bytes = SamplesPerFrame(header) * lowest * 125 / rate;
  return bytes > kFrameHeaderBytes ? bytes : kFrameHeaderBytes;
}

// The number of audio frames an info frame at the start states: a Xing header after the side
// information (an "Info" header marks a constant rate and is left to the ACM's estimate), or a
// VBRI header 32 bytes after the frame header. 0 when there is none, or when the count is
// more than the stream's bytes can hold (a damaged or forged header, left to the estimate too).
DWORD InfoFrameCount(const BYTE* data, DWORD size) {
  const bool mpeg1 = ((data[1] >> 3) & 3) == 3;
  const bool mono = (data[3] >> 6) == 3;
  const DWORD side_info = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const DWORD xing = kFrameHeaderBytes + side_info;
  const DWORD vbri = kFrameHeaderBytes + 32;
  DWORD frames = 0;
  if (size >= xing + 12 && std::memcmp(data + xing, "Xing", 4) == 0 && (ReadBe32(data + xing + 4) & 1))
    frames = ReadBe32(data + xing + 8);
  else if (size >= vbri + 18 && std::memcmp(data + vbri, "VBRI", 4) == 0)
    frames = ReadBe32(data + vbri + 14);
  return frames <= size / MinimalFrameBytes(data) ? frames : 0;
}

DWORD Fail(HACMSTREAM stream, MMRESULT code, BYTE* block, const Request& request) {
  if (stream) acmStreamClose(stream, 0);
  std::free(block);
  LogDecodeError(u"ACM", request.name, AcmMessage(code));
  return 0;
}

}  // namespace

DWORD DecodeMp3(const BYTE* data, DWORD size, const Request& request) {
  if (size >= kId3v1Bytes && std::memcmp(data + size - kId3v1Bytes, "TAG", 3) == 0) size -= kId3v1Bytes;
  if (size <= kFrameHeaderBytes) return 0;
  MPEGLAYER3WAVEFORMAT source = Mp3SourceFormat(data);
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  MMRESULT code = acmFormatSuggest(nullptr, &source.wfx, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG);
  if (code != MMSYSERR_NOERROR) return Fail(nullptr, code, nullptr, request);
  HACMSTREAM stream = nullptr;
  code = acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
  if (code != MMSYSERR_NOERROR) return Fail(nullptr, code, nullptr, request);
  DWORD output = 0;
  const std::uint64_t info_bytes = std::uint64_t{InfoFrameCount(data, size)} * SamplesPerFrame(data) * pcm.nBlockAlign;
  if (info_bytes > 0 && info_bytes <= 0xFFFFFFFFu) {
    output = static_cast<DWORD>(info_bytes);
  } else {
    code = acmStreamSize(stream, size, &output, ACM_STREAMSIZEF_SOURCE);
    if (code != MMSYSERR_NOERROR) return Fail(stream, code, nullptr, request);
  }
  WriteFormat(request.format, pcm);
  const DWORD delivered = request.limit && request.limit < output ? request.limit : output;
  if (!request.samples) {
    acmStreamClose(stream, 0);
    return delivered;
  }
  BYTE* block = AllocateSamples(output);
  if (!block) {
    acmStreamClose(stream, 0);
    return 0;
  }
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = const_cast<BYTE*>(data);  // read only; whole frames, the first one included
  header.cbSrcLength = size;
  header.pbDst = block;
  header.cbDstLength = output;
  if ((code = acmStreamPrepareHeader(stream, &header, 0)) != MMSYSERR_NOERROR) return Fail(stream, code, block, request);
  if ((code = acmStreamConvert(stream, &header, 0)) != MMSYSERR_NOERROR) return Fail(stream, code, block, request);
  if ((code = acmStreamUnprepareHeader(stream, &header, 0)) != MMSYSERR_NOERROR) return Fail(stream, code, block, request);
  if ((code = acmStreamClose(stream, 0)) != MMSYSERR_NOERROR) return Fail(nullptr, code, block, request);
  Deliver(block, delivered, request);
  return delivered;
}

}  // namespace tovrane::sound_decode
