// The item steps of an action: the player's radar touch along a straight line, the thrown item's
// flight (hit, broke, landed on its own cell), the costs of the valet and the player with their
// TP voices, the marked position, and the used item's consumption; each checked on its values
// and, as a whole, against a reference dump of the act order.
#include "battle/logic/resolver/item_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/effect_order_dump.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/value_stores.h"
#include "data/tagged_documents.h"
#include "data/script_variable_reader.h"
#include "data/state/state_fixture.h"
#include "data/text/bt_text.h"

namespace item_steps_test_cases {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;
using Cell = tovrane::horizontal_t<int>;
using logic_test::SkillRow;
using test_support::FldRecord;

// The enum is unscoped so that these ids convert silently to the std::int32_t that the table
// writers, Lower and Grant take. The two line ids at the end are keys in the text document, not
// unit ids.
enum : std::int32_t {
  kTrap = 0x50,
  kPot = 0x51,   // breakable
  kHerb = 0x52,  // stacks
  kFreeTp = 0x24000320,    // grants passive 68
  kThrower = 0x24000321,   // grants passive 128
  kTrapLine = 128,
  kBrokeLine = 250,
};

// Ten by ten cells with a wall all round, so the open cells run from 1 to 8 on both axes. Being
// ten wide, a cell's grid index is y * 10 + x: (6, 4) is 46. The expected cell lists and positions
// below can be read off that way.
const std::vector<std::string> steps_room = {
    "##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#",
    "#11111111#", "#11111111#", "#11111111#", "#11111111#", "##########",
};

class ItemSteps : public logic_test::LogicTest {
 protected:
  // The base fixture goes first because the rest writes into what it prepares. State left by an
  // earlier test is then dropped before the tables, texts, floor and player are built, so no test
  // depends on the order in which the suite runs.
  void SetUp() override {
    LogicTest::SetUp();
    data_test::GameStateTest::Forget();
    data::discard_battle_state();
    data::global_object_install(nullptr);
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, unit_test::kPlainUnit).Set(16, 1).Set(44, 100.0f), FldRecord(76).Set(0, kTrap).Set(12, 3),
        FldRecord(76).Set(0, kPot).Set(8, 0x21000061).Set(12, 6).Set(16, 1),
        FldRecord(76).Set(0, kHerb).Set(12, 10).Set(16, 1).Set(24, 5)}));
    // Rows already loaded from an earlier btUnit table have to go, since ItemAt and Lower look
    // their masters up through unitinf_find and must get the rows written just above.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kFreeTp, 68), Passive(kThrower, 128)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kFreeTp), FldRecord(54).Set(0, kThrower)}));
    WriteTexts();
    // A fatal failure here leaves SetUp at once. GoogleTest then skips the test body but still
    // runs TearDown, so the cleanup there has to cope with a half-built fixture in which player_
    // is null.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, steps_room));
    // The default count of 228 gives entries 0 to 227, so entry 228, which the breakage tests set,
    // is absent unless a test configures 229 entries.
    Configure({{3, 100}, {4, 100}});
    player_ = At(unit::type_bits::player, {2, 2});
  }
  // Undoes the process-wide state that SetUp and the tests leave behind (texts, global object,
  // battle state, configuration) before the base fixture takes its own part down.
  void TearDown() override {
    tovrane::invalidate_bt_text();
    data::global_object_install(nullptr);
    data::discard_battle_state();
    data_test::GameStateTest::Forget();
    tovrane::btconfig_unload();
    LogicTest::TearDown();
  }
  // Object "1" maps a unit id to its name and object "2" maps a line id to its template, whose
  // <trap> or <item> tag stands where a name goes. The trap has a single string, while the two
  // items have arrays.
  void WriteTexts() const {
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    text.Key(std::to_string(kTrap)).String("Snare");
    for (const auto& [id, name] : {std::pair{kPot, "Pot"}, std::pair{kHerb, "Herb"}}) {
      text.Key(std::to_string(id)).OpenArray();
      for (int variant = 0; variant < 12; ++variant) text.String(name);  // every name form
      text.Close();
    }
    text.Close();
    text.Key("2").OpenObject();
    text.Key(std::to_string(kTrapLine)).String("<trap> found");
    text.Key(std::to_string(kBrokeLine)).String("<item> broke");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    // The file has changed on disk, so text read earlier must be dropped for the next lookup to
    // see it.
    tovrane::invalidate_bt_text();
  }
  // The entries given, the others up to `count` zero, the rest absent.
  void Configure(const std::map<int, double>& entries, int count = 228) const {
    WriteEntries(count, entries);
    // Unloading after the write makes the next read load the new entries. A test may therefore
    // call this again in its body to replace the values from SetUp, as the breakage tests do.
    tovrane::btconfig_unload();
  }
  std::shared_ptr<unit_test::TestUnit> At(std::uint32_t type, Cell at, std::int32_t facing = 4) {
    const std::shared_ptr<unit_test::TestUnit> made = Unit(type);
    // Areas are half-open, with the second corner one past the last cell, so a unit on (2, 2) has
    // the area {2, 2, 3, 3} and covers exactly one cell.
    made->has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1};
    made->dir = facing;
    return made;
  }
  std::shared_ptr<unit::ltrap_t> TrapAt(Cell at, bool hidden) {
    auto trap = std::make_shared<unit::ltrap_t>(Lower(kTrap, at));
    // ext holds whether the trap is still hidden. A radar touch is expected to turn it from true
    // to false, which is what the radar tests read back.
    trap->ext = hidden;
    system.cells.add(trap);
    return trap;
  }
  std::shared_ptr<unit::litem_t> ItemAt(Cell at, std::int32_t master) {
    unit::lower_creation_record_t record = Lower(master, at);
    // The item record is filled in before the object is built, because litem_t takes its item from
    // the creation record. The tests that change the stack or consume the item rely on it.
    data::make_item_record(record.item, tovrane::info::unitinf_find(master), 0);
    auto item = std::make_shared<unit::litem_t>(record);
    system.cells.add(item);
    return item;
  }
  unit::lower_creation_record_t Lower(std::int32_t master, Cell at) {
    unit::lower_creation_record_t record;
    record.system = &system;
    // Counting up before use gives each object made here an id of its own. remove_floor_object
    // picks its object by this id, so a repeated one could take the wrong object off the floor.
    record.id = static_cast<std::int32_t>(++system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    record.x = at.x;
    record.z = at.y;
    return record;
  }
  // The steps of an action that took place, with a voice lookup naming the speaker by unit id.
  logic::item_steps_t Steps(unit::unit_t& user, const logic::action_context_t& request) {
    // The made-up voice carries the requested voice id first and the speaker's unit id last. An
    // expected voice can thus be checked by number, and a reference dump also shows who was asked
    // to speak.
    const logic::unit_voice_lookup_t voices = [](const unit::unit_t& speaker, std::int32_t id) {
      return std::make_shared<const std::vector<tovrane::sound::voice_t>>(std::vector<tovrane::sound::voice_t>{
          {static_cast<std::uint32_t>(id), 1u, static_cast<std::uint32_t>(speaker.id)}});
    };
    // By default the action took place and a focus was chosen, with no focus cells listed. Tests
    // change took_place, focus_chosen, focus_cells or action_flags on the returned value to switch
    // off one condition at a time.
    return logic::item_steps_t{system, act_order, user, request, 0x03, true, 0, true, {}, voices};
  }
  void Focus(Cell at) {
    // The focus is a single cell, and the user's area is taken from the player even when another
    // unit acts. It is copied at this moment, so the player must already stand where the test
    // wants the throw or the line to begin.
    act_order.focus_area = {at.x, at.y, at.x + 1, at.y + 1};
    act_order.user_area = player_->area();
  }
  static std::int32_t Index(Cell at) { return tovrane::stratum::grid_index(at); }

  // The act order's suborders, flights and consumed ids.
  std::string Dump() const {
    // The order of parts and fields here is the format of the reference files: reordering or
    // adding one changes the dumps and means writing those files again. A null consumed_items adds
    // no line at all.
    std::string out = order_dump::dump_effect_suborders(act_order);
    for (const act::flight_record_t& flight : act_order.flights) {
      order_dump::line_t line("flight_record_t");
      line.num(flight.object).real(flight.distance).num(flight.start_cell.x).num(flight.start_cell.y)
          .num(flight.landing_cell.x).num(flight.landing_cell.y).num(flight.final_cell.x).num(flight.final_cell.y)
          .shared(flight.handle).real(flight.first_speed).real(flight.second_speed).real(flight.time)
          .num(flight.outcome).flag(flight.passive);
      for (const auto& text : flight.lines) line.text(text);
      out += line.str();
    }
    if (act_order.consumed_items) out += order_dump::line_t("consumed").list(*act_order.consumed_items).str();
    return out;
  }

  std::shared_ptr<unit_test::TestUnit> player_;
};

