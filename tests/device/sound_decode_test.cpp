/*
 * Checks that WAVE, MP3 and Ogg Vorbis data become PCM of the expected format, size and content,
 * and that unusable data is refused. An image is built or read from a fixture, goes through Decode
 * to DecodeSoundImage, and the byte count, the WAVEFORMATEX and the samples are compared. Without
 * an address for the samples only format and size are found; an address holding null has the
 * decoder allocate a block, which FreeSoundSamples takes back, and one holding a block has it
 * filled in place. Refusals return 0 and are checked by the lines SoundLogCapture gathers.
 */
#include "device/sound/sound_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "device/sound/sound_decode_formats.h"
#include "device/sound/sound_io.h"
#include "platform/sound/msacm.h"
#include "support/sound_fixtures.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

using tovrane::DecodeSoundFile;
using tovrane::DecodeSoundImage;
using tovrane::SoundFileImage;

std::vector<BYTE> Bytes(std::size_t count, BYTE value) { return std::vector<BYTE>(count, value); }

// The bytes run 1, 8, 15 and so on modulo 256 and repeat only after 256 of them, so a shifted or
// missing piece shows. A shorter pattern equals the start of a longer one, which the tests with a
// limit rely on.
std::vector<BYTE> Pattern16(std::size_t bytes) {
  std::vector<BYTE> out(bytes);
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<BYTE>(i * 7 + 1);
  return out;
}

// Takes the whole vector as the image, under the name that the expected log lines contain. A limit
// of 0 means no limit; any other limit is the number of bytes wanted. samples may be null to ask
// for format and size only.
DWORD Decode(const std::vector<BYTE>& file, WAVEFORMATEX* format, BYTE** samples, DWORD limit, float gain = 1.0f) {
  const SoundFileImage image{file.data(), static_cast<DWORD>(file.size()), static_cast<DWORD>(file.size())};
  return DecodeSoundImage(image, u"test.snd", format, samples, limit, gain);
}

// A fixture that cannot be opened gives an empty vector, not an error, so several tests check the
// size before they rely on the content.
std::vector<BYTE> ReadMp3Fixture(const char* name = "tone440_mono.mp3") {
  std::ifstream in(std::string(ZERIN_TEST_DATA) + "/sound/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture wrapped in an ID3v2 tag (synchsafe size 300) and an ID3v1 trailer.
std::vector<BYTE> WithId3Tags(const std::vector<BYTE>& mp3) {
  std::vector<BYTE> out = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x02, 0x2C};  // 2 * 128 + 44 = 300
  // The size in an ID3v2 tag leaves out its own 10-byte header, so the first MP3 frame starts at
  // byte 310.
  out.resize(out.size() + 300, 0);
  out.insert(out.end(), mp3.begin(), mp3.end());
  std::vector<BYTE> trailer(128, ' ');
  std::memcpy(trailer.data(), "TAG", 3);
  out.insert(out.end(), trailer.begin(), trailer.end());
  return out;
}

// Collects the sound log for as long as it lives. The capture is one global setting and the
// destructor switches it off, so two of these must not overlap. The destructor body runs before
// lines is destroyed, so the log never points at a dead vector.
class SoundLogCapture {
 public:
  SoundLogCapture() { tovrane::test::CaptureSoundLog(&lines); }
  ~SoundLogCapture() { tovrane::test::CaptureSoundLog(nullptr); }
  std::vector<std::u16string> lines;
};

// ---- WAVE -------------------------------------------------------------------------------------

TEST(SoundDecodeWave, LimitPadsWithSilenceToExactlyTheLimit) {
  const auto file = test_support::MakeWave(2, 44100, 16, Pattern16(100000));
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // The file has 100000 bytes of samples, fewer than the limit, so 262144 - 100000 = 162144 bytes
  // of silence follow them.
  ASSERT_EQ(Decode(file, &format, &samples, 262144), 262144u);
  ASSERT_NE(samples, nullptr);
  // Samples start at byte 44 in a plain WAVE file: 12 bytes of RIFF header, 24 of format chunk and
  // 8 of data chunk header.
  EXPECT_EQ(std::memcmp(samples, file.data() + 44, 100000), 0);
  EXPECT_EQ(std::vector<BYTE>(samples + 100000, samples + 262144), Bytes(162144, 0));
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeWave, EightBitSilenceIs128) {
  const auto file = test_support::MakeWave(1, 22050, 8, Bytes(10, 200));
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  ASSERT_EQ(Decode(file, &format, &samples, 16), 16u);
  // Eight-bit PCM is unsigned with its middle at 128; padding with 0 would be a full swing to the
  // negative side and be heard as a click.
  EXPECT_EQ(std::vector<BYTE>(samples, samples + 16),
            (std::vector<BYTE>{200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 128, 128, 128, 128, 128, 128}));
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeWave, FormatComesFromTheFormatChunk) {
  const auto file = test_support::MakeWave(2, 22050, 16, Pattern16(400));
  WAVEFORMATEX format{};
  format.cbSize = 0x1234;
  // With no place for samples nothing is allocated, and the return value is the size a full
  // decoding would give.
  EXPECT_EQ(Decode(file, &format, nullptr, 0), 400u);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.cbSize, 0x1234);  // only the first 16 bytes are written
}

