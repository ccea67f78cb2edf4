// Traps, zones and other effects with their numbers: traps by ring around a computer-controlled
// user and by share of the floor, the zone and the names of what blocks it, the sacrifice's last
// HP, the drain's least gain and its line, the request for one more step, and the message with
// the item names the queue holds.
#include <cfloat>
#include <climits>
#include <cmath>

#include "battle/joining/trap_factory.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/controllers/item_name_messages.h"
#include "battle/logic/effect/callbacks/trap_laying.h"
#include "battle/logic/effect/classes/trap_zone_effects.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/floor_effects_fixture.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "tlib/sys/clock.h"

namespace trap_zone_effects_test {

using floor_effects_test::FloorEffectsTest;
using logic_test::SkillRow;
using test_support::FldRecord;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;

namespace {

// These ids serve twice: ExtraMasters writes a record under each unit id here, and TrapZoneTexts
// uses them as the keys of the names. kMessageRow is a skill row id, not a unit, and has to match
// between the queued item name and the row that shows it.
enum : std::int32_t {
  kSpikes = 0x01000040,     // a trap (kind 3)
  kPit = 0x01000041,        // a trap (kind 3)
  kWard = 0x01000042,       // a kind-4 object of subtype 5 (int32 at 0x14)
  kCoin = 0x02000043,       // an item (kind 7)
  kZone = 0x01000044,       // the zone object (kind 4)
  kMessageRow = 0x10000069,
};
constexpr std::int32_t kMessageText = 600;

std::string TrapZoneTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
           {unit_test::kHero, "Hero"}, {unit_test::kNoItemEnemy, "Ogre"}, {kZone, "Sanctum"},
           {0x13000020, "Drain"}, {kSpikes, "Spikes"}, {kCoin, "Coin"}, {kWard, "Ward"}}) {
    text.Key(std::to_string(id)).String(name);
  }
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {16, "<unit> drank <num> by <skill>."}, {17, "<unit> gave <num>."}, {60, "<unit> lays traps."},
           {99, "<unit> is blocked by <trap><item>."}, {100, "<unit> made <trap>."}, {101, "No more healing."},
           {kMessageText, "<unit> reads <item>."}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Records every trap the effects ask for.
class TrapRecorder : public logic::trap_factory_t {
 public:
  struct laid_t {
    std::int32_t kind = 0;
    tovrane::horizontal_t<int> cell;
    std::int32_t hidden_state = 0;
  };
  // Returns null and puts nothing on the floor, so the cell index never learns of a recorded trap.
  // When two recorded traps have different cells, the effect itself kept them apart.
  std::shared_ptr<unit::lower_t> create_trap(const tovrane::info::unitinf_t& kind, tovrane::horizontal_t<int> cell,
                                             std::int32_t, std::int32_t hidden_state, const std::shared_ptr<int>&,
                                             std::int32_t) override {
    laid.push_back({kind.id(), cell, hidden_state});
    return nullptr;
  }
  // One line per trap in the order laid, as "kind (x,y) state". Comparing two dumps therefore
  // compares the order of the draws as well as the cells.
  std::string Dump() const {
    std::string out;
    for (const laid_t& trap : laid) {
      out += std::to_string(trap.kind) + " (" + std::to_string(trap.cell.x) + "," + std::to_string(trap.cell.y) + ") " +
             std::to_string(trap.hidden_state) + "\n";
    }
    return out;
  }
  std::vector<laid_t> laid;
};

