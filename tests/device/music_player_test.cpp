// The music player: streaming an intro file and then its loop file through the 256 KB ring into
// the mixer's output without a gap or a repeated sample, looping, fades, volume and pause.
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/sound/music_player.h"
#include "device/sound/sound_object_list.h"
#include "device/sound/sound_volume.h"
#include "sound_playback_env.h"
#include "support/sound_fixtures.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

using sound_test::SoundEnvironment;
using tovrane::DSSound;

// An eighth of the 256 KB ring: 8192 frames * 4 bytes = 32 KB. Capture mixes at most this much
// before it waits for the stream thread.
constexpr DWORD kChunkFrames = 8192;  // 32 KB of 16-bit stereo

// Frames of a music fixture: the left channel counts frames, the right names the file.
std::vector<std::int16_t> MusicFrames(DWORD frames, std::int16_t marker) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  for (DWORD i = 0; i < frames; ++i) {
    // The mask keeps the counter within 0..32767, so frame 32768 reads 0 again. Neighbouring
    // frames still differ, which makes a dropped or repeated frame visible.
    out[2 * i] = static_cast<std::int16_t>(i & 0x7FFF);
    out[2 * i + 1] = marker;
  }
  return out;
}

class MusicPlayer : public SoundEnvironment {
 protected:
  void SetUp() override {
    SoundEnvironment::SetUp();
    // The tests wait for whole polls of the stream thread, so a 1 ms interval keeps them short.
    // TearDown puts 100 ms back.
    tovrane::test::SetMusicPollMilliseconds(1);
    music_ = tovrane::CreateMusicWindow();
    ASSERT_NE(music_, nullptr);
  }
  void TearDown() override {
    // The music window goes before the base class takes down the sound environment it plays
    // through.
    tovrane::DestroyMusicWindow();
    tovrane::test::SetMusicPollMilliseconds(100);
    SoundEnvironment::TearDown();
  }

  // Writes 16-bit stereo at 44100 Hz into the temporary folder. The returned path is widened char
  // by char, which relies on the path being ASCII.
  std::u16string WriteMusic(const char* name, const std::vector<std::int16_t>& frames) {
    const auto path = dir_.path() / name;
    std::vector<std::uint8_t> data(frames.size() * 2);
    std::memcpy(data.data(), frames.data(), data.size());
    const auto file = test_support::MakeWave(2, 44100, 16, data);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
  }

  // Waits until the stream thread completed `polls` more polls.
  static void WaitForPolls(unsigned polls) {
    // The target is relative to the count read now, so polls finished earlier do not count. A
    // failed ASSERT_TRUE leaves only this helper; the calling test goes on with the failure
    // recorded.
    const unsigned target = tovrane::test::MusicPollCount() + polls;
    ASSERT_TRUE(tovrane::test::WaitForMusicPolls(target, 10.0)) << tovrane::test::MusicPollCount();
  }

  // Modes as the tests use them: 0 plays once, 1 loops, 2 plays an intro and then its loop file.
  // The path is copied into path_ because the message carries a bare pointer; the member keeps the
  // text alive after the caller's temporary is gone.
  void Play(int mode, const std::u16string& path) {
    path_ = path;
    SendMessageW(music_, tovrane::kMusicPlay, static_cast<WPARAM>(mode), reinterpret_cast<LPARAM>(path_.c_str()));
    WaitForPolls(2);
  }

  // Mixes `frames` frames in ring-sized steps, letting the stream refill after each.
  static std::vector<std::int16_t> Capture(DWORD frames) {
    std::vector<std::int16_t> out;
    // The last step takes the remainder: 52200 frames are six chunks of 8192 and one of 3048.
    for (DWORD done = 0; done < frames; done += kChunkFrames) {
      platform::test::MixSound(std::min(kChunkFrames, frames - done), &out);
      WaitForPolls(2);
    }
    return out;
  }

  static DSSound* Music() { return tovrane::GetMusicSound(); }

  test_support::TempDir dir_;
  HWND music_ = nullptr;
  std::u16string path_;
};

// Compares frame by frame and names the first difference.
void ExpectSameFrames(const std::vector<std::int16_t>& actual, const std::vector<std::int16_t>& expected) {
  // The sizes must agree before the loop, which indexes both vectors by the length of the first.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); i += 2)
    ASSERT_TRUE(actual[i] == expected[i] && actual[i + 1] == expected[i + 1])
        << "frame " << i / 2 << ": " << actual[i] << "/" << actual[i + 1] << " instead of " << expected[i] << "/"
        << expected[i + 1];
}

struct IntroLoopCase {
  const char* name;
  DWORD intro_frames;
  DWORD loop_frames;
};
class MusicIntroThenLoop : public MusicPlayer, public ::testing::WithParamInterface<IntroLoopCase> {};

