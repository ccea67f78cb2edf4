// The running battle's debug console driven as a writer drives it: words typed into the typed-text
// history, the Applications key held or not, one input step after another; the log file read back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/typed_text.h"
#include "battle/logic/records/logic_types.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_flags.h"
#include "battle/system/running_battle.h"
#include "battle/turn/debug_console.h"
#include "battle/turn/debug_dump.h"
#include "battle/turn/turn_fixture.h"
#include "data/drop/game_mode.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"
#include "data/info/floor_records.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/carried_enemies.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "support/golden_text.h"
#include "tlib/sys/log.h"

namespace battle_test {
namespace {

using tovrane::battle::main_t;

// Drives the debug console of a running battle through its input step and checks what it leaves
// behind: the latest result, game variables, sounds, the remaining typed text and the log file.
// Characters are appended to the typed text, and Step() then has on_input read them together with
// the test's keys. The result, the typed text and the save switch outlive a battle, so SetUp and
// TearDown both reset them. A test that ends several battles also resets the result and makes the
// battle again each time. The dump tests lay out a richer battle on this fixture and compare the
// written text.
constexpr std::uint8_t kDebugKey = 0x5D;
constexpr std::uint8_t kEscape = 0x1B;

// The recording presentation with the console's calls written down.
class ConsolePresentation : public RecordingPresentation {
 public:
  void show_radar_layers(std::uint32_t mask, bool reveal) override {
    console.push_back("radar " + std::to_string(mask) + (reveal ? " reveal" : ""));
  }
  void show_unit_figures(std::int32_t unit_id, std::uint32_t parts) override {
    console.push_back("figures " + std::to_string(unit_id) + " " + std::to_string(parts));
  }
  // Both values are cut to whole numbers, so 79.9 of 80 would be noted as 79/80.
  void show_valet_gauge(std::int32_t valet_id, double hp, double max_hp) override {
    console.push_back("valet " + std::to_string(valet_id) + " " + std::to_string(static_cast<int>(hp)) + "/" +
                      std::to_string(static_cast<int>(max_hp)));
  }
  void show_level(std::int32_t unit_id, std::int32_t level) override {
    console.push_back("level " + std::to_string(unit_id) + " " + std::to_string(level));
  }
  // Appends to the caller's text instead of replacing it, so what the dump has written so far is
  // kept.
  void write_log_history(std::u16string& out) override { out += log_history; }
  std::vector<std::string> console;
  std::u16string log_history;
};

class DebugConsole : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    system.presentation = &console_presentation;
    tovrane::data::reset_latest_result();
    tovrane::data::reset_game_mode();
    tovrane::battle::debug_save() = 0;
    // Clears the variables that the tests read later, among them 3, 14 and 33, so each expected
    // number starts from zero.
    for (std::uint32_t n = 0; n < 40; ++n) tovrane::data::set_ivalue(n, 0);
    // Serials 3 (the current floor), 12 and 20 in the first thousand, 1001 in the next.
    WriteTable("btFloorZerin", test_support::Fld1(160, {Floor(3, 0), Floor(12, 0), Floor(20, 2), Floor(1001, 0)}));
    // Puts the battle on serial 3 of the table above. The low half of layout_key holds the floor
    // number and the upper half the type, here 0.
    system.floor_mode.serial = 3;
    system.floor_mode.level = 3;
    system.floor_mode.layout_key = 3;
    system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
    main = main_t::make(system);
    main->keys = &keys;
    // The console acts while the battle waits for input; with input_open off it leaves the typed
    // text alone.
    main->input_open = main->turn_ready = true;
    state.active = state.on_top = state.running = true;
    state.frame_time = 1.0 / 60.0;
    tovrane::ClearTypedText();
    log_path_ = (program() / "console.log").u16string();
    // The path lives in a member, so its characters stay valid for the whole test and LogText()
    // can open the same file. The cast is needed because char16_t and WCHAR are different types.
    SetLogPath(reinterpret_cast<const WCHAR*>(log_path_.c_str()));
  }
  void TearDown() override {
    SetLogPath(nullptr);
    tovrane::ClearTypedText();
    tovrane::data::reset_latest_result();
    tovrane::data::reset_game_mode();
    tovrane::battle::debug_save() = 0;
    TurnTest::TearDown();
  }