// Compares the dumps with the reference file (written again with ZERIN_UPDATE_GOLDEN=1).
void ExpectReference(const std::string& name, const std::string& dumped) {
  const std::string path = std::string(ZERIN_TEST_DATA) + "/battle/logic/resolver/" + name;
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the same path is opened for reading. In update mode the comparison below therefore reads
    // back what was just written.
    std::ofstream(path, std::ios::binary) << dumped;
  }
  std::ifstream reference(path, std::ios::binary);
  // A fatal assertion returns from this helper only; the calling test carries on, though it is
  // marked as failed.
  ASSERT_TRUE(reference.good()) << path;
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reference), std::istreambuf_iterator<char>()), dumped);
  // This holds in update mode too, so a dump containing the word "unknown" fails even when it has
  // just been stored as its own reference.
  EXPECT_EQ(dumped.find("unknown"), std::string::npos) << dumped;
}

// ---- The radar touch ----

TEST_F(ItemSteps, AStraightRadarLineRevealsTheHiddenTrapsOnItAndOnTheFocus) {
  // Bit takes a byte offset and a bit number. Bit 6 of byte 34 selects the straight line and bit 4
  // of byte 86 the radar touch; the tests below leave out one or the other to see its effect.
  const SkillRow skill = SkillRow(700, 2).Bit(34, 6).Bit(86, 4);
  // The braces make an initializer list whose backing array lives as long as on_line, so the loop
  // below may walk it. The trap at (5, 5) is visible from the start and must simply stay so.
  const auto on_line = {TrapAt({3, 3}, true), TrapAt({4, 4}, true), TrapAt({5, 5}, false), TrapAt({6, 6}, true)};
  const auto aside = TrapAt({6, 2}, true);
  const logic::action_context_t request(&skill.Row());
  Focus({6, 6});
  logic::item_steps_t steps = Steps(*player_, request);
  steps.focus_cells = {Index({6, 6})};
  logic::touch_radar(steps);
  for (const auto& trap : on_line) EXPECT_FALSE(trap->ext) << trap->x;
  EXPECT_TRUE(aside->ext);
  const auto* touched = dynamic_cast<const act::touch_ladar_so*>(act_order.suborders.back().get());
  ASSERT_NE(touched, nullptr);
  // The user's own cell, 22, is left out. The end cell, 66, is both on the line and in
  // focus_cells, yet appears once. The cell of the trap that was already visible, 55, is listed
  // like the others.
  EXPECT_EQ(touched->cells, (std::vector<std::uint32_t>{33, 44, 55, 66}));
  ExpectReference("radar_touch.txt", Dump());
}

