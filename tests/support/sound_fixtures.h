// Sound files made in code for tests and benchmarks: canonical 44-byte WAVE files, sine tones,
// Ogg Vorbis encoded with libvorbisenc, Ogg streams of other content. Header-only, so that only
// the programs that use it link the encoder.
#pragma once

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace test_support {

inline void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A canonical WAVE file: the 44-byte header stating `stated_size` (the data's size unless
// given), then `data`.
inline std::vector<std::uint8_t> MakeWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                          const std::vector<std::uint8_t>& data, std::int64_t stated_size = -1) {
  const std::uint32_t size = stated_size < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(stated_size);
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe32(out, 36 + size);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe32(out, 16);
  PutLe16(out, 1);
  PutLe16(out, channels);
  PutLe32(out, rate);
  PutLe32(out, rate * align);
  PutLe16(out, align);
  PutLe16(out, bits);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe32(out, size);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// One RIFF chunk: its four-letter id, length, body and a pad byte after an odd length.
struct RiffChunk {
  std::string id;
  std::vector<std::uint8_t> body;
};

// A RIFF WAVE file of the chunks given, in order.
inline std::vector<std::uint8_t> MakeRiffWave(const std::vector<RiffChunk>& chunks) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const RiffChunk& chunk : chunks) {
    out.insert(out.end(), chunk.id.begin(), chunk.id.end());
    PutLe32(out, static_cast<std::uint32_t>(chunk.body.size()));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2) out.push_back(0);
  }
  const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return out;
}

// A "fmt " body: the 16 bytes of PCM, or 40 with WAVE_FORMAT_EXTENSIBLE and a sub-format GUID
// whose first two bytes are `sub_tag` (1 PCM, 3 float).
inline std::vector<std::uint8_t> FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                             std::uint16_t bits, std::uint16_t sub_tag = 1) {
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  std::vector<std::uint8_t> body;
  body.reserve(40);
  PutLe16(body, tag);
  PutLe16(body, channels);
  PutLe32(body, rate);
  PutLe32(body, rate * align);
  PutLe16(body, align);
  PutLe16(body, bits);
  if (tag == 0xFFFE) {
    PutLe16(body, 22);
    PutLe16(body, bits);
    PutLe32(body, channels == 2 ? 3u : 4u);  // front left and right, or front centre
    PutLe16(body, sub_tag);
    body.insert(body.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  }
  return body;
}

// Interleaved 16-bit sine frames: `frequency` Hz at `amplitude`, the same on every channel.
inline std::vector<std::int16_t> SineFrames(int channels, int rate, double seconds, double frequency, double amplitude) {
  const int frames = static_cast<int>(rate * seconds);
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(i) * channels + c] =
          static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
  return out;
}

inline void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes interleaved 16-bit frames as Ogg Vorbis (VBR at the given quality); streams of
// different serial numbers put one after the other make a chained stream.
inline std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<std::int16_t>& pcm, int channels, int rate,
                                                 float quality = 0.4f, int serial = 1) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, quality);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  std::vector<std::uint8_t> out;
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
  const int frames = static_cast<int>(pcm.size() / channels);
  constexpr int kChunk = 1024;
  for (int start = 0;;) {
    const int count = std::max(0, std::min(kChunk, frames - start));
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = pcm[static_cast<std::size_t>(start + i) * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&dsp, count);  // 0 marks the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
      }
    }
    if (count == 0) break;
    start += count;
  }
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// An Ogg stream of one page whose packet is not Vorbis.
inline std::vector<std::uint8_t> EncodeOggOfOtherContent() {
  ogg_stream_state stream;
  ogg_stream_init(&stream, 7);
  std::uint8_t text[64];
  std::memset(text, 'x', sizeof text);
  ogg_packet packet{};
  packet.packet = text;
  packet.bytes = sizeof text;
  packet.b_o_s = 1;
  ogg_stream_packetin(&stream, &packet);
  std::vector<std::uint8_t> out;
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
  ogg_stream_clear(&stream);
  return out;
}

}  // namespace test_support
