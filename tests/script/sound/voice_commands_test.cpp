// The voice commands called from a script through their bindings, and their argument checks.
#include <gtest/gtest.h>

#include <string>

#include "script/sound/voice_fixture.h"

namespace {

// Each command is called as Lua text through the running engine, and its effect is then checked on
// the C++ side in voice_list, the back voice channels and the scene flags. Setup stores 60 percent
// for one row, loads the switches and writes two half-second voices before the engine starts.
// Return values come back as text from Evaluate, while Run reports whether the script ran and can
// hand over the error message.
class VoiceCommandsTest : public voice_test::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    Store(u"VORELIA", 60);
    ReadSwitches();
    Voice("Lv_001", 11025);
    Voice("Vo_001", 11025);
    ASSERT_NE(StartEngine(), nullptr);
  }
};

TEST_F(VoiceCommandsTest, AFixtureScriptCallsEveryCommand) {
  ASSERT_TRUE(Run(R"(
    function run()
      local r = {}
      r[#r + 1] = tostring(_getvoicetime(nil))
      r[#r + 1] = tostring(_getvoicevolume("Vo_001"))
      r[#r + 1] = tostring(_is_onceplayvoice("Zz_001"))
      r[#r + 1] = tostring(_playvoice("Lv_001", false))
      r[#r + 1] = tostring(_getvoicetime("*"))
      r[#r + 1] = tostring(_getvoicetime("Vo_001"))
      _fadevoice(50, 0.5)
      _backvoice(2, false, false, "Vo_001", 80, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0, nil, 0)
      _stopbackvoice(9)
      _stopvoice()
      r[#r + 1] = tostring(_getvoicetime(nil))
      return table.concat(r, " ")
    end)"));
  // In order: 0 with nothing playing, the stored 60, true for a name without a row, true for the
  // started voice, 0.5 left of it under "*", 0.5 as the length of Vo_001 (11025 / 22050), and 0
  // after _stopvoice.
  EXPECT_EQ(Evaluate("run()"), "0 60 true true 0.5 0.5 0");
  auto& channel = tovrane::script::back_voice_channel_at(2);
  // The nil names add no entries, so the single named voice is all the channel holds.
  ASSERT_EQ(channel.entries.size(), 1u);
  EXPECT_EQ(channel.entries[0].volume_percent, 80);
  // _stopvoice ended the story voices only; the back voice channel stays active.
  EXPECT_TRUE(channel.active);
  EXPECT_EQ(channel.timer, tovrane::script::kCheckAtOnce);
  EXPECT_EQ(tovrane::script::voice_players().count(9), 0u);  // stopping a missing channel makes none
  EXPECT_TRUE(tovrane::script::voice_list().empty());
}

TEST_F(VoiceCommandsTest, ForcePlaysThroughSkipping) {
  tovrane::script::scene_state().flags.MsgSkipFlag = 1;
  EXPECT_EQ(Evaluate("_playvoice('Lv_001', false)"), "true");
  EXPECT_TRUE(tovrane::script::voice_list().empty());
  EXPECT_EQ(Evaluate("_playvoice('Lv_001', true)"), "true");
  EXPECT_EQ(tovrane::script::voice_list().size(), 1u);
  // Forcing bypasses the skip flag for this voice without clearing it.
  EXPECT_EQ(tovrane::script::scene_state().flags.MsgSkipFlag, 1);
}

TEST_F(VoiceCommandsTest, FastForwardAnswersTrueAndPlaysNothing) {
  tovrane::script::scene_state().fast_forward = true;
  EXPECT_EQ(Evaluate("_playvoice('Lv_001', false)"), "true");
  EXPECT_TRUE(tovrane::script::voice_list().empty());
}

TEST_F(VoiceCommandsTest, HostileNumbersAndNamesAreHarmless) {
  // A voice is started first so that the fades below have something to act on.
  EXPECT_EQ(Evaluate("_playvoice('Lv_001', false)"), "true");
  // In Lua 0/0 is not a number and 1/0 is infinity, values that cannot be converted to an integer
  // directly.
  EXPECT_TRUE(Run("_fadevoice(0/0, 1/0) _fadevoice(1e300, -5)"));
  EXPECT_TRUE(Run("_backvoice(1e300, true, nil, string.rep('Lv', 500000), -1e300, nil, 0, nil, 0, nil, 0, nil, 0,"
                  " nil, 0, nil, 0, nil, 0, nil, 0, nil, 0)"));
  // The million letters begin with a known code, so the row is found and the call gets as far as
  // the file, which cannot be opened.
  EXPECT_EQ(Evaluate("_playvoice(string.rep('Lv', 500000), false)"), "false");
  // Stepping half a second makes the channels use whatever the extreme arguments left in them.
  for (auto& [number, channel] : tovrane::script::voice_players()) tovrane::script::back_voice_step(number, 0.5);
  EXPECT_TRUE(Run("_stopbackvoice(0/0) _stopbackvoice(0)"));
}

TEST_F(VoiceCommandsTest, AWrongArgumentTypeRaisesTheBindingMessage) {
  std::string error;
  EXPECT_FALSE(Run("_playvoice('Lv_001', 1)", &error));
  EXPECT_NE(error.find("error in function '_playvoice'.\n     argument #2 is 'number'; 'boolean' expected."),
            std::string::npos)
      << error;
  // The command takes no arguments, and the message words that as '[no object]' expected.
  EXPECT_FALSE(Run("_stopvoice(1)", &error));
  EXPECT_NE(error.find("argument #1 is 'number'; '[no object]' expected."), std::string::npos) << error;
  EXPECT_FALSE(Run("_fadevoice('abc', 1)", &error));
  EXPECT_NE(error.find("argument #1 is 'string'; 'number' expected."), std::string::npos) << error;
  // The first call named an existing file, so the empty list shows that the arguments are checked
  // before anything plays.
  EXPECT_TRUE(tovrane::script::voice_list().empty());
}

}  // namespace
