// The title's memory menu driven as a player drives it (keys to the framed menu): one name
// reports its line at once, greyed lines refuse, a chosen line or a cancel closes the menu with
// its sound, and a menu destroyed by someone else is left alone.
#include <gtest/gtest.h>

#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "device/ui/balloon.h"
#include "frontend/menus/system_menu_fixture.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_memory_menu.h"
#include "gui/framed/framed_menu.h"
#include "platform/input/keyboard.h"
#include "support/golden_picture.h"

namespace title_test {
namespace {

using namespace tovrane::frontend;

// Fixture for the memory menu. The tests name entries by index into title_flags().names, so the
// order and number of the entries set up here are part of what they check.
class TitleMemoryMenuTest : public toplevel_test::SystemMenuTest {
 protected:
  void SetUp() override {
    SystemMenuTest::SetUp();
    StartDevice();
    create_title_data();
    TitleFlagState& flags = title_flags();
    flags = {};
    // Entry 0 has one name, entry 1 three, entry 2 nine and entry 3 two. There are just three flag
    // bytes, so entry 3 has a name but no byte. The byte 0b101 of entry 1 has bits 0 and 2 set,
    // which enables its first and third lines and greys the second.
    flags.names.assign({"lone", "dawn+noon+dusk", "a+b+c+d+e+f+g+h+i", "x+y"});
    flags.flags = {1, 0b101, 0xFF};
    me_menu_state() = {};
  }
  void TearDown() override {
    // Closing comes before the reset, which would drop the pointer to a menu still open. Closing
    // also sets key_held, so the state is cleared after it.
    close_me_menu();
    me_menu_state() = {};
    me_item() = kNoMeItem;
    close_title_balloon();
    release_title_data();
    title_flags() = {};
    SystemMenuTest::TearDown();
  }

