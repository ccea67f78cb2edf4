// The shortcuts in the shipped dungeon visit, in the whole program (on the built data at 1280 x
// 720, its clock moved 1/60 s a frame): with a herb in a shortcut slot and the player hurt, the
// slot's number key opens the shortcut list on that slot; deciding the herb's row, with Enter or
// with the mouse, uses it, the act plays, the player's HP rises and the battle waits again. In the
// camp opened with Escape, a digit key on the skill list opens the registration menu beside the
// shortcut panel, and deciding it writes the skill into that slot, whose key then casts it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "camp/commands/command_menu.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/skills/register_shortcut.h"
#include "camp/skills/shortcuts.h"
#include "camp/skills/skill_lists.h"
#include "camp/system/system.h"
#include "data/bridge/record_helpers.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/game_tables.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "shell/dungeon_visit.h"
#include "shell/camp_menus.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace dungeon_shortcut_program_test {
namespace {

namespace battle = tovrane::battle;
namespace camp = tovrane::camp;
using camp_menus::NewestMenu;
using camp_menus::RowCentre;
using shell_test::ShellTest;
using story_test::After;
using story_test::PlayStep;

// SDL scan codes: the digit keys 1-0 are the default key configuration's shortcut keys 1-10.
constexpr int kEnterScancode = 40, kEscapeScancode = 41, kDownScancode = 81;
int DigitScancode(const int digit) { return digit == 0 ? 39 : 29 + digit; }

// The content's herb (data/battle/btUnit.json), which heals its user, and the player's skill that
// does the same (data/battle/btMaster.json).
constexpr std::int32_t kHerb = 0x06000001, kGlow = 0x10000100;
constexpr double kGlowHeal = 5.0;
// The command menu's skill list.
constexpr std::int64_t kSkillCommand = 37;

void Press(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// The running battle waits for the player's command.
bool Waiting() {
  battle::system_t* const system = battle::visit::battle_system();
  if (system == nullptr) return false;
  const std::shared_ptr<battle::main_t> main = system->main.lock();
  return main && main->input_open && !main->phase_step_needed();
}

std::shared_ptr<battle::unit::unit_t> Player() {
  battle::system_t* const system = battle::visit::battle_system();
  return system != nullptr ? system->player() : nullptr;
}
double PlayerHp() {
  const std::shared_ptr<battle::unit::unit_t> player = Player();
  return player ? player->hp_now() : -1.0;
}

// The herbs carried, 0 when none.
std::int32_t Herbs() {
  for (const tovrane::data::item_t& record : tovrane::data::item_table(tovrane::data::item_box::belongings).records)
    if (record.id == kHerb) return record.stack();
  return 0;
}

tovrane::data::shortcut_pair_t Slot(const std::int32_t slot) {
  return tovrane::data::unpack_shortcut(tovrane::data::shortcut_table()[static_cast<std::size_t>(slot)]);
}

// The newest live camp menu is a list made by `Plugin`.
template <class Plugin>
bool ListOf() {
  const std::shared_ptr<camp::itemlike_menu_t> list = NewestMenu<camp::itemlike_menu_t>();
  if (!list || dynamic_cast<Plugin*>(list->plugin.get()) == nullptr) return false;
  const auto& stack = camp::active_menu_stack();
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry)
    if (const std::shared_ptr<camp::menu_node_t> menu = entry->lock()) return menu == list;
  return false;
}
bool ShortcutListOpen() { return ListOf<camp::shortcuts_menu_t::plugin_t>(); }

// The cursor row of the newest menu of the kind, -1 without one.
template <class Menu>
int MenuCursor() {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  return menu ? static_cast<int>(menu->widget->control().GetCursor().y) : -1;
}

// The row of the command menu that opens the skill list, -1 without one.
int SkillCommandRow() {
  const std::shared_ptr<camp::command_menu_t> menu = NewestMenu<camp::command_menu_t>();
  if (!menu) return -1;
  int row = 0, found = -1;
  menu->widget->for_each_item([&row, &found](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    if (payload.is_integer() && payload.integer() == kSkillCommand) found = row;
    ++row;
    return found < 0;
  });
  return found;
}

// Keeps the pointer and the "CursorAutoMove" setting as they were before a walk with the mouse.
class PointerKept {
 public:
  PointerKept() : auto_move_(tovrane::Settings().CursorAutoMove) { GetCursorPos(&pointer_); }
  ~PointerKept() {
    tovrane::Settings().CursorAutoMove = auto_move_;
    SetCursorPos(pointer_.x, pointer_.y);
  }
  PointerKept(const PointerKept&) = delete;
  PointerKept& operator=(const PointerKept&) = delete;