// Each of the four step sets misses exactly one condition: the row bit, the player as user, a
// chosen focus, or an action that took place. Any touch therefore points to the condition that was
// ignored.
TEST_F(ItemSteps, TheRadarTouchIsThePlayersAndNeedsItsRowBitAndAFocus) {
  const SkillRow marked = SkillRow(700, 2).Bit(34, 6).Bit(86, 4);
  const SkillRow unmarked = SkillRow(701, 2).Bit(34, 6);
  const auto hidden = TrapAt({6, 6}, true);
  const auto other = At(0x02, {2, 4});
  Focus({6, 6});
  const logic::action_context_t by_row(&unmarked.Row());
  const logic::action_context_t plain(&marked.Row());
  logic::item_steps_t without_bit = Steps(*player_, by_row);
  logic::item_steps_t by_valet = Steps(*other, plain);
  logic::item_steps_t no_focus = Steps(*player_, plain);
  no_focus.focus_chosen = false;
  logic::item_steps_t not_taken = Steps(*player_, plain);
  not_taken.took_place = false;
  // The focus cell is given to all four, so that an empty result cannot come from merely having
  // nothing to touch.
  for (logic::item_steps_t* steps : {&without_bit, &by_valet, &no_focus, &not_taken}) {
    steps->focus_cells = {Index({6, 6})};
    logic::touch_radar(*steps);
  }
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_TRUE(hidden->ext);
}

TEST_F(ItemSteps, ABentLineIsSampledEveryQuarterCellOutsideTheUsersArea) {
  const SkillRow skill = SkillRow(702, 3).Bit(86, 4);  // no straight line
  const logic::action_context_t request(&skill.Row());
  // The way from (2, 2) is (4, 2), about 4.47 long, so a quarter-cell step adds about 0.224 to x
  // and 0.112 to y. The third sample, (2.67, 2.34), rounds to (3, 2), and the fifth, (3.12, 2.56),
  // to (3, 3). Samples that round to a cell already met add nothing, and those within (2, 2) are
  // dropped.
  Focus({6, 4});
  logic::item_steps_t steps = Steps(*player_, request);
  steps.focus_cells = {Index({6, 4})};
  logic::touch_radar(steps);
  const auto* touched = dynamic_cast<const act::touch_ladar_so*>(act_order.suborders.back().get());
  ASSERT_NE(touched, nullptr);
  // From (2, 2) toward (6, 4): the samples round onto (3, 2), (3, 3), (4, 3), (5, 3), (5, 4), (6, 4).
  EXPECT_EQ(touched->cells, (std::vector<std::uint32_t>{23, 33, 34, 35, 45, 46}));
}

// ---- The thrown item ----

