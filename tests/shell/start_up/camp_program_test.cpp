// The camp in the shipped story, in the whole program (on the built data at 1280 x 720, its clock
// moved 1/60 s a frame): entered at the quay's "camp", the script opens the camp; with no command
// menu installed yet the camp refuses with its sound and closes, the quay reads the result it
// left and the story goes on to the ending's staff roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "camp/facilities/facilitator.h"
#include "camp/facilities/menu_openers.h"
#include "camp/menu/menu_node.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "data/bridge/io_interface.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "support/golden_picture.h"
#include "core/sound/sound_recorder.h"
#include "frontend/staff_roll/staff_process.h"
#include "platform/kernel/strings.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace shell_test {
namespace {

using story_test::After;
using story_test::PlayStep;

// A stand-in for the command menu: one row per command of the facility, labelled with its id
// in the command's colour; Escape closes it and with it the camp.
class stand_in_command_menu_t : public tovrane::camp::menu_node_t {
 public:
  stand_in_command_menu_t(const std::weak_ptr<stand_in_command_menu_t>& self, tovrane::camp::system_t& system,
                          tovrane::camp::command_facilitator_t& facility)
      : menu_node_t(self, system, path_t{}), facility_(facility) {}
  void build() override {
    make_widget_menu(25, {70, 133}, -1, 200, false, [this](widget_t& widget, tovrane::camp::menu_position_t&) {
      facility_.fill_commands(*system->io, false, [&widget](std::int32_t id, bool, unsigned long colour) {
        widget.add_item(tovrane::to_basic_string_t(u"Command " + platform::Utf8ToUtf16(std::to_string(id))),
                        any::CAny(id), static_cast<std::uint32_t>(colour), 0);
      });
    });
  }
  void input(menu2::CMenu2Item*, const any::CAny&, const tovrane::inputter::state_t&, bool) override {}

 private:
  tovrane::camp::command_facilitator_t& facility_;
};

class CampProgram : public ShellTest {
 protected:
  void TearDown() override {
    tovrane::camp::set_command_menu_opener({});
    ShellTest::TearDown();
  }
  static void InstallStandInMenu() {
    tovrane::camp::set_command_menu_opener([](tovrane::camp::system_t& system,
                                              tovrane::camp::command_facilitator_t& facility,
                                              const std::vector<tovrane::camp::menu_position_t>&) {
      auto menu = tovrane::pre_shared::make<stand_in_command_menu_t>(system, facility);
      menu->build();
      return std::shared_ptr<tovrane::camp::menu_node_t>(menu);
    });
  }
};

constexpr int kEscapeScancode = 41;  // SDL scan code

TEST_F(CampProgram, TheCampOpensOverTheMovingQuayAndEscapeClosesItBeforeTheEnding) {
  InstallStandInMenu();
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(30), [this] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Camp"));
                     EXPECT_NE(tovrane::FindProcess("Script"), nullptr);
                     EXPECT_FALSE(Logged(u"quay: camp result")) << "the quay's script waits under the camp";
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_over_story.png", 8, 0.002));
                   }});
  steps.push_back({After(1), [] {
                     const HWND window = tovrane::ShellGlobals().MainWindow;
                     platform::test::PushKeyEvent(window, kEscapeScancode, true);
                     platform::test::PushKeyEvent(window, kEscapeScancode, false);
                   }});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, 5u) << platform::Utf16ToUtf8(log_.Text());
}

TEST_F(CampProgram, TheQuaysCampOpensRefusesWithoutItsMenuAndTheEndingFollows) {
  tovrane::core::test::RecordSoundPlays sounds;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [&sounds] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                     EXPECT_NE(std::find(sounds.effects.begin(), sounds.effects.end(), u"se003"), sounds.effects.end());
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  steps.push_back({After(2), [] { EXPECT_TRUE(tovrane::IsTopProcess(tovrane::frontend::kStaffProcessName)); }});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, 4u) << platform::Utf16ToUtf8(log_.Text());
  EXPECT_FALSE(Logged(u"quay: camp refused"));
}

}  // namespace
}  // namespace shell_test
