// Saving mid-floor and loading from the title in the whole program (on the built data at 1280 x
// 720, its clock moved 1/60 s a frame): the replayed dungeon visit is saved into slot 1 from the
// camp over the floor after a few turns of its input log; a fresh start of the program loads that
// slot from the title's load menu (backed out of once first) and the same floor comes back; the
// rest of the input log played from there gives the same turn lines and act orders on a second
// load of the same save. Every load starts at one clock reading, with the reseed count from 0 and
// one state of the global generator, since a load draws from all three.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "battle/visit/visit.h"
#include "camp/commands/command_menu.h"
#include "camp/menu/menu_node.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/state/tree/tree_keys.h"
#include "data/tagged_numbers.h"
#include "data/tagged_raw.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/toplevel_menu.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_process.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "script/message/message_log.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"
#include "shell/camp_menus.h"
#include "shell/shell_fixture.h"
#include "shell/dungeon_visit.h"
#include "shell/story_player.h"
#include "support/golden_text.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/random.h"
#include "tlib/sys/clock.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace dungeon_save_program_test {
namespace {

namespace battle = tovrane::battle;
using dungeon_visit::Waiting;
using camp_menus::CampMenuIs;
using shell_test::ShellTest;
using story_test::After;
using story_test::PlayStep;

// The turns of the input log played before the save.
constexpr std::size_t kTurnsBeforeSave = 5;
constexpr int kSaveSlot = 1;

// SDL scan codes (USB usage numbers).
constexpr int kEnter = 40, kEscape = 41, kUp = 82, kDown = 81, kY = 28;

// The title's Continue button (its result 2 opens the load menu).
constexpr POINT kContinueButton{256, 360};
constexpr std::int32_t kContinueResult = 2;

// A load starts at a reading of the program's clock a whole number of these after the process's
// clock started, so that every draw a load and a restore take from the clock repeats: the reseed steps
// (clock milliseconds / 55, mod 13) and the stirs of the floor's streams (clock tenths since the
// process first read it, mod 7 and 13) and of the controllers' generators (mod 11, 13, 19, 23 and
// 29). A later load thus moves the clock some two weeks on.
constexpr std::int64_t kClockPeriod = 7LL * 11 * 13 * 19 * 23 * 29 * 100'000'000;  // nanoseconds
constexpr std::int64_t kTenth = 100'000'000;
// The global generator's state at every load.
constexpr xorshift128_t kLoadGenerator{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};

void Press(const int scancode) {
  dungeon_visit::Key(scancode, true);
  dungeon_visit::Key(scancode, false);
}

void ClickAt(const POINT at) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushMouseMotion(window, at.x, at.y, 0, 0);
  platform::test::PushMouseButton(window, 1, true, at.x, at.y);
  platform::test::PushMouseButton(window, 1, false, at.x, at.y);
}

template <class Menu>
bool FrontIs() {
  const auto& stack = tovrane::frontend::toplevel_menu_stack();
  return !stack.empty() && dynamic_cast<Menu*>(stack.front().get()) != nullptr;
}

bool NoMenu() { return !tovrane::frontend::toplevel_menu_open(); }

// The title's button under the pointer's point answers `result`.
bool TitleButtonAnswers(const POINT at, const std::int32_t result) {
  const tovrane::frontend::CTitleData* const data = tovrane::frontend::title_data();
  if (data == nullptr) return false;
  const std::int32_t index = tovrane::frontend::title_hit_test(*data, at);
  return index >= 0 && data->items[static_cast<std::size_t>(index)]->left_result == result;
}

// What a save must bring back of the running battle: the floor, the turn counters, every unit's
// kind, cell, facing and HP, every object on the floor by kind and cell, the player's TP and the
// belongings.
std::string Describe(battle::system_t& system) {
  std::ostringstream out;
  out << "floor " << system.floor_mode.serial << " pc " << system.pc << " en " << system.en << " tp "
      << battle::unit::player_tp() << "\n";
  std::vector<std::string> lines;
  for (const auto& [id, unit] : system.units) {
    if (!unit || unit->info == nullptr) continue;
    std::ostringstream line;
    line.precision(17);
    line << "unit " << unit->info->id() << " at " << unit->area().left << ',' << unit->area().top << " facing "
         << unit->dir << " hp " << unit->hp_now();
    lines.push_back(line.str());
  }
  system.cells.refresh();
  for (const auto& entry : system.cells.entries()) {
    if (!entry.object || entry.object->info == nullptr) continue;
    lines.push_back("object " + std::to_string(entry.object->info->id()) + " at cell " + std::to_string(entry.cell));
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) out << line << "\n";
  for (const tovrane::data::item_t& item : tovrane::data::item_table(tovrane::data::item_box::belongings).records)
    out << "belonging " << item.id << " x" << item.stack() << "\n";
  return out.str();
}