// Files of other layouts: the chunks are walked for "fmt " and "data", whatever comes first
// or between; what the mixer cannot play is refused with a log line.
struct WaveLayoutCase {
  const char* name;
  std::vector<test_support::RiffChunk> chunks;
  const char* refusal;  // null: the samples are read
};

class WaveLayouts : public testing::TestWithParam<WaveLayoutCase> {};

TEST_P(WaveLayouts, AreReadByTheirChunks) {
  const auto file = test_support::MakeRiffWave(GetParam().chunks);
  // Capturing starts before the decoding so that a good file can also be shown to log nothing.
  SoundLogCapture log;
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(file, &format, &samples, 0);
  if (GetParam().refusal) {
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(samples, nullptr);
    // A refusal is logged once, with the first reason found, and leaves samples null so that there
    // is nothing to free.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], u"dslib:WAVE Error(test.snd): " + std::u16string(GetParam().refusal, GetParam().refusal +
                                                                                    std::strlen(GetParam().refusal)));
    return;
  }
  const std::vector<BYTE> expected = Pattern16(600);
  ASSERT_EQ(size, expected.size());
  EXPECT_EQ(std::vector<BYTE>(samples, samples + size), expected);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_TRUE(log.lines.empty());
  tovrane::FreeSoundSamples(samples);
}

test_support::RiffChunk Chunk(const char* id, std::vector<BYTE> body) { return {id, std::move(body)}; }
std::vector<BYTE> Text(const char* text) { return std::vector<BYTE>(text, text + std::strlen(text)); }

// The 3-byte chunk is followed by a padding byte, since RIFF chunks start at even offsets; a walk
// that forgot it would miss the format chunk by one. An extensible format is accepted when its
// inner format is PCM; otherwise the message names the outer tag, 0xFFFE = 65534. Data ahead of
// the format chunk is refused even though a format follows, because the samples cannot be
// understood when they are reached.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WaveLayouts,
    testing::Values(
        WaveLayoutCase{"ListChunkBeforeData",
                       {Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 16)),
                        Chunk("LIST", Text("INFOISFT\x0E\0\0\0Some encoder\0\0")), Chunk("data", Pattern16(600))},
                       nullptr},
        WaveLayoutCase{"BextChunkFirstAndAnOddChunkPadded",
                       {Chunk("bext", std::vector<BYTE>(602, 0x41)), Chunk("junk", std::vector<BYTE>(3, 0x7F)),
                        Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 16)), Chunk("data", Pattern16(600))},
                       nullptr},
        WaveLayoutCase{"ExtensiblePcm",
                       {Chunk("fmt ", test_support::FormatChunk(0xFFFE, 2, 22050, 16)), Chunk("data", Pattern16(600))},
                       nullptr},
        WaveLayoutCase{"FloatSamples",
                       {Chunk("fmt ", test_support::FormatChunk(3, 2, 22050, 32)), Chunk("data", Pattern16(600))},
                       "Unsupported format tag 3."},
        WaveLayoutCase{"ExtensibleFloat",
                       {Chunk("fmt ", test_support::FormatChunk(0xFFFE, 2, 22050, 32, 3)), Chunk("data", Pattern16(600))},
                       "Unsupported format tag 65534."},
        WaveLayoutCase{"Adpcm",
                       {Chunk("fmt ", test_support::FormatChunk(2, 2, 22050, 4)), Chunk("data", Pattern16(600))},
                       "Unsupported format tag 2."},
        WaveLayoutCase{"TwentyFourBitPcm",
                       {Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 24)), Chunk("data", Pattern16(600))},
                       "Unsupported sample size of 24 bits."},
        WaveLayoutCase{"SixChannels",
                       {Chunk("fmt ", test_support::FormatChunk(1, 6, 22050, 16)), Chunk("data", Pattern16(600))},
                       "Unsupported channel count 6."},
        WaveLayoutCase{"DataBeforeFormat",
                       {Chunk("data", Pattern16(600)), Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 16))},
                       "No format chunk."},
        WaveLayoutCase{"NoDataChunk", {Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 16)), Chunk("LIST", Text("INFO"))},
                       "No data chunk."}),
    test_support::ByName());

TEST(SoundDecodeWave, FilesThatAreNotRiffWaveAreRefused) {
  SoundLogCapture log;
  auto file = test_support::MakeWave(1, 22050, 16, Pattern16(100));
  // Only the first four bytes change, so the refusal can come from nothing but the container's
  // mark.
  std::memcpy(file.data(), "RIFX", 4);
  WAVEFORMATEX format{};
  EXPECT_EQ(Decode(file, &format, nullptr, 0), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], u"dslib:WAVE Error(test.snd): Not a RIFF WAVE file.");
}