  // The serial modulo 100 goes in at offsets 4 and 12: serial 20 gives 20, and serial 1001 gives
  // 1. The type follows at offset 14 as the other half of that word.
  static test_support::FldRecord Floor(std::int32_t serial, std::uint32_t type) {
    return test_support::FldRecord(160)
        .Set(0, serial)
        .Set(4, serial % 100)
        .Set(8, 0x25100001)
        .Set<std::uint16_t>(12, static_cast<std::uint16_t>(serial % 100))
        .Set<std::uint16_t>(14, static_cast<std::uint16_t>(type));
  }

  static void Type(const std::string& text) {
    for (const char c : text) tovrane::AppendTypedText(c);
  }
  // One input step with the keys as set; the debug key stays as the test holds it.
  void Step() {
    // Set again before each step, so a false value afterwards means that this step was consumed.
    state.accepts_input = true;
    main->on_input(state);
    // A pressed key lasts for one step. Held keys are not cleared here, which is why HoldDebugKey
    // stays in force over several entries.
    keys.pressed_keys.clear();
    keys.pressed_buttons.clear();
  }
  // Types the text and runs one step.
  void Enter(const std::string& text) {
    Type(text);
    Step();
  }
  void HoldDebugKey(bool held) {
    if (held) {
      keys.held_keys.insert(kDebugKey);
    } else {
      keys.held_keys.erase(kDebugKey);
    }
  }
  // The tests take a missing holder list as the sign that the battle has ended.
  bool Ended() const { return main->holder_list() == nullptr; }
  // The log file's text, ASCII characters only.
  std::string LogText() const {
    std::ifstream file(std::filesystem::path(log_path_), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string text;
    // Reads two-byte units, low byte first, after skipping the first two bytes of the file. A unit
    // with a nonzero high byte is dropped. The bound i + 1 also covers an empty file and a single
    // byte left at the end.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + 1] == 0) text.push_back(bytes[i]);
    }
    return text;
  }

  tovrane::inputter::state_t state;
  ConsolePresentation console_presentation;

 private:
  std::u16string log_path_;
};

TEST_F(DebugConsole, TwelveFJumpsToTheFirstFloorAboveElevenInTheFirstThousand) {
  HoldDebugKey(true);
  // The leading xx shows that the command is taken from the end of the typed text, and the capital
  // F that case does not matter.
  Enter("xx12F");
  const tovrane::data::latest_result_t& result = tovrane::data::latest_result();
  EXPECT_EQ(result.result, 4);
  // Compared as unsigned because the value has its top bit set and is negative as a 32-bit signed
  // number.
  EXPECT_EQ(static_cast<std::uint32_t>(result.value), 0x80000001u);
  // Variable 33 receives the floor jumped to: 12 is the first one in the table that is not below
  // the number typed.
  EXPECT_EQ(tovrane::data::get_signed(33), 12);
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(state.accepts_input);
  EXPECT_EQ(Sounds(), std::vector<std::u16string>{u"se001"});
  EXPECT_TRUE(tovrane::TypedText().empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("@12F\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("before\tserial:3 floor:3 level:3 type:normal style:Normal"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nafter \tserial:12 floor:12 level:12 type:normal\r\n"), std::string::npos) << log;
}

TEST_F(DebugConsole, AJumpThatCannotBeMadeIsRefusedAndTheTextIsGone) {
  HoldDebugKey(true);
  // The first number does not fit 32 bits, and the last hides 42000 behind a long run of zeros.
  // The table has serial 1001, but it belongs to the next thousand, so 999 and 1000 find no floor
  // either. A refused jump still uses up the text and plays se003.
  for (const std::string typed : {"99999999999f", "1000f", "999f", "00000000000000000000000000000000000000042000f"}) {
    SCOPED_TRACE(typed);
    Enter(typed);
    EXPECT_EQ(tovrane::data::latest_result().result, -1);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(tovrane::TypedText().empty());
    EXPECT_EQ(Sounds().back(), u"se003");
  }
  // A rest floor refuses a jump that would go.
  system.floor_mode.layout_key = 3 | (2u << 16);
  Enter("12f");
  EXPECT_EQ(tovrane::data::latest_result().result, -1);
  EXPECT_TRUE(tovrane::TypedText().empty());
  EXPECT_EQ(Sounds().back(), u"se003");
  // So does a normal floor whose type word has bit 15 set.
  system.floor_mode.layout_key = 3 | 0x80000000u;
  // Bit 31 of the key is bit 15 of its upper half, where the type is kept.
  Enter("12f");
  EXPECT_EQ(tovrane::data::latest_result().result, -1);
  EXPECT_EQ(Sounds().back(), u"se003");
}