TEST_P(MusicIntroThenLoop, LoopFileFollowsTheIntroAndItselfWithoutGapOrRepeat) {
  const auto intro = MusicFrames(GetParam().intro_frames, 1);
  const auto loop = MusicFrames(GetParam().loop_frames, 2);
  const std::u16string path = WriteMusic("bgm05a.wav", intro);
  // The path of this second file is not handed to the player. It has to be found from the intro's
  // name, bgm05a.wav leading to bgm05b.wav.
  WriteMusic("bgm05b.wav", loop);
  Play(2, path);
  ASSERT_NE(Music(), nullptr);
  std::vector<std::int16_t> expected = intro;
  // Two rounds of the loop cover both seams: intro to loop, and loop to itself.
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), loop.begin(), loop.end());
  ExpectSameFrames(Capture(static_cast<DWORD>(expected.size() / 2)), expected);
}

// At 4 bytes a frame, 51200 frames (200 KB) fit in the 256 KB ring and 153600 (600 KB) do not. In
// the last case the intro of 65536 frames fills the ring exactly, and both rounds of the
// 4000-frame loop, 8000 frames, fit within one 8192-frame chunk.
INSTANTIATE_TEST_SUITE_P(Sizes, MusicIntroThenLoop,
                         ::testing::Values(IntroLoopCase{"intro_in_the_first_buffer", 51200, 25600},  // 200 KB intro
                                           IntroLoopCase{"intro_streamed", 153600, 76800},             // 600 KB intro
                                           IntroLoopCase{"loop_shorter_than_a_refill", 65536, 4000}),
                         test_support::ByName());

// No bgm07b.wav is written, so mode 2 has to fall back to repeating the intro: 30000 + 30000 +
// 1000 = 61000 frames cover two seams.
TEST_F(MusicPlayer, WithoutItsLoopFileTheIntroLoops) {
  const auto intro = MusicFrames(30000, 1);
  Play(2, WriteMusic("bgm07a.wav", intro));
  std::vector<std::int16_t> expected = intro;
  expected.insert(expected.end(), intro.begin(), intro.end());
  expected.insert(expected.end(), intro.begin(), intro.begin() + 2 * 1000);
  ExpectSameFrames(Capture(61000), expected);
}

TEST_F(MusicPlayer, ALongPieceWrapsToTheStartOfItsData) {
  const auto piece = MusicFrames(262144, 3);  // 1 MB
  Play(1, WriteMusic("bgm01a.wav", piece));
  std::vector<std::int16_t> expected = piece;
  // 40000 frames past the seam, hence the capture of 262144 + 40000 = 302144.
  expected.insert(expected.end(), piece.begin(), piece.begin() + 2 * 40000);
  ExpectSameFrames(Capture(302144), expected);
}

TEST_F(MusicPlayer, AShortPiecePlayedOnceStopsAtItsEnd) {
  const auto piece = MusicFrames(51200, 4);
  Play(0, WriteMusic("bgm02a.wav", piece));
  EXPECT_EQ(Music()->GetStatus(), DSBSTATUS_PLAYING);
  auto expected = piece;
  // The 1000 extra frames must be silence; replayed or stale data would show there.
  expected.resize(expected.size() + 2 * 1000, 0);
  ExpectSameFrames(Capture(52200), expected);
  EXPECT_EQ(Music()->GetStatus(), 0u);
  // The buffer has run out, yet the player still counts as playing: the two states are separate.
  EXPECT_TRUE(tovrane::test::MusicPlaying());
}