class TrapZoneEffects : public FloorEffectsTest {
 protected:
  // The unit table is written once, before the fixture's units are made from it: a table read
  // again later would free the records they point into.
  std::vector<FldRecord> ExtraMasters() const override {
    constexpr std::uint8_t speaks = 0x20;
    // In these 76-byte records the id is at 0, the kind at 12 and the subtype at 20. Spikes and
    // pit are kind 3; ward and zone are both kind 4 and differ by the ward's subtype 5, which is
    // what decides the colour of its name in the blocked-cell test.
    return {UnitRecord(unit_test::kNoItemEnemy, 100.0f).Set<std::uint8_t>(70, 0x80 | speaks),
            FldRecord(76).Set(0, kSpikes).Set(12, 3).Set(20, 3), FldRecord(76).Set(0, kPit).Set(12, 3).Set(20, 3),
            FldRecord(76).Set(0, kWard).Set(12, 4).Set(20, 5), FldRecord(76).Set(0, kCoin).Set(12, 7),
            FldRecord(76).Set(0, kZone).Set(12, 4)};
  }
  // The base comes first because it prepares the system and the data folder used here. The text
  // file is written before the cached text is invalidated, so that the next lookup reads the new
  // file. The floor is 13 wide and 11 high with one room of 11 x 9 = 99 cells, x from 1 to 11 and
  // y from 1 to 9; both the trap shares and the cell indices x + y * 13 below depend on that size.
  void SetUp() override {
    FloorEffectsTest::SetUp();
    WriteLoose("data/btText.dat", TrapZoneTexts());
    tovrane::invalidate_bt_text();
    logic::test::reset_item_name_messages();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "#############",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#11111111111#",
        "#############",
    }));
  }
  void TearDown() override {
    // The queue of item names is shared by the whole process, so names left waiting by a test
    // would reach the next one.
    logic::test::reset_item_name_messages();
    FloorEffectsTest::TearDown();
  }

  // Puts an enemy on the cell and then sets its HP. The unit record gives 100 HP, the cap that the
  // last drain runs into.
  std::shared_ptr<unit::enemy_unit_t> Enemy(tovrane::horizontal_t<int> at, double hp = 100.0) {
    auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kNoItemEnemy, 0x100, at), 1);
    enemy->set_hp(hp, false);
    return enemy;
  }
  // Makes the effect `T` of `row` for the user (kept by the fixture).
  template <class T>
  T& Make(const SkillRow& row, std::shared_ptr<unit::unit_t> by) {
    // The row, the user's snapshot and the effect live in the fixture, one of each. A second Make
    // replaces all three, so a reference from an earlier Make must not be used after it, while
    // user_ stays readable for what the effect writes to the snapshot.
    record_ = row.Row();
    user_ = Snap(std::move(by));
    effect_ = std::make_unique<T>(act_order, *user_, shared, request, record_, nullptr);
    return dynamic_cast<T&>(*effect_);
  }
  template <class T>
  bool Before(T& effect) {
    return effect.before_compute({});
  }
  std::string AllLines() const { return order_dump::dump_effect_suborders(act_order); }

  // Shared by all effects of a test that are given this recorder, so its count adds up over
  // several Make calls. Tests that need a separate list declare a recorder of their own.
  TrapRecorder traps;
  tovrane::info::skillinf_t record_{};
  std::unique_ptr<logic::status_snapshot_t> user_;
  std::unique_ptr<logic::action_t> effect_;
};

// The counts at 0x24 and 0x25 are for the first and the second ring around the user, and the 60 at
// 0x22 is the number of the line "<unit> lays traps.". The ring tests all leave the float at 0x34
// at 1.0.
SkillRow RingRow(std::int8_t first, std::int8_t second, float keep = 1.0f) {
  return SkillRow(0x13800070, 59)
      .Set<std::int16_t>(0x22, 60)
      .Set<std::int8_t>(0x24, first)
      .Set<std::int8_t>(0x25, second)
      .Set(0x34, keep);
}

// The ring number is the larger of the two axis distances, so diagonal cells belong to the same
// ring as straight ones. From (6,5), the cell (7,4) gives max(1,1) = 1 and (7,3) gives max(1,2) =
// 2.
std::int32_t RingAround(tovrane::horizontal_t<int> centre, tovrane::horizontal_t<int> cell) {
  return std::max(std::abs(cell.x - centre.x), std::abs(cell.y - centre.y));
}

// ---- add_trap_t ----