TEST_F(DebugConsole, ZeroFAndAJumpWithoutTheDebugKeyLeaveTheText) {
  HoldDebugKey(true);
  // Zero is not taken as a jump at all. Unlike a refused jump, it leaves the text and plays no
  // sound.
  Enter("0f");
  EXPECT_EQ(tovrane::TypedText(), "0f");
  EXPECT_TRUE(Sounds().empty());
  // The unused text would otherwise stay in front of the next entry, as 0f12f.
  tovrane::ClearTypedText();
  HoldDebugKey(false);
  Enter("12f");
  EXPECT_EQ(tovrane::TypedText(), "12f");
  EXPECT_EQ(tovrane::data::latest_result().result, -1);
  EXPECT_FALSE(Ended());
}

TEST_F(DebugConsole, ModeOneJumpsFromItsOwnThousand) {
  tovrane::data::set_game_mode(1, 1, 0, false);  // base 1 + 10: the thousand of 11000
  HoldDebugKey(true);
  Enter("1f");
  EXPECT_EQ(tovrane::data::latest_result().result, -1);  // no floor in that thousand
  EXPECT_EQ(Sounds().back(), u"se003");
}

TEST_F(DebugConsole, TheLevelWordsSetTheLatchThatFreesTheShortOnes) {
  const std::int32_t start = player->level();
  // With the debug key up, lvu neither changes the level nor sets the latch, so uu has no effect
  // either.
  Enter("lvu");
  EXPECT_EQ(player->level(), start);
  EXPECT_FALSE(system.flags->level_latch);
  Enter("uu");
  EXPECT_EQ(player->level(), start);

  HoldDebugKey(true);
  Enter("lvu");
  EXPECT_EQ(player->level(), start + 1);
  EXPECT_TRUE(system.flags->level_latch);
  // From here the latch alone lets the short words through: uu goes from start + 1 to start + 2,
  // and nn goes back to start + 1.
  HoldDebugKey(false);
  Enter("uu");
  EXPECT_EQ(player->level(), start + 2);
  Enter("nn");
  EXPECT_EQ(player->level(), start + 1);
  EXPECT_NE(LogText().find("@NN\tserial:3"), std::string::npos);
  // The level change cures the party: the player's HP is full.
  EXPECT_EQ(player->hp_now(), player->max_hp());
}

TEST_F(DebugConsole, OpmSetsEveryLayerFromNothingAndClearsTheWordOtherwise) {
  HoldDebugKey(true);
  // A reference to the word itself, so each check below sees the change made by the latest entry.
  std::uint32_t& layers = *system.flags->source4;
  Enter("rmap");
  EXPECT_EQ(layers, 1u);
  Enter("rtrap");
  // rtrap adds 8 to the 1 set by rmap, and the layers add up to 9.
  EXPECT_EQ(layers, 9u);
  // opm looks at the whole word: 9 is not zero, so it clears, and the next opm finds zero and sets
  // all 32 bits. Afterwards runit flips bit 1, which gives 0xFFFFFFFD.
  Enter("opm");
  EXPECT_EQ(layers, 0u);
  Enter("opm");
  EXPECT_EQ(layers, 0xFFFFFFFFu);
  EXPECT_EQ(system.flags->combined() & 0xFFFFFFFFu, 0xFFFFFFFFu);
  Enter("runit");
  EXPECT_EQ(layers, 0xFFFFFFFDu);
  // se001 marks switching on and se002 switching off: rmap on, rtrap on, opm off, opm on, runit
  // off.
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se001", u"se001", u"se002", u"se001", u"se002"}));
  // One presentation call for each of the five words.
  EXPECT_EQ(console_presentation.console.size(), 5u);
  const std::string log = LogText();
  EXPECT_NE(log.find("@opm on \tserial:3"), std::string::npos) << log;
  EXPECT_NE(log.find("@runit off\tserial:3"), std::string::npos) << log;
}