TEST_F(MusicPlayer, AShortLoopLoopsItsOneBuffer) {
  Play(1, WriteMusic("bgm03a.wav", MusicFrames(51200, 5)));
  EXPECT_EQ(Music()->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
  Music()->buffer()->GetCaps(&caps);
  // The buffer is as large as the data, 204800 bytes, not the 256 KB of the ring. That lets
  // DirectSound's own looping repeat it without a seam.
  EXPECT_EQ(caps.dwBufferBytes, 51200u * 4);
}

TEST_F(MusicPlayer, TheSamePieceIsIgnoredWhilePlayingAndRestartsAfterAStop) {
  const std::u16string path = WriteMusic("bgm04a.wav", MusicFrames(20000, 6));
  Play(1, path);
  DSSound* first = Music();
  Capture(5000);
  // Sent directly, without Play's wait. Nothing is mixed before the cursor is read, so it must
  // still stand at 5000 * 4 = 20000 bytes; a restart would have moved it.
  SendMessageW(music_, tovrane::kMusicPlay, 1, reinterpret_cast<LPARAM>(path.c_str()));
  EXPECT_EQ(Music(), first);
  DWORD cursor = 0;
  first->GetCurrentPosition(&cursor);
  EXPECT_EQ(cursor, 5000u * 4);
  SendMessageW(music_, tovrane::kMusicStop, 0, 0);
  EXPECT_FALSE(tovrane::test::MusicPlaying());
  EXPECT_EQ(Music(), nullptr);
  EXPECT_TRUE(Device().sounds().empty());
  Play(1, path);
  EXPECT_NE(Music(), nullptr);
  EXPECT_TRUE(tovrane::test::MusicPlaying());
}

TEST_F(MusicPlayer, FadeTakesTwentyTicksAndEndsOnTheTarget) {
  Play(1, WriteMusic("bgm06a.wav", MusicFrames(20000, 7)));
  // 1000 ms in 20 ticks makes one tick 50 ms and one step 10000 / 20 = 500. The volume is
  // therefore 9500 after the first tick, 10000 - 19 * 500 = 500 after the nineteenth and 0 after
  // the twentieth.
  EXPECT_NE(tovrane::MusicFade(1000, 0), 0u);
  Advance(50);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 9500);
  for (int tick = 2; tick <= 19; ++tick) Advance(50);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 500);
  Advance(50);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 0);
  // -10000 is DirectSound's lowest volume, in hundredths of a decibel.
  EXPECT_EQ(Music()->volume(), -10000);
  SendMessageW(music_, tovrane::kMusicVolume, 3000, 0);
  Advance(200);
  EXPECT_EQ(tovrane::test::MusicCurrentVolume(), 3000);
}

TEST_F(MusicPlayer, TheMasterLevelCapsTheVolumeApplied) {
  Play(1, WriteMusic("bgm08a.wav", MusicFrames(20000, 8)));
  tovrane::SetMusicMasterLevel(5000);
  SendMessageW(music_, tovrane::kMusicVolume, 8000, 0);
  // The lower of the two levels applies: min(8000, 5000) / 10000 = 0.5. Multiplying them would
  // give 0.4.
  EXPECT_EQ(Music()->volume(), tovrane::GainToVolume(0.5));
  tovrane::SetMusicMasterLevel(10000);
}

TEST_F(MusicPlayer, PausedMusicStopsItsBufferAndReportsNoElapsedTime) {
  Play(1, WriteMusic("bgm09a.wav", MusicFrames(20000, 9)));
  Advance(300);
  EXPECT_EQ(SendMessageW(music_, tovrane::kMusicElapsed, 0, 0), 300);
  EXPECT_EQ(tovrane::MusicPause(TRUE), 0);
  EXPECT_EQ(Music()->GetStatus(), 0u);
  // While paused the answer is 0, not the 300 ms reached before.
  EXPECT_EQ(SendMessageW(music_, tovrane::kMusicElapsed, 0, 0), 0);
  tovrane::MusicPause(FALSE);
  EXPECT_EQ(Music()->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(MusicPlayer, APieceRequestedWhilePausedStartsOnResumeAtTheVolumeSetMeanwhile) {
  tovrane::MusicPause(TRUE);
  Play(1, WriteMusic("bgm11a.wav", MusicFrames(20000, 11)));
  // The sound already exists during the pause but is not started. The volume message that follows
  // must take effect by the time it resumes.
  EXPECT_EQ(Music()->GetStatus(), 0u);
  SendMessageW(music_, tovrane::kMusicVolume, 5000, 0);
  tovrane::MusicPause(FALSE);
  EXPECT_EQ(Music()->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(Music()->volume(), tovrane::GainToVolume(0.5));
}

TEST_F(MusicPlayer, AMissingFileEndsTheStreamAtOnce) {
  const std::u16string path = u"/nonexistent/bgm99a.wav";
  // Sent without Play, so the test does not wait for polls of a stream that has nothing to read.
  SendMessageW(music_, tovrane::kMusicPlay, 1, reinterpret_cast<LPARAM>(path.c_str()));
  SendMessageW(music_, tovrane::kMusicStop, 0, 0);
  EXPECT_EQ(Music(), nullptr);
  EXPECT_FALSE(tovrane::test::MusicPlaying());
}

TEST_F(MusicPlayer, ReinitialisingTheDeviceStopsTheStreamFirst) {
  // 100000 frames are 400000 bytes, more than the ring holds, so the stream still has data to
  // deliver when the device is initialised again.
  Play(1, WriteMusic("bgm10a.wav", MusicFrames(100000, 10)));
  ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
  EXPECT_FALSE(tovrane::test::MusicPlaying());
  EXPECT_EQ(Music(), nullptr);
}

}  // namespace
