// The program as it starts: the whole program in this process on the built data at 1280 x 720,
// its clock moved 1/60 s a frame, shows the title; keys and the mouse reach its buttons through
// the main window, New game opens the first story scene, and the gallery follows what the story
// has shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "field/efftest/eff_test.h"
#include "app/process/process.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_process.h"
#include "gui/framed/framed_menu.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/windows.h"
#include "script/engine/script_call.h"
#include "script/message/message_window.h"
#include "script/scene/objects/object_list.h"
#include "shell/shell_fixture.h"
#include "shell/start_up/visit_steps.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PageShown;
using story_test::PlayStep;
using story_test::ShownFrame;

HWND GameWindow() { return tovrane::ShellGlobals().MainWindow; }

// A key as the window receives it: pressed, then released.
void PostTitleKey(const WPARAM vk) {
  PostMessageW(GameWindow(), WM_KEYDOWN, vk, 0);
  PostMessageW(GameWindow(), WM_KEYUP, vk, 0);
}

// The pointer moved to a client point and clicked there with the left button (the game's window
// has no menu bar: its screen is its client area).
void PointTo(const POINT at) { platform::test::PushMouseMotion(GameWindow(), at.x, at.y, 0, 0); }
void ClickAt(const POINT at) {
  PointTo(at);
  platform::test::PushMouseButton(GameWindow(), 1, true, at.x, at.y);
  platform::test::PushMouseButton(GameWindow(), 1, false, at.x, at.y);
}

// Centres of the title's buttons and of the gallery's first cell and way back.
constexpr POINT kNewGameButton{256, 288}, kGalleryButton{256, 432}, kTestFieldButton{256, 648},
    kFirstGalleryCell{344, 248}, kGalleryBack{140, 664};
// The quay's left lantern.
constexpr POINT kLeftLantern{400, 378};

// The item under a point of the title, or null.
const tovrane::frontend::CTitleItem* TitleItemAt(const POINT at) {
  const tovrane::frontend::CTitleData* const data = tovrane::frontend::title_data();
  if (!data) return nullptr;
  const std::int32_t index = tovrane::frontend::title_hit_test(*data, at);
  return index < 0 ? nullptr : data->items[static_cast<std::size_t>(index)].get();
}

// A key pressed and let go on the keyboard (SDL scan code).
void PressTitleKey(const int scancode) {
  platform::test::PushKeyEvent(GameWindow(), scancode, true);
  platform::test::PushKeyEvent(GameWindow(), scancode, false);
}
constexpr int kTitleEnterScancode = 40, kTitleControlScancode = 224;
constexpr int kEscapeScancode = 41, kRightScancode = 79, kDownScancode = 81, kUpScancode = 82;

// A key held down (or let go) on the keyboard.
void HoldKey(const int scancode, const bool down) { platform::test::PushKeyEvent(GameWindow(), scancode, down); }

// The story marks the harbour seen, as its first scene does when it shows it.
void ShowTheHarbour() {
  const std::string show = "_layer('harbour', 'seen', 255, 255, 255, 255, 0, 1, 1)";
  EXPECT_TRUE(tovrane::script::ExecuteBuffer(show.data(), show.size(), u"=probe"));
}

PlayStep LookAtTitle(const char* golden, const int frames) {
  return {After(frames), [golden] { EXPECT_TRUE(test_support::MatchesGolden(ShownFrame(), golden, 8, 0.002)) << golden; }};
}

class TitleProgram : public ShellTest {
 protected:
  // The program from its own start (the title), through the steps.
  void Play(std::vector<PlayStep> steps) {
    const std::size_t count = steps.size();
    story_test::PlayOptions options;
    options.enter.clear();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n"
                                         << platform::Utf16ToUtf8(log_.Text());
    EXPECT_EQ(result.exit_code, 0);
  }
  PlayStep TitleShown() {
    return {[this] { return Logged(u"title: shown"); }, [] {}};
  }
};

TEST_F(TitleProgram, DownThenReturnStartsANewGameOnTheHarbour) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"title: shown"); }, [] { PointTo({0, 0}); }});
  steps.push_back({After(2), [] { PostTitleKey(VK_DOWN); }});
  steps.push_back({After(2), [] { PostTitleKey(VK_RETURN); }});
  steps.push_back({[] { return PageShown(1); }, [this] {
                     EXPECT_TRUE(Logged(u"start: new game"));
                     EXPECT_TRUE(Logged(u"start: page 1"));
                     EXPECT_EQ(tovrane::frontend::title_data(), nullptr) << "the title ended";
                   }});
  steps.push_back(LookAtTitle("new_game_first_page.png", 1));
  Play(std::move(steps));
}

