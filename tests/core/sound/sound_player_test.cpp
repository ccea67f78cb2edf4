// The sound player with the mixer in manual mode: what plays nothing, voices by "*", two
// instances above gain 1, the cache's eviction and retries, and voice lines from the table.
#include "core/sound/sound_player.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "core/scene/core.h"
#include "core/sound/buffer_cache.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/clock.h"
#include "platform/sound/dsound.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"
#include "support/test_names.h"
#include "tlib/files/file_names.h"

namespace {

using tovrane::sound::voice_t;

// Runs the sound player against real wave files and voice tables that the tests write into a
// program folder. A request goes from a name to a file, through the buffer cache to a decoded
// buffer, and from there to playing instances that the caller collects. Voice requests first pass
// through the records of btVoice.dat, which choose the name. The cache, the settings, the channel
// levels and the loaded table are shared by the whole process, so the fixture resets them around
// the tests. The last tests check the volume arithmetic and the record layout directly.
std::string Wave(const int frames = 441) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(frames) * 2);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  const auto file = test_support::MakeWave(1, 44100, 16, data);
  return std::string(file.begin(), file.end());
}

class SoundPlayerTest : public test_support::ProgramFolderTest {
 protected:
  // The cache outlives a test, so it is emptied here as well: a buffer left under the same name
  // would hide the file this test writes.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    sound_ = std::make_unique<test_support::SoundDevice>();
    ASSERT_EQ(sound_->result(), DS_OK);
    tovrane::sound::empty_buffer_cache();
  }
  // Instances are released first, while the device still exists, and the device goes last but for
  // the folder. Unloading the voice table lets the next test load its own btVoice.dat, and the
  // levels are computed again because they derive from the settings just reset.
  void TearDown() override {
    for (tovrane::DSSound* sound : instances_) sound->Release();
    tovrane::sound::empty_buffer_cache();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::sound::voiceinf_t>());
    tovrane::Settings() = {};
    tovrane::ComputeChannelLevels();
    sound_.reset();
    ProgramFolderTest::TearDown();
  }

  void Effect(const std::string& name, const int frames = 441) { WriteLoose("sound/" + name + ".wav", Wave(frames)); }
  // Voices are found in the language's folder first, then beside the program.
  void Voice(const std::string& name) { WriteLoose("voice/" + name + ".wav", Wave()); }

  // Time moves when a test advances it, which makes the cache's order of use repeatable.
  platform::test::ManualClock clock_;
  std::unique_ptr<test_support::SoundDevice> sound_;
  // play appends the instances it starts; the fixture owns them and releases them in TearDown.
  std::vector<tovrane::DSSound*> instances_;
};

TEST_F(SoundPlayerTest, NothingPlaysWithoutVolumeOrName) {
  Effect("click");
  EXPECT_EQ(tovrane::sound::play(u"click", 0.0f, 0.0f, &instances_), nullptr);
  EXPECT_EQ(tovrane::sound::play(u"", 1.0f, 0.0f, &instances_), nullptr);
  EXPECT_EQ(tovrane::sound::play(u"missing", 1.0f, 0.0f, &instances_), nullptr);
  EXPECT_TRUE(instances_.empty());
  const auto played = tovrane::sound::play(u"click", 1.0f, 0.0f, &instances_);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->kind, tovrane::sound::kEffectKind);
  EXPECT_EQ(instances_.size(), 1u);
  // 441 frames at 44100 per second last 0.01 seconds.
  EXPECT_NEAR(played->duration, 0.01, 1e-9);
}

TEST_F(SoundPlayerTest, AMutedEffectChannelPlaysNothing) {
  Effect("click");
  tovrane::Settings().SoundMute = 1;
  // The mute setting takes effect through the computed channel levels, so they must be refreshed
  // after it changes.
  tovrane::ComputeChannelLevels();
  EXPECT_EQ(tovrane::sound::play(u"click", 1.0f, 0.0f, &instances_), nullptr);
  EXPECT_TRUE(instances_.empty());
}

