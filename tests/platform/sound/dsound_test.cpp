/*
 * Tests a DirectSound implementation by playing buffers of known samples and comparing the mixed
 * output, cursors and status with values worked out by hand. The fixture switches the mixer to
 * manual before it creates the device, so time advances only when a test asks for frames, and
 * results are exact. Tests usually create a buffer, fill it through a lock, start it, mix some
 * frames and then examine the result. Parameterised tests run the same steps over tables of
 * refused formats, volume and pan settings, and lock ranges. The device tests at the end work
 * without the fixture, and the last one lets the real audio thread run.
 */
#include "platform/sound/dsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The cooperative level call takes a window handle. No window exists behind this one; it is merely
// not null.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10)); }

// Derives the fields that depend on each other. For 48000 Hz stereo at 16 bits a frame is 2 * 16 /
// 8 = 4 bytes, which gives 192000 bytes a second. Byte offsets throughout these tests are frames
// times this alignment.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
  const WORD align = static_cast<WORD>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the device is created, so that no audio thread moves a cursor between two calls
    // of a test.
    platform::test::SetSoundMixingManual(true);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound_, nullptr), DS_OK);
    ASSERT_EQ(sound_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    if (sound_) {
      // The fixture's reference must be the last one. A test that takes more references to the
      // device has to give them back, or it fails here.
      EXPECT_EQ(sound_->Release(), 0u);
    }
    platform::test::SetSoundMixingManual(false);
  }

  // Returns a buffer with one reference, which the caller releases, or null if creation failed.
  // The format is copied because the description takes a pointer to a format that is not const.
  IDirectSoundBuffer8* Create(const WAVEFORMATEX& format, DWORD bytes, DWORD flags) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags, bytes, 0, &f, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer) return nullptr;
    IDirectSoundBuffer8* buffer8 = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer8)), S_OK);
    // The query added a second reference to the same object, so dropping the first leaves 1. A
    // result of 0 would mean that buffer8 no longer points to a live buffer.
    EXPECT_EQ(buffer->Release(), 1u);
    return buffer8;
  }

  // A 16-bit mono buffer holding one constant sample value.
  IDirectSoundBuffer8* Constant(std::int16_t value, DWORD frames, DWORD flags = DSBCAPS_CTRLVOLUME) {
    // A mono 16-bit frame takes 2 bytes, so 1000 frames make a buffer of 2000 bytes.
    IDirectSoundBuffer8* buffer = Create(Pcm(1, 44100, 16), frames * 2, flags);
    Fill(buffer, [value](DWORD) { return value; });
    return buffer;
  }

  // Writes sample(i) for each 16-bit value, where i counts samples and not bytes. It is meant for
  // 16-bit formats; the 8-bit test fills its buffer by hand.
  template <typename F>
  static void Fill(IDirectSoundBuffer8* buffer, F sample) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // The flag makes the call ignore the offset and size, which is why both may be 0. The lock
    // starts at the beginning, so the whole buffer lies in the first part and the second needs no
    // writing.
    ASSERT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    auto* s = static_cast<std::int16_t*>(p1);
    for (DWORD i = 0; i < n1 / 2; ++i) s[i] = sample(i);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
  }

  // Advances playback by the given frames and returns them as interleaved stereo: frame f is at
  // out[2 * f] on the left and out[2 * f + 1] on the right. Some tests ignore the result and call
  // it just to move the cursors.
  static std::vector<std::int16_t> Mix(DWORD frames) {
    std::vector<std::int16_t> out;
    platform::test::MixSound(frames, &out);
    return out;
  }

  IDirectSound8* sound_ = nullptr;
};