TEST_F(DebugConsole, LogNeverConsumesAndItsDumpFollowsTheLogSwitch) {
  HoldDebugKey(true);
  SetLogSwitch(0);
  Enter("log");
  // Other words turn accepts_input off; log leaves the step open for the rest of the input
  // handling.
  EXPECT_TRUE(state.accepts_input);
  std::string log = LogText();
  EXPECT_NE(log.find("@LOG\tserial:3"), std::string::npos);
  // With the switch at 0 the command's own line is written, but the dump with its dashed rule is
  // not.
  EXPECT_EQ(log.find("-------------------------"), std::string::npos);
  SetLogSwitch(1);
  Enter("LOG");
  EXPECT_TRUE(state.accepts_input);
  log = LogText();
  EXPECT_NE(log.find("-------------------------"), std::string::npos);
  EXPECT_NE(log.find(" Pos:(3,4),"), std::string::npos) << log;
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se001", u"se001"}));
}

TEST_F(DebugConsole, EscapeEndsAHudlessBattleWithOrWithoutTheDebugKey) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    // A recorded result stops the console, so the second round needs a cleared result and a new
    // battle.
    tovrane::data::reset_latest_result();
    main = main_t::make(system);
    main->keys = &keys;
    main->input_open = main->turn_ready = true;
    system.hud_suppressed = true;
    HoldDebugKey(held);
    keys.pressed_keys.insert(kEscape);
    Step();
    // The same result code that the word esc gives.
    EXPECT_EQ(tovrane::data::latest_result().result, 1);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Sounds().back(), u"se002");
  }
}

TEST_F(DebugConsole, EscapeDoesNothingWithTheHud) {
  keys.pressed_keys.insert(kEscape);
  Step();
  EXPECT_EQ(tovrane::data::latest_result().result, -1);
  EXPECT_FALSE(Ended());
}

TEST_F(DebugConsole, TheEndingWordsSetTheirResults) {
  struct row_t {
    const char* word;
    std::int32_t code;
    std::uint32_t value;
  };
  // lose and next carry 0x80000001 as their value, esc and out carry 0. next gives the same code
  // and value as the floor jump.
  for (const row_t& row : {row_t{"lose", 3, 0x80000001u}, row_t{"esc", 1, 0}, row_t{"out", 2, 0},
                           row_t{"next", 4, 0x80000001u}}) {
    SCOPED_TRACE(row.word);
    tovrane::data::reset_latest_result();
    main = main_t::make(system);
    main->keys = &keys;
    main->input_open = main->turn_ready = true;
    HoldDebugKey(true);
    Enter(row.word);
    EXPECT_EQ(tovrane::data::latest_result().result, row.code);
    EXPECT_EQ(static_cast<std::uint32_t>(tovrane::data::latest_result().value), row.value);
    EXPECT_TRUE(Ended());
  }
}

TEST_F(DebugConsole, NothingHappensOnceAResultIsRecordedOrWhileTheBattleIsNotWaiting) {
  HoldDebugKey(true);
  main->input_open = false;
  Type("esc");
  // Called directly instead of through Step(), so it is the console itself that declines while
  // input is closed.
  main->debug_console(state);
  EXPECT_EQ(tovrane::TypedText(), "esc");
  main->input_open = true;
  // Records a result by hand. The esc typed above is still waiting and would end the battle if the
  // console read it.
  tovrane::data::lazy_change(tovrane::data::game_tables().latest_result).result = 2;
  state.accepts_input = true;
  EXPECT_FALSE(main->debug_console(state));
  EXPECT_EQ(tovrane::TypedText(), "esc");
}

TEST_F(DebugConsole, SaveTogglesTheSwitchUnlessTheBattleMayNotSave) {
  HoldDebugKey(true);
  Enter("save");
  EXPECT_EQ(tovrane::battle::debug_save(), 1);
  Enter("save");
  EXPECT_EQ(tovrane::battle::debug_save(), 0);
  // The refusal plays se003 and leaves the switch at 0; the two entries before it played the on
  // and off sounds.
  system.save_disabled = true;
  Enter("save");
  EXPECT_EQ(tovrane::battle::debug_save(), 0);
  EXPECT_EQ(Sounds(), (std::vector<std::u16string>{u"se001", u"se002", u"se003"}));
  const std::string log = LogText();
  EXPECT_NE(log.find("@SAVE on \tserial:3"), std::string::npos);
  EXPECT_NE(log.find("@SAVE off\tserial:3"), std::string::npos);
}

