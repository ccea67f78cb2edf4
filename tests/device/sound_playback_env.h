// A sound set-up for the playback tests: the hand-driven mixer and clock, a message-only
// window for the sound timers, and the DirectSound object on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/clock.h"
#include "platform/sound/dsound.h"
#include "platform/windows/windows.h"
#include "support/sound_device.h"

namespace sound_test {

inline WAVEFORMATEX StereoPcm16() { return {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}; }

class SoundEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    sound_ = std::make_unique<test_support::SoundDevice>();
    window_ = sound_->window();
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(sound_->result(), DS_OK);
    ASSERT_NE(tovrane::DirectSound::Get(), nullptr);
    ASSERT_EQ(tovrane::DirectSound::Get()->window(), window_);
  }
  void TearDown() override { sound_.reset(); }

  static tovrane::DirectSound& Device() { return *tovrane::DirectSound::Get(); }

  // A 16-bit stereo sound of `frames` frames whose left channel counts frames.
  static tovrane::DSSound* Counting(DWORD frames, DWORD flags = DSBCAPS_CTRLVOLUME) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * 2);
    for (DWORD i = 0; i < frames; ++i) {
      samples[2 * i] = static_cast<std::int16_t>(i & 0x7FFF);
      samples[2 * i + 1] = 1;
    }
    const WAVEFORMATEX format = StereoPcm16();
    tovrane::DSSound* sound = nullptr;
    EXPECT_EQ(Device().CreateBuffer(&sound, flags, &format, samples.data(), frames * 4), DS_OK);
    return sound;
  }

  static LONG BufferVolume(tovrane::DSSound* sound) {
    LONG volume = 1;
    sound->buffer()->GetVolume(&volume);
    return volume;
  }

  // Moves the clock and delivers the timers that fell due.
  void Advance(std::int64_t milliseconds) {
    clock_.AdvanceMilliseconds(milliseconds);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  static void Mix(DWORD frames, std::vector<std::int16_t>* capture = nullptr) {
    platform::test::MixSound(frames, capture);
  }

  platform::test::ManualClock clock_;
  std::unique_ptr<test_support::SoundDevice> sound_;
  HWND window_ = nullptr;
};

}  // namespace sound_test
