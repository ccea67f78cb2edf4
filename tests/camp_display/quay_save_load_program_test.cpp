// Saving and loading from the camp over the quay, on a real screen with the default settings: the
// story read from the quay's top, the right lantern chosen with the keys, then the camp's Save
// (by the keys, and later by the mouse) writes a slot and its Load brings the answer page back
// three times, the load's question answered with Y, with Return and with a click on Yes: each
// time the page shows as it was left, with Mirelle's name band, and the chosen lantern lit as the
// choice left it.
#include <algorithm>

#include "camp_display/camp_on_screen.h"
#include "camp_display/camp_state.h"
#include "frontend/menus/message_box.h"
#include "platform/files/files.h"
#include "platform/windows/message_box.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/toplevel_menu.h"
#include "script/message/message_window.h"
#include "script/save/slot_files.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "support/golden_picture.h"

namespace quay_save_load_program_test {
namespace {

using namespace camp_display;
using story_test::PageShown;
using tovrane::camp::command_menu_t;

// The quay camp's commands: Belongings, Options, Save, Load, Close.
constexpr int kSaveCommand = 2, kLoadCommand = 3;
// The answer page of the lanterns, and where its speaker's name band and the lanterns stand.
constexpr int kAnswerPage = 3;
constexpr RECT kNameBand{60, 505, 420, 550};
constexpr RECT kLantern{832, 286, 928, 446};

test_support::Picture Cut(const test_support::Picture& whole, const RECT& part) {
  test_support::Picture cut{part.right - part.left, part.bottom - part.top, {}};
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x)
      cut.pixels.push_back(whole.pixels[static_cast<std::size_t>(y) * whole.width + x]);
  return cut;
}

// The lantern's sprite rests on the look its animation left.
std::string LanternLook(const char16_t* name) {
  const tovrane::script::SceneObject* const lantern = tovrane::script::find_sprite(name);
  return lantern && lantern->sprite ? lantern->sprite->animation_name : std::string("(none)");
}

class QuaySaveLoadProgram : public CampOnScreen {
 protected:
  // The answer page as the reader left it, or as a load brought it back: Mirelle's name band and
  // the right lantern lit, as in the pictures the first look took.
  void LookAtTheAnswerPage(std::vector<PlayStep>& steps, const std::string& how) {
    steps.push_back({[] { return NoTopMenu() && PageShown(kAnswerPage); }, [] {}});
    steps.push_back({After(30), [how] {
                       EXPECT_EQ(LanternLook(u"lanternR"), "DECIDE") << how << ": the chosen lantern";
                       EXPECT_EQ(LanternLook(u"lanternL"), "NORMAL") << how;
                       const test_support::Picture frame = story_test::ShownFrame();
                       EXPECT_TRUE(test_support::MatchesGolden(Cut(frame, kNameBand), "camp_loaded_name_band.png", 8, 0.002))
                           << how;
                       EXPECT_TRUE(test_support::MatchesGolden(Cut(frame, kLantern), "camp_loaded_lantern.png", 8, 0.002))
                           << how;
                     }});
  }
  // Return (reading on from the page, or closing a notice), then the camp opens once more; with
  // `by_mouse` the notice is closed with a click.
  void CampAgain(std::vector<PlayStep>& steps, const bool by_mouse = false) {
    const auto camps = std::make_shared<std::size_t>();
    steps.push_back({After(10), [this, camps, by_mouse] {
                       *camps = CountLogged("quay: camp opened") + 1;
                       if (!by_mouse) Key(XK_Return);
                     }});
    if (by_mouse) Click(steps, After(1), BoxFirstRow);
    steps.push_back({[this, camps] { return CountLogged("quay: camp opened") >= *camps && Front<command_menu_t>(); },
                     [] {}});
  }
  // The camp's Save into slot 2 (the second row), by the keys or by the mouse; the slot's
  // overwrite question, when it is asked, is answered Yes.
  void SaveFromTheCamp(std::vector<PlayStep>& steps, const bool by_mouse) {
    if (by_mouse) {
      ClickRow<command_menu_t>(steps, kSaveCommand);
      steps.push_back({[] { return FrontTopMenu<tovrane::frontend::save_menu_t>() != nullptr; }, [] {}});
      Click(steps, After(20), [] { return SlotCell<tovrane::frontend::save_menu_t>(0, 1); });
      Click(steps, [] { return AnswerRow(IDYES).x >= 0; }, [] { return AnswerRow(IDYES); });
    } else {
      DownTo<command_menu_t>(steps, kSaveCommand);
      KeyStep(steps, XK_Return);
      steps.push_back({[] { return FrontTopMenu<tovrane::frontend::save_menu_t>() != nullptr; }, [] {}});
      KeyStep(steps, XK_Down, After(20));
      KeyStep(steps, XK_Return);
    }
    steps.push_back({NoticeOpen, [] {
                       EXPECT_NE(GetFileAttributesW(tovrane::script::slot_save_path(1).c_str()), INVALID_FILE_ATTRIBUTES)
                           << "slot 2 written";
                     }});
    CampAgain(steps, by_mouse);
  }
  // The camp's Load chooses slot 2, whose question `answer` answers; the answer page shows. With
  // `by_mouse` the command and the slot are clicked.
  void LoadFromTheCamp(std::vector<PlayStep>& steps, const std::string& how, const bool by_mouse,
                       const std::function<void(std::vector<PlayStep>&)>& answer) {
    if (by_mouse) {
      ClickRow<command_menu_t>(steps, kLoadCommand);
      steps.push_back({[] { return FrontTopMenu<tovrane::frontend::load_menu_t>() != nullptr; }, [] {}});
      Click(steps, After(20), [] { return SlotCell<tovrane::frontend::load_menu_t>(0, 1); });
    } else {
      DownTo<command_menu_t>(steps, kLoadCommand);
      KeyStep(steps, XK_Return);
      steps.push_back({[] { return FrontTopMenu<tovrane::frontend::load_menu_t>() != nullptr; }, [] {}});
      KeyStep(steps, XK_Down, After(20));
      KeyStep(steps, XK_Return);
    }
    steps.push_back({[] { return AnswerRow(IDYES).x >= 0; }, [] {}});
    answer(steps);
    LookAtTheAnswerPage(steps, how);
  }
};

TEST_F(QuaySaveLoadProgram, SavesAndLoadsByKeysAndByMouseShowTheSamePageWithItsName) {
  std::vector<PlayStep> steps;
  // The quay read: Mirelle's page, the lamps' page, the right lantern chosen, its answer.
  for (const int page : {1, 2}) steps.push_back({[page] { return PageShown(page); }, [this] { Key(XK_Return); }});
  steps.push_back({[this] { return Logged("quay: links"); }, [] {}});
  KeyStep(steps, XK_Right, After(30));
  KeyStep(steps, XK_Return, After(20));
  LookAtTheAnswerPage(steps, "as read");
  // Read on: the camp; its Save by the keys; two loads by the keys, answered with Y and with
  // Return; its Save by the mouse, over the same slot; a load by the mouse, answered with a click.
  CampAgain(steps);
  SaveFromTheCamp(steps, false);
  LoadFromTheCamp(steps, "y", false, [this](std::vector<PlayStep>& s) { KeyStep(s, XK_y, After(10)); });
  CampAgain(steps);
  LoadFromTheCamp(steps, "Return", false, [this](std::vector<PlayStep>& s) { KeyStep(s, XK_Return, After(10)); });
  CampAgain(steps);
  SaveFromTheCamp(steps, true);
  LoadFromTheCamp(steps, "click", true, [this](std::vector<PlayStep>& s) {
    Click(s, After(10), [] { return AnswerRow(IDYES); });
  });
  Play(std::move(steps), u"quay", "top");
}

}  // namespace
}  // namespace quay_save_load_program_test