TEST_F(TitleProgram, TheTitleSlidesInAndLightsTheButtonUnderThePointer) {
  std::vector<PlayStep> steps;
  steps.push_back(TitleShown());
  steps.push_back(LookAtTitle("title_screen.png", 120));
  steps.push_back({After(1), [] { PointTo(kNewGameButton); }});
  steps.push_back(LookAtTitle("title_screen_hover.png", 20));
  Play(std::move(steps));
}

TEST_F(TitleProgram, TheGalleryShowsAPictureOnceTheStoryShowedIt) {
  std::vector<PlayStep> steps;
  steps.push_back(TitleShown());
  steps.push_back({After(10), [] { ClickAt(kGalleryButton); }});
  steps.push_back({After(10), [] {
                     const tovrane::frontend::CTitleItem* const cell = TitleItemAt(kFirstGalleryCell);
                     ASSERT_NE(cell, nullptr);
                     EXPECT_EQ(cell->image_names[0], "gallery_locked") << "a fresh flag file";
                     EXPECT_EQ(cell->left_result, -1);
                   }});
  steps.push_back({After(1), [] {
                     ShowTheHarbour();
                     EXPECT_TRUE(tovrane::frontend::FindFlag("harbour"));
                   }});
  steps.push_back({After(1), [] { ClickAt(kGalleryBack); }});
  steps.push_back({After(10), [] { ClickAt(kGalleryButton); }});
  steps.push_back({After(10), [] {
                     const tovrane::frontend::CTitleItem* const cell = TitleItemAt(kFirstGalleryCell);
                     ASSERT_NE(cell, nullptr);
                     EXPECT_EQ(cell->image_names[0], "gallery_seen");
                     EXPECT_EQ(cell->left_result, 0);
                   }});
  Play(std::move(steps));
}

// The story from New game to its last page, through Mirelle on the quay with her face by her words,
// the quay's flickering lamps, the quay where a click chooses the left lantern, the camp closed
// with Escape and the quay's shop, storage and barn after it, the dungeon visit (ended at once),
// Mirelle's farewell page, its staff roll (run fast with Ctrl, which the setting allows), and back
// on the title through the start script's restart.
TEST_F(TitleProgram, TheStoryEndsBackOnTheTitle) {
  StoreDword(u"StaffSkip", 1);
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"title: shown"); }, [] { ClickAt(kNewGameButton); }});
  steps.push_back({[] { return PageShown(1); }, [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[] { return PageShown(2); }, [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({story_test::ChoiceOpen, [] {}});
  steps.push_back({After(5), [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[] { return PageShown(3); }, [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[this] { return Logged(u"quay: mirelle") && PageShown(1); }, [] {
                     EXPECT_NE(tovrane::script::find_layer(u"s_mirelle"), nullptr) << "she stands on the quay";
                     EXPECT_NE(tovrane::script::current_message_window().face_plane, nullptr) << "her face";
                     PressTitleKey(kTitleEnterScancode);
                   }});
  steps.push_back({[this] { return Logged(u"quay: lamps") && PageShown(2); }, [] {
                     EXPECT_EQ(tovrane::script::find_layer(u"s_mirelle"), nullptr) << "she left the quay";
                     EXPECT_EQ(tovrane::script::current_message_window().face_plane, nullptr);
                     PressTitleKey(kTitleEnterScancode);
                   }});
  steps.push_back({[this] { return Logged(u"quay: links"); }, [] {}});
  steps.push_back({After(5), [] { ClickAt(kLeftLantern); }});
  steps.push_back({[this] { return Logged(u"quay: code 1"); }, [] {}});
  steps.push_back({[] { return PageShown(3); }, [] { PressTitleKey(kTitleEnterScancode); }});
  // The camp opens over the quay with its command menu; Escape closes it.
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(5), [] { PressTitleKey(kEscapeScancode); }});
  // The quay's shop, refinery, storage, delivery office and barn follow the camp; Escape closes each.
  for (const char16_t* opened : {u"quay: shop opened", u"quay: refinery opened", u"quay: storage opened",
                                 u"quay: delivery opened", u"quay: barn opened"}) {
    steps.push_back({[this, opened] { return Logged(opened); }, [] {}});
    steps.push_back({After(10), [] { PressTitleKey(kEscapeScancode); }});
  }
  story_test::EndTheVisitAtOnce(steps, [this](const std::u16string& text) { return Logged(text); });
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] {
                     PressTitleKey(kTitleEnterScancode);
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {
                     platform::test::PushKeyEvent(GameWindow(), kTitleControlScancode, true);
                   }});
  steps.push_back({[this] { return CountLogged(u"title: shown") == 2; }, [this] {
                     platform::test::PushKeyEvent(GameWindow(), kTitleControlScancode, false);
                     EXPECT_TRUE(Logged(u"start: staff roll over"));
                     EXPECT_TRUE(Logged(u"start: entered at restart"));
                   }});
  steps.push_back({After(5), [] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Title"));
                     const tovrane::frontend::CTitleItem* const button = TitleItemAt(kNewGameButton);
                     ASSERT_NE(button, nullptr);
                     EXPECT_EQ(button->left_result, 1);
                   }});
  Play(std::move(steps));
}