// A limited read of a file whose samples start after other chunks reads on to them.
TEST(SoundDecodeFile, ALimitedReadFindsDataAfterOtherChunks) {
  test_support::TempDir dir;
  // The 5000-byte chunk puts the samples far beyond the first 1000 bytes, so reading a head sized
  // by the limit alone would not reach them.
  const auto file = test_support::MakeRiffWave({Chunk("fmt ", test_support::FormatChunk(1, 2, 22050, 16)),
                                                Chunk("LIST", std::vector<BYTE>(5000, 0x20)),
                                                Chunk("data", Pattern16(6000))});
  const auto path = dir.path() / "voice.wav";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  std::u16string wide;
  // Widening char by char is right for ASCII paths only.
  for (const char c : path.string()) wide += static_cast<char16_t>(c);
  WAVEFORMATEX format{};
  EXPECT_EQ(DecodeSoundFile(wide.c_str(), &format, nullptr, 0, 1.0f), 6000u);
  BYTE* samples = nullptr;
  // The limit counts bytes of samples, not bytes of the file, so the skipped chunks take nothing
  // from the 1000.
  ASSERT_EQ(DecodeSoundFile(wide.c_str(), &format, &samples, 1000, 1.0f), 1000u);
  const std::vector<BYTE> expected = Pattern16(1000);
  EXPECT_EQ(std::vector<BYTE>(samples, samples + 1000), expected);
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeWave, StatedSizeIsClampedToTheBytesPresent) {
  // The last argument is the size the data chunk claims, about 2 GB over 1000 real bytes.
  // Believing it would mean a huge block and a read past the end of the image.
  const auto file = test_support::MakeWave(1, 22050, 16, Pattern16(1000), 0x7FFFFFFF);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  ASSERT_EQ(Decode(file, &format, &samples, 0), 1000u);
  EXPECT_EQ(std::memcmp(samples, file.data() + 44, 1000), 0);
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeWave, ShortFilesAreRefused) {
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // 43 bytes is one short of the smallest header. The second call shows that a limit does not turn
  // such a file into a block of silence.
  EXPECT_EQ(Decode(Bytes(43, 1), &format, &samples, 0), 0u);
  EXPECT_EQ(Decode(Bytes(43, 1), &format, &samples, 1000), 0u);
  EXPECT_EQ(samples, nullptr);
  // Five bytes are fewer than an ID3 header's 10, though the first letter matches one.
  EXPECT_EQ(Decode(Bytes(5, 'I'), &format, nullptr, 0), 0u);
}

TEST(SoundDecodeWave, CopiesIntoTheCallersBlock) {
  const auto file = test_support::MakeWave(1, 22050, 16, Pattern16(64));
  std::vector<BYTE> block(128, 0xEE);
  // A pointer that is not null is taken as the caller's own block, which must hold at least the
  // limit. It gets 64 bytes of samples and 36 of silence, and since the vector owns it, it is not
  // freed here.
  BYTE* samples = block.data();
  WAVEFORMATEX format{};
  ASSERT_EQ(Decode(file, &format, &samples, 100), 100u);
  EXPECT_EQ(samples, block.data());
  EXPECT_EQ(std::memcmp(block.data(), file.data() + 44, 64), 0);
  EXPECT_EQ(std::vector<BYTE>(block.begin() + 64, block.begin() + 100), Bytes(36, 0));
  // The first byte after the limit keeps its fill, so nothing was written beyond the 100 bytes
  // asked for.
  EXPECT_EQ(block[100], 0xEE);
}

TEST(SoundDecodeFile, FormatOnlyReadsTheHeadAndGivesTheStatedSize) {
  test_support::TempDir dir;
  const auto file = test_support::MakeWave(2, 44100, 16, Pattern16(5000));
  const auto path = dir.path() / "bgm01a.wav";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  std::u16string wide;
  for (const char c : path.string()) wide += static_cast<char16_t>(c);
  WAVEFORMATEX format{};
  // Format and size come from the headers, so a long file need not be read whole just to learn its
  // length.
  EXPECT_EQ(DecodeSoundFile(wide.c_str(), &format, nullptr, 0, 1.0f), 5000u);
  EXPECT_EQ(format.nChannels, 2);
  BYTE* samples = nullptr;
  ASSERT_EQ(DecodeSoundFile(wide.c_str(), &format, &samples, 0, 1.0f), 5000u);
  EXPECT_EQ(std::memcmp(samples, file.data() + 44, 5000), 0);
  tovrane::FreeSoundSamples(samples);
  // A file that cannot be opened gives 0, the same result as one that cannot be decoded.
  EXPECT_EQ(DecodeSoundFile(u"/nonexistent/none.wav", &format, &samples, 0, 1.0f), 0u);
}

// ---- Gain -------------------------------------------------------------------------------------

struct GainCase {
  const char* name;
  WORD bits;
  float gain;
  std::vector<int> in;
  std::vector<int> out;
};

class SoundGainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(SoundGainTest, ScalesWithSaturation) {
  const GainCase& c = GetParam();
  std::vector<BYTE> data;
  for (const int v : c.in) {
    // Sixteen-bit values are stored low byte first, as in a WAVE file. Other widths go in one byte
    // per value, which suits the 24-bit case because its bytes must come back unchanged.
    if (c.bits == 16) test_support::PutLe16(data, static_cast<std::uint16_t>(v));
    else data.push_back(static_cast<BYTE>(v));
  }
  tovrane::ApplySoundGain(data.data(), static_cast<DWORD>(data.size()), c.bits, c.gain);
  std::vector<int> got;
  for (std::size_t i = 0; i < c.in.size(); ++i)
    got.push_back(c.bits == 16 ? static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8) : data[i]);
  EXPECT_EQ(got, c.out);
}

