// Ogg Vorbis decoding with vorbisfile reading from memory through callbacks. A chained stream
// is delivered in its first link's format: the links from the first one up to the first whose
// channels or rate differ (only the first link, when the second differs).
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "device/sound/sound_decode_formats.h"

namespace tovrane::sound_decode {
namespace {

constexpr int kReadChunk = 65536;

struct MemorySource {
  const BYTE* data;
  DWORD size;
  DWORD position;
};

std::size_t ReadMemory(void* out, std::size_t element, std::size_t count, void* context) {
  auto* source = static_cast<MemorySource*>(context);
  if (!source || element == 0) return 0;
  const std::size_t whole = std::min<std::size_t>(count, (source->size - source->position) / element);
  std::memcpy(out, source->data + source->position, whole * element);
  source->position += static_cast<DWORD>(whole * element);
  return whole;
}

int SeekMemory(void* context, ogg_int64_t offset, int whence) {
  auto* source = static_cast<MemorySource*>(context);
  if (!source) return -1;
  ogg_int64_t target = 0;
  if (whence == SEEK_SET) target = offset;
  else if (whence == SEEK_CUR) target = source->position + offset;
  else if (whence == SEEK_END) target = source->size + offset;
  if (target < 0) return -1;
  source->position = static_cast<DWORD>(std::min<ogg_int64_t>(target, source->size));
  return static_cast<int>(source->position);
}

int CloseMemory(void* context) { return context ? 0 : -1; }

long TellMemory(void* context) {
  const auto* source = static_cast<const MemorySource*>(context);
  return source ? static_cast<long>(source->position) : -1;
}

const char* VorbisMessage(int code) {
  switch (code) {
    case OV_EVERSION: return "Vorbis version mismatch.";
    case OV_EBADHEADER: return "Invalid Vorbis bitstream header.";
    case OV_ENOTVORBIS: return "Bitstream does not contain any Vorbis data.";
    case OV_EFAULT: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_EREAD: return "A read from media returned an error.";
    default: return "unknown error.";
  }
}

// The number of links, from the first on, that share the first link's channels and rate.
int SameFormatLinks(OggVorbis_File& file, const vorbis_info& first) {
  const long streams = ov_streams(&file);
  int links = 1;
  while (links < streams) {
    const vorbis_info* info = ov_info(&file, links);
    if (!info || info->channels != first.channels || info->rate != first.rate) break;
    ++links;
  }
  return links;
}

}  // namespace

DWORD DecodeOgg(const BYTE* data, DWORD size, const Request& request) {
  MemorySource source{data, size, 0};
  const ov_callbacks callbacks{ReadMemory, SeekMemory, CloseMemory, TellMemory};
  OggVorbis_File file;
  if (const int code = ov_open_callbacks(&source, &file, nullptr, 0, callbacks); code < 0) {
    LogDecodeError(u"Ogg/Vorbis", request.name, VorbisMessage(code));
    return 0;
  }
  const vorbis_info* info = ov_info(&file, 0);
  if (!info || info->channels < 1 || info->rate < 1) {
    ov_clear(&file);
    return 0;
  }
  const WORD channels = static_cast<WORD>(info->channels);
  const DWORD rate = static_cast<DWORD>(info->rate);
  const WORD align = static_cast<WORD>(channels * 2);
  WriteFormat(request.format, {WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0});
  const int links = SameFormatLinks(file, *info);
  DWORD wanted = request.limit;
  if (!wanted) {
    // A stream whose length cannot be told (or does not fit) is a failure, not a huge block.
    ogg_int64_t frames = 0;
    for (int link = 0; link < links; ++link) {
      const ogg_int64_t count = ov_pcm_total(&file, link);
      frames = count >= 0 && frames >= 0 ? frames + count : -1;
    }
    const ogg_int64_t bytes = frames * align;
    wanted = frames > 0 && bytes <= 0xFFFFFFFFll ? static_cast<DWORD>(bytes) : 0;
  }
  if (!request.samples || wanted == 0) {
    ov_clear(&file);
    return wanted;
  }
  BYTE* block = AllocateSamples(wanted);
  if (!block) {
    ov_clear(&file);
    return 0;
  }
  // After opening a chained stream the library reads on from its last link: start at the first.
  if (ov_streams(&file) > 1) ov_pcm_seek(&file, 0);
  DWORD filled = 0;
  int section = 0;
  while (filled < wanted) {
    const int chunk = static_cast<int>(std::min<DWORD>(wanted - filled, kReadChunk));
    const long got = ov_read(&file, reinterpret_cast<char*>(block + filled), chunk, 0, 2, 1, &section);
    if (got < 1) break;
    if (section >= links) {  // a link of another format ends the sound
      std::memset(block + filled, 0, static_cast<std::size_t>(got));
      break;
    }
    filled += static_cast<DWORD>(got);
  }
  ov_clear(&file);
  if (filled == 0) {
    std::free(block);
    return 0;
  }
  Deliver(block, filled, request);
  return filled;
}

}  // namespace tovrane::sound_decode