TEST_F(DirectSoundTest, InterfacesShareOneReferenceCount) {
  IDirectSound* plain = nullptr;
  ASSERT_EQ(sound_->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&plain)), S_OK);
  // The count stands at 1 from the fixture and 2 after the query, so this makes 3. The two
  // releases, through different interfaces, bring it back to the 1 that TearDown expects.
  EXPECT_EQ(sound_->AddRef(), 3u);
  EXPECT_EQ(plain->Release(), 2u);
  EXPECT_EQ(sound_->Release(), 1u);
  // Starts as a non-null value to show that a refused query clears the pointer.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(sound_->QueryInterface(IID_IDirectSoundBuffer, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DirectSoundTest, PrimaryFormatNeedsPriorityLevelAndSetsTheOutputRate) {
  // A primary buffer is described with neither a size nor a format; its format is set later
  // through SetFormat.
  DSBUFFERDESC desc{kDsBufferDescSize32, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  const WAVEFORMATEX format = Pcm(2, 48000, 16);
  // Lowers the level that SetUp had raised, so that the same call with the same format first fails
  // and then succeeds.
  ASSERT_EQ(sound_->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(sound_->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  EXPECT_EQ(platform::test::SoundOutputRate(), 48000u);
  WAVEFORMATEX read{};
  DWORD written = 0;
  EXPECT_EQ(primary->GetFormat(&read, sizeof read, &written), DS_OK);
  // The size of the format structure in bytes, including its final size field.
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(read.nAvgBytesPerSec, 192000u);
  IDirectSoundBuffer8* eight = nullptr;
  // The newer interface is offered by secondary buffers but not by the primary one.
  EXPECT_EQ(primary->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&eight)), E_NOINTERFACE);
  EXPECT_EQ(primary->Release(), 0u);
}

struct BadBuffer {
  const char* name;
  DWORD size;
  DWORD flags;
  DWORD bytes;
  WAVEFORMATEX format;
  HRESULT expected;
};

class DirectSoundBadBufferTest : public DirectSoundTest, public ::testing::WithParamInterface<BadBuffer> {};

TEST_P(DirectSoundBadBufferTest, IsRefused) {
  const BadBuffer& c = GetParam();
  WAVEFORMATEX f = c.format;
  DSBUFFERDESC desc{c.size, c.flags, c.bytes, 0, &f, {}};
  // Starts as a non-null value, so the null expected below must have been written by the refused
  // call.
  IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
  EXPECT_EQ(buffer, nullptr);
}

// The sizes of the format cases are whole numbers of frames, so the format alone is at fault: 1200
// bytes are 400 frames of 3 bytes at 24 bits, or 100 frames of 12 bytes with six channels.
// TooSmall asks for 3 bytes. The last case gives a primary buffer the size and format that it must
// not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectSoundBadBufferTest,
    ::testing::Values(BadBuffer{"WrongDescSize", 20, 0, 1000, Pcm(1, 22050, 16), DSERR_INVALIDPARAM},
                      BadBuffer{"TooSmall", sizeof(DSBUFFERDESC), 0, 3, Pcm(1, 22050, 16), DSERR_INVALIDPARAM},
                      BadBuffer{"TwentyFourBits", sizeof(DSBUFFERDESC), 0, 1200, Pcm(1, 22050, 24), DSERR_BADFORMAT},
                      BadBuffer{"SixChannels", sizeof(DSBUFFERDESC), 0, 1200, Pcm(6, 22050, 16), DSERR_BADFORMAT},
                      BadBuffer{"RateTooLow", sizeof(DSBUFFERDESC), 0, 1200, Pcm(1, 50, 16), DSERR_BADFORMAT},
                      BadBuffer{"StereoIn3D", sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D, 1200, Pcm(2, 22050, 16),
                                DSERR_INVALIDPARAM},
                      BadBuffer{"PrimaryWithSize", sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 1200,
                                Pcm(2, 22050, 16), DSERR_INVALIDPARAM}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, ControlsNeedTheirCapabilityAndRange) {
  IDirectSoundBuffer8* plain = Constant(0, 100, 0);
  // The values in these three calls are within range, so the refusals come from the missing
  // capability flags alone.
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  plain->Release();
  IDirectSoundBuffer8* full = Constant(0, 100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY);
  // Volume runs from -10000 to 0 in hundredths of a decibel, so it can only weaken a sound. This
  // value and the next lie one step outside either end.
  EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetVolume(-2500), DS_OK);
  EXPECT_EQ(full->SetFrequency(11025), DS_OK);
  LONG volume = 0;
  DWORD frequency = 0;
  EXPECT_EQ(full->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -2500);
  // Brings back the rate the buffer was created with, 44100, and not the 11025 set just before.
  EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  EXPECT_EQ(full->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 44100u);
  DSBCAPS caps{sizeof caps, 0, 0, 0, 0};
  EXPECT_EQ(full->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 200u);
  full->Release();
}

