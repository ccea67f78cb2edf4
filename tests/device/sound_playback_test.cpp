// Sound playback: volume conversion, caps, fades, fire-and-forget completion, the fade-out
// list, looping and the play cursor, and the live-sound list the music stream checks.
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "device/sound/music_player.h"
#include "device/sound/sound_decode.h"
#include "device/sound/sound_fade_out.h"
#include "device/sound/sound_object_list.h"
#include "device/sound/sound_volume.h"
#include "sound_playback_env.h"
#include "support/sound_fixtures.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

using sound_test::SoundEnvironment;
using tovrane::DirectSound;
using tovrane::DSSound;

// One row for GainToVolume: the linear gain passed in and the volume expected back, where 0 is
// full volume and -10000 is the silent floor.
struct PlaybackGainCase {
  const char* name;
  double gain;
  LONG volume;
};
class GainToVolumeTest : public ::testing::TestWithParam<PlaybackGainCase> {};
TEST_P(GainToVolumeTest, MapsGainToHundredthsOfADecibel) {
  EXPECT_EQ(tovrane::GainToVolume(GetParam().gain), GetParam().volume);
}
INSTANTIATE_TEST_SUITE_P(Values, GainToVolumeTest,
                         ::testing::Values(PlaybackGainCase{"half_gain", 0.5, -999}, PlaybackGainCase{"thousandth_gain", 0.001, -9960},
                                           PlaybackGainCase{"zero_gain", 0.0, -10000}, PlaybackGainCase{"negative_gain", -1.0, -10000},
                                           PlaybackGainCase{"full_gain", 1.0, 0}, PlaybackGainCase{"double_gain", 2.0, 0},
                                           PlaybackGainCase{"nine_tenths_gain", 0.9, -151},
                                           PlaybackGainCase{"gain_below_the_floor", 1e-9, -10000}),
                         test_support::ByName());

// The floor maps to exactly 0.0, although the curve itself would still give about 0.001 there, and
// positive volumes clamp to 1.0. The tolerance at -999 is needed because the forward mapping
// dropped a fraction.
TEST(VolumeToGain, InvertsTheMappingWithinZeroToOne) {
  EXPECT_EQ(tovrane::VolumeToGain(-10000), 0.0);
  EXPECT_EQ(tovrane::VolumeToGain(0), 1.0);
  EXPECT_EQ(tovrane::VolumeToGain(500), 1.0);
  EXPECT_NEAR(tovrane::VolumeToGain(-999), 0.5, 0.001);
}

using SoundPlayback = SoundEnvironment;

// The buffer is changed behind the sound's back to -100. The second SetVolume(-500) succeeds yet
// leaves -100 in place, which shows that it compares with the volume the sound remembers and skips
// the buffer call.
TEST_F(SoundPlayback, SettingTheSameVolumeTwiceMakesOneBufferCall) {
  DSSound* sound = Counting(100);
  EXPECT_EQ(sound->SetVolume(-500), DS_OK);
  EXPECT_EQ(BufferVolume(sound), -500);
  sound->buffer()->SetVolume(-100);
  EXPECT_EQ(sound->SetVolume(-500), DS_OK);
  EXPECT_EQ(BufferVolume(sound), -100);
  sound->Release();
}

// The applied volume is the lowest of the other three: -100 with an own cap of -2000 and a global
// cap of -1000 gives -2000. A cap of 0 limits nothing, as 0 is the loudest a buffer can be.
struct CapCase {
  const char* name;
  LONG volume, cap, global_cap, applied;
};
class SoundCapTest : public SoundEnvironment, public ::testing::WithParamInterface<CapCase> {};
TEST_P(SoundCapTest, AppliedVolumeNeverExceedsEitherCap) {
  const CapCase c = GetParam();
  DSSound* sound = Counting(100);
  Device().SetMaxVolume(c.global_cap);
  sound->set_cap(c.cap);
  sound->SetVolume(c.volume);
  // The sound reports the volume that was asked for; only the buffer gets the capped one.
  EXPECT_EQ(sound->volume(), c.volume);
  EXPECT_EQ(BufferVolume(sound), c.applied);
  sound->Release();
}
INSTANTIATE_TEST_SUITE_P(Caps, SoundCapTest,
                         ::testing::Values(CapCase{"no_caps", -100, 0, 0, -100},
                                           CapCase{"own_cap", -100, -2000, 0, -2000},
                                           CapCase{"global_cap", -100, 0, -3000, -3000},
                                           CapCase{"volume_below_both_caps", -4000, -2000, -3000, -4000},
                                           CapCase{"own_cap_below_the_global_cap", -100, -2000, -1000, -2000}),
                         test_support::ByName());

