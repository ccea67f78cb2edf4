// Voice lines on a hand-driven clock: scheduled lines wait while their unit talks, immediate
// ones interrupt, replies follow their lines, kinds 33 and 34 add their sound, nothing plays
// with the voice level at 0, and the speaker leaves its core when its queues are done.
#include "battle/presentation/voice/speak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "core/scene/core.h"
#include "core/sound/buffer_cache.h"
#include "core/sound/voice_table.h"
#include "platform/kernel/clock.h"
#include "presentation_rig/rig.h"
#include "support/fld_writer.h"
#include "support/manual_clock_start.h"
#include "support/program_folder.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"
#include "tlib/sys/clock.h"

namespace {

using tovrane::gameid::UNIT_ID;
using tovrane::sound::voice_t;
namespace ui = tovrane::Interface;

// Drives spoken lines through a real core while a manual clock decides when a unit has finished
// talking. A call to speak may ask for sound at once or leave lines in a queue; queued lines are
// taken up when the scene runs a frame, so the tests move the clock and step the rig in turn. The
// rig records each request, and Asked turns that record into short texts to compare. The voice
// table, buffers, settings and speaker priorities are shared by the program and are cleared around
// each test.
constexpr std::int32_t scheduled = 20, later = 21, immediate = 3, fanfare = 33;

test_support::FldRecord SpokenLine(const std::uint32_t unit, const std::uint32_t kind, const std::u16string& name) {
  test_support::FldRecord record(80);
  // The first field packs the unit into the top byte and the kind below it: unit 1 with kind 20
  // gives 0x01000014. The name is UTF-16 from offset 8, so 11 characters reach up to the value at
  // offset 30 and a longer name would overwrite it.
  record.Set(0, kind | unit << 24).Set(30, std::int16_t{100});
  for (std::size_t i = 0; i < name.size(); ++i) record.Set(8 + 2 * i, name[i]);
  return record;
}

class SpeakTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    sound_ = std::make_unique<test_support::SoundDevice>();
    ASSERT_EQ(sound_->result(), DS_OK);
    tovrane::sound::empty_buffer_cache();
    // An earlier test of this program may have loaded another voice table: this one is read anew.
    tovrane::fld_t_unload(tovrane::master_table<tovrane::sound::voiceinf_t>());
    // Busy times are asked for by unit, without a core, so a new rig alone does not promise fresh
    // ones. The clock starts later than earlier readings, which keeps times from a previous test
    // in the past.
    test_support::AdvancePastEveryReading(clock_);
    test_support::FldFile table;
    table.record_size = 80;
    // 882 bytes of 16-bit mono at 44100 Hz are 441 samples, or 10 ms. The quarter second for which
    // the tests expect a unit to be busy is much longer than the sound itself.
    std::vector<std::uint8_t> samples(882);
    const auto wave = test_support::MakeWave(1, 44100, 16, samples);
    for (const std::uint32_t unit : {1u, 2u}) {
      for (const std::int32_t kind : {scheduled, later, immediate, fanfare}) {
        const std::string name = "u" + std::to_string(unit) + "k" + std::to_string(kind);
        table.Add(SpokenLine(unit, static_cast<std::uint32_t>(kind), std::u16string(name.begin(), name.end())));
        WriteLoose("voice/" + name + ".wav", std::string(wave.begin(), wave.end()));
      }
    }
    WriteLoose("data/btVoice.dat", table.Bytes());
    rig_ = std::make_unique<presentation_rig::rig_t>();
    core_ = &rig_->core();
  }
  void TearDown() override {
    rig_.reset();
    tovrane::sound::empty_buffer_cache();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::sound::voiceinf_t>());
    tovrane::sound::clear_speaker_priorities();
    tovrane::Settings() = {};
    // Channel levels are computed from the settings and do not follow them by themselves. Without
    // this call a test that set the voice volume to 0 would leave the next one silent.
    tovrane::ComputeChannelLevels();
    sound_.reset();
    ProgramFolderTest::TearDown();
  }

  static voice_t Line(const std::int32_t unit, const std::int32_t kind) {
    return {static_cast<std::uint32_t>(kind), 0, static_cast<std::uint32_t>(unit)};
  }
  // The voice kinds asked of the sound player so far, in order ("" for named sounds).
  std::vector<std::string> Asked() const {
    std::vector<std::string> asked;
    for (const auto& play : rig_->sounds.plays) {
      if (play.voices.empty()) {
        asked.emplace_back(play.name.begin(), play.name.end());
      } else {
        asked.push_back(std::to_string(play.voices.front().speaker) + ":" + std::to_string(play.voices.front().id));
      }
    }
    return asked;
  }
  double Now() const { return GetHighResolutionTime(); }
  // `ms` of the clock, then one frame of the scene.
  void Pass(const int ms) {
    // The clock has to move before the frame, because the frame compares the time with the unit's
    // busy time. In the other order a line due now would come one step late.
    clock_.AdvanceMilliseconds(ms);
    rig_->step(ms / 1000.0);
  }
  bool SpeakerListed() const {
    for (const auto& node : core_->holder_list())
      if (dynamic_cast<ui::speak_t*>(node.get()) != nullptr) return true;
    return false;
  }

  platform::test::ManualClock clock_;
  std::unique_ptr<test_support::SoundDevice> sound_;
  std::unique_ptr<presentation_rig::rig_t> rig_;
  tovrane::core::core_t* core_ = nullptr;
};