// Volume and pan are in hundredths of a decibel; left and right are the expected output for a
// constant input of 10000.
struct MixCase {
  const char* name;
  LONG volume;
  LONG pan;
  std::int16_t left;
  std::int16_t right;
};

class DirectSoundMixTest : public DirectSoundTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(DirectSoundMixTest, VolumeAndPanScaleEachChannel) {
  const MixCase& c = GetParam();
  IDirectSoundBuffer8* buffer = Constant(10000, 1000, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
  ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
  ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
  // Loops so that the output holds the constant value throughout. Any frame would do for the
  // comparison, and the tolerance of 1 allows for rounding of the gain.
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const auto out = Mix(64);
  EXPECT_NEAR(out[2 * 10], c.left, 1);
  EXPECT_NEAR(out[2 * 10 + 1], c.right, 1);
  buffer->Release();
}

// The gain is 10 to the power of v / 2000, so -600 gives about 0.501 and 10000 becomes 5011. Pan
// weakens the side it moves away from and leaves the other alone: +600 lowers the left. In the
// last case the right side gets both, -1200 in total, which is a gain of about 0.251 and gives
// 2511.
INSTANTIATE_TEST_SUITE_P(Cases, DirectSoundMixTest,
                         ::testing::Values(MixCase{"Full", 0, 0, 10000, 10000},
                                           MixCase{"Minus6dB", -600, 0, 5011, 5011},
                                           MixCase{"Minus20dB", -2000, 0, 1000, 1000},
                                           MixCase{"Silent", DSBVOLUME_MIN, 0, 0, 0},
                                           MixCase{"HardLeft", 0, DSBPAN_LEFT, 10000, 0},
                                           MixCase{"RightBy6dB", 0, 600, 5011, 10000},
                                           MixCase{"LeftBy6dBQuieter", -600, -600, 5011, 2511}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, VoicesSumAndSaturate) {
  IDirectSoundBuffer8* a = Constant(30000, 1000);
  IDirectSoundBuffer8* b = Constant(30000, 1000);
  a->Play(0, 0, DSBPLAY_LOOPING);
  b->Play(0, 0, DSBPLAY_LOOPING);
  const auto out = Mix(16);
  // The sum of 60000 does not fit into 16 bits and is held at the largest value. Wrapping round
  // would give -5536, heard as a loud crackle.
  EXPECT_EQ(out[0], 32767);
  b->Stop();
  // Once b is stopped the other voice comes through at its full value, so the limit had not
  // altered it.
  EXPECT_EQ(Mix(16)[0], 30000);
  a->Release();
  b->Release();
}

TEST_F(DirectSoundTest, EightBitSamplesAreCentredOn128) {
  IDirectSoundBuffer8* buffer = Create(Pcm(2, 44100, 8), 200, 0);
  void* p1 = nullptr;
  DWORD n1 = 0;
  // The range ends at the end of the buffer and does not wrap, so the pointers for a second part
  // may be null.
  ASSERT_EQ(buffer->Lock(0, 200, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  // Steps by one stereo frame of 2 bytes, left first. 0xC0 is 192, which is 64 above the centre
  // and becomes 64 * 256 = 16384; 0x40 lies 64 below and gives the negative.
  for (DWORD i = 0; i < n1; i += 2) {
    static_cast<BYTE*>(p1)[i] = 0xC0;
    static_cast<BYTE*>(p1)[i + 1] = 0x40;
  }
  buffer->Unlock(p1, n1, nullptr, 0);
  buffer->Play(0, 0, 0);
  const auto out = Mix(8);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], -16384);
  buffer->Release();
}

TEST_F(DirectSoundTest, FrequencyResamplesAndMovesTheCursorAtItsRate) {
  IDirectSoundBuffer8* buffer = Create(Pcm(1, 44100, 16), 2000, DSBCAPS_CTRLFREQUENCY);
  // A ramp of 100 per sample, so an output value shows directly which source position it came
  // from.
  Fill(buffer, [](DWORD i) { return static_cast<std::int16_t>(i * 100); });
  ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  const auto out = Mix(100);
  // Half speed: every second output frame falls between two samples and is interpolated.
  EXPECT_EQ(out[2 * 10], 500);
  EXPECT_EQ(out[2 * 11], 550);
  DWORD play = 0, write = 0;
  EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  // The cursor counts source bytes: 100 output frames at half speed use up 50 source frames of 2
  // bytes.
  EXPECT_EQ(play, 100u);
  EXPECT_GT(write, play);
  buffer->Release();
}

TEST_F(DirectSoundTest, OneShotStopsAtItsEndAndRewinds) {
  IDirectSoundBuffer8* buffer = Constant(1000, 1000);
  buffer->Play(0, 0, 0);
  // Plays 600 of the 1000 frames, which puts the cursor at byte 1200.
  Mix(600);
  DWORD play = 0, status = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 1200u);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  const auto out = Mix(600);
  // The second call has 400 frames left to play, so index 399 is the last with sound and index 400
  // is silent.
  EXPECT_EQ(out[2 * 399], 1000);
  EXPECT_EQ(out[2 * 400], 0);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  buffer->GetCurrentPosition(&play, nullptr);
  // Playing to the end rewinds the cursor, so another Play would start from the beginning.
  EXPECT_EQ(play, 0u);
  buffer->Release();
}

TEST_F(DirectSoundTest, LoopingWrapsThePlayCursor) {
  IDirectSoundBuffer8* buffer = Constant(1000, 1000);
  // Positions are in bytes, so 400 is frame 200.
  ASSERT_EQ(buffer->SetCurrentPosition(400), DS_OK);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  const auto out = Mix(1500);
  EXPECT_EQ(out[2 * 1499], 1000);
  DWORD play = 0, status = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  // From frame 200, 1500 more lead to 1700, which wraps to frame 700, or byte 1400.
  EXPECT_EQ(play, (200u + 1500u) % 1000u * 2u);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // The buffer is 2000 bytes long, so this is the first offset past its end. It is refused and not
  // wrapped to 0.
  EXPECT_EQ(buffer->SetCurrentPosition(2000), DSERR_INVALIDPARAM);
  buffer->Release();
}

// Offsets and sizes are in bytes within a ring of 1000. The last three fields matter only for
// cases whose result is DS_OK.
struct LockCase {
  const char* name;
  DWORD offset;
  DWORD bytes;
  DWORD flags;
  HRESULT result;
  DWORD first_offset;
  DWORD first_bytes;
  DWORD second_bytes;
};

class DirectSoundLockTest : public DirectSoundTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(DirectSoundLockTest, SplitsAtTheEndOfTheRing) {
  const LockCase& c = GetParam();
  IDirectSoundBuffer8* buffer = Constant(0, 500);  // 1000 bytes
  void* base = nullptr;
  DWORD whole = 0;
  // This first lock serves to learn where the buffer begins, so that the pointers returned later
  // can be turned into offsets. It is released before the lock under test.
  ASSERT_EQ(buffer->Lock(0, 1000, &base, &whole, nullptr, nullptr, 0), DS_OK);
  buffer->Unlock(base, whole, nullptr, 0);
  void* p1 = nullptr;
  // Starts as a non-null value, so a lock that does not wrap is seen to clear it.
  void* p2 = reinterpret_cast<void*>(1);
  DWORD n1 = 0, n2 = 0;
  ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.result);
  if (c.result == DS_OK) {
    EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(base), static_cast<std::ptrdiff_t>(c.first_offset));
    EXPECT_EQ(n1, c.first_bytes);
    EXPECT_EQ(n2, c.second_bytes);
    // What does not fit before the end continues at the very start of the buffer.
    EXPECT_EQ(p2, c.second_bytes ? base : nullptr);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
  }
  buffer->Release();
}