TEST_F(ItemSteps, AThrownItemThatHitsAUnitIsTakenOffWithoutText) {
  const SkillRow skill = SkillRow(710, 1).Set(32, 5).Set(52, 2.0f).Set(56, 3.0f);
  const auto pot = ItemAt({2, 2}, kPot);
  const auto target = At(0x100, {5, 2});
  Grant(*player_, kThrower);
  const logic::action_context_t request(pot, &skill.Row(), nullptr, std::make_shared<int>(1));
  Focus({5, 2});
  // The hit is decided by the subjects of the act order, so placing a unit on the landing cell
  // would not be enough by itself.
  act_order.subjects.emplace_back(*target);
  logic::fly_thrown_item(Steps(*player_, request));
  ASSERT_EQ(act_order.flights.size(), 1u);
  const act::flight_record_t& flight = act_order.flights.front();
  EXPECT_EQ(flight.outcome, act::flight_record_t::hit_unit);
  EXPECT_TRUE(flight.lines.empty());
  // The throw covers three cells, from (2, 2) to (5, 2), and the row holds 5 at offset 32, which
  // gives 3 / 5 = 0.6.
  EXPECT_DOUBLE_EQ(flight.time, 3.0 / 5.0);
  EXPECT_TRUE(flight.passive);
  EXPECT_TRUE(system.cells.objects_at_cell(Index({2, 2})).empty());
  ExpectReference("thrown_hit.txt", Dump());
}

TEST_F(ItemSteps, ABreakableItemThatMissesAndLosesTheRollBreaksWithItsLine) {
  // Entry 228 governs the breakage roll. At 1.0 the pot has to break, which keeps this test
  // independent of the random stream; the replay test uses 0.5 to get both outcomes.
  Configure({{3, 100}, {4, 100}, {228, 1.0}}, 229);  // weights absent: one piece
  // Offset 52 is left at zero on purpose. Four cells over the 8 at offset 32 would give 0.5, but
  // without a first speed the flight time is expected to be 1.0.
  const SkillRow skill = SkillRow(711, 1).Set(32, 8);
  const auto pot = ItemAt({2, 2}, kPot);
  // Read after the pot is placed, so that only the throw can account for a difference later.
  const std::uint32_t changes = system.floor_object_changes();
  const logic::action_context_t request(pot, &skill.Row(), nullptr, nullptr);
  Focus({6, 2});
  logic::fly_thrown_item(Steps(*player_, request));
  ASSERT_EQ(act_order.flights.size(), 1u);
  EXPECT_EQ(act_order.flights.front().outcome, act::flight_record_t::broke);
  EXPECT_EQ(act_order.flights.front().final_cell, (Cell{6, 2}));
  EXPECT_EQ(act_order.flights.front().lines.size(), 1u);
  EXPECT_DOUBLE_EQ(act_order.flights.front().time, 1.0);  // no first speed
  EXPECT_TRUE(system.cells.entries().empty());
  EXPECT_NE(system.floor_object_changes(), changes);
  ExpectReference("thrown_broke.txt", Dump());
}

TEST_F(ItemSteps, AThrowIntoAOneCellFocusHoldingTheItemLandsThere) {
  const SkillRow skill = SkillRow(712, 1).Set(32, 8).Set(52, 1.0f);
  const auto herb = ItemAt({5, 5}, kHerb);
  const logic::action_context_t request(herb, &skill.Row(), nullptr, nullptr);
  // The focus is the very cell the herb lies on. The thrown item must not count as an obstacle to
  // itself, or it would be sent to a neighbouring cell as in the next test.
  Focus({5, 5});
  logic::fly_thrown_item(Steps(*player_, request));
  ASSERT_EQ(act_order.flights.size(), 1u);
  EXPECT_EQ(act_order.flights.front().outcome, act::flight_record_t::landed);
  EXPECT_EQ(act_order.flights.front().final_cell, (Cell{5, 5}));
  // From the player at (2, 2) to (5, 5) is three steps along the larger axis, not the 4.24 of a
  // straight measure, hence 3 / 8.
  EXPECT_DOUBLE_EQ(act_order.flights.front().time, 3.0 / 8.0);
  EXPECT_EQ(system.cells.objects_at_cell(Index({5, 5})).size(), 1u);
  ExpectReference("thrown_landed.txt", Dump());
}

TEST_F(ItemSteps, ALandingCellHoldingAnotherObjectSendsTheItemToAFreeCellNearIt) {
  const SkillRow skill = SkillRow(713, 1);
  const auto herb = ItemAt({2, 2}, kHerb);
  TrapAt({5, 5}, false);
  const logic::action_context_t request(herb, &skill.Row(), nullptr, nullptr);
  Focus({5, 5});
  logic::fly_thrown_item(Steps(*player_, request));
  ASSERT_EQ(act_order.flights.size(), 1u);
  EXPECT_EQ(act_order.flights.front().outcome, act::flight_record_t::landed);
  // Which free cell is picked is left open; the test only rules out the occupied one and then
  // checks that the herb's own position agrees with the flight record.
  EXPECT_NE(act_order.flights.front().final_cell, (Cell{5, 5}));
  EXPECT_EQ(herb->x, act_order.flights.front().final_cell.x);
  EXPECT_EQ(herb->z, act_order.flights.front().final_cell.y);
}