TEST_F(TrapZoneEffects, RingCountsLayTwoTrapsBesideTheUserAndOneAStepFurther) {
  // From 206 on, the keys come in pairs of a trap kind and its number. The middle pair names
  // 0x01000099, which has no unit record, and no trap of that kind is laid although its number is
  // the highest of the three.
  Config({{3, 50}, {4, 60}, {206, kSpikes}, {207, 3.0}, {208, 0x01000099}, {209, 5.0}, {210, kPit}, {211, 1.0}});
  const auto enemy = Enemy({6, 5});
  // A copy of the controller's random state, taken before the effect draws from it. Putting it
  // back further down is what makes the second run repeatable; taken any later, it would already
  // have moved on.
  const auto draws = logic::get_ai(*enemy).randoms[2];
  auto& effect = Make<logic::add_trap_t>(RingRow(2, 1), enemy);
  effect.trap_factory = &traps;
  EXPECT_TRUE(Before(effect));
  ASSERT_EQ(traps.laid.size(), 3u);
  // The inner ring is laid first, so entries 0 and 1 belong to ring 1 and entry 2 to ring 2. The
  // two inner cells must differ even though the recorder occupies nothing.
  EXPECT_EQ(RingAround({6, 5}, traps.laid[0].cell), 1);
  EXPECT_EQ(RingAround({6, 5}, traps.laid[1].cell), 1);
  EXPECT_NE(traps.laid[0].cell, traps.laid[1].cell);
  EXPECT_EQ(RingAround({6, 5}, traps.laid[2].cell), 2);
  EXPECT_EQ(traps.Dump(),
            std::to_string(kPit) + " (7,4) 1\n" + std::to_string(kSpikes) + " (5,4) 1\n" + std::to_string(kPit) +
                " (7,3) 1\n");
  EXPECT_EQ(AllLines(),
            "discard_object_t 4 set\n"
            "show_log_t<4> 4 0 0 \"[ff8000]Ogre[] lays traps.\" empty empty\n");

  // The same controller state lays the same traps.
  TrapRecorder again;
  // The first run advanced this state, so without the reset the replay would draw other numbers
  // and its dump could differ.
  logic::get_ai(*enemy).randoms[2] = draws;
  auto& replay = Make<logic::add_trap_t>(RingRow(2, 1), enemy);
  replay.trap_factory = &again;
  EXPECT_TRUE(Before(replay));
  EXPECT_EQ(again.Dump(), traps.Dump());
}

TEST_F(TrapZoneEffects, ThePlayerLaysNoRingTraps) {
  Config({{3, 50}, {4, 60}, {206, kSpikes}, {207, 1.0}});
  auto& by_player = Make<logic::add_trap_t>(RingRow(2, 1), player);
  // The player gets a working factory too, so the refusal comes from who the user is and not from
  // a missing factory. A refused effect leaves no line either.
  by_player.trap_factory = &traps;
  EXPECT_FALSE(Before(by_player));
  EXPECT_TRUE(traps.laid.empty());
  EXPECT_TRUE(act_order.suborders.empty());
}

TEST_F(TrapZoneEffects, RingTrapsOfKindsWithoutRecordsLayNothing) {
  // The only configured kind has no record, so there is nothing to choose from and the effect
  // reports false instead of laying some other kind.
  Config({{3, 50}, {4, 60}, {206, 0x01000099}, {207, 1.0}});
  auto& unknown = Make<logic::add_trap_t>(RingRow(2, 1), Enemy({6, 5}));
  unknown.trap_factory = &traps;
  EXPECT_FALSE(Before(unknown));
  EXPECT_TRUE(traps.laid.empty());
}

// ---- the add_trap_b_t family ----

TEST_F(TrapZoneEffects, AnAreaShareWithoutItsKeyLaysAQuarterOfTheFreeRoomCells) {
  const auto enemy = Enemy({6, 5});
  // A real object on the floor, unlike the recorded traps, so its cell counts as taken when the
  // share is worked out.
  FloorObject(kSpikes, {2, 2});
  auto& effect = Make<logic::add_trap_ex_t>(SkillRow(0x13800071, 66).Set(0x20, kPit), enemy);
  effect.trap_factory = &traps;
  EXPECT_TRUE(Before(effect));
  // 99 room cells less the player's and the one holding a trap: 97 x 0.25 = 24.25.
  EXPECT_EQ(traps.laid.size(), 24u);
  // Counts uses of the effect and not traps: one use that laid 24 traps raises it by 1.
  EXPECT_EQ(logic::get_ai(*enemy).trap_count, 1u);
  // The total does not show which cells were left out, so each laid cell is compared with the
  // player's (3,4) and with the old trap's (2,2).
  for (const auto& trap : traps.laid) {
    EXPECT_NE(trap.cell, (tovrane::horizontal_t<int>{3, 4}));
    EXPECT_NE(trap.cell, (tovrane::horizontal_t<int>{2, 2}));
  }

  auto& by_player = Make<logic::add_trap_ex_t>(SkillRow(0x13800071, 66).Set(0x20, kPit), player);
  by_player.trap_factory = &traps;
  EXPECT_FALSE(Before(by_player));
  auto& unknown = Make<logic::add_trap_ex_t>(SkillRow(0x13800071, 66).Set(0x20, 0x01000099), enemy);
  unknown.trap_factory = &traps;
  EXPECT_FALSE(Before(unknown));
  // Both refused effects had the same recorder, so an unchanged 24 shows that neither of them laid
  // anything.
  EXPECT_EQ(traps.laid.size(), 24u);
}