// Wraps asks for 400 bytes at 800: 200 fit before the end and 200 go to the start. ExactlyToTheEnd
// stops at 1000 and so has no second part. EntireBuffer ignores the 7 it is given. An offset equal
// to the size, a length above the size and a length of 0 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectSoundLockTest,
    ::testing::Values(LockCase{"Inside", 100, 300, 0, DS_OK, 100, 300, 0},
                      LockCase{"Wraps", 800, 400, 0, DS_OK, 800, 200, 200},
                      LockCase{"ExactlyToTheEnd", 600, 400, 0, DS_OK, 600, 400, 0},
                      LockCase{"WholeRingFromTheMiddle", 998, 1000, 0, DS_OK, 998, 2, 998},
                      LockCase{"EntireBuffer", 0, 7, DSBLOCK_ENTIREBUFFER, DS_OK, 0, 1000, 0},
                      LockCase{"OffsetPastEnd", 1000, 4, 0, DSERR_INVALIDPARAM, 0, 0, 0},
                      LockCase{"TooLong", 0, 1001, 0, DSERR_INVALIDPARAM, 0, 0, 0},
                      LockCase{"Empty", 0, 0, 0, DSERR_INVALIDPARAM, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectSoundTest, LockFromTheWriteCursorStartsAheadOfThePlayCursor) {
  IDirectSoundBuffer8* buffer = Constant(0, 44100);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  Mix(1000);
  DWORD play = 0, write = 0;
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 2000u);
  // In whole numbers 44100 * 15 / 1000 is 661; one more frame makes 662, or 1324 bytes, which puts
  // the write cursor at 3324. The buffer lasts one second, so nothing wraps here.
  EXPECT_EQ(write, play + (44100u * 15 / 1000 + 1) * 2);  // 15 ms ahead, as the mixer may have read
  void* base = nullptr;
  void* p1 = nullptr;
  DWORD n = 0, n1 = 0;
  buffer->Lock(0, 4, &base, &n, nullptr, nullptr, 0);
  buffer->Unlock(base, n, nullptr, 0);
  // The flag overrides the offset, so 123 must have no effect on where the lock starts.
  ASSERT_EQ(buffer->Lock(123, 64, &p1, &n1, nullptr, nullptr, DSBLOCK_FROMWRITECURSOR), DS_OK);
  EXPECT_EQ(static_cast<BYTE*>(p1) - static_cast<BYTE*>(base), static_cast<std::ptrdiff_t>(write));
  buffer->Unlock(p1, n1, nullptr, 0);
  buffer->Release();
}