TEST_F(DebugConsole, TheCureLeavesFallenValetsAsTheyAre) {
  tovrane::data::valet_table_emplace(unit_test::kAlly, 3);
  tovrane::data::valet_table_emplace(unit_test::kTempAlly, 3);
  tovrane::data::set_valet_stored_hp(unit_test::kAlly, 0.5);   // fallen
  // Low but not fallen, so the cure is expected to raise it to the maximum, while the 0.5 above
  // stays.
  tovrane::data::set_valet_stored_hp(unit_test::kTempAlly, 2.0);
  HoldDebugKey(true);
  Enter("cure");
  EXPECT_EQ(tovrane::data::valet_stored_hp(unit_test::kAlly), 0.5);
  EXPECT_EQ(tovrane::data::valet_stored_hp(unit_test::kTempAlly), tovrane::data::valet_max_hp(unit_test::kTempAlly));
  EXPECT_EQ(tovrane::battle::unit::player_mp(), std::numeric_limits<std::int32_t>::max());
  bool fallen_shown = false;
  for (const std::string& line : console_presentation.console) {
    // Matches at the start of the line only. The space after the id keeps a longer id with the
    // same leading digits from matching.
    if (line.rfind("valet " + std::to_string(unit_test::kAlly) + " ", 0) == 0) fallen_shown = true;
  }
  EXPECT_FALSE(fallen_shown);
}

TEST_F(DebugConsole, PlayerValueWordsWorkWithAndWithoutAPlayer) {
  HoldDebugKey(true);
  Enter("dying");
  EXPECT_EQ(player->hp_now(), 1.0);
  // spup takes variable 14 from 10 to 12, and spdn below takes it from 3 to 2.
  tovrane::data::set_ivalue(14, 10);
  Enter("spup");
  EXPECT_EQ(tovrane::data::get_signed(14), 12);
  tovrane::data::set_ivalue(14, 3);
  Enter("spdn");
  EXPECT_EQ(tovrane::data::get_signed(14), 2);
  // At the largest 32-bit value spup must stay where it is instead of wrapping to a negative
  // number.
  tovrane::data::set_ivalue(14, std::numeric_limits<std::int32_t>::max());
  Enter("spup");
  EXPECT_EQ(tovrane::data::get_signed(14), std::numeric_limits<std::int32_t>::max());

  // Removes the units from the battle and drops the test's own reference, so the words below find
  // no player. They have to run through without ending the battle.
  system.units.clear();
  player.reset();
  for (const char* word : {"dying", "flabby", "denied", "hungry", "spup", "spdn", "route", "sweetfruit", "barely"}) {
    SCOPED_TRACE(word);
    Enter(word);
    EXPECT_FALSE(Ended());
  }
}

TEST_F(DebugConsole, UnknownAndHostileTextDoesNothing) {
  HoldDebugKey(true);
  // Covers empty text, an unknown word, a long run of the jump letter with no number, a word that
  // number parsers may accept, a negative zero, and bytes outside ASCII. The last literal is split
  // because a hex escape takes in all hex digits after it, and the 0f would become part of \xfe.
  for (const std::string typed : {std::string(""), std::string("zzz"), std::string(200, 'f'), std::string("nanf"),
                                  std::string("-0f"), std::string("\xff\xfe" "0f")}) {
    tovrane::ClearTypedText();
    Enter(typed);
    EXPECT_FALSE(Ended());
  }
  EXPECT_EQ(tovrane::data::latest_result().result, -1);
}

// The fixture battle of the dump: the player, a valet and a devil valet, a boss enemy carrying two
// items, a trap exit, a hidden trap and two stacks of the same item; candidate tables long enough
// to wrap.
class DebugDumpOfABattle : public DebugConsole {
 protected:
  enum : std::int32_t {
    kExitTrap = 0x01000011,
    kHiddenTrap = 0x01000012,
    kStopper = 0x26000021,
    kExtra = 0x000031,
    kFirstCandidate = 0x02000041,
  };
  // The ids from kFirstCandidate to kFirstCandidate + 11 are listed. The two ids after them appear
  // in the drop tables with weight 0.
  static constexpr int kCandidates = 12;