 private:
  std::remove_cvref_t<decltype(tovrane::Settings().CursorAutoMove)> auto_move_;
  POINT pointer_{};
};

// The pointer moved onto a row of the newest menu of the kind, then the left button pressed and
// released there, a few frames apart.
template <class Menu>
void ClickRow(std::vector<PlayStep>& steps, const int row) {
  auto at = std::make_shared<POINT>();
  const HWND window = tovrane::ShellGlobals().MainWindow;
  steps.push_back({After(5), [at, row, window] {
                     *at = RowCentre<Menu>(row);
                     ASSERT_GE(at->x, 0);
                     platform::test::PushMouseMotion(window, at->x, at->y, 0, 0);
                   }});
  steps.push_back({After(3), [at, window] { platform::test::PushMouseButton(window, 1, true, at->x, at->y); }});
  steps.push_back({After(3), [at, window] { platform::test::PushMouseButton(window, 1, false, at->x, at->y); }});
}

using DungeonShortcutProgram = dungeon_visit::VisitTest;

// Once the battle waits: the party carries herbs, `slot` names them and the player is hurt.
struct Hurt {
  double hp = 0.0;
  std::int32_t herbs = 0;
  std::int32_t turn = 0;
};
// What the content's herb restores.
constexpr double kHerbHeal = 10.0;
void HurtWithAHerbInTheSlot(std::vector<PlayStep>& steps, const std::int32_t slot, const std::shared_ptr<Hurt>& hurt) {
  steps.push_back({Waiting, [slot, hurt] {
                     tovrane::data::item_t herb;
                     tovrane::data::make_item_record(herb, tovrane::info::unitinf_find(kHerb), 0);
                     ASSERT_EQ(herb.id, kHerb);
                     tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(herb);
                     tovrane::data::store_shortcut(slot, tovrane::data::pack_shortcut({kHerb, 0}));
                     const std::shared_ptr<battle::unit::unit_t> player = Player();
                     ASSERT_NE(player, nullptr);
                     player->set_hp(player->hp_now() - 15.0, true);
                     hurt->hp = player->hp_now();
                     hurt->herbs = Herbs();
                     hurt->turn = battle::visit::battle_system()->pc;
                     ASSERT_GT(hurt->herbs, 0);
                   }});
}

// The herb used: one fewer carried, the HP risen by the herb's amount, the act taking the
// player's turn, and the battle waiting again.
void ExpectTheHerbUsed(std::vector<PlayStep>& steps, const std::shared_ptr<Hurt>& hurt) {
  steps.push_back({[hurt] { return !ShortcutListOpen() && Waiting() && PlayerHp() > hurt->hp; }, [hurt] {
                     EXPECT_EQ(PlayerHp(), hurt->hp + kHerbHeal);
                     EXPECT_GT(battle::visit::battle_system()->pc, hurt->turn);
                     EXPECT_EQ(Herbs(), hurt->herbs - 1);
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                     EXPECT_TRUE(tovrane::IsTopProcess("Battle"));
                   }});
}

TEST_F(DungeonShortcutProgram, TheSlotsKeyOpensTheListOnItAndEnterUsesTheHerb) {
  static constexpr std::int32_t kSlot = 2;
  auto hurt = std::make_shared<Hurt>();
  std::vector<PlayStep> steps;
  HurtWithAHerbInTheSlot(steps, kSlot, hurt);
  steps.push_back({After(10), [] { Press(DigitScancode(kSlot + 1)); }});
  steps.push_back({ShortcutListOpen, [] {}});
  dungeon_visit::AddDrawnCapture(steps, 20, [] {
    EXPECT_EQ(MenuCursor<camp::itemlike_menu_t>(), kSlot);
    EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "dungeon/camp_shortcut_list.png", 8, 0.002));
    Press(kEnterScancode);
  });
  ExpectTheHerbUsed(steps, hurt);
  PlayTheVisit(std::move(steps));
}