TEST_F(ItemSteps, AnExpiredOrNonThrownItemDoesNotFly) {
  const SkillRow thrown = SkillRow(714, 1);
  const SkillRow plain = SkillRow(715, 2);
  const auto herb = ItemAt({2, 2}, kHerb);
  const logic::action_context_t not_an_item_use(herb, &plain.Row(), nullptr, nullptr);
  logic::fly_thrown_item(Steps(*player_, not_an_item_use));
  std::weak_ptr<unit::litem_t> gone;
  {
    // This item is not added to the floor cells, which would keep it alive. The block's end
    // destroys its last owner, so the weak pointer has expired by the time the request is made.
    const auto lost = std::make_shared<unit::litem_t>(Lower(kHerb, {3, 3}));
    gone = lost;
  }
  const logic::action_context_t expired(gone, &thrown.Row(), nullptr, nullptr);
  logic::fly_thrown_item(Steps(*player_, expired));
  EXPECT_TRUE(act_order.flights.empty());
}

TEST_F(ItemSteps, TheBreakageRollsReplayFromTheSameSeededStream) {
  Configure({{3, 100}, {4, 100}, {228, 0.5}}, 229);
  const SkillRow skill = SkillRow(716, 1);
  const auto outcomes = [&](std::uint32_t seed) {
    // Overwriting the stream puts both runs at the same starting point. The final stream state is
    // appended to the outcomes as well, so a run that draws more or fewer numbers fails even if
    // its outcomes match.
    data::floor_stream_for_change(data::floor_stream::breakage) = tovrane::Xorshift::xorshift_t<32>(seed);
    std::vector<std::int32_t> seen;
    for (int i = 0; i < 16; ++i) {
      const auto pot = ItemAt({2, 2}, kPot);
      const logic::action_context_t request(pot, &skill.Row(), nullptr, nullptr);
      Focus({6, 2});
      logic::fly_thrown_item(Steps(*player_, request));
      seen.push_back(act_order.flights.back().outcome);
      // A pot that landed would occupy (6, 2) and divert the next throw, so each round clears it
      // away. A pot that broke is already gone, and the false returned for it is ignored.
      system.remove_floor_object(pot->id);
    }
    seen.push_back(static_cast<std::int32_t>(data::floor_stream_for_change(data::floor_stream::breakage).state()));
    return seen;
  };
  const std::vector<std::int32_t> first = outcomes(0xBEEFu);
  EXPECT_EQ(outcomes(0xBEEFu), first);
  // The last element is the stream state rather than an outcome, so counting stops one short of
  // the end. Finding both outcomes shows that the replay compared real rolls and not a constant
  // result.
  EXPECT_NE(std::count(first.begin(), first.end() - 1, act::flight_record_t::broke), 0);
  EXPECT_NE(std::count(first.begin(), first.end() - 1, act::flight_record_t::landed), 0);
}

TEST_F(ItemSteps, AWideFocusTakesTheCellOnTheFacingsLineNearestTheThrower) {
  const SkillRow skill = SkillRow(717, 1);
  for (const auto& [facing, expected] : {std::pair{2, Cell{5, 2}}, std::pair{3, Cell{5, 5}}}) {
    act_order.flights.clear();
    const auto herb = ItemAt({2, 2}, kHerb);
    player_->dir = facing;
    const logic::action_context_t request(herb, &skill.Row(), nullptr, nullptr);
    // This covers x from 5 to 7 and y from 1 to 5. Facing 2 follows y = 2 and enters at (5, 2);
    // facing 3 goes through (3, 3) and (4, 4) and enters at (5, 5). All are three steps from the
    // thrower, so only the facing tells them apart.
    act_order.focus_area = {5, 1, 8, 6};  // (5, 1) and (5, 3) are as near by steps but off the line
    act_order.user_area = player_->area();
    logic::fly_thrown_item(Steps(*player_, request));
    ASSERT_EQ(act_order.flights.size(), 1u);
    EXPECT_EQ(act_order.flights.front().landing_cell, expected) << facing;
  }
}

TEST_F(ItemSteps, AThrownItemStillOnTheFloorTouchesTheRadarOnlyWhenItHitSomething) {
  const SkillRow skill = SkillRow(718, 1).Bit(86, 4);
  const auto herb = ItemAt({2, 2}, kHerb);
  const logic::action_context_t request(herb, &skill.Row(), nullptr, nullptr);
  Focus({6, 6});
  logic::item_steps_t steps = Steps(*player_, request);
  steps.focus_cells = {Index({6, 6})};
  logic::touch_radar(steps);
  EXPECT_TRUE(act_order.suborders.empty());
  const auto target = At(0x100, {6, 6});
  // The same steps object is used for both calls. It refers to act_order instead of holding a
  // copy, so the subject added here is seen by the second call.
  act_order.subjects.emplace_back(*target);
  logic::touch_radar(steps);
  EXPECT_EQ(act_order.suborders.size(), 1u);
}

