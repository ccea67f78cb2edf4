// The message font and the background colour through their bindings: the height from the line
// height and the scale, the program's font or a named face (cut to its field), the weight, the
// styles, the quality rule, the text colour, and the scene's background colour.
#include "script/bindings/message_look_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "app/message_font.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/scene/objects/object_list.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "tlib/fonts/font_sets.h"

namespace message_look_commands_test {

using namespace tovrane::script;

namespace {

// Checks what the font and background commands leave in the message windows and the scene's
// colour. SetUp makes the program's font a copy of the language font under another face name, so a
// test can tell by the face which one a command used. Language() and Quality() then supply the
// expected weight and quality, which keeps the tests independent of the language font's actual
// values. Engine start comes after the font record is ready.
std::u16string Face(const LOGFONTW& font) { return std::u16string(font.lfFaceName); }

// The first font of the current message font serves as the reference the expectations are worked
// out from.
const FontDescription& Language() { return GetMessageFont()->fonts[0]; }

// The quality the rule gives a weight.
std::uint32_t Quality(const LONG weight) {
  // The result is 4 only when the weight equals the language font's and that font's two low flag
  // bits are clear. Any other case gives 3.
  return weight == Language().logfont.lfWeight && (Language().flags & 3u) == 0 ? 4u : 3u;
}

class MessageLookCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetMessageWindows();
    // This is a reference, so the lines below change the shared record itself; TearDown empties it
    // again.
    FontDescription& record = tovrane::MessageFontRecord();
    record = Language();
    // The copy on the next line writes no terminator. Zeroing the whole field first and copying at
    // most LF_FACESIZE - 1 units keeps the name terminated.
    std::fill(std::begin(record.logfont.lfFaceName), std::end(record.logfont.lfFaceName), u'\0');
    std::u16string(u"Program face").copy(record.logfont.lfFaceName, LF_FACESIZE - 1);
    record.flags = 0;
    tovrane::script::test::ResetSceneState();
    StartEngine();
  }
  void TearDown() override {
    tovrane::MessageFontRecord() = {};
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetSceneState();
    // Opaque black is put back because the colour is shared with later tests.
    background_color() = 0xFF000000u;
    ScriptTest::TearDown();
  }
};

TEST_F(MessageLookCommandsTest, AnEmptyFaceTakesTheProgramsFontAtTheLineHeight) {
  // Starting at 0 shows that it is the command with its empty face that sets this to 1.
  message_windows()[0].font_follows_default = 0;
  ASSERT_TRUE(Run("_font(1, -1, false, false, false, '', 255, 0, 0)"));
  const MessageWindow& window = message_windows()[0];
  EXPECT_EQ(window.font_desc.logfont.lfHeight, message_metrics().line);
  EXPECT_EQ(Face(window.font_desc.logfont), u"Program face");
  EXPECT_EQ(window.font_desc.logfont.lfWeight, Language().logfont.lfWeight);
  EXPECT_EQ(window.font_follows_default, 1);
  EXPECT_EQ(window.font_desc.flags, Quality(Language().logfont.lfWeight));
  EXPECT_EQ(window.text_colour, 0xFFFF0000u);
}

TEST_F(MessageLookCommandsTest, ANamedFaceGoesIntoTheLanguagesFontWithTheStylesAndWeight) {
  // Selects window 1, so window 0 can show that it was left alone.
  scene_state().flags.MsgUpper = 1;
  ASSERT_TRUE(Run("_font(1.5, 700.9, true, true, nil, 'A face whose name is longer than its field', 257, -2, 0/0)"));
  const MessageWindow& window = message_windows()[1];
  EXPECT_EQ(window.font_desc.logfont.lfHeight, static_cast<LONG>(message_metrics().line * 1.5f));
  EXPECT_EQ(Face(window.font_desc.logfont), u"A face whose name is longer tha") << "31 units and the terminator";
  EXPECT_EQ(window.font_desc.logfont.lfWeight, 700);
  EXPECT_EQ(window.font_desc.logfont.lfItalic, 1);
  EXPECT_EQ(window.font_desc.logfont.lfUnderline, 1);
  EXPECT_EQ(window.font_desc.logfont.lfStrikeOut, 0);
  EXPECT_EQ(window.font_follows_default, 0);
  EXPECT_EQ(window.font_desc.flags, Quality(700));
  // Each part keeps its low byte: 257 is 0x101 and gives 01, -2 gives FE, and NaN gives 00.
  EXPECT_EQ(window.text_colour, 0xFF01FE00u);
  EXPECT_EQ(message_windows()[0].text_colour, 0xFFFFFFFFu) << "only the current window";

  // The same window is set again: a NaN scale gives height 0, and the weight goes back to the
  // language font's instead of staying at the 700 set above.
  ASSERT_TRUE(Run("_font(0/0, -1, false, false, false, 'Short', 0, 0, 0)"));
  EXPECT_EQ(window.font_desc.logfont.lfHeight, 0);
  EXPECT_EQ(Face(window.font_desc.logfont), u"Short");
  EXPECT_EQ(window.font_desc.logfont.lfWeight, Language().logfont.lfWeight) << "a negative weight keeps the copied one";
  EXPECT_EQ(window.font_desc.flags, Quality(Language().logfont.lfWeight));
}

TEST_F(MessageLookCommandsTest, TheBackgroundColourIsOpaqueWithTheLowByteOfEachPart) {
  // 300 is 0x12C, so only 2C remains for red.
  ASSERT_TRUE(Run("_setbgcolor(300, 0, 0)"));
  EXPECT_EQ(background_color(), 0xFF2C0000u);
  // -1 gives FF, 256.7 is cut to 256 and its low byte is 00, and NaN gives 00.
  ASSERT_TRUE(Run("_setbgcolor(-1, 256.7, 0/0)"));
  EXPECT_EQ(background_color(), 0xFFFF0000u);
}

}  // namespace

}  // namespace message_look_commands_test