TEST_F(DungeonShortcutProgram, AClickOnTheHerbsRowUsesIt) {
  const PointerKept kept;
  static constexpr std::int32_t kSlot = 6;
  auto hurt = std::make_shared<Hurt>();
  std::vector<PlayStep> steps;
  HurtWithAHerbInTheSlot(steps, kSlot, hurt);
  steps.push_back({After(10), [] {
                     tovrane::Settings().CursorAutoMove = 0;
                     Press(DigitScancode(kSlot + 1));
                   }});
  steps.push_back({ShortcutListOpen, [] {}});
  steps.push_back({After(20), [] { EXPECT_EQ(MenuCursor<camp::itemlike_menu_t>(), kSlot); }});
  ClickRow<camp::itemlike_menu_t>(steps, kSlot);
  ExpectTheHerbUsed(steps, hurt);
  PlayTheVisit(std::move(steps));
}

TEST_F(DungeonShortcutProgram, ADigitKeyOnTheCampsSkillListRegistersTheSkillWhichItsKeyThenUses) {
  static constexpr std::int32_t kSlot = 3;
  static constexpr tovrane::data::shortcut_pair_t kGlowShortcut{kGlow, 0};
  auto hurt = std::make_shared<Hurt>();
  std::vector<PlayStep> steps;
  steps.push_back({Waiting, [] { EXPECT_EQ(Slot(kSlot), (tovrane::data::shortcut_pair_t{})); }});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[] { return NewestMenu<camp::command_menu_t>() != nullptr && SkillCommandRow() >= 0; }, [] {}});
  steps.push_back({After(20), [] {
                     const int target = SkillCommandRow();
                     for (int row = MenuCursor<camp::command_menu_t>(); row < target; ++row) Press(kDownScancode);
                   }});
  steps.push_back({[] { return MenuCursor<camp::command_menu_t>() == SkillCommandRow(); },
                   [] { Press(kEnterScancode); }});
  // The player's skills: the strike, then the glow.
  steps.push_back({ListOf<camp::skill_menu_t::plugin_t>, [] {}});
  steps.push_back({After(20), [] { Press(kDownScancode); }});
  steps.push_back({[] { return MenuCursor<camp::itemlike_menu_t>() == 1; }, [] { Press(DigitScancode(kSlot + 1)); }});
  steps.push_back({[] { return NewestMenu<camp::register_shortcut_menu_t>() != nullptr; }, [] {
                     const auto menu = NewestMenu<camp::register_shortcut_menu_t>();
                     EXPECT_EQ(menu->slot, kSlot);
                     EXPECT_EQ(menu->candidate, kGlowShortcut);
                     EXPECT_TRUE(menu->can_register);
                     EXPECT_FALSE(menu->registered);
                   }});
  dungeon_visit::AddDrawnCapture(steps, 20, [] {
    EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "dungeon/camp_shortcut_register.png", 8, 0.002));
    Press(kEnterScancode);
  });
  steps.push_back({[] { return NewestMenu<camp::register_shortcut_menu_t>() == nullptr; }, [] {
                     EXPECT_EQ(Slot(kSlot), kGlowShortcut);
                     EXPECT_TRUE(ListOf<camp::skill_menu_t::plugin_t>()) << "back on the skill list";
                   }});
  // Escape closes the list and the camp; the battle waits again.
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[] { return tovrane::FindProcess("Camp") == nullptr && Waiting(); },
                   [] { EXPECT_EQ(Slot(kSlot), kGlowShortcut); }});
  // Hurt, the player presses the slot's key: the list offers the glow there, and Enter casts it.
  steps.push_back({After(10), [hurt] {
                     const std::shared_ptr<battle::unit::unit_t> player = Player();
                     ASSERT_NE(player, nullptr);
                     player->set_hp(player->hp_now() - 15.0, true);
                     hurt->hp = player->hp_now();
                     hurt->turn = battle::visit::battle_system()->pc;
                     Press(DigitScancode(kSlot + 1));
                   }});
  steps.push_back({ShortcutListOpen, [] {}});
  steps.push_back({After(20), [] {
                     EXPECT_EQ(MenuCursor<camp::itemlike_menu_t>(), kSlot);
                     Press(kEnterScancode);
                   }});
  steps.push_back({[hurt] { return !ShortcutListOpen() && Waiting() && PlayerHp() > hurt->hp; }, [hurt] {
                     EXPECT_EQ(PlayerHp(), hurt->hp + kGlowHeal);
                     EXPECT_GT(battle::visit::battle_system()->pc, hurt->turn);
                   }});
  PlayTheVisit(std::move(steps));
}

}  // namespace
}  // namespace dungeon_shortcut_program_test