TEST_F(SoundPlayerTest, VoicePowerDoublesTheDecodeGain) {
  const std::vector<std::uint8_t> quiet = {0xE8, 0x03, 0xE8, 0x03};  // two samples of 1000
  const auto file = test_support::MakeWave(1, 44100, 16, quiet);
  WriteLoose("voice/loud.wav", std::string(file.begin(), file.end()));
  const auto plain = tovrane::sound::get_buffer(tovrane::sound::kVoiceKind, u"loud", 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(reinterpret_cast<const std::int16_t*>(plain->data)[0], 1000);
  // The gain is applied while decoding, so a cached buffer would keep the old one; emptying the
  // cache forces a new decode with VoicePower on, and 1000 becomes 2000.
  tovrane::sound::empty_buffer_cache();
  tovrane::Settings().VoicePower = 1;
  const auto powered = tovrane::sound::get_buffer(tovrane::sound::kVoiceKind, u"loud", 0);
  ASSERT_NE(powered, nullptr);
  EXPECT_EQ(reinterpret_cast<const std::int16_t*>(powered->data)[0], 2000);
  tovrane::sound::empty_buffer_cache();
  const auto effect = tovrane::sound::get_buffer(tovrane::sound::kEffectKind, u"loud", 0);  // no such effect file
  EXPECT_EQ(effect, nullptr);
}

TEST_F(SoundPlayerTest, AStarPlaysAndCachesTheVoice) {
  Voice("abc");
  const auto played = tovrane::sound::play(u"*abc", 1.0f, 0.0f, &instances_);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->kind, tovrane::sound::kVoiceKind);
  // The star selects the voice kind and is not part of the cached name, so the lookup below by
  // "abc" finds the same buffer.
  EXPECT_EQ(played->name, u"abc");
  EXPECT_EQ(tovrane::sound::get_buffer(tovrane::sound::kVoiceKind, u"abc", 0), played);
  EXPECT_EQ(instances_.front()->kind, tovrane::sound::kVoiceKind);
}

TEST_F(SoundPlayerTest, AGainAboveOneStartsTwoInstances) {
  Effect("boom");
  ASSERT_NE(tovrane::sound::play(u"boom", 1.5f, 0.5f, &instances_), nullptr);
  EXPECT_EQ(instances_.size(), 2u);
  EXPECT_EQ(instances_[0]->volume(), 0);  // full channel, amplitude clamped to 1
  LONG pan = 0;
  instances_[0]->buffer()->GetPan(&pan);
  EXPECT_EQ(pan, 999);  // trunc(-3320 log10(0.5))
}

TEST_F(SoundPlayerTest, TheLeastRecentlyUsedEntryGoesPastOneHundredTwentyEight) {
  for (int i = 0; i < 130; ++i) Effect("s" + std::to_string(i), 8);
  for (int i = 0; i < 128; ++i) {
    // Each entry gets its own millisecond, so that no two share a time of last use and the oldest
    // is unambiguous.
    clock_.AdvanceMilliseconds(1);
    ASSERT_NE(tovrane::sound::get_buffer(1, u"s" + std::u16string(Wide(std::to_string(i))), 0), nullptr);
  }
  clock_.AdvanceMilliseconds(1);
  const auto first = tovrane::sound::get_buffer(1, u"s0", 0);  // used again: now the newest
  EXPECT_EQ(tovrane::sound::buffer_cache_size(), 128u);
  clock_.AdvanceMilliseconds(1);
  // The cache is full and s0 was just used, so s1 is now the oldest and makes room for s128; s129
  // below pushes out s2 in the same way.
  tovrane::sound::get_buffer(1, u"s128", 0);
  EXPECT_EQ(tovrane::sound::buffer_cache_size(), 128u);
  clock_.AdvanceMilliseconds(1);
  tovrane::sound::get_buffer(1, u"s129", 0);
  EXPECT_EQ(tovrane::sound::buffer_cache_size(), 128u);
  // s1 and s2 went; s0 stayed cached (the same buffer comes back).
  EXPECT_EQ(tovrane::sound::get_buffer(1, u"s0", 0), first);
  const auto again = tovrane::sound::get_buffer(1, u"s3", 0);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(tovrane::sound::buffer_cache_size(), 128u);  // s3 was still cached
}

TEST_F(SoundPlayerTest, AFailedDecodeIsRetriedAndTheSettingsMessageDecodesAgain) {
  // The file does not exist yet, so decoding fails. The entry left behind must not block a later
  // request, which finds the file once it is written.
  EXPECT_EQ(tovrane::sound::get_buffer(1, u"late", 0), nullptr);
  EXPECT_FALSE(tovrane::sound::buffer_cache_is_empty());  // the empty entry stays
  Effect("late");
  const auto decoded = tovrane::sound::get_buffer(1, u"late", 0);
  ASSERT_NE(decoded, nullptr);
  const auto core = tovrane::pre_shared::make<tovrane::core::core_t>();
  // Handling this message empties the cache, so the next request decodes the file into a new
  // buffer.
  core->message(nullptr, 0x416, 0);
  EXPECT_TRUE(tovrane::sound::buffer_cache_is_empty());
  const auto redecoded = tovrane::sound::get_buffer(1, u"late", 0);
  ASSERT_NE(redecoded, nullptr);
  EXPECT_NE(redecoded, decoded);
}