TEST_F(SpeakTest, TwoScheduledLinesOfOneUnitArePlayedAQuarterSecondApart) {
  ui::speak(*core_, Line(1, scheduled), {});
  ui::speak(*core_, Line(1, later), {});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20"}));
  // The first line is asked for within speak itself, before any frame. The second waits: after 200
  // ms nothing new is heard, and after 250 ms, exactly at the busy time, it plays.
  EXPECT_DOUBLE_EQ(ui::voice_busy_time(UNIT_ID{1}), Now() + 0.25);
  Pass(200);
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_TRUE(SpeakerListed());
  Pass(50);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20", "1:21"}));
  EXPECT_FALSE(SpeakerListed());  // its last queue is done
}

TEST_F(SpeakTest, AnImmediateLineInterruptsAndMovesTheBusyTime) {
  ui::speak(*core_, Line(1, scheduled), {});
  clock_.AdvanceMilliseconds(100);
  ui::speak(*core_, Line(1, immediate), {});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20", "1:3"}));
  // The interruption comes 100 ms in, and the busy time is counted afresh from there: 0.35 s after
  // the first line began, not 0.5 s as it would be if the two were added.
  EXPECT_DOUBLE_EQ(ui::voice_busy_time(UNIT_ID{1}), Now() + 0.25);
}

TEST_F(SpeakTest, KindThirtyThreeAddsItsSound) {
  ui::speak(*core_, Line(2, fanfare), {});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"2:33", "sc025"}));
}

TEST_F(SpeakTest, AScheduledReplyWaitsForTheLineAndAnImmediateOneComesAtOnce) {
  // The reply names the kind it answers, the unit that replies and the kind that unit speaks. Unit
  // 2 is marked busy until unit 1 is done, which keeps its reply from overlapping the line.
  ui::speak(*core_, Line(1, scheduled), {{scheduled, UNIT_ID{2}, later}});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20"}));
  EXPECT_DOUBLE_EQ(ui::voice_busy_time(UNIT_ID{2}), ui::voice_busy_time(UNIT_ID{1}));
  Pass(240);
  EXPECT_EQ(Asked().size(), 1u);
  Pass(10);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20", "2:21"}));

  // A full second passes without a frame, so both units are free again and the next line plays
  // within the call. Its immediate reply follows in the same call, with no step between.
  clock_.AdvanceMilliseconds(1000);
  ui::speak(*core_, Line(1, later), {{later, UNIT_ID{2}, immediate}});
  EXPECT_EQ(Asked(), (std::vector<std::string>{"1:20", "2:21", "1:21", "2:3"}));
}

TEST_F(SpeakTest, WithTheVoiceLevelAtZeroNothingPlaysAndNoTimeMoves) {
  tovrane::Settings().VoiceVolume = 0;
  tovrane::ComputeChannelLevels();
  const double before = ui::voice_busy_time(UNIT_ID{1});
  ui::speak(*core_, Line(1, scheduled), {});
  ui::speak(*core_, Line(1, immediate), {});
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(ui::voice_busy_time(UNIT_ID{1}), before);
}

TEST_F(SpeakTest, ChoosingAmongLinesHearsTheImmediateOnesAtOnceAndQueuesTheOthersPerUnit) {
  ui::speak(*core_, Line(2, scheduled), {});  // unit 2 talks
  // Unit 2 is already talking and the immediate line makes unit 1 busy, so their scheduled lines
  // wait in separate queues and both come out in the one frame after 250 ms. Unit 0 has no entry
  // in the voice table, and its line never appears among the requests.
  ui::speak_any(*core_, {Line(2, later), Line(1, immediate), Line(1, scheduled), Line(0, scheduled)}, {});
  // The immediate line at once; it keeps unit 1 busy, so both scheduled lines wait their turn.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"2:20", "1:3"}));
  Pass(250);
  EXPECT_EQ(Asked(), (std::vector<std::string>{"2:20", "1:3", "1:20", "2:21"}));
}

TEST_F(SpeakTest, ASpeakerOfADestroyedCoreIsReplaced) {
  ui::speak(*core_, Line(1, scheduled), {});
  ui::speak(*core_, Line(1, later), {});  // queued in the first core
  // Destroying the rig takes the first core away while a line is still queued. The speaker asked
  // for afterwards must belong to the new core and start with empty queues, so the old line cannot
  // be heard there.
  rig_.reset();
  rig_ = std::make_unique<presentation_rig::rig_t>();
  core_ = &rig_->core();
  ui::speak_t& fresh = ui::speaker(*core_);
  EXPECT_EQ(fresh.core, core_);
  EXPECT_TRUE(fresh.queues.empty());
  EXPECT_TRUE(SpeakerListed());
}

}  // namespace