  void SetUp() override {
    DebugConsole::SetUp();
    // The bridge's things and a blade: the player is made again over the new records.
    system.units.clear();
    player.reset();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kTempAlly, 80.0f).Set<std::uint8_t>(73, 0x04), UnitRecord(unit_test::kEnemy, 100.0f),
        test_support::FldRecord(76).Set(0, kSnare).Set(12, 3), test_support::FldRecord(76).Set(0, kPit).Set(12, 4),
        test_support::FldRecord(76).Set(0, unit_test::kSword).Set(4, 777).Set(12, 7),
        test_support::FldRecord(76).Set(0, unit_test::kHerb).Set(12, 10).Set(24, 5)}));
    // The reset has to come after the new file is written and before MakePlayer looks up the
    // hero's record.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    player = MakePlayer({3, 4});

    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    const std::pair<std::int32_t, const char*> names[] = {
        {unit_test::kHero, "Hero"},     {unit_test::kAlly, "Fox"},       {unit_test::kTempAlly, "Imp"},
        {unit_test::kEnemy, "Ogre"},    {unit_test::kSword, "Blade"},    {unit_test::kHerb, "Herb"},
        {kSnare, "Snare"},              {kPit, "Pit"},                   {unit_test::kBound, "Bound"},
        {kExitTrap, "Spike"},           {kHiddenTrap, "Alarm"},          {kStopper, "Statue"},
        {kExtra, "Sharpness"}};
    for (const auto& [id, name] : names) text.Key(std::to_string(id)).String(name);
    // The names count from 1 while the ids count from 0, so kFirstCandidate + 9 is called
    // Candidate number 10.
    for (int i = 0; i < kCandidates; ++i) {
      text.Key(std::to_string(kFirstCandidate + i)).String("Candidate number " + std::to_string(i + 1));
    }
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();

    // Mixes weighted and scheduled records, so the dump has both kinds to write. The first
    // candidate is scheduled, and the other eleven get weights in the loop below.
    std::vector<test_support::FldRecord> drops = {Drop(kExitTrap, 100), Scheduled(kHiddenTrap), Drop(kStopper, 50),
                                                  Drop(kExtra, 20), Scheduled(kFirstCandidate)};
    // The loop number is also the weight: Candidate number 2 gets 1 and Candidate number 12 gets
    // 11.
    for (int i = 1; i < kCandidates; ++i) drops.push_back(Drop(kFirstCandidate + i, static_cast<std::int16_t>(i)));
    drops.push_back(Drop(kFirstCandidate + kCandidates, 0));  // weight 0: not listed
    WriteTable("btDroppednormal", test_support::Fld1(36, drops));
    // The mode's table adds nothing.
    WriteTable("btDropped", test_support::Fld1(36, {Drop(kFirstCandidate + kCandidates + 1, 0)}));
    tovrane::master_table<tovrane::info::droppedinf_normal_t>().reset();
    tovrane::master_table<tovrane::info::droppedinf_nml_dungeon_t>().reset();
  }

  // The same percentage goes in at offsets 20 and 22, beside a range from 1 to 99 at offsets 16
  // and 18.
  static test_support::FldRecord Drop(std::int32_t id, std::int16_t percent) {
    return test_support::FldRecord(36).Set(0, id).Set<std::int16_t>(16, 1).Set<std::int16_t>(18, 99)
        .Set<std::int16_t>(20, percent).Set<std::int16_t>(22, percent).Set<std::uint8_t>(32, 0x01);
  }
  // Has 3 at offsets 4 and 6, the number of the fixture's floor, and sets no percentage.
  static test_support::FldRecord Scheduled(std::int32_t id) {
    return test_support::FldRecord(36).Set(0, id).Set<std::int16_t>(4, 3).Set<std::int16_t>(6, 3)
        .Set<std::uint8_t>(32, 0x01);
  }

  void MakeBattle() {
    // The valet of order 2 (gained, resting) and a devil of order 1 (active): the devil comes last.
    MakeAlly(2, unit_test::kAlly, {3, 5});
    tovrane::data::valet_table_emplace(unit_test::kAlly, 3);
    tovrane::data::set_valet_stored_hp(unit_test::kAlly, 80.0);
    // The two allies differ on purpose: this one rests, and the other is set active below.
    tovrane::data::set_valet_active(unit_test::kAlly, false);
    auto imp = unit_test::PartyTest::Enter<tovrane::battle::unit::valet_unit_t>(
        Record(unit_test::kTempAlly, 0x02, {4, 5}), 1, true, 0);
    system.add_ally({1, 1}, imp);
    tovrane::data::valet_table_emplace(unit_test::kTempAlly, 2);
    tovrane::data::set_valet_stored_hp(unit_test::kTempAlly, 80.0);
    tovrane::data::set_valet_active(unit_test::kTempAlly, true);

    // A mutant boss carrying a blade and three herbs, with money and a trail.
    auto ogre = unit_test::PartyTest::Enter<tovrane::battle::unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100 | 0x200 | 0x400, {6, 3}), 4);
    // The carried record is keyed by the unit's id, so it can be filled only once the enemy has
    // entered.
    tovrane::data::carried_enemy_t& carried = tovrane::data::carried_enemies()[ogre->id];
    carried.items.resize(2);
    tovrane::data::make_item_record(carried.items[0], tovrane::info::unitinf_find(unit_test::kSword), 2);
    tovrane::data::make_item_record(carried.items[1], tovrane::info::unitinf_find(unit_test::kHerb), 2);
    // Comes after make_item_record, which fills the record, so that the stack of three is what
    // remains.
    carried.items[1].set_stack(3);
    carried.has_money = true;
    carried.money = 120;
    // This controller is made by hand so that the enemy has a trail of two cells to write.
    ogre->ai = std::make_shared<tovrane::battle::logic::ai_t>();
    ogre->ai->trail = {tovrane::stratum::grid_index({6, 3}), tovrane::stratum::grid_index({7, 3})};

    AddCondition(PlayerStatus().conditions, unit_test::kBound);
    // The condition was added straight to the stored status, so values the player has already
    // worked out must be dropped before the dump reads them.
    player->drop_caches();
    tovrane::data::set_ivalue(3, 250);  // the player's money

    // The player wears a blade.
    tovrane::data::item_t blade;
    tovrane::data::make_item_record(blade, tovrane::info::unitinf_find(unit_test::kSword), 2);
    blade.set_owner(unit_test::kHero);
    // The table receives a copy, so the owner has to be set before this line.
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(blade);

    auto exit = Lay<tovrane::battle::unit::ltrap_t>(kSnare, {6, 6});
    // The number is written unsigned and cast because its top bit makes it negative as a 32-bit
    // signed value.
    exit->no = static_cast<std::int32_t>(0x80000001u);
    auto hidden = Lay<tovrane::battle::unit::ltrap_t>(kPit, {7, 6}, true);
    hidden->no = static_cast<std::int32_t>(0x80000004u);
    hidden->rem = 3;
    LayItem(unit_test::kHerb, 5, {8, 6});
    LayItem(unit_test::kHerb, 2, {8, 7});  // the smaller stack first

    // The number is 2^32 + 1, so the history holds a count that does not fit 32 bits.
    console_presentation.log_history = u"4294967297: Ogre appears\r\n";
  }
  // The dump as the log holds it: from its first rule to the end.
  std::string Dump() const {
    const std::string log = LogText();
    const std::size_t start = log.find("-------------------------");
    // Without a rule the result is an empty text, which fails the comparison plainly, where substr
    // would throw for a start past the end.
    return start == std::string::npos ? std::string() : log.substr(start);
  }
};