// Fractions are cut toward zero: -1001 * 0.5 = -500.5 gives -500. Eight-bit samples are scaled
// about 128, so 50 becomes (50 - 128) * 0.5 + 128 = 89 and 255 becomes 63 + 128 = 191. Doubling
// 250 gives 122 * 2 = 244 above the middle, past the 127 there is room for, and stops at 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundGainTest,
    ::testing::Values(GainCase{"HalfTowardZero", 16, 0.5f, {1000, -1001, 32767, -32768, 3, -3}, {500, -500, 16383, -16384, 1, -1}},
                      GainCase{"DoubleSaturates", 16, 2.0f, {20000, -20000, 100}, {32767, -32768, 200}},
                      GainCase{"HugeGainSaturates", 16, 1e9f, {1, -1, 0}, {32767, -32768, 0}},
                      GainCase{"HalfToward128", 8, 0.5f, {200, 50, 128, 255, 0}, {164, 89, 128, 191, 64}},
                      GainCase{"DoubleSaturates8", 8, 2.0f, {250, 10, 129}, {255, 0, 130}},
                      GainCase{"OtherWidthsUntouched", 24, 0.5f, {1, 2, 3}, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundGain, VectorPathMatchesTheScalarRule) {
  // The fixed seed gives the same samples on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const float gain : {0.3f, 1.7f, -1.0f, 0.0f, 123.4f}) {
    // 1003 is odd, so samples handled in groups of 4, 8 or 16 leave a rest, and the code for that
    // rest is tested too.
    std::vector<std::int16_t> wide(1003);
    std::vector<BYTE> narrow(1003);
    for (auto& s : wide) s = static_cast<std::int16_t>(random());
    for (auto& s : narrow) s = static_cast<BYTE>(random());
    auto wide_out = wide;
    auto narrow_out = narrow;
    // The size is in bytes: 1003 samples of 2 bytes are 2006.
    tovrane::ApplySoundGain(reinterpret_cast<BYTE*>(wide_out.data()), 2006, 16, gain);
    tovrane::ApplySoundGain(narrow_out.data(), 1003, 8, gain);
    for (std::size_t i = 0; i < wide.size(); ++i) {
      const float p16 = static_cast<float>(wide[i]) * gain;
      // The limits are tested on the float, before the cast, because casting a float that does not
      // fit an int is undefined. A gain of -1 needs this rule as well: -32768 becomes 32768, one
      // too many, and stops at 32767.
      const int want16 = p16 >= 32767.0f ? 32767 : p16 <= -32768.0f ? -32768 : static_cast<int>(p16);
      ASSERT_EQ(wide_out[i], want16) << "gain " << gain << " sample " << wide[i];
      const float p8 = static_cast<float>(narrow[i] - 128) * gain;
      const int want8 = p8 >= 127.0f ? 255 : p8 <= -128.0f ? 0 : static_cast<int>(p8) + 128;
      ASSERT_EQ(narrow_out[i], want8) << "gain " << gain << " sample " << int(narrow[i]);
    }
  }
}

TEST(SoundGain, AppliesToDecodedSamplesOnly) {
  const auto file = test_support::MakeWave(1, 22050, 8, Bytes(4, 228));
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  ASSERT_EQ(Decode(file, &format, &samples, 8, 0.5f), 8u);
  // (228 - 128) * 0.5 + 128 = 178 for the four samples of the file; the four bytes of padding are
  // silence at 128.
  EXPECT_EQ(std::vector<BYTE>(samples, samples + 8), (std::vector<BYTE>{178, 178, 178, 178, 128, 128, 128, 128}));
  tovrane::FreeSoundSamples(samples);
}

// ---- MP3 --------------------------------------------------------------------------------------

struct Mp3HeaderCase {
  const char* name;
  BYTE header[4];
  WORD channels;
  DWORD rate;
  DWORD average_bytes;
  WORD block_size;
};

class Mp3HeaderTest : public ::testing::TestWithParam<Mp3HeaderCase> {};

TEST_P(Mp3HeaderTest, BuildsTheSourceFormat) {
  const Mp3HeaderCase& c = GetParam();
  const MPEGLAYER3WAVEFORMAT f = tovrane::sound_decode::Mp3SourceFormat(c.header);
  EXPECT_EQ(f.wfx.wFormatTag, 0x55);
  EXPECT_EQ(f.wfx.nChannels, c.channels);
  EXPECT_EQ(f.wfx.nSamplesPerSec, c.rate);
  EXPECT_EQ(f.wfx.nAvgBytesPerSec, c.average_bytes);
  EXPECT_EQ(f.nBlockSize, c.block_size);
  // 12 is the size of the fields after the WAVEFORMATEX part: 2 + 4 + 2 + 2 + 2 bytes.
  EXPECT_EQ(f.wfx.cbSize, 12);
  EXPECT_EQ(f.wID, 1);
  EXPECT_EQ(f.fdwFlags, 2u);
  EXPECT_EQ(f.nFramesPerBlock, 1);
  EXPECT_EQ(f.nCodecDelay, 1393);
}