// A voice record: key, priority, flags, three names and the volume percent.
test_support::FldRecord VoiceRecord(const std::uint32_t key, const std::int16_t priority, const std::u16string& one,
                                    const std::u16string& two, const std::u16string& three,
                                    const std::int16_t percent = 100) {
  // The 80 bytes hold the names at offsets 8, 32 and 56, two bytes a character, with the percent
  // at 30 between the first two. put checks no length: a first name of 12 characters would
  // overwrite the percent, so 11 is its limit.
  test_support::FldRecord record(80);
  record.Set(0, key).Set(4, priority).Set(30, percent);
  const auto put = [&record](const std::size_t offset, const std::u16string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) record.Set(offset + 2 * i, name[i]);
  };
  put(8, one);
  put(32, two);
  put(56, three);
  return record;
}

TEST_F(SoundPlayerTest, AVoiceWithThreeNamesPlaysTheThirdAboutTwoTimesInThree) {
  test_support::FldFile file;
  file.record_size = 80;
  // The top byte of a key is the speaker and the low part the voice id. Id 0 holds the speaker's
  // own priority, here 5 for speaker 1.
  file.Add(VoiceRecord(0x01000000, 5, u"base", u"", u""));
  file.Add(VoiceRecord(0x01000007, 0, u"one", u"two", u"three"));
  WriteLoose("data/btVoice.dat", file.Bytes());
  for (const char* name : {"one", "two", "three"}) Voice(name);
  // A fixed seed makes the 300 draws repeatable. About 200 thirds are expected, and the bounds
  // below leave 30 on either side.
  tovrane::core::test::SeedVoiceShuffle(12345);
  int thirds = 0;
  for (int round = 0; round < 300; ++round) {
    const auto played = tovrane::sound::play_voice({voice_t{7, 0, 1}}, 1.0f, 0.0f);
    ASSERT_NE(played.buffer, nullptr);
    EXPECT_EQ(played.id, 7u);
    EXPECT_EQ(played.speaker, 1u);
    thirds += played.buffer->name == u"three" ? 1 : 0;
  }
  EXPECT_GT(thirds, 170);
  EXPECT_LT(thirds, 230);
}

TEST_F(SoundPlayerTest, SeveralRequestsPlayTheSpeakerWithTheLowestPriority) {
  test_support::FldFile file;
  file.record_size = 80;
  file.Add(VoiceRecord(0x01000000, 9, u"", u"", u""));
  file.Add(VoiceRecord(0x02000000, 2, u"", u"", u""));
  file.Add(VoiceRecord(0x01000003, 0, u"high", u"", u""));
  file.Add(VoiceRecord(0x02000003, 0, u"low", u"", u""));
  WriteLoose("data/btVoice.dat", file.Bytes());
  Voice("high");
  Voice("low");
  // Speaker 2 has priority 2 against 9 for speaker 1, and the lower number wins. The records of id
  // 3 both carry priority 0, so the speakers' own records decide.
  const auto played = tovrane::sound::play_voice({voice_t{3, 0, 1}, voice_t{3, 0, 2}, voice_t{4, 0, 2}}, 1.0f, 0.0f);
  ASSERT_NE(played.buffer, nullptr);
  EXPECT_EQ(played.buffer->name, u"low");
  EXPECT_EQ(played.speaker, 2u);
  EXPECT_EQ(tovrane::sound::play_voice({}, 1.0f, 0.0f).buffer, nullptr);
  EXPECT_EQ(tovrane::sound::play_voice({voice_t{0, 0, 1}}, 1.0f, 0.0f).buffer, nullptr);
}

TEST_F(SoundPlayerTest, ASingleRequestThatPlaysNothingAnswersEmpty) {
  test_support::FldFile file;
  file.record_size = 80;
  file.Add(VoiceRecord(0x01000005, 0, u"unrecorded", u"", u""));  // no such voice file
  WriteLoose("data/btVoice.dat", file.Bytes());
  // The record exists but its file does not, so the answer is cleared completely instead of
  // echoing id 5 and speaker 1.
  const auto played = tovrane::sound::play_voice({voice_t{5, 0, 1}}, 1.0f, 0.0f);
  EXPECT_EQ(played.buffer, nullptr);
  EXPECT_EQ(played.id, 0u);
  EXPECT_EQ(played.variant, 0u);
  EXPECT_EQ(played.speaker, 0u);
}