TEST_F(DebugDumpOfABattle, TheDumpOfTheFixtureBattleMatchesItsReference) {
  MakeBattle();
  const int saved = GetLogSwitch();
  // The dump is written only with the switch on. The old value is put back because the switch
  // outlives the test.
  SetLogSwitch(1);
  main->write_debug_dump();
  SetLogSwitch(saved);
  const std::string dump = Dump();
  EXPECT_TRUE(test_support::MatchesGoldenText(dump, "battle/system/console_dump.txt"));
  // The weighted items wrap once: no line goes on past the word that took it to 151 characters.
  int weighted_lines = 0;
  std::size_t start = 0;
  while (start < dump.size()) {
    // A last line without a line break ends at the end of the text; start then moves past the size
    // and the loop stops.
    const std::size_t end = std::min(dump.find("\r\n", start), dump.size());
    const std::string line = dump.substr(start, end - start);
    if (line.rfind(" Candidate", 0) == 0) {
      ++weighted_lines;
      // The prefix is 20 characters long. A line may have 150 characters before its last word, so
      // it can reach 170 and must stay below 171.
      EXPECT_LT(line.size(), 151u + std::string(" Candidate number 10").size()) << line;
    }
    start = end + 2;
  }
  EXPECT_EQ(weighted_lines, 2);
}