// The battle's section the slot's save holds (empty when it holds none).
std::vector<std::uint8_t> SavedSection(const int slot) {
  tovrane::script::save_image_t image;
  const std::u16string path = tovrane::script::slot_save_path(slot);
  if (!tovrane::script::read_save_file(path.c_str(), 0, image) || image.data.size() < 12) return {};
  const std::uint32_t script_length = stored::GetU32(image.data.data() + 8);
  if (script_length > image.data.size()) return {};
  const std::uint8_t* cursor = image.data.data() + script_length;
  const tovrane::value_node root = tovrane::parse_value(cursor, image.data.data() + image.data.size(), false);
  const tovrane::value_node* const member = root.find(tovrane::data::state_key::battle.c_str());
  if (member == nullptr) return {};
  const auto [begin, end] = tovrane::data::tdl_read_pair(*member);
  return begin == nullptr ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(begin, end);
}

// The title of the slot's save (empty without one).
std::u16string SavedTitle(const int slot) {
  tovrane::script::save_image_t image;
  const std::u16string path = tovrane::script::slot_save_path(slot);
  if (!tovrane::script::read_save_file(path.c_str(), 0, image)) return {};
  return tovrane::script::save_header_title(image.header);
}

// The slot's save with the race of the player in its battle section changed to a kind no table
// holds, as flipped bits would leave it: the section still parses and restores, but without its
// player. False when the save or the player's race cannot be found.
bool DamageThePlayerInTheSavedBattle(const int slot) {
  tovrane::script::save_image_t image;
  const std::u16string path = tovrane::script::slot_save_path(slot);
  if (!tovrane::script::read_save_file(path.c_str(), 0, image)) return false;
  const std::vector<std::uint8_t> section = SavedSection(slot);
  if (section.empty()) return false;
  const auto at = std::search(image.data.begin(), image.data.end(), section.begin(), section.end());
  if (at == image.data.end()) return false;
  const std::uint8_t* cursor = section.data();
  const tovrane::value_node root = tovrane::parse_value(cursor, section.data() + section.size(), false);
  const tovrane::value_node* const units = root.find("units");
  if (units == nullptr || units->array() == nullptr) return false;
  for (const tovrane::value_node& unit : *units->array()) {
    const tovrane::value_node* const type = unit.find("type");
    const tovrane::value_node* const race = unit.find("race");
    if (type == nullptr || race == nullptr || !race->is_scalar()) continue;
    if ((tovrane::data::tdl_value_to_u32_or(*type, 0) & battle::unit::type_bits::player) == 0) continue;
    // The race's last payload byte, in the save's data block.
    const tovrane::value_node::scalar_view view = race->scalar();
    const std::uint8_t* end = view.tag;
    tovrane::skip_value(end, view.end, race->table().get());
    const std::ptrdiff_t offset = end - 1 - section.data();
    at[offset] = 0x7F;
    return tovrane::script::write_save_file(path.c_str(), image);
  }
  return false;
}

// The lines of the page the story shows now: the message being typed, or once typed, the
// newest message of the log.
std::vector<std::string> PageLines() {
  const tovrane::script::MessageSystem& messages = tovrane::script::message_system_instance();
  const tovrane::script::LogEntry& entry =
      messages.current.lines.empty() && !messages.log.empty() ? messages.log.back() : messages.current;
  std::vector<std::string> lines;
  for (const std::u16string& line : entry.lines) lines.push_back(platform::Utf16ToUtf8(line));
  return lines;
}