// A picture seen opens its memory menu; its line shows the picture with a caption over the story's
// scene, and once the caption is read the gallery is back and takes the pointer again.
TEST_F(TitleProgram, AMemoryLineShowsItsPictureAndReturnsToTheGallery) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"title: shown"); }, [] { ShowTheHarbour(); }});
  steps.push_back({After(10), [] { ClickAt(kGalleryButton); }});
  steps.push_back({After(10), [] { ClickAt(kFirstGalleryCell); }});
  steps.push_back({[] { return !CMenu::OpenMenus().empty(); }, [] {}});
  steps.push_back({After(5), [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[] { return PageShown(1); }, [this] {
                     EXPECT_EQ(tovrane::TopProcessName(), "Script");
                     EXPECT_NE(tovrane::script::find_layer(u"BG"), nullptr);
                     EXPECT_FALSE(Logged(u"start: page 1"));
                   }});
  steps.push_back({After(5), [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[] { return tovrane::IsTopProcess("Title"); }, [] {}});
  steps.push_back({After(10), [] {
                     const tovrane::frontend::CTitleProcess* const title = tovrane::frontend::title_process();
                     ASSERT_NE(title, nullptr);
                     EXPECT_EQ(title->alive, 1);
                     const tovrane::frontend::CTitleItem* const cell = TitleItemAt(kFirstGalleryCell);
                     ASSERT_NE(cell, nullptr);
                     EXPECT_EQ(cell->image_names[0], "gallery_seen") << "the gallery again";
                   }});
  Play(std::move(steps));
}

// The test field from the title: the walker walks to a pillar and stops one radius short of it,
// Escape gives the menu back, and "Back" shows the title again.
TEST_F(TitleProgram, TheTestFieldWalksTheWalkerToAPillarAndGoesBackToTheTitle) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"title: shown"); }, [] { PointTo({0, 0}); }});
  steps.push_back({After(10), [] { ClickAt(kTestFieldButton); }});
  steps.push_back({story_test::ChoiceOpen, [this] { EXPECT_TRUE(Logged(u"efftest: menu")); }});
  steps.push_back({After(5), [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[this] { return Logged(u"efftest: walker"); }, [] { HoldKey(kRightScancode, true); }});
  steps.push_back({After(30), [] { HoldKey(kRightScancode, false); }});
  steps.push_back({After(2), [] { HoldKey(kUpScancode, true); }});
  steps.push_back({After(60), [] {
                     HoldKey(kUpScancode, false);
                     ASSERT_TRUE(tovrane::IsTopProcess("EffTest"));
                     const tovrane::dunsoke::CEffTestProc* const scene = tovrane::dunsoke::CurrentEffTest();
                     ASSERT_NE(scene, nullptr);
                     const D3DXVECTOR3 at = scene->main->character()->GetPosition();
                     EXPECT_NEAR(at.z, 17.0f - 0.1f, 1e-3f) << "stopped one radius short of the pillar";
                     EXPECT_GT(at.x, 11.0f);
                     EXPECT_LT(at.x, 13.0f);
                   }});
  steps.push_back({After(2), [] { PressTitleKey(kEscapeScancode); }});
  steps.push_back({[this] { return CountLogged(u"efftest: menu") == 2; }, [this] {
                     EXPECT_TRUE(Logged(u"efftest: left"));
                     EXPECT_EQ(tovrane::dunsoke::CurrentEffTest(), nullptr);
                   }});
  steps.push_back({story_test::ChoiceOpen, [] {}});
  steps.push_back({After(5), [] { PressTitleKey(kDownScancode); }});
  steps.push_back({After(2), [] { PressTitleKey(kDownScancode); }});
  steps.push_back({After(2), [] { PressTitleKey(kTitleEnterScancode); }});
  steps.push_back({[this] { return CountLogged(u"title: shown") == 2; }, [this] {
                     EXPECT_TRUE(Logged(u"efftest: back"));
                   }});
  steps.push_back({After(5), [] { EXPECT_TRUE(tovrane::IsTopProcess("Title")); }});
  Play(std::move(steps));
}

}  // namespace
}  // namespace shell_test