// The block size is 1152 * average bytes / rate, cut to a whole number: 1152 * 8000 / 44100 =
// 208.98 gives 208. MPEG-2 uses the same 1152, so 1152 * 8000 / 22050 = 417.96 gives 417. A fourth
// byte whose top two bits are set means one channel. The reserved rate comes out as 0 and must not
// be divided by, so its block size is 0 too.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3HeaderTest,
    ::testing::Values(Mp3HeaderCase{"Mpeg1Layer3At44k", {0xFF, 0xFB, 0x50, 0xC4}, 1, 44100, 8000, 208},
                      Mp3HeaderCase{"SamplingIndexOneIs48k", {0xFF, 0xFB, 0x94, 0x00}, 2, 48000, 16000, 384},
                      Mp3HeaderCase{"SamplingIndexOneAtAnotherRate", {0xFF, 0xFB, 0xE4, 0x40}, 2, 48000, 40000, 960},
                      Mp3HeaderCase{"Mpeg2Layer3", {0xFF, 0xF3, 0x80, 0xC0}, 1, 22050, 8000, 417},
                      Mp3HeaderCase{"Mpeg25", {0xFF, 0xE3, 0x48, 0x00}, 2, 8000, 4000, 576},
                      Mp3HeaderCase{"Mpeg1Layer2", {0xFF, 0xFD, 0xA0, 0x00}, 2, 44100, 24000, 626},
                      Mp3HeaderCase{"ReservedRateHasNoBlockSize", {0xFF, 0xFB, 0x9C, 0x00}, 2, 0, 16000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundDecodeMp3, DecodesTheToneAtTheAnnouncedSize) {
  const auto mp3 = ReadMp3Fixture();
  ASSERT_GT(mp3.size(), 1000u);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(mp3, &format, &samples, 0);
  // The size is announced before decoding, from the file's length: blocks of 208 bytes rounded up,
  // each worth 1152 samples of 2 bytes. A file of 2081 bytes would count as 11 blocks.
  EXPECT_EQ(size, (mp3.size() + 207) / 208 * 1152 * 2);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.nChannels, 1);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.wBitsPerSample, 16);
  const auto* pcm = reinterpret_cast<const std::int16_t*>(samples);
  int peak = 0;
  for (DWORD i = 0; i < size / 2; ++i) peak = std::max(peak, static_cast<int>(pcm[i]));
  // MP3 is lossy, so the tone's height is only checked to be near 12000; silence, noise at full
  // scale or a wrong gain would fall outside.
  EXPECT_NEAR(peak, 12000, 1500);
  tovrane::FreeSoundSamples(samples);
  // Asking for the size alone must agree with the real decoding, since a caller may allocate its
  // block from this answer. A limit caps it.
  EXPECT_EQ(Decode(mp3, &format, nullptr, 0), size);
  EXPECT_EQ(Decode(mp3, &format, nullptr, 1000), 1000u);
}

// The codec is given whole frames from the first one on: the sound is what the decoding
// library gives for the file, then silence up to the announced size.
TEST(SoundDecodeMp3, MatchesTheDecoderFromTheFirstFrameThenSilence) {
  const auto mp3 = ReadMp3Fixture();
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(mp3, &format, &samples, 0);
  ASSERT_GT(size, 0u);
  // The library's output gets a block of the same size, so the two can be compared byte for byte.
  std::vector<BYTE> direct(size);
  const DWORD decoded =
      platform::test::DecodeMp3WithLibraryAlone(mp3.data(), static_cast<DWORD>(mp3.size()), direct.data(), size);
  // Without a lower bound a decoder that gave nothing would pass the comparison below. 11025
  // samples are a quarter of a second at 44100 Hz; one frame of 1152 may be missing.
  ASSERT_GT(decoded, 11025u * 2 - 1152u * 2);
  EXPECT_EQ(std::memcmp(samples, direct.data(), decoded), 0);
  EXPECT_EQ(std::vector<BYTE>(samples + decoded, samples + size), Bytes(size - decoded, 0));
  tovrane::FreeSoundSamples(samples);
}

// Variable-rate files with an info frame: the size comes from its frame count (frames x
// samples per frame), not from the first frame's bit rate, and the sound is the library's.
struct VbrCase {
  const char* name;
  const char* file;
  DWORD frames;
  DWORD samples_per_frame;
  DWORD rate;
};

class VbrMp3 : public testing::TestWithParam<VbrCase> {};