TEST_F(TrapZoneEffects, ScatteredAndUnderfootTraps) {
  const auto enemy = Enemy({6, 5});
  // The share at 0x34 is for visible traps and the one at 0x38 for hidden ones. The products are
  // just under whole numbers, 99 x 0.02 = 1.98 and 99 x 0.03 = 2.97, and still give 2 and 3, so
  // the counts are not cut down to the lower whole number.
  auto& scattered = Make<logic::add_trap_fr_t>(
      SkillRow(0x13800072, 63).Set(0x20, kPit).Set(0x34, 0.02f).Set(0x38, 0.03f), enemy);
  scattered.trap_factory = &traps;
  EXPECT_TRUE(Before(scattered));
  ASSERT_EQ(traps.laid.size(), 5u);  // 99 x 0.03 = 3 hidden, 99 x 0.02 = 2 visible
  // Hidden traps are laid before visible ones: entries 0 to 2 are hidden, 3 and 4 visible.
  // Checking both sides of the border covers the split and the order together.
  EXPECT_EQ(traps.laid[2].hidden_state, logic::trap_state_hidden);
  EXPECT_EQ(traps.laid[3].hidden_state, logic::trap_state_visible);

  TrapRecorder underfoot;
  // The user stands on (6,5) itself, and that does not stop a trap there. This effect passes -1 as
  // the state, where the ring effect passes 1.
  auto& on_cell = Make<logic::add_trap_eff_t>(SkillRow(0x13800073, 90).Set(0x20, kPit), enemy);
  on_cell.trap_factory = &underfoot;
  EXPECT_TRUE(Before(on_cell));
  EXPECT_EQ(underfoot.Dump(), std::to_string(kPit) + " (6,5) -1\n");
}

// ---- add_zone_t ----

TEST_F(TrapZoneEffects, AnOccupiedCellNamesWhatLiesThereInItsColour) {
  struct case_t {
    std::int32_t object;
    const char* line;
  };
  // One obstacle per case. A trap fills <trap>, an item fills <item>, and the other placeholder
  // stays in the line. The ward takes the colour set in own_colour below instead of the colour of
  // the spikes.
  for (const case_t& c : std::vector<case_t>{
           {kSpikes, "[80ffff]Hero[] is blocked by [40ff40]Spikes[]<item>."},
           {kCoin, "[80ffff]Hero[] is blocked by <trap>[ffff40]Coin[]."},
           {kWard, "[80ffff]Hero[] is blocked by [ff80ff]Ward[]<item>."}}) {
    // A new, empty cell index removes the previous case's obstacle, which would otherwise still
    // lie on (3,4), and the cleared suborders let the single-line check count this case alone.
    system.cells = unit::cell_index{};
    act_order.suborders.clear();
    FloorObject(c.object, {3, 4});
    auto& zone = Make<logic::add_zone_t>(SkillRow(0x13800074, 35).Set(0x20, kZone), player);
    zone.own_colour = tovrane::wstring_t(u"[ff80ff]");
    act::subject_t subject = Subject(*player);
    // The check and the application both refuse, yet together they leave one line, so a blocked
    // cell is not reported twice for the same target.
    EXPECT_FALSE(zone.is_hit(*user_));
    EXPECT_FALSE(zone.apply_to_target(subject, *user_));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << c.object;
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
  }
}

TEST_F(TrapZoneEffects, AFreeCellTakesTheZoneAndNamesIt) {
  auto& zone = Make<logic::add_zone_t>(SkillRow(0x13800074, 35).Set(0x20, kZone), player);
  // A subject marked as missed gets no zone and no line. It does not settle the outcome for the
  // target either, since the same effect succeeds on the next subject.
  act::subject_t missed = Subject(*player, 1);
  EXPECT_FALSE(zone.apply_to_target(missed, *user_));
  EXPECT_TRUE(act_order.suborders.empty());
  act::subject_t subject = Subject(*player);
  EXPECT_TRUE(zone.apply_to_target(subject, *user_));
  // Cells are indexed as x + y * width, so the player's cell (3,4) on the 13-wide floor is 3 + 52
  // = 55.
  const unit::lower_list made = system.cells.objects_at_cell(3 + 4 * 13);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->info->id(), kZone);
  EXPECT_EQ(AllLines(),
            "discard_object_t<3> 3 set\n"
            "show_log_t<4> 4 0 0 \"[80ffff]Hero[] made [40ff40]Sanctum[].\" empty empty\n");
  // The zone now lies on the cell, so it is no longer free; the answer is the verdict reached
  // before the zone was made.
  EXPECT_TRUE(zone.is_hit(*user_)) << "the verdict is kept per target";
}