  // Passes eight labels whatever the entry holds; the menu takes as many as the entry has names,
  // so entry 1 shows Dawn, Noon and Dusk.
  static bool Open(const std::uint32_t entry) {
    return open_me_menu(entry, {u"Dawn", u"Noon", u"Dusk", u"4", u"5", u"6", u"7", u"8"});
  }
  static void Key(const UINT vk, const bool down) { tovrane::DIApplication::Instance()->keys[vk] = down ? 0x80 : 0; }
  // Copies the keys after the menu has run, so the next frame sees this frame's keys as the
  // previous ones and can tell a new press from a held key.
  static void Advance() {
    CMenu::AdvanceCurrent(1.0 / 60.0);
    tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
    std::memcpy(in.previous_keys, in.keys, sizeof in.keys);
  }
  // Takes two frames, one down and one up, so a following press starts from a released key.
  static void Press(const UINT vk) {
    Key(vk, true);
    Advance();
    Key(vk, false);
    Advance();
  }
};

TEST_F(TitleMemoryMenuTest, AnEntryOfOneNameReportsLineZeroAtOnce) {
  EXPECT_TRUE(Open(0));
  EXPECT_EQ(me_menu_state().chosen, 0);
  EXPECT_EQ(me_menu_state().menu, nullptr);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  // The entry is recorded even though no menu was opened.
  EXPECT_EQ(me_item(), 0u);
}

TEST_F(TitleMemoryMenuTest, RefusesEntriesPastTheNamesOrFlagsOrAboveEightNames) {
  // Only four names exist, so 9 is past the end; me_item() still keeps the refused number.
  EXPECT_FALSE(Open(9));
  EXPECT_EQ(me_item(), 9u);
  EXPECT_FALSE(Open(3)) << "no flag byte";
  // The flag byte of entry 2 is 0xFF, so the refusal comes from the count of nine and not from
  // unseen lines.
  EXPECT_FALSE(Open(2)) << "nine names";
  EXPECT_TRUE(CMenu::OpenMenus().empty());
}

TEST_F(TitleMemoryMenuTest, LinesAreEnabledByTheirSeenBits) {
  ASSERT_TRUE(Open(1));
  CMenu* const menu = me_menu_state().menu;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CMenu::Current(), menu);
  ASSERT_EQ(menu->items.size(), 3u);
  EXPECT_EQ(me_menu_state().count, 3);
  EXPECT_EQ(menu->items[0]->flags, 0u);
  EXPECT_EQ(menu->items[1]->flags, framed_menu::kItemUnselectable);
  EXPECT_EQ(menu->items[1]->word, kMeLineDisabledColour);
  EXPECT_EQ(menu->items[2]->word, kMeLineEnabledColour);
  EXPECT_EQ(menu->items[2]->text, u"Dusk");
  // The cast drops the fraction: a text height of 24 would give 28.8 and so 28.
  EXPECT_EQ(menu->item_height, static_cast<std::int32_t>(1.2 * tovrane::ShellGlobals().StandardTextHeight));
}

TEST_F(TitleMemoryMenuTest, AFlagByteOfZeroGreysEveryLineAndChoosingOneOnlyRefuses) {
  title_flags().flags[1] = 0;
  ASSERT_TRUE(Open(1));
  for (const auto& item : me_menu_state().menu->items) EXPECT_EQ(item->flags, framed_menu::kItemUnselectable);
  // Throws away the sounds of opening, so the later comparison holds just the refusal.
  TakeSounds();
  Advance();
  EXPECT_EQ(me_menu_state().menu->CallCallback(framed_menu::kDecided, 1), 0);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se003"});
  EXPECT_NE(me_menu_state().menu, nullptr) << "the menu stays";
  EXPECT_EQ(me_menu_state().chosen, -1);
  EXPECT_FALSE(title_data()->left_held);
}

TEST_F(TitleMemoryMenuTest, ChoosingAnEnabledLineClosesWithItsSoundAndHoldsTheKeys) {
  ASSERT_TRUE(Open(1));
  // Cleared after opening, so the true expected at the end must come from the choice itself.
  me_menu_state().key_held = false;
  TakeSounds();
  Advance();
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(me_menu_state().chosen, 2) << "the cursor passes the greyed line";
  EXPECT_EQ(me_menu_state().menu, nullptr);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se001"});
  EXPECT_TRUE(title_data()->left_held);
  EXPECT_TRUE(me_menu_state().key_held);
}

TEST_F(TitleMemoryMenuTest, CancellingClosesWithItsSoundAndHoldsTheRightButton) {
  ASSERT_TRUE(Open(1));
  TakeSounds();
  Advance();
  Press(VK_ESCAPE);
  EXPECT_EQ(me_menu_state().menu, nullptr);
  EXPECT_EQ(me_menu_state().chosen, -1);
  EXPECT_TRUE(CMenu::OpenMenus().empty());
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se002"});
  // A cancel holds the right button where a choice holds the left, and chosen keeps its -1.
  EXPECT_TRUE(title_data()->right_held);
  EXPECT_FALSE(title_data()->left_held);
}

TEST_F(TitleMemoryMenuTest, AMenuDeletedBySomeoneElseIsNotDeletedAgain) {
  ASSERT_TRUE(Open(1));
  // Deletes the menu without close_me_menu(); the state must drop its pointer by itself, or the
  // close below would act on freed memory.
  delete me_menu_state().menu;
  EXPECT_EQ(me_menu_state().menu, nullptr) << "forgotten when destroyed";
  // A new menu at whatever address is not the memory menu's to close.
  CMenu* const other = CMenu::Open(new CMenu, framed_menu::kAutomatic, 30, nullptr, nullptr, 0);
  ASSERT_NE(other, nullptr);
  close_me_menu();
  ASSERT_EQ(CMenu::OpenMenus().size(), 1u);
  EXPECT_EQ(CMenu::OpenMenus().front(), other);
  // Closing marks the key held even when there was no memory menu left to close.
  EXPECT_TRUE(me_menu_state().key_held);
}

TEST_F(TitleMemoryMenuTest, OpeningClosesTheBalloonAndAnOpenMenu) {
  open_title_balloon(100, 100, u"text");
  ASSERT_TRUE(Open(1));
  EXPECT_FALSE(title_balloon_open());
  CMenu* const first = me_menu_state().menu;
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(CMenu::OpenMenus().size(), 1u);
  EXPECT_NE(me_menu_state().menu, nullptr);
  // The first menu's address is not compared with the second's, because the allocator may hand the
  // same address out again. The count of open menus shows that the first is gone.
  static_cast<void>(first);
}

TEST_F(TitleMemoryMenuTest, TheMenuAsAPlayerSeesIt) {
  ASSERT_TRUE(Open(1));
  Advance();
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  // Clears the whole target to an opaque colour, so the picture does not depend on what was drawn
  // there before.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF304058u, 1.0f, 0);
  device->BeginScene();
  CMenu::DrawAll();
  device->EndScene();
  const test_support::Picture frame = ToplevelTest::Frame();
  EXPECT_TRUE(test_support::MatchesGolden(frame, "title_memory_menu.png", 2, 0.002));
}

}  // namespace
}  // namespace title_test