TEST_F(DebugDumpOfABattle, TheDumpMakesNoController) {
  MakeBattle();
  std::vector<const void*> before;
  // Records the addresses of each unit's three controllers. One that the dump made on demand would
  // turn a null into an address, and a replaced one would show a different address.
  for (const auto& [id, unit] : system.units) before.insert(before.end(), {unit->log.get(), unit->ai.get(), unit->pc.get()});
  main->write_debug_dump();
  std::vector<const void*> after;
  for (const auto& [id, unit] : system.units) after.insert(after.end(), {unit->log.get(), unit->ai.get(), unit->pc.get()});
  EXPECT_EQ(before, after);
}

TEST(DebugDump, BonusPairsRoundAwayFromZeroByOneUnitInTheLastPlace) {
  std::u16string out;
  // Both inputs lie one step nearer to zero than 3 and -2. Plain truncation would give +2-1, so
  // they have to be moved outward by one step before the cut.
  tovrane::battle::write_bonus_pair(out, u'L', std::nextafter(3.0, 0.0), -std::nextafter(2.0, 0.0));
  EXPECT_EQ(out, u" L:+3-2");
  out.clear();
  // Two zeros write nothing at all. With one zero, as in the next call, both numbers are written,
  // and 2.5 still becomes 2.
  tovrane::battle::write_bonus_pair(out, u'A', 0.0, 0.0);
  EXPECT_EQ(out, u"");
  tovrane::battle::write_bonus_pair(out, u'D', 0.0, 2.5);
  EXPECT_EQ(out, u" D:+0+2");
  out.clear();
  tovrane::battle::write_bonus_pair(out, u'M', std::numeric_limits<double>::quiet_NaN(), 1e300);
  // NaN is written as 0. Only the first six characters are compared, so the digits for 1e300 are
  // left open.
  EXPECT_EQ(out.substr(0, 6), u" M:+0+");
}

TEST(DebugDump, WrappedWordsBreakTheLineOnceItReaches151) {
  tovrane::battle::debug_dump_writer dump;
  dump.text() += u"item";
  dump.new_line();
  for (int i = 0; i < 40; ++i) dump.append_wrapped(u"word");  // 5 characters each
  // An empty word must add nothing, neither a separator nor a line break.
  dump.append_wrapped(u"");
  const std::u16string text = dump.text();
  const std::size_t first = text.find(u"\r\n") + 2;
  const std::size_t second = text.find(u"\r\n", first);
  // 30 words make 150 characters, still below 151. The 31st takes the line to 155 and breaks it,
  // which leaves nine words for the next line.
  EXPECT_EQ(second - first, 155u);  // 31 words: the first whose end reaches 151
  const int saved = GetLogSwitch();
  SetLogSwitch(0);
  // The text must be emptied even with the switch at 0, or it would appear again in the next dump.
  dump.flush();
  EXPECT_TRUE(dump.text().empty());
  SetLogSwitch(saved);
}

TEST(DebugDump, TheCarriedItemWriterSeparatesOnlyBetweenNames) {
  std::u16string out;
  tovrane::battle::carried_item_writer write{out, {}};
  tovrane::data::item_t empty;
  // An empty item returns false and writes no name. The first call adds no comma and the second
  // puts one in front, so two calls leave exactly one.
  EXPECT_FALSE(write(empty));
  EXPECT_FALSE(write(empty));
  EXPECT_EQ(out, u",");
}

}  // namespace
}  // namespace battle_test