TEST_F(TrapZoneEffects, TheBattlesFactoryLaysTheTrapUnderTheUser) {
  // With the battle's own factory the trap really enters the cell index. The user standing on that
  // cell is not among its objects, hence exactly one entry.
  tovrane::battle::joining::system_trap_factory_t factory(system);
  const auto enemy = Enemy({6, 5});
  auto& on_cell = Make<logic::add_trap_eff_t>(SkillRow(0x13800073, 90).Set(0x20, kPit), enemy);
  on_cell.trap_factory = &factory;
  EXPECT_TRUE(Before(on_cell));
  const unit::lower_list laid = system.cells.objects_at_cell(6 + 5 * 13);
  ASSERT_EQ(laid.size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<unit::ltrap_t>(laid[0]), nullptr);
}

// ---- sacrifice_t ----

TEST_F(TrapZoneEffects, ASacrificeLeavesJustOverOneHp) {
  // From 1.5 HP the target is left with the next double above 1, so the loss is a tiny bit less
  // than 0.5. That is why the change is checked between -0.5 and -0.49 while the remaining HP can
  // be compared exactly.
  const auto enemy = Enemy({6, 5}, 1.5);
  auto& sacrifice = Make<logic::sacrifice_t>(SkillRow(0x13800075, 34), player);
  auto target = Snap(enemy);
  act::subject_t subject = Subject(*enemy);
  EXPECT_TRUE(sacrifice.apply_to_target(subject, *target));
  EXPECT_EQ(enemy->hp_raw(), std::nextafter(1.0, 2.0));
  ASSERT_TRUE(subject.hp);
  EXPECT_LT(subject.hp->change, -0.49);
  EXPECT_GT(subject.hp->change, -0.5);
  EXPECT_EQ(subject.voices, (std::vector<std::int32_t>{12}));

  // At exactly 1 HP there is nothing left to take, and moving up to the next double above 1 would
  // even be a gain. The reported change stays negative all the same.
  const auto last = Enemy({8, 5}, 1.0);
  auto last_target = Snap(last);
  act::subject_t last_subject = Subject(*last);
  EXPECT_TRUE(sacrifice.apply_to_target(last_subject, *last_target));
  ASSERT_TRUE(last_subject.hp);
  EXPECT_EQ(last_subject.hp->change, -DBL_MIN) << "the loss is the smallest positive normal double";
  EXPECT_EQ(Flags().mirrored(), 0);

  // The user was the player in the runs above too, and the flag stayed 0. It changes only now that
  // the player is the target.
  auto own = Snap(player);
  act::subject_t own_subject = Subject(*player);
  EXPECT_TRUE(sacrifice.apply_to_target(own_subject, *own));
  EXPECT_EQ(Flags().mirrored(), -1) << "the player's recovery stops";
  EXPECT_EQ(Lines().back(), "No more healing.");
}

// ---- absorb_t ----

