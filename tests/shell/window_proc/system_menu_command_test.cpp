// The main window and the system menu: F6 (command 41020) toggles it with its sounds, and the
// menu bar greys what an open message box forbids.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "device/sound/direct_sound.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/system_menu.h"
#include "platform/kernel/strings.h"
#include "platform/sound/dsound.h"
#include "script/state/scene_state.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/window_proc_fixture.h"
#include "support/sound_fixtures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace shell_test {
namespace {

using namespace tovrane::shell;
using namespace tovrane::frontend;

// Both bits are kept from the menu state, so an item that can be chosen reads as 0.
constexpr UINT kCommandGrayed = MF_GRAYED | MF_DISABLED;

// Runs the system menu command with a real sound device and short silent effects whose lengths
// identify them. The scene flags and the system menu switch are program-wide, so they are set
// before each test and put back after it.
class SystemMenuCommandTest : public WindowProcTest {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    // "se001" .. "se003" a tenth, two and three tenths of a second long.
    const std::filesystem::path program = home_.path() / "program";
    std::filesystem::create_directories(program / "sound");
    for (int i = 1; i <= 3; ++i) {
      const auto wave = test_support::MakeWave(1, 22050, 16, std::vector<std::uint8_t>(4410u * i, 0));
      std::ofstream(program / "sound" / ("se00" + std::to_string(i) + ".wav"), std::ios::binary)
          .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
    }
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program.string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    tovrane::ComputeChannelLevels();
    platform::test::SetSoundMixingManual(true);  // the sounds stay live: nothing plays them to their end
    ASSERT_EQ(tovrane::DirectSound::Initialize(), DS_OK);
    tovrane::script::scene_state().flags = {};
    tovrane::ShellState().system_menu_command = 1;  // as the story reset at start-up leaves it
  }
  void TearDown() override {
    tovrane::ShellState().system_menu_command = 0;
    close_all_toplevel_menus();
    tovrane::DirectSound::Shutdown();
    platform::test::SetSoundMixingManual(false);
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::script::scene_state().flags = {};
    WindowProcTest::TearDown();
  }
  // The effects started so far, oldest first, by their lengths.
  static std::vector<std::string> Sounds() {
    // Each effect is paired with its id, because sorting the pairs by id first puts them in the
    // order they were started.
    std::vector<std::pair<DWORD, std::string>> found;
    // The sound lock is held while the device's list is walked, so the list cannot change under
    // the loop.
    const tovrane::scoped_sound_lock hold;
    for (tovrane::DSSound* sound : tovrane::DirectSound::Get()->sounds()) {
      double seconds = 0.0;
      sound->GetLength(&seconds);
      // The half rounds to the nearest tenth before the cut to an integer: 0.3 s gives 3.5 and so
      // "se003", and a length read as 0.2999 gives the same.
      found.emplace_back(sound->id(), "se00" + std::to_string(static_cast<int>(seconds * 10.0 + 0.5)));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& entry : found) names.push_back(entry.second);
    return names;
  }
  // The items are greyed when their menu is about to open, so WM_INITMENUPOPUP is sent before the
  // state is read. Without it the state from the last opening would be returned.
  UINT GameItemState(const int position) {
    const HMENU game = GetSubMenu(GetMenu(window_), 0);
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
    return GetMenuState(game, position, MF_BYPOSITION) & kCommandGrayed;
  }
};

// The same command opens and closes, and each of the two gives "se001".
TEST_F(SystemMenuCommandTest, F6OpensTheSystemMenuAndF6AgainClosesItWithTheAcceptSoundEachTime) {
  Command(kCmdSystemMenu);
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  Command(kCmdSystemMenu);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001", "se001"}));
}

// With the switch at 0 the command is ignored altogether, without even the buzzer a blocked menu
// gives.
TEST_F(SystemMenuCommandTest, BeforeTheStoryResetF6DoesNothing) {
  tovrane::ShellState().system_menu_command = 0;
  Command(kCmdSystemMenu);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_TRUE(Sounds().empty());
}

// Here the switch is on but the scene forbids the menu, so the player hears the refusal as
// "se003".
TEST_F(SystemMenuCommandTest, ABlockedSystemMenuGivesTheBuzzer) {
  tovrane::script::scene_state().flags.DisableSystemMenu = 1;
  Command(kCmdSystemMenu);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(Sounds(), std::vector<std::string>{"se003"});
}

// The box lies over the system menu, and the command must close neither of them. Opening the box
// directly adds no sound, so the list holds only the opening and the refusal.
TEST_F(SystemMenuCommandTest, F6WhileABoxOfTheFamilyIsOpenIsRefused) {
  Command(kCmdSystemMenu);
  open_toplevel_menu(std::make_shared<messagebox_t>(true, u"Back to the title?", nullptr, 4, nullptr));
  Command(kCmdSystemMenu);
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  EXPECT_TRUE(message_box_open());
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"se001", "se003"}));
}

TEST_F(SystemMenuCommandTest, ABoxGreysTheGeneralItemsAndTheQuitBoxTheExitItem) {
  // Loading must be allowed first; otherwise the load item could be grey for a reason that has
  // nothing to do with the box.
  Recorded().flags = kFlagLoadAllowed;
  EXPECT_EQ(GameItemState(kPosLoad), 0u);
  EXPECT_EQ(GameItemState(kPosExit), 0u);
  open_toplevel_menu(std::make_shared<messagebox_t>(true, u"Overwrite?", nullptr, 4, nullptr));
  EXPECT_EQ(GameItemState(kPosLoad), kCommandGrayed);
  EXPECT_EQ(GameItemState(kPosExit), 0u);
  // The exit item stays usable under an ordinary box and turns grey only for this type, whose
  // question is already about quitting.
  open_toplevel_menu(std::make_shared<end_messagebox_t>(true, u"Quit?", nullptr, 4, nullptr));
  EXPECT_EQ(GameItemState(kPosExit), kCommandGrayed);
}

}  // namespace
}  // namespace shell_test
