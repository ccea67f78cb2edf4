// Audio Compression Manager streams over libmpg123 in feed mode: MP3 in, 16-bit PCM out.
#include "platform/sound/msacm.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/kernel/debug_output.h"

namespace {

constexpr DWORD kSamplesPerBlock = 1152;  // nBlockSize bytes of source carry 1152 samples
constexpr int kMaxIdleReads = 4;
// The lowest bit rate of any MPEG audio stream, 8 kbit/s: a byte of source lasts at most this
// long, so the PCM it can give at the stream's rate is bounded (free-format frames, which state
// no rate, give no more than twice that in a sound file).
constexpr std::uint64_t kLowestSourceBytesPerSecond = 1000;
constexpr std::uint64_t kOutputMargin = 2;
// Every frame starts with a 4-byte header, so a read that gives output has taken at least that
// much source; a few more reads drain what the decoder holds.
constexpr DWORD kFrameHeaderBytes = 4;
constexpr std::uint64_t kExtraReads = 16;

std::atomic<MMRESULT> forced_open_failure{MMSYSERR_NOERROR};

struct Stream {
  mpg123_handle* decoder = nullptr;
  DWORD block_size = 0;       // source bytes per block
  DWORD output_block = 0;     // destination bytes per sample frame
  DWORD output_rate = 0;      // destination bytes per second
  std::uint64_t fed = 0;      // source bytes given to the decoder so far
  std::uint64_t produced = 0; // destination bytes written so far
};

// The most PCM the source fed so far can give at the stream's rate, with a margin and one
// block of slack for the decoder's own delay.
std::uint64_t OutputBound(const Stream& stream) {
  const std::uint64_t bound = stream.fed * stream.output_rate * kOutputMargin / kLowestSourceBytesPerSecond +
                              std::uint64_t{kSamplesPerBlock} * stream.output_block;
  return bound - bound % stream.output_block;  // whole sample frames
}

void LogStoppedConversion(const Stream& stream, const char* why) {
  const std::string line = "ACM: MP3 conversion stopped " + std::string(why) + " (" + std::to_string(stream.fed) +
                           " source bytes, " + std::to_string(stream.produced) + " bytes of PCM)\n";
  OutputDebugStringA(line.c_str());
}

std::mutex streams_mutex;
std::set<Stream*>& streams() {
  static std::set<Stream*> live;
  return live;
}

Stream* Find(HACMSTREAM handle) {
  std::lock_guard lock(streams_mutex);
  auto* stream = reinterpret_cast<Stream*>(handle);
  return streams().count(stream) ? stream : nullptr;
}

bool IsMp3(const WAVEFORMATEX* f) {
  return f && f->wFormatTag == WAVE_FORMAT_MPEGLAYER3 && f->cbSize >= MPEGLAYER3_WFX_EXTRA_BYTES &&
         (f->nChannels == 1 || f->nChannels == 2) && f->nSamplesPerSec != 0;
}

// The PCM that an MP3 source decodes to: same rate and channels, 16 bits.
WAVEFORMATEX PcmFor(const WAVEFORMATEX& source) {
  const WORD align = static_cast<WORD>(source.nChannels * 2);
  return {WAVE_FORMAT_PCM, source.nChannels, source.nSamplesPerSec, source.nSamplesPerSec * align, align, 16, 0};
}

bool Matches(const WAVEFORMATEX& want, const WAVEFORMATEX& have) {
  return want.wFormatTag == have.wFormatTag && want.nChannels == have.nChannels &&
         want.nSamplesPerSec == have.nSamplesPerSec && want.wBitsPerSample == have.wBitsPerSample &&
         want.nBlockAlign == have.nBlockAlign;
}

bool HeaderFits(const ACMSTREAMHEADER* h) {
  return h && (h->cbStruct == sizeof(ACMSTREAMHEADER) || h->cbStruct == kAcmStreamHeaderSize32);
}

mpg123_handle* NewDecoder(const WAVEFORMATEX& pcm) {
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  if (!decoder) return nullptr;
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(decoder);
  const int channels = pcm.nChannels == 1 ? MPG123_MONO : MPG123_STEREO;
  if (mpg123_format(decoder, static_cast<long>(pcm.nSamplesPerSec), channels, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(decoder) != MPG123_OK) {
    mpg123_delete(decoder);
    return nullptr;
  }
  return decoder;
}

}  // namespace

MMRESULT acmFormatSuggest(HACMDRIVER, LPWAVEFORMATEX source, LPWAVEFORMATEX destination, DWORD destination_size,
                          DWORD flags) {
  if (!source || !destination || destination_size < 16) return MMSYSERR_INVALPARAM;
  WAVEFORMATEX suggested{};
  if (IsMp3(source)) suggested = PcmFor(*source);
  else if (source->wFormatTag == WAVE_FORMAT_PCM) suggested = *source;
  else return ACMERR_NOTPOSSIBLE;
  suggested.cbSize = 0;
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->wFormatTag != WAVE_FORMAT_PCM) return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && destination->nChannels != suggested.nChannels) return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && destination->nSamplesPerSec != suggested.nSamplesPerSec)
    return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && destination->wBitsPerSample != suggested.wBitsPerSample)
    return ACMERR_NOTPOSSIBLE;
  std::memcpy(destination, &suggested, destination_size < sizeof suggested ? destination_size : sizeof suggested);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM handle, HACMDRIVER, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR, DWORD_PTR, DWORD flags) {
  if (!source || !destination || filter) return MMSYSERR_INVALPARAM;
  if (!(flags & ACM_STREAMOPENF_QUERY) && !handle) return MMSYSERR_INVALPARAM;
  if (handle) *handle = nullptr;
  if (flags & ACM_STREAMOPENF_ASYNC) return MMSYSERR_NOTSUPPORTED;
  if (const MMRESULT forced = forced_open_failure.load(); forced != MMSYSERR_NOERROR) return forced;
  if (!IsMp3(source) || !Matches(*destination, PcmFor(*source))) return ACMERR_NOTPOSSIBLE;
  const auto* mp3 = reinterpret_cast<const MPEGLAYER3WAVEFORMAT*>(source);
  if (flags & ACM_STREAMOPENF_QUERY) return MMSYSERR_NOERROR;
  mpg123_handle* decoder = NewDecoder(*destination);
  if (!decoder) return MMSYSERR_NOMEM;
  auto* stream = new Stream{decoder, mp3->nBlockSize, destination->nBlockAlign, destination->nAvgBytesPerSec};
  {
    std::lock_guard lock(streams_mutex);
    streams().insert(stream);
  }
  *handle = reinterpret_cast<HACMSTREAM>(stream);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM handle, DWORD input, LPDWORD output, DWORD flags) {
  const Stream* stream = Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!output || flags > ACM_STREAMSIZEF_DESTINATION) return MMSYSERR_INVALPARAM;
  if (input == 0 || stream->block_size == 0) return ACMERR_NOTPOSSIBLE;
  const std::uint64_t block_output = std::uint64_t{kSamplesPerBlock} * stream->output_block;
  std::uint64_t size = 0;
  if (flags == ACM_STREAMSIZEF_SOURCE) size = (input + std::uint64_t{stream->block_size} - 1) / stream->block_size * block_output;
  else size = (input + block_output - 1) / block_output * stream->block_size;
  if (size > 0xFFFFFFFFu) return ACMERR_NOTPOSSIBLE;
  *output = static_cast<DWORD>(size);
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header) || !header->pbSrc || !header->pbDst) return MMSYSERR_INVALPARAM;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
  Stream* stream = Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  if (flags & ~(ACM_STREAMCONVERTF_BLOCKALIGN | ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END))
    return MMSYSERR_INVALFLAG;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
  if (header->cbSrcLength > 0 && mpg123_feed(stream->decoder, header->pbSrc, header->cbSrcLength) != MPG123_OK)
    return MMSYSERR_NOMEM;
  header->cbSrcLengthUsed = header->cbSrcLength;
  stream->fed += header->cbSrcLength;
  // A damaged stream can keep the decoder finding frames that each give a little: the output
  // stops at what the source can hold, and the reads at what its frames can number.
  const std::uint64_t bound = OutputBound(*stream);
  const std::size_t room = stream->produced >= bound ? 0
                           : static_cast<std::size_t>(std::min<std::uint64_t>(header->cbDstLength, bound - stream->produced));
  const std::uint64_t max_reads = header->cbSrcLength / kFrameHeaderBytes + kExtraReads;
  std::size_t used = 0;
  std::uint64_t reads = 0;
  int idle = 0;
  bool ended = false;
  while (used < room && idle < kMaxIdleReads && reads < max_reads) {
    std::size_t done = 0;
    const int result = mpg123_read(stream->decoder, header->pbDst + used, room - used, &done);
    ++reads;
    used += done;
    if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
      ended = true;
      break;
    }
    // A damaged frame is skipped as the decoder resyncs; an error that makes no progress ends.
    idle = done == 0 ? idle + 1 : 0;
  }
  stream->produced += used;
  if (!ended && used < header->cbDstLength) {
    if (room < header->cbDstLength && used == room) LogStoppedConversion(*stream, "at more PCM than its source can hold");
    else if (reads == max_reads) LogStoppedConversion(*stream, "after more reads than its source has frames");
  }
  header->cbDstLengthUsed = static_cast<DWORD>(used);
  header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM handle, LPACMSTREAMHEADER header, DWORD flags) {
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!HeaderFits(header)) return MMSYSERR_INVALPARAM;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!(header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED)) return ACMERR_UNPREPARED;
  header->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM handle, DWORD flags) {
  Stream* stream = Find(handle);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  {
    std::lock_guard lock(streams_mutex);
    streams().erase(stream);
  }
  mpg123_delete(stream->decoder);
  delete stream;
  return MMSYSERR_NOERROR;
}

namespace platform::test {
void SetAcmStreamOpenFailure(MMRESULT result) { forced_open_failure.store(result); }

DWORD DecodeMp3WithLibraryAlone(const BYTE* data, DWORD size, BYTE* out, DWORD capacity) {
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  if (!decoder) return 0;
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  std::size_t written = 0;
  if (mpg123_open_feed(decoder) == MPG123_OK && mpg123_feed(decoder, data, size) == MPG123_OK) {
    while (written < capacity) {
      std::size_t done = 0;
      const int result = mpg123_read(decoder, out + written, capacity - written, &done);
      written += done;
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
  }
  mpg123_delete(decoder);
  return static_cast<DWORD>(written);
}
}  // namespace platform::test
