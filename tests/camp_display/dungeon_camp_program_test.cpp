// The camp over the dungeon's first floor as a player meets it on a real screen with the default
// settings, by the keys alone (Escape opens it) and by the mouse alone (a right click on the floor
// opens it): a herb put down from the belongings and picked up again from "At your feet" (the
// camp opened again, since its commands read the cell when they are filled), the skill and
// formation lists opened and left, the battle options' "BtlSkipEnable" switched on and the
// cutlass put on, and the game saved into a slot; each time the camp closes, the battle waits
// for the player again. The window's "Return to the title screen" asked during the battle starts
// on No, so a Return keeps the floor.
#include "app/settings/settings_values.h"
#include "battle/visit/visit.h"
#include "camp/commands/lower_menu.h"
#include "camp/items/belongings.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/config_menu.h"
#include "camp/skills/skill_lists.h"
#include "camp_display/camp_on_screen.h"
#include "camp_display/camp_state.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/save_load_menus.h"
#include "platform/files/files.h"
#include "platform/windows/message_box.h"
#include "platform/windows/messages.h"
#include "script/save/slot_files.h"
#include "shell/dungeon_visit.h"
#include "shell/resources/main_menu.h"

namespace dungeon_camp_program_test {
namespace {

using namespace camp_display;
using tovrane::camp::any_config_menu_t;
using tovrane::camp::belongings_menu_t;
using tovrane::camp::command_menu_t;
using tovrane::camp::config_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::lower_menu_t;

// The floor camp's commands: Belongings, At your feet, Skills, Devil arts, Formation, Options,
// Save (the close button apart).
constexpr int kBelongingsCommand = 0, kFeetCommand = 1, kSkillsCommand = 2, kFormationCommand = 4,
              kOptionsCommand = 5, kSaveCommand = 6;
// The options' battle options row and its first row, "BtlSkipEnable".
constexpr int kBattleOptionsRow = 1, kSkipRow = 0;
// Where a right click opens the camp: the floor above the player.
constexpr POINT kFloor{640, 300};

bool NoCamp() { return tovrane::camp::current_camp_system() == nullptr; }
// The battle waits for the player with no camp open.
bool OnTheFloor() { return NoCamp() && dungeon_visit::Waiting(); }

// The row of the newest menu of the kind that reads `text`, -1 without one.
template <class Menu>
int RowOf(const std::string& text) {
  const std::vector<std::string> texts = RowTexts<Menu>();
  for (std::size_t row = 0; row < texts.size(); ++row)
    if (texts[row] == text) return static_cast<int>(row);
  return -1;
}

// The new floor's player carries nothing: a herb and the cutlass go into the belongings.
void Provisions() {
  for (const std::int32_t id : {kHerbs, kCutlass}) {
    tovrane::data::item_t record;
    tovrane::data::make_item_record(record, tovrane::info::unitinf_find(id), 0);
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(record);
  }
}

class DungeonCampProgram : public CampOnScreen {
 protected:
  // Opens the camp from the waiting floor: Escape, or a right click on the floor.
  void OpenCamp(std::vector<PlayStep>& steps, const bool by_mouse) {
    steps.push_back({OnTheFloor, [] {}});
    if (by_mouse) {
      Click(steps, After(10), [] { return kFloor; }, 3, false);
    } else {
      KeyStep(steps, XK_Escape, After(10));
    }
    steps.push_back({Front<command_menu_t>, [] {}});
  }
  // Closes the camp (Escape or right clicks) until the floor waits again.
  void CloseCamp(std::vector<PlayStep>& steps, const bool by_mouse) {
    if (by_mouse) {
      BackUntil(steps, NoCamp);
    } else {
      KeyUntil(steps, XK_Escape, NoCamp);
    }
    steps.push_back({OnTheFloor, [] {}});
  }
  // Back to the camp's commands from a menu over them.
  void BackToCommands(std::vector<PlayStep>& steps, const bool by_mouse) {
    if (by_mouse) {
      BackUntil(steps, Front<command_menu_t>);
    } else {
      KeyUntil(steps, XK_Escape, Front<command_menu_t>);
    }
  }
  // The row of the kind chosen: the keys walk the cursor there and press Return, the mouse clicks it.
  template <class Menu>
  void Choose(std::vector<PlayStep>& steps, const bool by_mouse, std::function<int()> row) {
    steps.push_back({[row] { return Front<Menu>() && row() >= 0; }, [] {}});
    if (by_mouse) {
      ClickRow<Menu>(steps, row);
    } else {
      DownTo<Menu>(steps, row);
      KeyStep(steps, XK_Return);
    }
  }
  template <class Menu>
  void Choose(std::vector<PlayStep>& steps, const bool by_mouse, const int row) {
    Choose<Menu>(steps, by_mouse, [row] { return row; });
  }
  template <class Menu>
  void Choose(std::vector<PlayStep>& steps, const bool by_mouse, const std::string& text) {
    Choose<Menu>(steps, by_mouse, [text] { return RowOf<Menu>(text); });
  }

  // Plays `steps` from the floor's start, the provisions in the belongings.
  void PlayTheFloor(std::vector<PlayStep> more) {
    std::vector<PlayStep> steps;
    steps.push_back({OnTheFloor, [] {
                       Provisions();
                       EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 0);
                     }});
    for (PlayStep& step : more) steps.push_back(std::move(step));
    dungeon_visit::SetNewGameSeed();
    Play(std::move(steps), u"dungeon", "dungeon", 1200);
  }

