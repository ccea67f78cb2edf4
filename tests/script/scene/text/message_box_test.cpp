// `_Message`'s box on the software device: the text cut into marked lines, the backlog's text
// without "{...}" spans, the box opened at its height with its line kinds and colours and the
// input, drawn in the lines' colours, closed by a cancel; a backdrop over a drawn battle.
#include "script/scene/text/message_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/process/adapters.h"
#include "core/scene/core.h"
#include "gui/framed/framed_menu.h"
#include "platform/windows/window_internal.h"
#include "script/message/message_metrics.h"
#include "script/scene/scene_device_fixture.h"

namespace message_box_test {

using namespace tovrane::script;

namespace {

// Follows a message box from its text to its closing: the cut lines and the backlog text are
// compared as values, and the opened box is read through its menu fields. For input, Key writes a
// key into both the input layer and the platform's key state, and Advance steps the current menu
// and then makes this step's keys the previous ones, so a press is new for one step only. TearDown
// deletes the boxes a test leaves open.
std::vector<std::u16string> Texts(const std::vector<MessageBoxLine>& lines) {
  std::vector<std::u16string> texts;
  for (const MessageBoxLine& line : lines) texts.push_back(line.text);
  return texts;
}

class MessageBoxTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    // No test here reads pixels, so the back buffer need not be lockable. The wrapper is needed
    // because a failed ASSERT inside OpenDevice would only return from it and let SetUp go on.
    ASSERT_NO_FATAL_FAILURE(OpenDevice(false));
  }
  // The open menus are copied into a vector before they are deleted, as deleting one may change
  // the list being walked.
  void TearDown() override {
    platform::test::ResetKeyboardState();
    // The boxes hold fonts of the device: they go before it.
    for (CMenu* const menu : std::vector<CMenu*>(CMenu::OpenMenus().begin(), CMenu::OpenMenus().end())) delete menu;
    CloseDevice();
    SceneDeviceTest::TearDown();
  }
  static void Key(const UINT vk, const bool down) {
    // 0x80 is the high bit, which marks a held key in DirectInput's key buffers.
    In().keys[vk] = down ? 0x80 : 0;
    platform::win::apply_key_change(platform::win::key_change(vk, down));
  }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  static void Advance() {
    CMenu::AdvanceCurrent(1.0 / 60.0);
    // The copy comes after the step; done before it, both states would be equal and no press would
    // ever look new.
    std::memcpy(In().previous_keys, In().keys, sizeof In().keys);
  }
};

TEST_F(MessageBoxTest, TheTextIsCutAtLineBreaksAndSlashesIntoMarkedLines) {
  // The breaks are slash, \r, \n and the double slash. Empty pieces between them are dropped, so
  // "third//\n*" gives "third" and the lone mark, whose text is empty but which still makes a
  // line.
  const std::vector<MessageBoxLine> lines = message_box_lines(u"+word/*second\r\nthird//\n*");
  EXPECT_EQ(Texts(lines), (std::vector<std::u16string>{u"word", u"second", u"third", u""}));
  ASSERT_EQ(lines.size(), 4u);
  // All kinds share the value 2: a plain line is 2, a leading plus adds 4 to make 6, and a leading
  // star adds 8 to make 10. The mark itself is taken out of the text.
  EXPECT_EQ(lines[0].kind, 6u);
  EXPECT_EQ(lines[0].colour, kMessageBoxColour);
  EXPECT_EQ(lines[1].kind, 10u);
  EXPECT_EQ(lines[1].colour, kMessageBoxMarkedColour);
  EXPECT_EQ(lines[2].kind, 2u);
  EXPECT_EQ(lines[2].colour, kMessageBoxColour);
  EXPECT_EQ(lines[3].kind, 10u) << "a lone mark is a marked empty line";
  EXPECT_TRUE(message_box_lines(u"").empty());
  EXPECT_TRUE(message_box_lines(u"\r\n//").empty());
}