std::vector<std::uint8_t> FileBytes(const std::u16string& path) {
  std::ifstream file(platform::Utf16ToUtf8(path), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The bytes of one scalar of a parsed document.
std::string ScalarBytes(const tovrane::value_node& node) {
  const tovrane::value_node::scalar_view view = node.scalar();
  const std::uint8_t* cursor = view.tag;
  tovrane::skip_value(cursor, view.end, node.table().get());
  return std::string(view.tag, cursor);
}

// Where two sections (parsed in document order) differ, "" when they are alike. The members a
// restore gives new values are compared by their shape only: "unit" (the unit's and the floor
// object's id: a restore numbers them anew) and the controllers "pc" and "ai" (a restore re-mixes
// their generators and the player's view is refreshed on the restored floor).
std::string Difference(const tovrane::value_node& saved, const tovrane::value_node& again, const std::string& path,
                       const bool shape_only = false) {
  if (saved.is_member_list() && again.is_member_list()) {
    const tovrane::value_members& a = *saved.members();
    const tovrane::value_members& b = *again.members();
    if (a.size() != b.size()) return path + ": " + std::to_string(a.size()) + " members against " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string key(a[i].key.c_str());
      if (key != b[i].key.c_str()) return path + ": member " + key + " against " + b[i].key.c_str();
      const bool renewed = key == "unit" || key == "pc" || key == "ai";
      if (std::string found = Difference(a[i].value, b[i].value, path + "." + key, shape_only || renewed); !found.empty())
        return found;
    }
    return "";
  }
  if (saved.is_array() && again.is_array()) {
    const tovrane::value_array& a = *saved.array();
    const tovrane::value_array& b = *again.array();
    if (a.size() != b.size()) return path + ": " + std::to_string(a.size()) + " elements against " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::string found = Difference(a[i], b[i], path + "[" + std::to_string(i) + "]", shape_only); !found.empty())
        return found;
    return "";
  }
  if (saved.is_scalar() && again.is_scalar()) {
    if (shape_only || ScalarBytes(saved) == ScalarBytes(again)) return "";
    return path + ": the values differ";
  }
  return path + ": the kinds differ";
}

std::string SectionDifference(const std::vector<std::uint8_t>& saved, const std::vector<std::uint8_t>& again) {
  const std::uint8_t* a = saved.data();
  const std::uint8_t* b = again.data();
  const tovrane::value_node first = tovrane::parse_value(a, saved.data() + saved.size(), false, tovrane::object_form::ordered);
  const tovrane::value_node second = tovrane::parse_value(b, again.data() + again.size(), false, tovrane::object_form::ordered);
  if (!first.is_member_list()) return "the saved section is no object";
  return Difference(first, second, "section");
}

// The running battle's section written now.
std::vector<std::uint8_t> WrittenSection(battle::system_t& system) {
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  system.write_section(writer);
  return tovrane::value_writer_take(writer);
}

// What one load and the turns after it gave.
struct AfterLoad {
  std::string restored;  // `Describe` right after the restore
  std::vector<std::uint8_t> section;  // the restored battle's section, written again
  std::string turns, orders;
};

class DungeonSaveProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    GetCursorPos(&pointer_);
  }
  void TearDown() override {
    // The menus moved the pointer onto their cursors: the next test finds it where it was.
    SetCursorPos(pointer_.x, pointer_.y);
    tovrane::CursorGlide() = {};
    battle::unit::test::reset_reseed_calls();
    ShellTest::TearDown();
  }

  void Play(std::vector<PlayStep> steps, story_test::PlayOptions options) {
    const std::size_t count = steps.size();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n"
                                         << platform::Utf16ToUtf8(log_.Text());
  }

  // The visit from the new game's seed: the first turns of the input log, then the camp opened
  // with the menu key and its Save command into the slot. `Describe` as saved.
  std::string PlayAndSave(const std::vector<std::string>& inputs) {
    auto start_turn = std::make_shared<std::int32_t>(0);
    auto saved = std::make_shared<std::string>();
    std::vector<PlayStep> steps;
    steps.push_back({[] { return battle::visit::battle_system() != nullptr && Waiting(); },
                     [start_turn] { *start_turn = battle::visit::battle_system()->pc; }});
    dungeon_visit::AddInputSteps(steps, inputs, 0, kTurnsBeforeSave, start_turn);
    steps.push_back({Waiting, [saved] {
                       *saved = Describe(*battle::visit::battle_system());
                       Press(kEscape);
                     }});
    // The camp's commands in the dungeon end with Save (Close is a button): Up wraps onto it.
    steps.push_back({CampMenuIs<tovrane::camp::command_menu_t>, [] {}});
    steps.push_back({After(20), [] { Press(kUp); }});
    steps.push_back({After(5), [] { Press(kEnter); }});
    steps.push_back({FrontIs<tovrane::frontend::save_menu_t>, [] { Press(kDown); }});
    steps.push_back({After(3), [] { Press(kEnter); }});
    steps.push_back({[] { return !FrontIs<tovrane::frontend::save_menu_t>() && !NoMenu(); }, [] {
                       Press(kEnter);  // the notice
                     }});
    steps.push_back({NoMenu, [] {}});
    story_test::PlayOptions options;
    options.script = u"dungeon";
    options.enter = "dungeon";
    // The visit entered without the title takes the new game's seed from here.
    for (int word = 0; word < 4; ++word) tovrane::data::set_ivalue(8 + word, dungeon_visit::kFloorSeed[word]);
    Play(std::move(steps), options);
    return *saved;
  }

  // A fresh start of the program: the title's Continue, the load menu backed out of, Continue
  // again and the slot loaded, then the rest of the input log.
  AfterLoad LoadAndPlay(const std::vector<std::string>& inputs) {
    const dungeon_visit::VisitRecord record;
    AfterLoad result;
    auto start_turn = std::make_shared<std::int32_t>(0);
    const int titles = CountLogged(u"title: shown") + 1;
    const int restores = CountLogged(u"dungeon: restored") + 1;
    std::vector<PlayStep> steps;
    steps.push_back({[this, titles] { return CountLogged(u"title: shown") >= titles; }, [] {}});
    steps.push_back({After(10), [] {
                       EXPECT_TRUE(TitleButtonAnswers(kContinueButton, kContinueResult));
                       ClickAt(kContinueButton);
                     }});
    steps.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] {}});
    steps.push_back({After(10), [] { Press(kEscape); }});
    steps.push_back({NoMenu, [] { EXPECT_NE(tovrane::frontend::title_data(), nullptr) << "back on the title"; }});
    steps.push_back({After(10), [] { ClickAt(kContinueButton); }});
    steps.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] { Press(kDown); }});
    steps.push_back({After(3), [] { Press(kEnter); }});
    steps.push_back({After(10), [this] {
                       const std::int64_t reading = LoadClock();
                       ASSERT_TRUE(story_test::SetClockReading(reading));
                       battle::unit::test::reset_reseed_calls();
                       global_xorshift128() = kLoadGenerator;
                       Press(kY);  // the load question
                     }});
    steps.push_back({[this, restores] { return CountLogged(u"dungeon: restored") >= restores && Waiting(); },
                     [&result, start_turn] {
                       battle::system_t& system = *battle::visit::battle_system();
                       result.restored = Describe(system);
                       result.section = WrittenSection(system);
                       *start_turn = system.pc;
                     }});
    dungeon_visit::AddInputSteps(steps, inputs, kTurnsBeforeSave, inputs.size(), start_turn);
    steps.push_back({Waiting, [] {}});
    story_test::PlayOptions options;
    options.enter.clear();
    Play(std::move(steps), options);
    result.turns = record.turns();
    result.orders = record.orders();
    return result;
  }

 private:
  // The clock reading a load starts at: a whole number of periods after the process's clock
  // started, plus a twelfth of a tenth (so that no frame reads it on a tenth's edge), the first
  // such reading a second or more ahead of the clock. Every load thus reads the clock at one phase
  // of the period, however long the machine took to get there.
  std::int64_t LoadClock() {
    const std::int64_t now = platform::ClockNanoseconds();
    const std::int64_t process_start = now - std::llround(GetHighResolutionTime() * 1e9);
    constexpr std::int64_t kPhase = kTenth / 12;
    const std::int64_t wanted = now + 1'000'000'000 - process_start - kPhase;
    return process_start + kPhase + (wanted + kClockPeriod - 1) / kClockPeriod * kClockPeriod;
  }

  POINT pointer_{};
  const dungeon_visit::DrawingOff drawing_off_;
};

