/*
 * Runs MP3 data through the ACM calls, from suggesting a PCM format to closing the stream, and
 * checks status codes, sizes and decoded samples. SetUp pairs a fixed MP3 format with the PCM
 * format suggested for it, and the tests open their streams from these two or from altered copies.
 * A conversion goes open, prepare, convert, unprepare, close, and converting an unprepared header
 * or closing twice must be refused. Besides the recorded tone, frames built in memory that decode
 * to far more than their size check the cap on output.
 */
#include "platform/sound/msacm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"

namespace {

// A file that can't be opened gives an empty vector and no error, so the caller has to check the
// size before decoding.
std::vector<BYTE> ReadFixture() {
  std::ifstream in(std::string(ZERIN_TEST_DATA) + "/sound/tone440_mono.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fixture: MPEG-1 layer III, mono, 44.1 kHz, 64 kbit/s.
MPEGLAYER3WAVEFORMAT Mp3Format() {
  MPEGLAYER3WAVEFORMAT f{};
  // The byte rate is 64 * 125 = 8000, which is 64 kbit/s over 8 bits; the last field counts the
  // bytes that follow the plain wave format.
  f.wfx = {WAVE_FORMAT_MPEGLAYER3, 1, 44100, 64 * 125, 1, 0, MPEGLAYER3_WFX_EXTRA_BYTES};
  f.wID = MPEGLAYER3_ID_MPEG;
  f.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
  // 144000 * 64 / 44100 is 208.98, cut to 208: the length of an unpadded frame, and the block that
  // the size tests count in.
  f.nBlockSize = static_cast<WORD>(144000 * 64 / 44100);
  f.nFramesPerBlock = 1;
  f.nCodecDelay = 1393;
  return f;
}

class AcmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mp3_ = Mp3Format();
    pcm_.wFormatTag = WAVE_FORMAT_PCM;
    // The flag makes the tag set above an input, and the call fills in the remaining fields. A
    // fatal failure here keeps the test body from running.
    ASSERT_EQ(acmFormatSuggest(nullptr, &mp3_.wfx, &pcm_, sizeof pcm_, ACM_FORMATSUGGESTF_WFORMATTAG),
              MMSYSERR_NOERROR);
  }
  MPEGLAYER3WAVEFORMAT mp3_{};
  WAVEFORMATEX pcm_{};
};

TEST_F(AcmTest, SuggestsSixteenBitPcmAtTheSourceRate) {
  // The record is byte-packed: its fields are compared as values, since a reference to one
  // (as EXPECT_EQ takes) may be misaligned.
  EXPECT_EQ(WORD{pcm_.wFormatTag}, WAVE_FORMAT_PCM);
  EXPECT_EQ(WORD{pcm_.nChannels}, 1);
  EXPECT_EQ(DWORD{pcm_.nSamplesPerSec}, 44100u);
  EXPECT_EQ(WORD{pcm_.wBitsPerSample}, 16);
  EXPECT_EQ(WORD{pcm_.nBlockAlign}, 2);
  EXPECT_EQ(DWORD{pcm_.nAvgBytesPerSec}, 88200u);
  // The suggestion goes to PCM alone here: asking for MP3 from MP3 is not possible.
  WAVEFORMATEX other{};
  other.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
  EXPECT_EQ(acmFormatSuggest(nullptr, &mp3_.wfx, &other, sizeof other, ACM_FORMATSUGGESTF_WFORMATTAG),
            ACMERR_NOTPOSSIBLE);
}

TEST_F(AcmTest, DecodesTheToneWithinTheAnnouncedSize) {
  const std::vector<BYTE> mp3 = ReadFixture();
  ASSERT_GT(mp3.size(), 1000u);
  HACMSTREAM stream = nullptr;
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &mp3_.wfx, &pcm_, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
            MMSYSERR_NOERROR);
  DWORD size = 0;
  ASSERT_EQ(acmStreamSize(stream, static_cast<DWORD>(mp3.size()), &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
  // The source is rounded up to whole blocks of 208 bytes, each giving 1152 samples of 2 bytes.
  // For 1001 bytes that is 5 blocks, or 11520 bytes.
  EXPECT_EQ(size, (mp3.size() + 207) / 208 * 1152 * 2);
  std::vector<BYTE> out(size);
  std::vector<BYTE> source = mp3;
  ACMSTREAMHEADER header{};
  // This size and the plain sizeof used further down must both be accepted by the prepare call.
  header.cbStruct = kAcmStreamHeaderSize32;
  header.pbSrc = source.data();
  header.cbSrcLength = static_cast<DWORD>(source.size());
  header.pbDst = out.data();
  header.cbDstLength = size;
  // The refusal must leave the header usable, as the same one is prepared and converted next.
  EXPECT_EQ(acmStreamConvert(stream, &header, 0), ACMERR_UNPREPARED);
  ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
  EXPECT_TRUE(header.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
  EXPECT_EQ(header.cbSrcLengthUsed, header.cbSrcLength);
  // 0.25 s of tone came in; the decoder adds its own delay but never exceeds the estimate.
  EXPECT_GE(header.cbDstLengthUsed, 11025u * 2);
  EXPECT_LE(header.cbDstLengthUsed, size);
  ASSERT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), ACMERR_UNPREPARED);
  ASSERT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_INVALHANDLE);