// ---- Costs ----

struct TpCostCase {
  const char* name;
  // A signed byte, as in the row: a negative cost does not give TP back but takes everything, with
  // its magnitude as the least amount.
  std::int8_t cost;
  std::int32_t before;
  // TP after the payment, expected both in the player's state and in the suborder that shows it.
  std::int32_t after;
  std::int32_t voice;  // 0 none
};

class TpCosts : public ItemSteps, public testing::WithParamInterface<TpCostCase> {};

TEST_P(TpCosts, ThePlayerPaysAndHearsTheVoiceOfTheFall) {
  const TpCostCase& c = GetParam();
  // Offset 5 of the row is the TP cost and offset 4 the MP cost. The latter stays zero here, so a
  // single suborder is expected.
  const SkillRow skill = SkillRow(720, 2).Set<std::int8_t>(5, c.cost);
  unit::set_player_tp(c.before);
  const logic::action_context_t request(&skill.Row());
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_tp(), c.after);
  ASSERT_EQ(act_order.suborders.size(), 1u);
  const auto* shown = dynamic_cast<const act::show_consumed_t*>(act_order.suborders.front().get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(shown->unit), player_->id);
  EXPECT_EQ(shown->tp, c.after);
  EXPECT_EQ(shown->tp_second, 100);
  // With no voice due the pointer itself stays null; an empty list would not pass.
  if (c.voice == 0) {
    EXPECT_EQ(shown->voices, nullptr);
  } else {
    ASSERT_NE(shown->voices, nullptr);
    EXPECT_EQ(shown->voices->front().id, static_cast<std::uint32_t>(c.voice));
  }
  ExpectReference(std::string("tp_cost_") + c.name + ".txt", Dump());
}

// The first case spends all 7 TP and gets the voice for reaching zero. 25 to 15 passes 20, and 11
// to 10 arrives at 10, so both get the low-TP voice; 15 to 12 meets neither mark. Each name
// becomes part of a test name and of a reference file name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TpCosts,
                         testing::Values(TpCostCase{"AllOfSeven", -1, 7, 0, 34},
                                         TpCostCase{"TwentyFiveToFifteen", 10, 25, 15, 33},
                                         TpCostCase{"FifteenToTwelve", 3, 15, 12, 0},
                                         TpCostCase{"ElevenToTen", 1, 11, 10, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemSteps, CostBytesAndVoicesFollowTheirRules) {
  // Zero costs nothing, and a positive byte is the cost even beyond what is held. A negative byte
  // costs the larger of its magnitude and the amount held: -1 with 7 held costs 7, while -5 with 2
  // held costs 5.
  EXPECT_EQ(logic::cost_of(0, 50), 0);
  EXPECT_EQ(logic::cost_of(4, 2), 4);
  EXPECT_EQ(logic::cost_of(-1, 7), 7);
  EXPECT_EQ(logic::cost_of(-5, 2), 5);
  EXPECT_EQ(logic::cost_of(-3, 0), 3);
  // Voice 34 needs a fall from above zero to zero, so starting at 0 stays silent. Voice 33 needs a
  // start above 20 or 10 and an end at or below that mark: 21 to 20 qualifies, 20 to 11 does not.
  // Passing both marks, as 40 to 5 does, still gives one voice.
  EXPECT_EQ(logic::tp_payment_voice(1, 0), 34);
  EXPECT_EQ(logic::tp_payment_voice(0, -3), 0);
  EXPECT_EQ(logic::tp_payment_voice(21, 20), 33);
  EXPECT_EQ(logic::tp_payment_voice(20, 11), 0);
  EXPECT_EQ(logic::tp_payment_voice(40, 5), 33);
}

TEST_F(ItemSteps, PassiveSixtyEightFreesTheTpOfThePlayerAndTheValetsButNotTheMp) {
  data::set_ivalue(14, 50);
  unit::set_player_mp(20);
  unit::set_player_tp(30);
  // Only the player is granted the passive, yet the valet's payment below must be free as well.
  Grant(*player_, kFreeTp);
  const auto valet = At(0x02, {3, 2});
  const SkillRow skill = SkillRow(721, 2).Set<std::int8_t>(4, 5).Set<std::int8_t>(5, 5);
  const logic::action_context_t request(&skill.Row());
  logic::pay_action_costs(Steps(*valet, request));
  EXPECT_TRUE(act_order.suborders.empty());
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_tp(), 30);
  // Both units have acted with an MP cost of 5, but 20 fell only to 15: the valet's MP cost is not
  // taken from the player.
  EXPECT_EQ(unit::player_mp(), 15);
  ExpectReference("free_tp.txt", Dump());
}

