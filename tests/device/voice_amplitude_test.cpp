// The loudness around a sound's play cursor: 16-bit samples as they are, 8-bit samples measured
// from their silence at 128.
#include "device/sound/voice_amplitude.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/sound/direct_sound.h"
#include "platform/sound/wave_format.h"
#include "support/sound_device.h"

namespace {

using tovrane::DirectSound;
using tovrane::DSSound;

// Measures voice_amplitude on one-second mono sounds whose loudness is known in advance. Format
// describes the samples, Make creates a buffer from them through the DirectSound object that
// device_ provides, and the test releases the sound it gets back.
class VoiceAmplitudeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(device_.result(), DS_OK); }

  static WAVEFORMATEX Format(const WORD tag, const WORD bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = tag;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = bits;
    // With one channel a block is a single sample: 16 bits make 2 bytes, hence 22050 * 2 = 44100
    // bytes a second.
    format.nBlockAlign = static_cast<WORD>(bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
  }

  static DSSound* Make(const WAVEFORMATEX& format, const void* samples, const DWORD bytes) {
    DSSound* sound = nullptr;
    // ASSERT cannot be used in a function that returns a value, so callers check the pointer for
    // null themselves.
    EXPECT_EQ(DirectSound::Get()->CreateBuffer(&sound, 0, &format, samples, bytes), DS_OK);
    return sound;
  }

  test_support::SoundDevice device_;
};

TEST_F(VoiceAmplitudeTest, SixteenBitSamplesAreMeasuredAsTheyAre) {
  std::vector<std::int16_t> samples(22050);
  // The signs alternate, so a plain average would be 0; the expected 1000 shows that magnitudes
  // are averaged.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? 1000 : -1000;
  DSSound* const sound = Make(Format(WAVE_FORMAT_PCM, 16), samples.data(), samples.size() * 2);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(tovrane::voice_amplitude(*sound), 1000);
  sound->Release();
  std::vector<std::int16_t> silence(22050, 0);
  DSSound* const quiet = Make(Format(WAVE_FORMAT_PCM, 16), silence.data(), silence.size() * 2);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(tovrane::voice_amplitude(*quiet), 0);
  quiet->Release();
}

TEST_F(VoiceAmplitudeTest, EightBitSilenceMeasuresNothingAndAFullSwingIsLoud) {
  std::vector<std::uint8_t> silence(22050, 128);
  DSSound* const quiet = Make(Format(WAVE_FORMAT_PCM, 8), silence.data(), static_cast<DWORD>(silence.size()));
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(tovrane::voice_amplitude(*quiet), 0);
  quiet->Release();
  std::vector<std::uint8_t> loud(22050);
  for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 ? 0 : 255;  // -128 and +127
  DSSound* const sound = Make(Format(WAVE_FORMAT_PCM, 8), loud.data(), static_cast<DWORD>(loud.size()));
  ASSERT_NE(sound, nullptr);
  // Each 8-bit distance from 128 is scaled by 256 to the 16-bit range: 128 gives 32768 and 127
  // gives 32512. Their average is 32640, which needs equally many of both in the measured stretch.
  EXPECT_EQ(tovrane::voice_amplitude(*sound), (128 * 256 + 127 * 256) / 2);
  sound->Release();
}

}  // namespace