  const auto* samples = reinterpret_cast<const std::int16_t*>(out.data());
  const std::size_t count = header.cbDstLengthUsed / 2;
  // The output buffer may be longer than what was decoded, so just the used samples are searched.
  const int peak = *std::max_element(samples, samples + count);
  EXPECT_NEAR(peak, 12000, 1500);
  int crossings = 0;
  // Starting at sample 3000 skips the decoder's delay, and the window ends at 7410, inside the
  // 11025 samples expected above. Neighbours of different sign count as one crossing, with zero
  // taken as positive.
  for (std::size_t i = 3000; i + 1 < 3000 + 4410; ++i) crossings += (samples[i] < 0) != (samples[i + 1] < 0);
  EXPECT_NEAR(crossings, 88, 2);  // 440 Hz over 0.1 s crosses zero 88 times
}

TEST_F(AcmTest, RefusesOtherConversionsAndReportsForcedFailures) {
  HACMSTREAM stream = nullptr;
  WAVEFORMATEX eight_bit = pcm_;
  eight_bit.wBitsPerSample = 8;
  eight_bit.nBlockAlign = 1;
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &mp3_.wfx, &eight_bit, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
  // A query just asks whether the conversion is possible, so it needs no place for a handle and
  // leaves no stream to close.
  EXPECT_EQ(acmStreamOpen(nullptr, nullptr, &mp3_.wfx, &pcm_, nullptr, 0, 0, ACM_STREAMOPENF_QUERY),
            MMSYSERR_NOERROR);
  platform::test::SetAcmStreamOpenFailure(MMSYSERR_NODRIVER);
  EXPECT_EQ(acmStreamOpen(&stream, nullptr, &mp3_.wfx, &pcm_, nullptr, 0, 0, 0), MMSYSERR_NODRIVER);
  EXPECT_EQ(stream, nullptr);
  // Withdraws the forced failure so that it can't reach the streams of later tests.
  platform::test::SetAcmStreamOpenFailure(MMSYSERR_NOERROR);
  DWORD size = 0;
  EXPECT_EQ(acmStreamSize(nullptr, 100, &size, ACM_STREAMSIZEF_SOURCE), MMSYSERR_INVALHANDLE);
}

// Free-format MPEG-1 layer II frames, stereo at 44.1 kHz, of `frame_bytes` each (a header and
// silence): each gives 1152 sample frames, far more than their bytes hold at any stated rate.
std::vector<BYTE> FreeFormatFrames(std::size_t frame_bytes, std::size_t total) {
  std::vector<BYTE> bytes;
  // Whole frames are added until the total is reached, so the result may run past it; 8 and 776
  // give exactly 97 frames.
  while (bytes.size() < total) {
    const std::size_t at = bytes.size();
    // The new bytes are zero, so what isn't set below is already the silence.
    bytes.resize(at + frame_bytes);
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFD;
    bytes[at + 2] = 0x04;
  }
  return bytes;
}

TEST_F(AcmTest, AStreamGivingMoreThanItsBytesHoldStopsAtTheBoundWithALine) {
  MPEGLAYER3WAVEFORMAT source = mp3_;
  source.wfx.nChannels = 2;
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  ASSERT_EQ(acmFormatSuggest(nullptr, &source.wfx, &pcm, sizeof pcm, ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
  HACMSTREAM stream = nullptr;
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &source.wfx, &pcm, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  std::vector<BYTE> frames = FreeFormatFrames(8, 776);
  // All 97 frames would decode to 97 * 1152 * 4 = 446976 bytes. These 4 MiB hold that easily, so
  // it is the bound that stops the conversion and not a full buffer.
  std::vector<BYTE> out(4 << 20);
  ACMSTREAMHEADER header{};
  header.cbStruct = sizeof header;
  header.pbSrc = frames.data();
  header.cbSrcLength = static_cast<DWORD>(frames.size());
  header.pbDst = out.data();
  header.cbDstLength = static_cast<DWORD>(out.size());
  ASSERT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
  platform::test::DebugOutputCapture log;
  // Stopping at the bound still counts as success; the used length and the logged line are what
  // tell of it.
  ASSERT_EQ(acmStreamConvert(stream, &header, 0), MMSYSERR_NOERROR);
  // 776 bytes last at most 0.776 s at the lowest rate of 8 kbit/s: twice that of 16-bit stereo
  // at 44.1 kHz, and one block of 1152 sample frames for the decoder's delay.
  const DWORD bound = 776u * 176400u * 2u / 1000u / 4u * 4u + 1152u * 4u;
  EXPECT_EQ(header.cbDstLengthUsed, bound);
  EXPECT_NE(platform::Utf16ToUtf8(log.Text()).find("ACM: MP3 conversion stopped at more PCM than its source can hold"),
            std::string::npos)
      << platform::Utf16ToUtf8(log.Text());
  EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
}

TEST_F(AcmTest, SizesFromTheDestinationSideToo) {
  HACMSTREAM stream = nullptr;
  ASSERT_EQ(acmStreamOpen(&stream, nullptr, &mp3_.wfx, &pcm_, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
  DWORD size = 0;
  EXPECT_EQ(acmStreamSize(stream, 2304, &size, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  EXPECT_EQ(size, 208u);
  // 2304 bytes are exactly one block of 1152 samples; a single byte more needs a second whole
  // source block.
  EXPECT_EQ(acmStreamSize(stream, 2305, &size, ACM_STREAMSIZEF_DESTINATION), MMSYSERR_NOERROR);
  EXPECT_EQ(size, 416u);
  EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
}

}  // namespace