// A slot whose saved battle is damaged (its player's kind names no table) loads from the title:
// the visit does not play a battle without its player; it tells the reader the saved battle
// could not be read and, once that page is read, the title is back. Neither the slot nor the
// global file changes.
TEST_F(DungeonSaveProgram, ADamagedSavedBattleIsToldOfAndTheTitleComesBack) {
  const std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  ASSERT_GT(inputs.size(), kTurnsBeforeSave);
  ASSERT_FALSE(PlayAndSave(inputs).empty());
  ASSERT_TRUE(DamageThePlayerInTheSavedBattle(kSaveSlot));
  const std::u16string slot_path = tovrane::script::slot_save_path(kSaveSlot);
  const std::u16string global_path = tovrane::script::save_file_path(tovrane::script::kGlobalGameDataNumber);
  const std::vector<std::uint8_t> slot = FileBytes(slot_path);
  const std::vector<std::uint8_t> global = FileBytes(global_path);

  const int titles = CountLogged(u"title: shown") + 1;
  const int floors = CountLogged(u"dungeon: floor 1 ");
  const int visit_ends = CountLogged(u"dungeon: visit ends");
  std::vector<PlayStep> steps;
  steps.push_back({[this, titles] { return CountLogged(u"title: shown") >= titles; }, [] {}});
  steps.push_back({After(10), [] { ClickAt(kContinueButton); }});
  steps.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] { Press(kDown); }});
  steps.push_back({After(3), [] { Press(kEnter); }});
  steps.push_back({After(10), [] { Press(kY); }});
  steps.push_back({[this] { return Logged(u"dungeon: the saved battle could not be read") && story_test::PageShown(1); },
                   [this] {
                     EXPECT_EQ(PageLines(), (std::vector<std::string>{"The battle saved here could not be read.",
                                                                      "The game goes back to the title."}));
                     EXPECT_EQ(battle::visit::battle_system(), nullptr) << "no battle without its player";
                     EXPECT_FALSE(Logged(u"dungeon: restored"));
                     Press(kEnter);
                   }});
  steps.push_back({[this, titles] { return CountLogged(u"title: shown") > titles; }, [this, floors, visit_ends] {
                     EXPECT_TRUE(Logged(u"dungeon: back to the title"));
                     EXPECT_EQ(CountLogged(u"dungeon: floor 1 "), floors) << "no new visit began";
                     EXPECT_EQ(CountLogged(u"dungeon: visit ends"), visit_ends) << "the story did not go on to its ending";
                   }});
  steps.push_back({After(10), [] { EXPECT_NE(tovrane::frontend::title_data(), nullptr) << "the title's menu"; }});
  story_test::PlayOptions options;
  options.enter.clear();
  Play(std::move(steps), options);
  EXPECT_TRUE(FileBytes(slot_path) == slot) << "the slot is left as it was";
  EXPECT_TRUE(FileBytes(global_path) == global) << "the global file is left as it was";
}

TEST_F(DungeonSaveProgram, ASaveMidFloorLoadsFromTheTitleAndPlaysOnAlikeOnEveryLoad) {
  const std::vector<std::string> inputs = dungeon_visit::ReadInputs();
  ASSERT_GT(inputs.size(), kTurnsBeforeSave);
  const std::string saved = PlayAndSave(inputs);
  ASSERT_FALSE(saved.empty());
  const std::vector<std::uint8_t> section = SavedSection(kSaveSlot);
  ASSERT_FALSE(section.empty()) << "the save holds the battle";
  EXPECT_EQ(platform::Utf16ToUtf8(SavedTitle(kSaveSlot)), "The Lantern Grotto, floor 1") << "it says where it was made";

  const AfterLoad first = LoadAndPlay(inputs);
  EXPECT_EQ(first.restored, saved);
  EXPECT_EQ(SectionDifference(section, first.section), "") << "the restored battle writes the section it was saved with";
  EXPECT_FALSE(first.turns.empty());

  const AfterLoad second = LoadAndPlay(inputs);
  EXPECT_EQ(second.restored, saved);
  EXPECT_TRUE(first.section == second.section) << "both restores alike";
  EXPECT_EQ(first.turns, second.turns);
  EXPECT_EQ(first.orders, second.orders);
  EXPECT_TRUE(test_support::MatchesGoldenText(first.turns, "battle/dungeon_visit_turns_after_load.txt"));
  // Every load replays nothing (the floor's save point has no page to replay) and finds every file.
  EXPECT_EQ(ShippedFileFaults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace dungeon_save_program_test