TEST_P(VbrMp3, SizeComesFromTheInfoFrameAndTheSoundFromTheLibrary) {
  const auto mp3 = ReadMp3Fixture(GetParam().file);
  ASSERT_GT(mp3.size(), 1000u);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(mp3, &format, &samples, 0);
  // Mono 16-bit output: frames times samples per frame times 2 bytes.
  EXPECT_EQ(size, GetParam().frames * GetParam().samples_per_frame * 2);
  EXPECT_EQ(format.nSamplesPerSec, GetParam().rate);
  EXPECT_EQ(Decode(mp3, &format, nullptr, 0), size);
  std::vector<BYTE> direct(size);
  const DWORD decoded =
      platform::test::DecodeMp3WithLibraryAlone(mp3.data(), static_cast<DWORD>(mp3.size()), direct.data(), size);
  // At least half of the announced size has to be sound, or the comparison with the library would
  // prove little.
  ASSERT_GT(decoded, size / 2);
  EXPECT_EQ(std::memcmp(samples, direct.data(), decoded), 0);
  EXPECT_EQ(std::vector<BYTE>(samples + decoded, samples + size), Bytes(size - decoded, 0));
  // The tone's peaks, not silence or a full-scale click.
  const auto* pcm = reinterpret_cast<const std::int16_t*>(samples);
  int peak = 0;
  for (DWORD i = 0; i < decoded / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
  EXPECT_GT(peak, 6000);
  EXPECT_LT(peak, 20000);
  tovrane::FreeSoundSamples(samples);
}

// The sizes are 21 * 1152 * 2 = 48384 and 9 * 576 * 2 = 10368 bytes. MPEG-2.5 has 576 samples in a
// layer III frame, half as many as MPEG-1, so the second file fails if 1152 is used for both.
INSTANTIATE_TEST_SUITE_P(Files, VbrMp3,
                         testing::Values(VbrCase{"Mpeg1Mono44k", "vbr_tone_mono.mp3", 21, 1152, 44100},
                                         VbrCase{"Mpeg25Mono8k", "vbr_tone_8k.mp3", 9, 576, 8000}),
                         test_support::ByName());

// An info frame claiming more frames than the stream's bytes can hold (each frame takes at
// least the bytes of the lowest bit rate) is ignored: the size is the constant-rate estimate,
// as for a file without a frame count, not gigabytes.
TEST(SoundDecodeMp3, AFrameCountTheDataCannotHoldIsIgnored) {
  auto mp3 = ReadMp3Fixture("vbr_tone_mono.mp3");
  const auto xing = std::search(mp3.begin(), mp3.end(), std::begin("Xing"), std::end("Xing") - 1);
  ASSERT_NE(xing, mp3.end());
  // The frame count follows the 4 letters and 4 bytes of flags. Its highest byte comes first, so
  // the last flag byte, which holds the frame count bit, is at count - 1.
  const std::size_t count = static_cast<std::size_t>(xing - mp3.begin()) + 8;
  WAVEFORMATEX format{};
  auto without_count = mp3;
  without_count[count - 1] &= ~1;  // flags: no frame count
  // Taken from the same stream with the flag cleared, so the expected value is the decoder's own
  // estimate and no number fixed to this fixture.
  const DWORD estimate = Decode(without_count, &format, nullptr, 0);
  ASSERT_GT(estimate, 0u);
  // One claim is absurd, 1000000 * 1152 * 2 bytes or about 2.3 GB, and one is modest at about 2.3
  // MB. Both are more than this file can hold, so a check for huge sizes alone would not be
  // enough.
  for (const DWORD frames : {1000000u, 1000u}) {
    mp3[count] = static_cast<BYTE>(frames >> 24);
    mp3[count + 1] = static_cast<BYTE>(frames >> 16);
    mp3[count + 2] = static_cast<BYTE>(frames >> 8);
    mp3[count + 3] = static_cast<BYTE>(frames);
    EXPECT_EQ(Decode(mp3, &format, nullptr, 0), estimate) << frames;
  }
  // A count the bytes can hold is still believed.
  mp3[count] = mp3[count + 1] = mp3[count + 2] = 0;
  // 30 is more than the 21 frames really there, so the count is tested against what the bytes
  // could hold, not against the frames found.
  mp3[count + 3] = 30;
  EXPECT_EQ(Decode(mp3, &format, nullptr, 0), 30u * 1152 * 2);
}

// The fuzzers' damaged stream (fuzz/regressions/sound): an MPEG-1 layer II header at 32 kbit/s,
// 48 kHz, stereo, a Xing block declaring 0xFFFFFF1D frames, then free-format frames of 8 bytes,
// each of which the decoder takes for 1152 sample frames. The count is ignored and the conversion
// stops at the constant-rate estimate, at once.
TEST(SoundDecodeMp3, ADamagedLayerTwoStreamWithFreeFormatFillerDecodesAtOnce) {
  std::vector<BYTE> mp3 = {0xFF, 0xFD, 0x14, 0x00};
  // 36 is the 4-byte frame header plus the 32 bytes of side information in a stereo MPEG-1 layer
  // III frame, the place where an info block is looked for.
  mp3.resize(36, 0);
  // "Xing", its flags (a frame count follows) and the count.
  for (const int b : {0x58, 0x69, 0x6E, 0x67, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0x1D}) mp3.push_back(static_cast<BYTE>(b));
  // The filler makes (776 - 48) / 8 = 91 frames. At 1152 stereo samples each they would decode to
  // 91 * 4608 = 419328 bytes, about ten times the block that is announced.
  while (mp3.size() < 776) {
    for (const int b : {0xFF, 0xFD, 0x04, 0x00, 0, 0, 0, 0}) mp3.push_back(static_cast<BYTE>(b));
  }
  mp3.resize(776);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const auto start = std::chrono::steady_clock::now();
  const DWORD size = Decode(mp3, &format, &samples, 0, 0.7f);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A 32 kbit/s frame at 48 kHz takes 1152 * 4000 / 48000 = 96 bytes, so the estimate is 9 blocks,
  // or 9 * 1152 * 4 = 41472 bytes.
  EXPECT_EQ(size, (776u + 95u) / 96u * 1152u * 4u);
  EXPECT_NE(samples, nullptr);
  tovrane::FreeSoundSamples(samples);
  EXPECT_LT(seconds, 1.0);
}

TEST(SoundDecodeMp3, DecodesMpeg2StereoWithBothChannels) {
  const auto mp3 = ReadMp3Fixture("tone_stereo_22k.mp3");
  ASSERT_GT(mp3.size(), 1000u);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(mp3, &format, &samples, 0);
  // At 6000 bytes a second a block is 1152 * 6000 / 22050 = 313 bytes, and two channels make 4
  // bytes for each of its 1152 steps.
  EXPECT_EQ(size, (mp3.size() + 312) / 313 * 1152 * 4);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nBlockAlign, 4);
  const auto* pcm = reinterpret_cast<const std::int16_t*>(samples);
  int left = 0, right = 0;
  // Starts 1000 steps in, away from the beginning of the sound, and counts sign changes. A tone
  // has two in each cycle, so 0.1 s gives 330 * 0.1 * 2 = 66 on the left and 132 on the right.
  // Swapped or mixed channels would not.
  for (int i = 1000; i < 1000 + 2205; ++i) {  // 0.1 s: 330 Hz left, 660 Hz right
    left += (pcm[2 * i] < 0) != (pcm[2 * i + 2] < 0);
    right += (pcm[2 * i + 1] < 0) != (pcm[2 * i + 3] < 0);
  }
  EXPECT_NEAR(left, 66, 2);
  EXPECT_NEAR(right, 132, 2);
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeMp3, Id3TagsAreSkipped) {
  const auto plain = ReadMp3Fixture();
  const auto tagged = WithId3Tags(plain);
  WAVEFORMATEX format{};
  BYTE* a = nullptr;
  BYTE* b = nullptr;
  const DWORD plain_size = Decode(plain, &format, &a, 0);
  ASSERT_GT(plain_size, 0u);
  // The tags add 438 bytes. Were they counted as sound, the announced size would grow by two
  // blocks or more, and the decoding would start on bytes that are no frame.
  ASSERT_EQ(Decode(tagged, &format, &b, 0), plain_size);
  EXPECT_EQ(std::memcmp(a, b, plain_size), 0);
  tovrane::FreeSoundSamples(a);
  tovrane::FreeSoundSamples(b);
}