TEST_F(DirectSoundTest, LostBuffersRefusePlayAndLockUntilRestored) {
  IDirectSoundBuffer8* buffer = Constant(1000, 100);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  platform::test::LoseSoundBuffers();
  DWORD status = 0;
  buffer->GetStatus(&status);
  // The lost flag stands alone: the looping playback started above is no longer reported.
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  void* p = nullptr;
  DWORD n = 0;
  EXPECT_EQ(buffer->Lock(0, 10, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  // Lifts the refusal; playback is then started again by a new call.
  EXPECT_EQ(buffer->Restore(), DS_OK);
  EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
  buffer->Release();
}

TEST_F(DirectSoundTest, ForcedBufferFailuresAreCountedAndBuffersAreFreed) {
  // Taken as a starting point, so the checks below hold whatever number of buffers exists already.
  const int live = platform::test::LiveSoundBufferCount();
  // One creation is made to fail with the given error. The identical second request then succeeds,
  // which shows that the failure was used up and left no count behind.
  platform::test::FailSoundBufferCreations(1, DSERR_OUTOFMEMORY);
  WAVEFORMATEX f = Pcm(1, 22050, 16);
  DSBUFFERDESC desc{sizeof desc, DSBCAPS_GLOBALFOCUS, 100, 0, &f, {}};
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_OUTOFMEMORY);
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  EXPECT_EQ(platform::test::LiveSoundBufferCount(), live + 1);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(platform::test::LiveSoundBufferCount(), live);
}

TEST(DirectSoundDevice, FailsWithoutAnOutput) {
  platform::test::SetSoundDeviceFails(true);
  IDirectSound8* sound = reinterpret_cast<IDirectSound8*>(1);
  EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(sound, nullptr);
  int calls = 0;
  // The comma expression counts the call and then returns TRUE to continue. Without an output the
  // enumeration still succeeds, but reports no device.
  EXPECT_EQ(DirectSoundEnumerateA([](LPGUID, LPCSTR, LPCSTR, LPVOID c) { return ++*static_cast<int*>(c), TRUE; }, &calls),
            DS_OK);
  EXPECT_EQ(calls, 0);
  // The switch is global and this test has no fixture, so it has to be put back by hand.
  platform::test::SetSoundDeviceFails(false);
}

TEST(DirectSoundDevice, EnumerationStartsWithThePrimaryDriverAndItsGuidsOpen) {
  // Reaches the callback through its context pointer, because a lambda that captures could not be
  // passed as a plain function pointer.
  struct Seen {
    std::vector<std::string> descriptions;
    std::vector<GUID> guids;
    bool first_null = false;
  } seen;
  ASSERT_EQ(DirectSoundEnumerateA(
                [](LPGUID guid, LPCSTR description, LPCSTR, LPVOID context) {
                  auto* s = static_cast<Seen*>(context);
                  // Has to run before the description is stored, since an empty list is how the
                  // first call is recognised.
                  if (s->descriptions.empty()) s->first_null = guid == nullptr;
                  s->descriptions.push_back(description);
                  // The primary driver comes with a null GUID, which must not be followed. The
                  // GUID list is therefore shorter than the description list, and its first entry
                  // belongs to a later device.
                  if (guid) s->guids.push_back(*guid);
                  return TRUE;
                },
                &seen),
            DS_OK);
  ASSERT_GE(seen.descriptions.size(), 2u);
  EXPECT_TRUE(seen.first_null);
  EXPECT_EQ(seen.descriptions[0], "Primary Sound Driver");
  IDirectSound8* sound = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&seen.guids[0], &sound, nullptr), DS_OK);
  EXPECT_EQ(sound->Release(), 0u);
  GUID stale = seen.guids[0];
  // Flipping every bit of one byte is sure to change the GUID, whatever it was. An identifier that
  // matches no device is refused and does not fall back to the primary driver.
  stale.Data4[0] ^= 0xFF;
  EXPECT_EQ(DirectSoundCreate8(&stale, &sound, nullptr), DSERR_NODRIVER);
}

}  // namespace

namespace {

TEST(DirectSoundDevice, TheAudioThreadMovesThePlayCursorByItself) {
  // Must be off before the device is created, as here the audio thread itself has to do the
  // mixing.
  platform::test::SetSoundMixingManual(false);
  IDirectSound8* sound = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
  WAVEFORMATEX f = Pcm(1, 44100, 16);
  // 88200 bytes are one second of sound. The buffer is never filled, because the test looks at the
  // cursor and not at the samples.
  DSBUFFERDESC desc{sizeof desc, 0, 88200, 0, &f, {}};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Waits for the mixer thread; the deadline is generous, as the machine may be loaded.
  DWORD play = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Ends at the first movement of the cursor, so the full wait is spent only when the thread does
  // not run. The check after the loop tells the two apart.
  while (play == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    buffer->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  buffer->Release();
  EXPECT_EQ(sound->Release(), 0u);
}

}  // namespace