  // The herb put down and picked up again, the cutlass put on.
  void TheBelongingsAndTheFeet(const bool by_mouse) {
    std::vector<PlayStep> steps;
    // Belongings: the herb, put down on the player's cell.
    OpenCamp(steps, by_mouse);
    Choose<command_menu_t>(steps, by_mouse, kBelongingsCommand);
    Choose<itemlike_menu_t>(steps, by_mouse, [] { return ItemRow(kHerbs); });
    Choose<belongings_menu_t>(steps, by_mouse, "Put down");
    steps.push_back({[] { return Herbs() == 0; }, [] {}});
    CloseCamp(steps, by_mouse);
    // At your feet: the herb picked up.
    OpenCamp(steps, by_mouse);
    Choose<command_menu_t>(steps, by_mouse, kFeetCommand);
    Choose<lower_menu_t>(steps, by_mouse, "Pick up");
    steps.push_back({[] { return Herbs() == 1; }, [] {}});
    steps.push_back({[] { return NoCamp() || Front<command_menu_t>(); }, [] {}});
    CloseCamp(steps, by_mouse);
    // Belongings: the cutlass put on.
    OpenCamp(steps, by_mouse);
    Choose<command_menu_t>(steps, by_mouse, kBelongingsCommand);
    Choose<itemlike_menu_t>(steps, by_mouse, [] { return ItemRow(kCutlass); });
    Choose<belongings_menu_t>(steps, by_mouse, "Equip");
    steps.push_back({[] { return Worn(kCutlass); }, [] {}});
    steps.push_back({[] { return NoCamp() || Front<itemlike_menu_t>() || Front<command_menu_t>(); }, [] {}});
    CloseCamp(steps, by_mouse);
    steps.push_back({After(10), [] {
                       EXPECT_EQ(Herbs(), 1);
                       EXPECT_TRUE(Worn(kCutlass));
                     }});
    PlayTheFloor(std::move(steps));
  }

  // The skill and formation lists opened and left, the battle options, the save.
  void TheListsTheOptionsAndTheSave(const bool by_mouse) {
    std::vector<PlayStep> steps;
    OpenCamp(steps, by_mouse);
    for (const int command : {kSkillsCommand, kFormationCommand}) {
      Choose<command_menu_t>(steps, by_mouse, command);
      steps.push_back({[command] {
                         return command == kSkillsCommand ? ListOf<tovrane::camp::skill_menu_t::plugin_t>()
                                                          : ListOf<tovrane::camp::repos_menu_t::plugin_t>();
                       },
                       [] {}});
      BackToCommands(steps, by_mouse);
    }
    // Options, the battle options: "BtlSkipEnable" on.
    Choose<command_menu_t>(steps, by_mouse, kOptionsCommand);
    Choose<config_menu_t>(steps, by_mouse, kBattleOptionsRow);
    Choose<any_config_menu_t>(steps, by_mouse, kSkipRow);
    steps.push_back({[] { return tovrane::Settings().BtlSkipEnable == 1; }, [] {}});
    BackToCommands(steps, by_mouse);
    // Save, into the second slot; its notice closed.
    Choose<command_menu_t>(steps, by_mouse, kSaveCommand);
    steps.push_back({[] { return FrontTopMenu<tovrane::frontend::save_menu_t>() != nullptr; }, [] {}});
    if (by_mouse) {
      Click(steps, After(20), [] { return SlotCell<tovrane::frontend::save_menu_t>(0, 1); });
    } else {
      KeyStep(steps, XK_Down, After(20));
      KeyStep(steps, XK_Return);
    }
    steps.push_back({NoticeOpen, [] {
                       EXPECT_NE(GetFileAttributesW(tovrane::script::slot_save_path(1).c_str()), INVALID_FILE_ATTRIBUTES)
                           << "slot 2 written";
                     }});
    if (by_mouse) {
      Click(steps, After(10), BoxFirstRow);
    } else {
      KeyStep(steps, XK_Return, After(10));
    }
    steps.push_back({NoTopMenu, [] {}});
    CloseCamp(steps, by_mouse);
    steps.push_back({After(10), [] { EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 1); }});
    PlayTheFloor(std::move(steps));
  }
};

TEST_F(DungeonCampProgram, TheBelongingsAndTheFeetByKeys) { TheBelongingsAndTheFeet(false); }
TEST_F(DungeonCampProgram, TheBelongingsAndTheFeetByMouse) { TheBelongingsAndTheFeet(true); }
TEST_F(DungeonCampProgram, TheListsTheOptionsAndTheSaveByKeys) { TheListsTheOptionsAndTheSave(false); }
TEST_F(DungeonCampProgram, TheListsTheOptionsAndTheSaveByMouse) { TheListsTheOptionsAndTheSave(true); }

TEST_F(DungeonCampProgram, ReturningToTheTitleDuringTheBattleStartsOnNo) {
  std::vector<PlayStep> steps;
  steps.push_back({OnTheFloor, [] {
                     PostMessageW(tovrane::ShellGlobals().MainWindow, WM_COMMAND, tovrane::shell::kCmdReturnToTitle, 0);
                   }});
  steps.push_back({[] { return AnswerIndex(IDNO) >= 0; }, [] {
                     EXPECT_EQ(AnswerCursor(), AnswerIndex(IDNO)) << "the question starts on No";
                   }});
  KeyStep(steps, XK_Return, After(20));
  steps.push_back({[] { return NoTopMenu() && OnTheFloor(); }, [this] {
                     EXPECT_FALSE(Logged("dungeon: visit ends")) << "a Return keeps the floor";
                   }});
  dungeon_visit::SetNewGameSeed();
  Play(std::move(steps), u"dungeon", "dungeon", 1500);
}

}  // namespace
}  // namespace dungeon_camp_program_test