TEST_F(ItemSteps, AValetsTpCostLowersThePartysTpAndNamesTheValet) {
  unit::set_player_tp(30);
  const auto valet = At(0x02, {3, 2});
  const SkillRow skill = SkillRow(722, 2).Set<std::int8_t>(4, 9).Set<std::int8_t>(5, 3);
  const logic::action_context_t request(&skill.Row());
  logic::pay_action_costs(Steps(*valet, request));
  EXPECT_EQ(unit::player_tp(), 27);
  ASSERT_EQ(act_order.suborders.size(), 1u);
  // Casting to a reference throws on a wrong type, so a different suborder ends the test here
  // without a separate null check.
  const auto& shown = dynamic_cast<const act::show_consumed_t&>(*act_order.suborders.front());
  EXPECT_EQ(static_cast<std::int32_t>(shown.unit), valet->id);
  ExpectReference("valet_tp.txt", Dump());
}

TEST_F(ItemSteps, NoPaymentWithoutTheActionOrWithFlagBitsZeroAndTwo) {
  data::set_ivalue(14, 50);
  unit::set_player_mp(20);
  unit::set_player_tp(30);
  data::item_t herb;
  data::make_item_record(herb, tovrane::info::unitinf_find(kHerb), 0);
  data::item_table_for_change(data::item_box::belongings).records.push_back(herb);
  const SkillRow skill = SkillRow(723, 2).Set<std::int8_t>(4, 5).Set<std::int8_t>(5, 5);
  logic::action_context_t request(0, &skill.Row(), 0);
  request.item_id = kHerb;
  logic::item_steps_t not_taken = Steps(*player_, request);
  not_taken.took_place = false;
  logic::item_steps_t free = Steps(*player_, request);
  // 0x05 has bits 0 and 2 set. The valet's 0x07 below has bit 1 as well, which must not bring the
  // payment back.
  free.action_flags = 0x05;
  const auto valet = At(0x02, {3, 2});
  logic::item_steps_t valet_free = Steps(*valet, request);
  valet_free.action_flags = 0x07;
  for (const logic::item_steps_t* steps : {&not_taken, &free, &valet_free}) logic::pay_action_costs(*steps);
  EXPECT_EQ(unit::player_mp(), 20);
  EXPECT_EQ(unit::player_tp(), 30);
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_EQ(act_order.consumed_items, nullptr);
  // The herb named by the request is still in the table, so consumption is held back together with
  // the MP and TP costs.
  EXPECT_EQ(data::item_table(data::item_box::belongings).records.size(), 1u);
}

TEST_F(ItemSteps, ARowWaitingForEffectPaysOnlyOnceTheActionTookEffect) {
  unit::set_player_tp(30);
  // Bit 6 of byte 86 makes payment wait for the result. The same request is paid at result 1,
  // which costs nothing, and again at result 2, which takes 4 from 30.
  const SkillRow skill = SkillRow(724, 2).Set<std::int8_t>(5, 4).Bit(86, 6);
  const logic::action_context_t request(&skill.Row());
  act_order.result = 1;
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_tp(), 30);
  act_order.result = 2;
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_tp(), 26);
}

TEST_F(ItemSteps, TheBattlesRecordMayFreeTheMpAndTheTpCosts) {
  // At offset 192, 0x02 in record 5 frees the MP cost and 0x20 in record 6 frees the TP cost. The
  // first payment thus lowers only TP, 30 to 25, and the second only MP, 20 to 15.
  WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(0, 0),
                                                     FldRecord(196).Set(0, 5).Set<std::uint8_t>(192, 0x02),
                                                     FldRecord(196).Set(0, 6).Set<std::uint8_t>(192, 0x20)}));
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
  std::int32_t difficulty = 5;
  // The reader captures the local variable by reference, so assigning to it later switches the
  // record without installing a new reader. It also means that the reader must be removed before
  // this function returns.
  data::set_script_int_reader([&](std::string_view name) { return name == "Difficulty" ? difficulty : 0; });
  tovrane::info::reset_current_difficulty();
  data::set_ivalue(14, 50);
  unit::set_player_mp(20);
  unit::set_player_tp(30);
  const SkillRow skill = SkillRow(725, 2).Set<std::int8_t>(4, 5).Set<std::int8_t>(5, 5);
  const logic::action_context_t request(&skill.Row());
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_mp(), 20);
  EXPECT_EQ(unit::player_tp(), 25);
  difficulty = 6;
  logic::pay_action_costs(Steps(*player_, request));
  EXPECT_EQ(unit::player_mp(), 15);
  EXPECT_EQ(unit::player_tp(), 25);
  // Nothing above is a fatal assertion, so this cleanup is reached even when an expectation fails.
  // Leaving early would keep a reader that refers to a dead local.
  data::set_script_int_reader({});
  tovrane::info::reset_current_difficulty();
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
}