// A new sound joins the back of the device's list, so the first one made stays in front. The last
// Release takes a sound off that list.
TEST_F(SoundPlayback, NewSoundsStartAtTheGlobalCapAndGetIdsInOrder) {
  Device().SetMaxVolume(-700);
  DSSound* a = Counting(10);
  DSSound* b = Counting(10);
  EXPECT_EQ(BufferVolume(a), -700);
  EXPECT_EQ(b->id(), a->id() + 1);
  EXPECT_EQ(b->timer_id(), b->id() + 9000);
  EXPECT_EQ(Device().sounds().front(), a);
  a->Release();
  b->Release();
  EXPECT_TRUE(Device().sounds().empty());
}

// A fade runs in 100 steps. Here each step is -3000 / 100 = -30 and comes every 1000 / 100 = 10
// ms, so the clock moves one period at a time to see single steps: -30 after the first, -2970
// after 99.
TEST_F(SoundPlayback, FadeStepsEvenlyAndEndsExactlyOnTheTarget) {
  DSSound* sound = Counting(44100, DSBCAPS_CTRLVOLUME);
  sound->SetStopTimer(-3000, 1000);
  Advance(10);
  EXPECT_EQ(sound->volume(), -30);
  for (int step = 2; step <= 99; ++step) Advance(10);
  EXPECT_EQ(sound->volume(), -2970);
  Advance(10);
  EXPECT_EQ(sound->volume(), -3000);
  EXPECT_EQ(BufferVolume(sound), -3000);
  // The timer is gone: the volume stays where the fade left it.
  sound->SetVolume(-100);
  Advance(50);
  EXPECT_EQ(sound->volume(), -100);
  sound->Release();
}

// The step is -150 / 100 cut to -1, so 99 steps reach only -99 and the last one jumps the
// remaining 51 to the target. With the 10 ms minimum the fade takes 1000 ms, not the 200 asked
// for.
TEST_F(SoundPlayback, AFadeThatDoesNotDivideEvenlyLandsOnTheTargetAtTheLastStep) {
  DSSound* sound = Counting(100);
  sound->SetStopTimer(-150, 200);  // step -1, 2 ms asked (10 ms at the least)
  for (int step = 1; step <= 99; ++step) Advance(10);
  EXPECT_EQ(sound->volume(), -99);
  Advance(10);
  EXPECT_EQ(sound->volume(), -150);
  sound->Release();
}

// The extra reference keeps the sound alive after the automatic release, so its count can still be
// read. The last 3000 ms would show a second release if the timer went on running.
TEST_F(SoundPlayback, PlayAndReleaseDropsOneReferenceAfterTheEndAndStopsItsTimer) {
  DSSound* sound = Counting(4410);
  sound->AddRef();
  EXPECT_EQ(sound->PlayAndRelease(), DS_OK);
  Advance(1000);
  EXPECT_EQ(sound->references(), 2);  // still playing
  // Only mixing moves playback on; advancing the clock alone fires the timer but never ends the
  // sound. These 4410 frames are the whole sound.
  Mix(4410);
  Advance(1000);
  EXPECT_EQ(sound->references(), 1);
  Advance(3000);
  EXPECT_EQ(sound->references(), 1);
  sound->Release();
}

// The sound is destroyed with two references outstanding, so the pointer is dead after the tick
// and must not be released here.
TEST_F(SoundPlayback, PlayAndDeleteDestroysTheSoundOnceItEnded) {
  DSSound* sound = Counting(4410);
  sound->AddRef();  // whatever the count, the sound goes
  EXPECT_EQ(sound->PlayAndDelete(), DS_OK);
  Mix(5000);
  Advance(1000);
  EXPECT_TRUE(Device().sounds().empty());
  EXPECT_EQ(platform::test::LiveSoundBufferCount(), 0);
}