TEST(SoundDecodeMp3, ATagLongerThanTheDataMeansWave) {
  // The size bytes give 127 * 128 + 127 = 16383, far beyond the 100 bytes there are, so skipping
  // the tag would leave the image.
  std::vector<BYTE> data = {'I', 'D', '3', 3, 0, 0, 0, 0, 0x7F, 0x7F};
  data.resize(100, 0);
  SoundLogCapture log;
  WAVEFORMATEX format{};
  // Taken for a WAVE file, which it is not.
  EXPECT_EQ(Decode(data, &format, nullptr, 0), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], u"dslib:WAVE Error(test.snd): Not a RIFF WAVE file.");
}

TEST(SoundDecodeMp3, AcmFailuresAreLoggedWithTheirMessage) {
  SoundLogCapture log;
  platform::test::SetAcmStreamOpenFailure(MMSYSERR_NOMEM);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  EXPECT_EQ(Decode(ReadMp3Fixture(), &format, &samples, 0), 0u);
  // The failure setting is global, so it is taken back before the first ASSERT, which could leave
  // the test early and break the ones after it.
  platform::test::SetAcmStreamOpenFailure(MMSYSERR_NOERROR);
  EXPECT_EQ(samples, nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], u"dslib:ACM Error(test.snd): memory allocation error.");
}

TEST(SoundDecodeMp3, AReservedSampleRateFailsWithAnAcmError) {
  SoundLogCapture log;
  // This header has the reserved sampling rate, for which the source format gets a rate and a
  // block size of 0. Decoding has to end in an error, not in a division by that zero.
  std::vector<BYTE> data = {0xFF, 0xFB, 0x9C, 0x00};
  data.resize(500, 0);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  EXPECT_EQ(Decode(data, &format, &samples, 0), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  // Only the start of the line is compared, as the rest is the message that goes with the ACM
  // error.
  EXPECT_EQ(log.lines[0].rfind(u"dslib:ACM Error(test.snd): ", 0), 0u);
}

// ---- Ogg Vorbis -------------------------------------------------------------------------------

TEST(SoundDecodeOgg, DecodesTheWholeStreamFromMemory) {
  const auto pcm = test_support::SineFrames(2, 22050, 0.5, 440.0, 10000.0);
  const auto ogg = test_support::EncodeOggVorbis(pcm, 2, 22050);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  const DWORD size = Decode(ogg, &format, &samples, 0);
  // pcm holds both channels one after the other, so its length times 2 is the number of bytes.
  // Vorbis records the exact length, so unlike MP3 no silence is added.
  EXPECT_EQ(size, pcm.size() * 2);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nBlockAlign, 4);
  EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
  const auto* out = reinterpret_cast<const std::int16_t*>(samples);
  double error = 0;
  // The codec is lossy, so the mean difference is limited to 300, about 3 percent of the tone's
  // height. Sound shifted in time would go well over it.
  for (std::size_t i = 2000; i < 8000; ++i) error += std::abs(out[i] - pcm[i]);
  EXPECT_LT(error / 6000, 300.0);
  tovrane::FreeSoundSamples(samples);
  EXPECT_EQ(Decode(ogg, &format, nullptr, 0), size);
}