TEST_F(MessageBoxTest, TheBacklogTextEndsEachLineAndDropsBraceSpans) {
  EXPECT_EQ(message_box_log_text(message_box_lines(u"+word/*second")), u"word\nsecond\n");
  EXPECT_EQ(message_box_log_text(message_box_lines(u"a{ruby}b/c{d}")), u"ab\nc\n");
  // The slash cuts first, giving "a{b}c", "d{e" and "f". The brace left open in the second line
  // then swallows everything after it, the line's own ending and the third line included, so the
  // result has no final newline.
  EXPECT_EQ(message_box_log_text(message_box_lines(u"a{b}c/d{e/f")), u"ac\nd") << "an unclosed span ends the text";
  EXPECT_EQ(message_box_log_text({}), u"");
}

TEST_F(MessageBoxTest, TheBoxOpensAtItsHeightWithItsLinesAndTakesTheInput) {
  CMenu* const box = open_message_box(300, message_box_lines(u"+word/*second"), false);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(CMenu::Current(), box);
  EXPECT_EQ(box->y, 300);
  // The cast cuts the fraction off: a base of 24 would give 28.8 and so a height of 28.
  EXPECT_EQ(box->item_height, static_cast<std::int32_t>(message_metrics().base * 1.2));
  EXPECT_TRUE(box->flags & framed_menu::kNoCursor);
  EXPECT_FALSE(box->flags & framed_menu::kClickOffDecides);
  EXPECT_FALSE(box->flags & framed_menu::kMakeBackdrop);
  ASSERT_EQ(box->items.size(), 2u);
  EXPECT_EQ(box->items[0]->text, u"word");
  // An item takes over the line's kind as its flags and the line's colour as its word, both
  // unchanged.
  EXPECT_EQ(box->items[0]->flags, 6u);
  EXPECT_EQ(box->items[0]->word, kMessageBoxColour);
  EXPECT_EQ(box->items[1]->text, u"second");
  EXPECT_EQ(box->items[1]->flags, 10u);
  EXPECT_EQ(box->items[1]->word, kMessageBoxMarkedColour);
  // With true as the last argument the two flags swap: a click outside decides and the cursor
  // stays. The first box is still open, so this also shows that the newest box becomes the current
  // one.
  CMenu* const clicked = open_message_box(100, message_box_lines(u"x"), true);
  ASSERT_NE(clicked, nullptr);
  EXPECT_TRUE(clicked->flags & framed_menu::kClickOffDecides);
  EXPECT_FALSE(clicked->flags & framed_menu::kNoCursor);
  EXPECT_EQ(CMenu::Current(), clicked);
}

TEST_F(MessageBoxTest, ACancelClosesTheBox) {
  // The pointer is checked but not kept, since the box is gone from the open menus after the
  // cancel.
  ASSERT_NE(open_message_box(300, message_box_lines(u"closing"), false), nullptr);
  Advance();  // every key up: the box's wait for released keys is over
  Key(VK_ESCAPE, true);
  Advance();
  // No step follows the release, so the box must already have closed on the press.
  Key(VK_ESCAPE, false);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(CMenu::Current(), nullptr);
}

TEST_F(MessageBoxTest, ADrawnBattleGivesTheBoxABackdrop) {
  // The battle body is started for real, and its draw flag is then set so that it counts as drawn.
  ASSERT_EQ(tovrane::process::start_stepping([] { return tovrane::pre_shared::make<tovrane::core::stepping::core_t>(); }),
            1);
  auto* const body = tovrane::process::stepping::owner().body;
  ASSERT_NE(body, nullptr);
  body->draw_flag = 1;
  CMenu* const box = open_message_box(300, message_box_lines(u"over the battle"), false);
  ASSERT_NE(box, nullptr);
  // The arguments match those of the earlier box that had no backdrop, so the flag can only come
  // from the drawn battle.
  EXPECT_TRUE(box->flags & framed_menu::kMakeBackdrop);
  while (tovrane::process::stepping::owner().body) tovrane::process::stepping::owner().body->Release();
  // The body has been released until the owner no longer holds one; the started mark is then
  // cleared by hand, so the global owner is left as not started for later tests.
  tovrane::process::stepping::owner().started = false;
}

}  // namespace

}  // namespace message_box_test