// Mixing 2500 frames of a 1000-frame loop makes two full rounds and 500 frames more, so the cursor
// stands at 500 * 4 = 2000 bytes. The left channel must restart from 0 at each wrap. A looping
// sound has no end, hence the infinite remaining time.
TEST_F(SoundPlayback, LoopingKeepsThePlayCursorInsideTheBuffer) {
  DSSound* sound = Counting(1000);
  ASSERT_EQ(sound->Play(DSBPLAY_LOOPING), DS_OK);
  std::vector<std::int16_t> out;
  Mix(2500, &out);
  DWORD cursor = 12345;
  sound->GetCurrentPosition(&cursor);
  EXPECT_EQ(cursor, 500u * 4);
  ASSERT_EQ(out.size(), 5000u);
  for (DWORD i = 0; i < 2500; ++i) ASSERT_EQ(out[2 * i], static_cast<std::int16_t>(i % 1000)) << i;
  EXPECT_EQ(sound->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  double seconds = 0;
  EXPECT_EQ(sound->GetRemainingTime(&seconds), DS_OK);
  EXPECT_EQ(seconds, std::numeric_limits<double>::infinity());
  sound->Release();
}

// A quarter of the 44100 frames leaves 0.75 s. Once the sound has run past its end it is stopped
// and reports its full length again, not zero.
TEST_F(SoundPlayback, RemainingTimeFollowsThePlayCursorOfASinglePlay) {
  DSSound* sound = Counting(44100);
  double seconds = 0;
  EXPECT_EQ(sound->GetLength(&seconds), DS_OK);
  EXPECT_DOUBLE_EQ(seconds, 1.0);
  ASSERT_EQ(sound->Play(0), DS_OK);
  Mix(11025);
  EXPECT_EQ(sound->GetRemainingTime(&seconds), DS_OK);
  EXPECT_DOUBLE_EQ(seconds, 0.75);
  Mix(44100);
  EXPECT_EQ(sound->GetStatus(), 0u);
  EXPECT_EQ(sound->GetRemainingTime(&seconds), DS_OK);
  EXPECT_DOUBLE_EQ(seconds, 1.0);
  sound->Release();
}

// Counting does not ask for DSBCAPS_GLOBALFOCUS. A single injected failure is used up by the first
// attempt, and the buffer from the second must lack the flag.
TEST_F(SoundPlayback, CreationRetriesOnceWithoutGlobalFocus) {
  platform::test::FailSoundBufferCreations(1, DSERR_CONTROLUNAVAIL);
  DSSound* sound = Counting(10);
  ASSERT_NE(sound, nullptr);
  DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
  sound->buffer()->GetCaps(&caps);
  EXPECT_EQ(caps.dwFlags & DSBCAPS_GLOBALFOCUS, 0u);
  sound->Release();

  // Two failures use up both attempts, so the error reaches the caller and no sound is left on the
  // list.
  platform::test::FailSoundBufferCreations(2, DSERR_CONTROLUNAVAIL);
  const WAVEFORMATEX format = sound_test::StereoPcm16();
  // A non-null marker, never dereferenced, to prove that a failed creation writes null to the
  // output.
  DSSound* none = reinterpret_cast<DSSound*>(1);
  EXPECT_EQ(Device().CreateBuffer(&none, 0, &format, nullptr, 400), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(Device().sounds().empty());
}

TEST_F(SoundPlayback, SetNameRefusesNull) {
  DSSound* sound = Counting(10);
  EXPECT_EQ(sound->SetName(nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(sound->name(), nullptr);
  EXPECT_EQ(sound->SetName(u"bell"), S_OK);
  EXPECT_EQ(*sound->name(), u"bell");
  sound->Release();
}

// Deferring empties the caller's vector and hands its reference to the fade-out list, which works
// in 100 ms ticks. The sound loops so that it can't end by itself.
TEST_F(SoundPlayback, FadeOutListFadesInTenStepsThenStopsAndReleases) {
  DSSound* sound = Counting(1000);
  sound->Play(DSBPLAY_LOOPING);
  std::vector<DSSound*> group{sound};
  tovrane::sound_fade_defer(group);
  EXPECT_TRUE(group.empty());
  EXPECT_EQ(tovrane::test::FadingSoundCount(), 1u);
  LONG previous = 0;
  int steps = 0;
  // The limit of 20 keeps a fade that never finishes from hanging the test.
  while (!Device().sounds().empty() && steps < 20) {
    Advance(100);
    ++steps;
    // The stopping tick destroys the sound, so the list is checked again before the pointer is
    // used.
    if (!Device().sounds().empty()) {
      EXPECT_LT(sound->volume(), previous);
      previous = sound->volume();
    }
  }
  EXPECT_EQ(steps, 11);  // ten quieter steps, then the tick that stops it
  EXPECT_EQ(previous, -8989);
  EXPECT_EQ(tovrane::test::FadingSoundCount(), 0u);
}

// The sound has already stopped when it is deferred. The deferring call still doesn't release it;
// the first tick does, without going through the fade.
TEST_F(SoundPlayback, ASoundThatEndedByItselfIsReleasedAtTheNextTick) {
  DSSound* sound = Counting(100);
  sound->Play(0);
  Mix(200);
  std::vector<DSSound*> group{sound};
  tovrane::sound_fade_defer(group);
  EXPECT_EQ(Device().sounds().size(), 1u);
  Advance(100);
  EXPECT_TRUE(Device().sounds().empty());
}

TEST_F(SoundPlayback, WhileClosingTheFadeOutListReleasesAtOnce) {
  DSSound* sound = Counting(1000);
  sound->Play(DSBPLAY_LOOPING);
  std::vector<DSSound*> group{sound};
  tovrane::SetSoundApplicationClosing(true);
  tovrane::sound_fade_defer(group);
  // Cleared again before the test ends, since the fixture's set-up doesn't reset it for later
  // tests.
  tovrane::SetSoundApplicationClosing(false);
  EXPECT_TRUE(Device().sounds().empty());
  EXPECT_EQ(tovrane::test::FadingSoundCount(), 0u);
}

// Initialize destroys the sound while it is still fading. The tick afterwards must cope with that,
// and nothing is released here because the pointer is already dead.
TEST_F(SoundPlayback, SoundsDestroyedWithTheDeviceAreForgottenByTheFadeOutList) {
  DSSound* sound = Counting(1000);
  sound->Play(DSBPLAY_LOOPING);
  std::vector<DSSound*> group{sound};
  tovrane::sound_fade_defer(group);
  ASSERT_EQ(DirectSound::Initialize(), DS_OK);
  Advance(100);
  EXPECT_EQ(tovrane::test::FadingSoundCount(), 0u);
}

// TouchMusicSound returns 1 only while the music sound is among the live ones. Moving it keeps the
// order of the others, repeating the call changes nothing, and no reference is taken.
TEST_F(SoundPlayback, TouchMusicSoundMovesTheMusicSoundToTheFront) {
  DSSound* a = Counting(10);
  DSSound* b = Counting(10);
  DSSound* m = Counting(10);
  DSSound* c = Counting(10);
  DSSound* d = Counting(10);
  tovrane::SetMusicSound(nullptr);
  EXPECT_EQ(tovrane::TouchMusicSound(), 0);
  EXPECT_EQ(Device().sounds(), (std::list<DSSound*>{a, b, m, c, d}));
  tovrane::SetMusicSound(m);
  EXPECT_EQ(tovrane::TouchMusicSound(), 1);
  EXPECT_EQ(Device().sounds(), (std::list<DSSound*>{m, a, b, c, d}));
  EXPECT_EQ(tovrane::TouchMusicSound(), 1);
  EXPECT_EQ(Device().sounds(), (std::list<DSSound*>{m, a, b, c, d}));
  EXPECT_EQ(m->references(), 1);
  m->Release();
  // The music sound is still set to m, which is now destroyed: being absent from the live list is
  // what gives 0.
  EXPECT_EQ(tovrane::TouchMusicSound(), 0);
  EXPECT_EQ(Device().sounds(), (std::list<DSSound*>{a, b, c, d}));
  tovrane::SetMusicSound(nullptr);
  for (DSSound* s : {a, b, c, d}) s->Release();
}

// The sound holds two references and is also the music sound; neither keeps it alive, and the
// music pointer left behind must not count as live.
TEST_F(SoundPlayback, ReinitialisingDestroysEverySoundWhateverItsReferences) {
  DSSound* sound = Counting(10);
  sound->AddRef();
  tovrane::SetMusicSound(sound);
  ASSERT_EQ(DirectSound::Initialize(), DS_OK);
  EXPECT_TRUE(Device().sounds().empty());
  EXPECT_EQ(platform::test::LiveSoundBufferCount(), 0);
  EXPECT_EQ(tovrane::TouchMusicSound(), 0);
  tovrane::SetMusicSound(nullptr);
}

// This is a plain TEST because the fixture's set-up insists on a working device. The failure
// switch is turned off at the end so that later tests get their device.
TEST(SoundWithoutDevice, NothingPlaysAndTheMusicWindowIsRefused) {
  platform::test::SetSoundDeviceFails(true);
  EXPECT_NE(DirectSound::Initialize(), DS_OK);
  EXPECT_EQ(DirectSound::Get(), nullptr);
  EXPECT_EQ(tovrane::DSSound_Play(u"none.wav", 0, 0, 1.0f), E_FAIL);
  EXPECT_EQ(tovrane::TouchMusicSound(), 0);
  EXPECT_EQ(tovrane::CreateMusicWindow(), nullptr);
  tovrane::DestroyMusicWindow();
  platform::test::SetSoundDeviceFails(false);
}

}  // namespace

namespace {

class SoundFiles : public sound_test::SoundEnvironment {
 protected:
  // Each byte of the path becomes one UTF-16 unit, which is right only for ASCII paths. The stream
  // is a temporary, so the file is flushed and closed before the path is returned.
  std::u16string Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = (dir_.path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::u16string(path.begin(), path.end());
  }
  test_support::TempDir dir_;
};

// DirectSound enumerations list the primary driver as an entry of its own, standing for the
// default device.
TEST_F(SoundFiles, TheFirstDeviceThatOpensIsReportedNeverThePrimaryDriver) {
  ASSERT_EQ(tovrane::SoundDevices().size(), 1u);
  EXPECT_NE(tovrane::SoundDevices()[0].driver_name, "Primary Sound Driver");
}

// The 882 bytes are 441 mono 16-bit frames, or 10 ms, so mixing 1000 frames passes the end and the
// next tick removes the sound. The caller gets no pointer, so the sound is fetched from the
// device's list.
TEST_F(SoundFiles, FireAndForgetPlaysOnceThenGoes) {
  const std::u16string path = Write("ping.wav", test_support::MakeWave(1, 44100, 16, std::vector<std::uint8_t>(882)));
  EXPECT_EQ(tovrane::DSSound_Play(path.c_str(), -600, 0, 1.0f), DS_OK);
  ASSERT_EQ(Device().sounds().size(), 1u);
  DSSound* sound = Device().sounds().front();
  EXPECT_EQ(sound->volume(), -600);
  EXPECT_EQ(sound->GetStatus(), DSBSTATUS_PLAYING);
  Mix(1000);
  Advance(1000);
  EXPECT_TRUE(Device().sounds().empty());
  EXPECT_NE(tovrane::DSSound_Play(u"/nonexistent/none.wav", 0, 0, 1.0f), DS_OK);
  EXPECT_TRUE(Device().sounds().empty());
}

// The MP3 decoder's block holds only what the codec announced; the rest of a larger buffer is
// silence, never bytes read past that block.
TEST_F(SoundFiles, ABufferLargerThanADecodedSoundIsSilentAfterIt) {
  const std::string fixture = std::string(ZERIN_TEST_DATA) + "/sound/tone440_mono.mp3";
  const std::u16string path(fixture.begin(), fixture.end());
  WAVEFORMATEX format{};
  BYTE* pcm = nullptr;
  // Decoding once beforehand tells where the sound ends and the silence must begin. The samples
  // are freed before the assertions, which could leave the test early.
  const DWORD decoded = tovrane::DecodeSoundFile(path.c_str(), &format, &pcm, 65536, 1.0f);
  tovrane::FreeSoundSamples(pcm);
  ASSERT_GT(decoded, 0u);
  // Without room after the decoded bytes the loop below would check nothing.
  ASSERT_LT(decoded, 65536u);
  DSSound* sound = nullptr;
  ASSERT_EQ(Device().CreateWaveBuffer(path.c_str(), &sound, 0, 65536, 1.0f), DS_OK);
  DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
  sound->buffer()->GetCaps(&caps);
  EXPECT_EQ(caps.dwBufferBytes, 65536u);
  void* region = nullptr;
  void* second = nullptr;
  DWORD bytes = 0, second_bytes = 0;
  // DSBLOCK_ENTIREBUFFER makes the byte count of 0 irrelevant, and a lock from offset 0 doesn't
  // wrap, so the first region covers the whole buffer.
  ASSERT_EQ(sound->buffer()->Lock(0, 0, &region, &bytes, &second, &second_bytes, DSBLOCK_ENTIREBUFFER), DS_OK);
  const auto* samples = static_cast<const std::int16_t*>(region);
  // Both bounds are byte counts, halved to index 16-bit samples.
  for (DWORD i = decoded / 2; i < bytes / 2; ++i) ASSERT_EQ(samples[i], 0) << i;
  sound->buffer()->Unlock(region, bytes, second, second_bytes);
  sound->Release();
}

}  // namespace