TEST(SoundDecodeOgg, LimitCapsTheBytesRead) {
  const auto ogg = test_support::EncodeOggVorbis(test_support::SineFrames(1, 44100, 0.3, 300.0, 8000.0), 1, 44100);
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // The whole sound is 0.3 s, or 13230 samples of 2 bytes, so 4000 really cuts it short.
  EXPECT_EQ(Decode(ogg, &format, &samples, 4000), 4000u);
  tovrane::FreeSoundSamples(samples);
}

// A chained stream whose second link has another format is delivered as its first link, in
// that link's format; links of the same format play on.
TEST(SoundDecodeOgg, AChainedStreamStopsAtALinkOfAnotherFormat) {
  const auto first_pcm = test_support::SineFrames(2, 22050, 0.3, 440.0, 10000.0);
  const auto first = test_support::EncodeOggVorbis(first_pcm, 2, 22050, 0.4f, 1);
  const auto other = test_support::EncodeOggVorbis(test_support::SineFrames(1, 44100, 0.5, 300.0, 9000.0), 1, 44100, 0.4f, 2);
  const auto same = test_support::EncodeOggVorbis(first_pcm, 2, 22050, 0.4f, 3);
  std::vector<BYTE> differing = first;
  // A chained stream is simply one complete Ogg stream after another.
  differing.insert(differing.end(), other.begin(), other.end());
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // The size alone must stop at the same link as the decoding, or a caller would allocate for
  // sound that never comes.
  EXPECT_EQ(Decode(differing, &format, nullptr, 0), first_pcm.size() * 2);
  EXPECT_EQ(Decode(differing, &format, &samples, 0), first_pcm.size() * 2);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  const auto* out = reinterpret_cast<const std::int16_t*>(samples);
  double error = 0;
  for (std::size_t i = 2000; i < 8000; ++i) error += std::abs(out[i] - first_pcm[i]);
  EXPECT_LT(error / 6000, 300.0);  // the first link's sound, not the second's
  tovrane::FreeSoundSamples(samples);
  std::vector<BYTE> alike = first;
  alike.insert(alike.end(), same.begin(), same.end());
  // Has to be null again: a pointer left from the freed block would be taken for a block of the
  // caller's and written to.
  samples = nullptr;
  // Two equal links of 2 bytes a sample, so four times the number of samples in one.
  EXPECT_EQ(Decode(alike, &format, &samples, 0), first_pcm.size() * 4);
  tovrane::FreeSoundSamples(samples);
}

TEST(SoundDecodeOgg, OtherContentIsLoggedAsNotVorbis) {
  SoundLogCapture log;
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // The container is Ogg, so the image goes to the Ogg decoder and fails there; it is not passed
  // on to be tried as a WAVE file.
  EXPECT_EQ(Decode(test_support::EncodeOggOfOtherContent(), &format, &samples, 0), 0u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], u"dslib:Ogg/Vorbis Error(test.snd): Bitstream does not contain any Vorbis data.");
}

}  // namespace

namespace {

// Every head of a valid file, in a block of exactly its size, decodes or fails cleanly; run
// under AddressSanitizer this shows that nothing is read past the bytes given.
TEST(SoundDecodeImage, TruncatedFilesNeverReadPastTheirBytes) {
  // Many of the heads are refused; their log lines are collected here and not looked at.
  SoundLogCapture quiet;
  const std::vector<std::vector<BYTE>> files = {
      test_support::MakeWave(2, 22050, 16, Pattern16(300)), WithId3Tags(ReadMp3Fixture()),
      test_support::EncodeOggVorbis(test_support::SineFrames(1, 22050, 0.2, 500.0, 9000.0), 1, 22050)};
  for (const auto& file : files) {
    // The step is 1 up to a length of 64 and then grows to about a 64th of the length, so the
    // headers are cut at each byte while long files still finish quickly.
    for (std::size_t length = 0; length <= file.size(); length += 1 + length / 64) {
      // A copy of exactly this length puts the end of the heap block right after the last byte,
      // where AddressSanitizer notices a read. Passing a shorter length over the full file would
      // hide it.
      const std::vector<BYTE> head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
      WAVEFORMATEX format{};
      BYTE* samples = nullptr;
      const SoundFileImage image{head.data(), static_cast<DWORD>(head.size()), static_cast<DWORD>(head.size())};
      DecodeSoundImage(image, u"head", &format, &samples, 0, 0.7f);
      // Called for failed decodings too, where samples is still null.
      tovrane::FreeSoundSamples(samples);
    }
  }
}

}  // namespace