// Under ThreadSanitizer: the table is built and read under the cache lock that its clearing takes.
TEST_F(SoundPlayerTest, TheSpeakerPriorityTableMayBeBuiltWhileAnotherThreadEmptiesTheCache) {
  test_support::FldFile file;
  file.record_size = 80;
  file.Add(VoiceRecord(0x01000000, 9, u"", u"", u""));
  file.Add(VoiceRecord(0x02000000, 2, u"", u"", u""));
  WriteLoose("data/btVoice.dat", file.Bytes());
  ASSERT_EQ(tovrane::sound::speaker_priority(2), 2);  // the master table is loaded here, once
  std::thread emptier([] {
    for (int round = 0; round < 500; ++round) tovrane::sound::empty_buffer_cache();
  });
  for (int round = 0; round < 500; ++round) {
    // These checks are EXPECT, not ASSERT: an early return would destroy the thread before join,
    // which ends the program.
    EXPECT_EQ(tovrane::sound::speaker_priority(1), 9);
    // Speaker 3 has no record, and its priority reads as 0.
    EXPECT_EQ(tovrane::sound::speaker_priority(3), 0);
  }
  emptier.join();
}

struct pan_case_t {
  std::string name;
  float pan;
  LONG expected;  // the instance's DirectSound pan
};

// Combines the player fixture with a table parameter, so each row runs with its own device and an
// emptied cache.
class PanOfOutsideValues : public SoundPlayerTest, public ::testing::WithParamInterface<pan_case_t> {};

TEST_P(PanOfOutsideValues, GiveADefinedPan) {
  Effect("click");
  ASSERT_NE(tovrane::sound::play(u"click", 1.0f, GetParam().pan, &instances_), nullptr);
  // A gain of 1 starts a single instance, unlike the 1.5 tested above.
  ASSERT_EQ(instances_.size(), 1u);
  LONG pan = 0;  // stays centred when the instance has no pan control
  instances_[0]->buffer()->GetPan(&pan);
  EXPECT_EQ(pan, GetParam().expected);
}

// Half left mirrors half right, at -999. Almost right would give about 22990 by the logarithm and
// is held at 10000, as are the huge and infinite values; NaN ends in the centre.
INSTANTIATE_TEST_SUITE_P(
    Table, PanOfOutsideValues,
    ::testing::Values(pan_case_t{"tiny", 1e-30f, 0}, pan_case_t{"minus tiny", -1e-30f, 0},
                      pan_case_t{"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
                      pan_case_t{"infinite", std::numeric_limits<float>::infinity(), 10000},
                      pan_case_t{"minus infinite", -std::numeric_limits<float>::infinity(), -10000},
                      pan_case_t{"huge", 1e30f, 10000}, pan_case_t{"minus huge", -1e30f, -10000},
                      pan_case_t{"almost right", 0.9999999f, 10000}, pan_case_t{"half left", -0.5f, -999}),
    test_support::ByName());

// The result is the old volume plus 3320 log10 of the gain, kept between -10000 and 0. Doubling 0
// would give 999 and stays at 0, while -10000 remains silent although the sum would be about
// -9001.
TEST(VolumeToGain, RescalesWithinTheDirectSoundRange) {
  EXPECT_EQ(tovrane::sound::volume_to_gain(-10000, 2.0f), -10000);
  EXPECT_EQ(tovrane::sound::volume_to_gain(0, 0.5f), -999);
  EXPECT_EQ(tovrane::sound::volume_to_gain(0, 2.0f), 0);
  EXPECT_EQ(tovrane::sound::volume_to_gain(-3320, 1.0f), -3320);
  EXPECT_EQ(tovrane::sound::volume_to_gain(-3320, 0.1f), -6639);  // truncated toward zero
}

// The first name fills 11 characters, bytes 8 to 29, right up to the percent field. The third
// fills 12, bytes 56 to 79, up to the end of the record, so reading must stop by count and not run
// on in search of a zero.
TEST(VoiceRecords, NamesEndAtTheirFieldWithoutATerminator) {
  tovrane::sound::voiceinf_t record{};
  for (std::size_t i = 0; i < 11; ++i) record.set_field<char16_t>(8 + 2 * i, u'a');
  record.set_field<char16_t>(30, u'\0');
  for (std::size_t i = 0; i < 12; ++i) record.set_field<char16_t>(56 + 2 * i, u'c');
  EXPECT_EQ(record.name(1), std::u16string(11, u'a'));
  EXPECT_EQ(record.name(2), u"");
  EXPECT_EQ(record.name(3), std::u16string(12, u'c'));
}

}  // namespace