TEST_F(TrapZoneEffects, ADrainGivesAtLeastOneHpAndTellsTheTotal) {
  const auto enemy = Enemy({6, 5}, 50.0);
  auto target = Snap(player);
  target->dealt = 3.0;
  // With INT32_MIN at 0x24 the drain is a share of the damage dealt to the target: 3.0 x 0.1 =
  // 0.3, raised to the least gain of 1, which takes the user from 50 to 51.
  auto& absorb = Make<logic::absorb_t>(SkillRow(0x13800076, 42).Set(0x24, INT32_MIN).Set(0x34, 0.1f), enemy);
  act::subject_t subject = Subject(*player);
  EXPECT_TRUE(absorb.apply_to_target(subject, *target));
  EXPECT_EQ(enemy->hp_raw(), 51.0) << "0.3 heals 1";
  EXPECT_EQ(act_order.healing_total, 1.0);
  target->dealt = 0.0;
  EXPECT_FALSE(absorb.apply_to_target(subject, *target)) << "no damage, nothing to drain";
  // The line is written once after all targets, from the total gathered by apply_to_target. The
  // total then returns to 0, so that a later pass does not count these gains again.
  absorb.after_compute({}, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ff8000]Ogre[] drank 1 by [ff80ff]Drain[]."}));
  EXPECT_EQ(absorb.total, 0.0);

  // A stat number at 0x24 makes the base a value of the target instead of the damage. 10 x 0.5
  // plus the flat 2 at 0x38 is 7, on top of the 51 left by the first drain.
  auto& by_stat = Make<logic::absorb_t>(
      SkillRow(0x13800076, 42).Set(0x24, 23).Set(0x34, 0.5f).Set(0x38, 2.0f), enemy);
  const auto weak = Enemy({8, 5}, 10.0);
  auto weak_target = Snap(weak);
  act::subject_t weak_subject = Subject(*weak);
  EXPECT_TRUE(by_stat.apply_to_target(weak_subject, *weak_target));
  EXPECT_EQ(enemy->hp_raw(), 58.0) << "half the target's 10 HP plus 2";
  target->dealt = 1e9;
  auto& flood = Make<logic::absorb_t>(SkillRow(0x13800076, 42).Set(0x24, INT32_MIN).Set(0x34, 1.0f), enemy);
  EXPECT_TRUE(flood.apply_to_target(subject, *target));
  EXPECT_EQ(enemy->hp_raw(), 100.0) << "never above the cap";
}

// ---- req_step_t ----

TEST_F(TrapZoneEffects, ATakingOutsideAStepAsksForOneMore) {
  // The effect returns true in all three runs, so the flag on the user's snapshot is the only sign
  // of its decision. It is set when money was taken from the target and no step is running; either
  // condition alone is not enough.
  auto& request_step = Make<logic::req_step_t>(SkillRow(0x13800077, 38), player);
  auto target = Snap(ally);
  act::subject_t subject = Subject(*ally);
  EXPECT_TRUE(request_step.apply_to_target(subject, *target));
  EXPECT_FALSE(user_->one_more_step);
  target->money_taken = true;
  request_step.step_running = true;
  EXPECT_TRUE(request_step.apply_to_target(subject, *target));
  EXPECT_FALSE(user_->one_more_step);
  request_step.step_running = false;
  EXPECT_TRUE(request_step.apply_to_target(subject, *target));
  EXPECT_TRUE(user_->one_more_step);
}

// ---- message_t ----

TEST_F(TrapZoneEffects, AMessageTakesTheFreshItemNameOfItsUserAndRow) {
  const double now = GetHighResolutionTime();
  const auto entry = [](std::int32_t first, const char16_t* name) {
    return logic::timed_message_t{first, kMessageRow, 2, tovrane::wstring_t(u"[ffff40]"), tovrane::wstring_t(name)};
  };
  // Three entries for the same row: one 31 seconds old, one fresh, and one that belongs to another
  // unit. Only the second may be shown, so both the age and the unit are tested.
  logic::queue_timed_message(now - 31.0, entry(unit_test::kHero, u"Old herb"));
  logic::queue_timed_message(now, entry(unit_test::kHero, u"Herb"));
  logic::queue_timed_message(now, entry(unit_test::kAlly, u"Other"));
  auto& message = Make<logic::message_t>(SkillRow(kMessageRow, 69).Set(0x20, kMessageText).Set(0x28, 7), player);
  EXPECT_TRUE(Before(message));
  EXPECT_EQ(AllLines(), "show_log_t<7> 7 \"[80ffff]Hero[] reads [ffff40]Herb[].\" empty empty\n");
  // The entry shown and the outdated one have both left the queue. The ally's entry stays for the
  // ally's own message.
  ASSERT_EQ(logic::item_name_messages().size(), 1u) << "the other unit's name waits";

  act_order.suborders.clear();
  // Without a line number at 0x20 there is nothing to show, and the effect reports false.
  auto& silent = Make<logic::message_t>(SkillRow(kMessageRow, 69), player);
  EXPECT_FALSE(Before(silent));
  EXPECT_TRUE(act_order.suborders.empty());
}

}  // namespace
}  // namespace trap_zone_effects_test