// ---- The marked position ----

TEST_F(ItemSteps, AMarkingRowRecordsThePlayersPlaceAndTheValetsByKind) {
  const SkillRow skill = SkillRow(730, 2).Bit(84, 5).Bit(81, 3);
  const auto valet = At(0x02, {4, 6}, 3);
  const logic::action_context_t request(&skill.Row());
  // A starting value other than zero shows that the count goes on from where it was. The two calls
  // together raise it by one, to 5.
  data::global_object().step_count = 4;
  logic::pay_action_costs(Steps(*player_, request));
  logic::pay_action_costs(Steps(*valet, request));
  const data::global_object_t& tracking = data::global_object();
  // The player at (2, 2) gives index 22 with the default facing of 4. The valet at (4, 6) is
  // stored under its unit kind as index 64 with its facing of 3.
  EXPECT_EQ(tracking.ref_id, 22u);
  EXPECT_EQ(tracking.ref_value, 4);
  EXPECT_TRUE(tracking.step_flag);
  EXPECT_EQ(tracking.step_count, 5);
  // Fatal on purpose, since at() below would throw if the entry were absent.
  ASSERT_EQ(tracking.step_map.count(unit_test::kPlainUnit), 1u);
  EXPECT_EQ(tracking.step_map.at(unit_test::kPlainUnit), (data::step_entry{64, 3}));
}

// ---- Consumption ----

TEST_F(ItemSteps, TheUsedTableItemIsFoundFromItsIndexOnPastWornEntries) {
  data::item_container_t& table = data::item_table_for_change(data::item_box::belongings);
  data::item_t herb;
  data::make_item_record(herb, tovrane::info::unitinf_find(kHerb), 0);
  data::item_t worn = herb;
  worn.flags |= data::item_equipment | data::item_locked;
  worn.set_owner(7);
  data::item_t pot;
  data::make_item_record(pot, tovrane::info::unitinf_find(kPot), 0);
  table.records = {herb, pot, worn};
  const SkillRow skill = SkillRow(740, 2);
  // The request points at index 1, the pot, while asking for a herb. The search passes the pot for
  // its id and the herb at index 2 because it is worn, then wraps round to the free herb at index
  // 0 and takes that one.
  logic::action_context_t request(1, &skill.Row(), 0);
  request.item_id = kHerb;
  logic::pay_action_costs(Steps(*player_, request));
  ASSERT_NE(act_order.consumed_items, nullptr);
  EXPECT_EQ(*act_order.consumed_items, (std::vector<std::int32_t>{kHerb}));
  ASSERT_EQ(table.records.size(), 2u);  // the worn herb from index 1 on was passed over
  EXPECT_EQ(table.records[0].id, kPot);
  EXPECT_EQ(table.records[1].owner(), 7);
}

TEST_F(ItemSteps, AFloorItemUsedInPlaceLosesOneOfItsCountOrLeavesTheFloor) {
  const auto herb = ItemAt({4, 4}, kHerb);
  // With two in the stack, the first use only lowers the count and the second removes the object.
  // The local pointer keeps the herb readable in between, and consumed_items gains an id on both
  // uses.
  herb->item.set_stack(2);
  const SkillRow skill = SkillRow(741, 2);
  const logic::action_context_t request(herb, &skill.Row(), 0);
  logic::consume_used_item(Steps(*player_, request));
  EXPECT_EQ(herb->item.stack(), 1);
  EXPECT_EQ(system.cells.entries().size(), 1u);
  logic::consume_used_item(Steps(*player_, request));
  EXPECT_TRUE(system.cells.entries().empty());
  ASSERT_NE(act_order.consumed_items, nullptr);
  EXPECT_EQ(*act_order.consumed_items, (std::vector<std::int32_t>{kHerb, kHerb}));
  ExpectReference("floor_consumed.txt", Dump());
}

TEST_F(ItemSteps, RemovingAFloorObjectKeepsTheOthersOrderAndCountsTheChange) {
  const auto first = ItemAt({3, 3}, kHerb);
  const auto second = ItemAt({3, 3}, kPot);
  const auto third = TrapAt({3, 3}, false);
  const std::uint32_t before = system.floor_object_changes();
  EXPECT_TRUE(system.remove_floor_object(second->id));
  // The second removal finds nothing and must return false without counting a change, which is why
  // the counter is expected to rise by one and not by two.
  EXPECT_FALSE(system.remove_floor_object(second->id));
  EXPECT_EQ(system.floor_object_changes(), before + 1);
  ASSERT_EQ(system.cells.entries().size(), 2u);
  // All three objects share one cell, and taking out the middle one must not swap the last into
  // its place.
  EXPECT_EQ(system.cells.entries()[0].object, first);
  EXPECT_EQ(system.cells.entries()[1].object, third);
}

}  // namespace item_steps_test_cases
