// Units spawned from a struck target on a drawn floor: the split parts' HP, the successor's HP,
// the shake and sound by the largest part, and a target that stays when no cell is free.
#include "battle/logic/resolver/spawns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/unit/enemy_unit.h"

namespace spawns_test {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using placement_test::Rect;

// The kinds cover one, two and three cells in each direction. The width is what the shake, the
// volume and the search for a free cell depend on.
enum : std::int32_t { kSmallPart = 60, kWidePart = 61, kHugePart = 62 };

// Each test strikes a target, fills in a request on its snapshot and runs one spawn function. The
// results are spread over three places: the new units in new_unit_list, the subjects and suborders
// in the action, and the target's own state.
class Spawns : public placement_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kEnemy, 100.0f),
        UnitRecord(kSmallPart, 20.0f), UnitRecord(kWidePart, 20.0f).Set(16, 2), UnitRecord(kHugePart, 20.0f).Set(16, 3)}));
    // Dropped so that the next unitinf_find works on the rows just written and not on a table
    // loaded before.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // The list is not part of the fixture and outlives a test, so it is emptied at both ends.
    logic::new_unit_list().clear();
    Floor({"##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "#11111111#", "#11111111#",
           "##########"});
  }
  void TearDown() override {
    logic::new_unit_list().clear();
    PlacementTest::TearDown();
  }
  // A struck enemy with `hp` at (3, 3) and its subject, listed first in the act order.
  void Strike(double hp) {
    // The HP is set before the snapshot is taken, so the snapshot shows the struck target. The
    // result code 2 is an arbitrary mark that the split test looks for on the new subjects.
    target = EnemyAt({3, 3});
    target->set_hp(hp, false);
    snapshot = std::make_unique<logic::status_snapshot_t>(target);
    action.subjects.emplace_back(*target).result = 2;
  }
  // The target stays the first subject, because spawned units are appended behind it.
  act::subject_t& TargetSubject() { return action.subjects.front(); }
  // The list holds weak references that are used without a check, so the new units must still be
  // owned elsewhere when this is called. The order is that of their creation.
  std::vector<double> MadeHp() const {
    std::vector<double> hp;
    for (const auto& made : logic::new_unit_list()) hp.push_back(made.lock()->hp_now());
    return hp;
  }
  // Picks out the suborders of one type. The pointers belong to the action and are dead once its
  // suborders are cleared.
  template <class T>
  std::vector<const T*> Suborders() const {
    std::vector<const T*> found;
    for (const auto& suborder : action.suborders) {
      if (const auto* o = dynamic_cast<const T*>(suborder.get())) found.push_back(o);
    }
    return found;
  }
  void Split(std::vector<std::int32_t> kinds) {
    snapshot->split = std::make_unique<logic::replacement_request_t>();
    for (const std::int32_t kind : kinds) snapshot->split->kinds.push_back(tovrane::info::unitinf_find(kind));
    logic::spawn_split(action, TargetSubject(), *snapshot);
  }

  // The target's replacement by `kinds`, with the ratio and a skill row of sound number `sound`.
  void Replace(std::vector<std::int32_t> kinds, double ratio, std::int32_t sound = 0) {
    snapshot->replacement = std::make_unique<logic::replacement_request_t>();
    for (const std::int32_t kind : kinds) snapshot->replacement->kinds.push_back(tovrane::info::unitinf_find(kind));
    snapshot->replacement->ratio = ratio;
    // Stored in a member, since the request keeps only a pointer to the row and it must be valid
    // during the spawn call. Byte 20 holds the sound number.
    sound_row = logic_test::SkillRow(0x22000300, 1).Set(20, sound);
    snapshot->replacement->skill = &sound_row.Row();
    logic::spawn_replacements(action, TargetSubject(), *snapshot);
  }
  // A struck enemy of `master` at `at` with 30 HP, listed first, and the user's start at (7, 4).
  void StrikeKind(std::int32_t master, tovrane::horizontal_t<int> at) {
    target = EnemyAt(at, master);
    target->set_hp(30.0, false);
    snapshot = std::make_unique<logic::status_snapshot_t>(target);
    action.subjects.emplace_back(*target).result = 2;
    // Where the user stood decides which of several free cells is taken, as the nearest one to it
    // wins.
    action.user.area_before = Rect{7, 4, 8, 5};
  }
  std::vector<Rect> MadeAreas() const {
    std::vector<Rect> areas;
    for (const auto& made : logic::new_unit_list()) areas.push_back(made.lock()->area());
    return areas;
  }

  logic_test::SkillRow sound_row{0, 0};
  std::shared_ptr<unit::enemy_unit_t> target;
  std::unique_ptr<logic::status_snapshot_t> snapshot;
  act::action_t action;
};

// Half of 7.4 is 3.7 and each part gets 4, so together the parts have more HP than the target had.
// The target is marked as gone and erased late, and both parts join the action as subjects. Parts
// of one cell cause neither shake nor sound.
TEST_F(Spawns, ASplitOfSevenPointFourGivesTwoPartsOfFourWithoutShake) {
  Strike(7.4);
  Split({kSmallPart, kSmallPart});
  EXPECT_EQ(MadeHp(), (std::vector<double>{4.0, 4.0}));
  EXPECT_EQ(action.subjects.size(), 3u);
  EXPECT_EQ(action.subjects[1].result, 2) << "the target's result code";
  EXPECT_EQ(TargetSubject().doa, act::doa_gone);
  const auto erased = Suborders<act::erase_actors_t>();
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0]->units, std::vector<tovrane::gameid::UNIT_ID>{static_cast<tovrane::gameid::UNIT_ID>(target->id)});
  EXPECT_TRUE(erased[0]->late);
  EXPECT_EQ(erased[0]->style, 0);
  EXPECT_TRUE(Suborders<act::shake_so>().empty());
  EXPECT_TRUE(Suborders<act::sound_so>().empty());
  EXPECT_EQ(target->area(), (Rect{3, 3, 4, 4})) << "put back";
}

TEST_F(Spawns, BelowOneHpThePartsAndTheSuccessorGetOne) {
  Strike(0.5);
  Split({kSmallPart});
  EXPECT_EQ(MadeHp(), std::vector<double>{1.0});
  // Emptied so that the next check sees the successor alone. It is made from the same target,
  // whose HP is still 0.5.
  logic::new_unit_list().clear();
  snapshot->successor = tovrane::info::unitinf_find(kSmallPart);
  logic::spawn_successor(action, TargetSubject(), *snapshot);
  EXPECT_EQ(MadeHp(), std::vector<double>{1.0});
}

// One large part is enough: the small one beside it neither weakens the shake nor adds a second
// one. Width 2 gives 0.5 and width 3 gives 1.0, for strength and duration alike. The HP of 30 is
// halved to 15 for each part, whatever its size.
TEST_F(Spawns, TheLargestPartSetsTheShakeAndTheSound) {
  struct Case {
    std::int32_t kind;
    double strength;
  };
  for (const Case c : {Case{kWidePart, 0.5}, Case{kHugePart, 1.0}}) {
    SCOPED_TRACE(c.kind);
    // The fixture is shared by the rounds. Without this the first subject would still be the
    // target of the round before.
    action.subjects.clear();
    action.suborders.clear();
    system.units.clear();
    Strike(30.0);
    Split({c.kind, kSmallPart});
    const auto shakes = Suborders<act::shake_so>();
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0]->strength, c.strength);
    EXPECT_EQ(shakes[0]->duration, c.strength);
    const auto sounds = Suborders<act::sound_so>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sounds[0]->sound.c_str())), "sc165");
    EXPECT_EQ(sounds[0]->volume, 1.0f);
    EXPECT_EQ(MadeHp(), (std::vector<double>{15.0, 15.0}));
    logic::new_unit_list().clear();
  }
}

TEST_F(Spawns, WhenNoCellIsFreeTheTargetStaysAsItWas) {
  // Replaces the floor from SetUp by a single cell. Strike is not used because it would put the
  // target at (3, 3), outside this floor.
  Floor({"###", "#1#", "###"});
  target = EnemyAt({1, 1});
  target->set_hp(9.0, false);
  snapshot = std::make_unique<logic::status_snapshot_t>(target);
  action.subjects.emplace_back(*target).result = 2;
  Split({kWidePart});
  // Split and successor are tried one after the other on the same target, and neither may leave a
  // trace: no unit, no suborder, no further subject.
  snapshot->successor = tovrane::info::unitinf_find(kWidePart);
  logic::spawn_successor(action, TargetSubject(), *snapshot);
  EXPECT_TRUE(logic::new_unit_list().empty());
  EXPECT_EQ(TargetSubject().doa, act::doa_alive);
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_EQ(target->area(), (Rect{1, 1, 2, 2}));
  EXPECT_EQ(action.subjects.size(), 1u);
}

// The ratio applies to the new unit's own maximum, so 0.25 of 20 gives 5, and the 9 HP of the
// target play no part. In the second half 0.01 of 20 is 0.2, which is raised to 1.
TEST_F(Spawns, ReplacementsTakeTheRatioOfTheirOwnMaximumAtLeastOne) {
  Strike(9.0);
  Replace({kSmallPart, kWidePart}, 0.25);
  EXPECT_EQ(MadeHp(), (std::vector<double>{5.0, 5.0}));
  EXPECT_EQ(TargetSubject().doa, act::doa_gone);
  ASSERT_EQ(Suborders<act::erase_actors_t>().size(), 1u);
  EXPECT_EQ(Suborders<act::erase_actors_t>()[0]->style, 0);
  EXPECT_TRUE(Suborders<act::shake_so>().empty()) << "a one-cell target";
  EXPECT_TRUE(Suborders<act::sound_so>().empty()) << "sound number 0";

  action.subjects.clear();
  action.suborders.clear();
  logic::new_unit_list().clear();
  Strike(9.0);
  Replace({kSmallPart}, 0.01);
  EXPECT_EQ(MadeHp(), std::vector<double>{1.0});
}

// The target has 3 HP left, and the new unit still starts with its full 20.
TEST_F(Spawns, ARatioOfOneKeepsTheHpTheReplacementWasMadeWith) {
  Strike(3.0);
  Replace({kSmallPart}, 1.0);
  EXPECT_EQ(MadeHp(), std::vector<double>{20.0});
}

// The target covers x and y from 3 to 5. The user stands at (7, 4), two columns and one row away
// from both right corners, so the distance does not separate them and the upper one is taken. The
// second unit's place is left open.
TEST_F(Spawns, ASmallFirstKindSearchesTheLoopCellsOfALargeTarget) {
  StrikeKind(kHugePart, {3, 3});
  Replace({kSmallPart, kSmallPart}, 1.0);
  // Corners of the target come first; of (5, 3) and (5, 5), equally near the user, the first in
  // row order wins.
  const std::vector<Rect> areas = MadeAreas();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0], (Rect{5, 3, 6, 4}));
  EXPECT_EQ(target->area(), (Rect{3, 3, 6, 6})) << "put back";
}

// The new unit takes exactly the cells of the target, which therefore must not block them during
// the search. The shake of 1.0 goes with a target three cells wide.
TEST_F(Spawns, AFirstKindOfTheTargetsSizeUsesTheTargetsCell) {
  StrikeKind(kHugePart, {3, 3});
  Replace({kHugePart}, 1.0);
  EXPECT_EQ(MadeAreas(), std::vector<Rect>{(Rect{3, 3, 6, 6})});
  const auto shakes = Suborders<act::shake_so>();
  ASSERT_EQ(shakes.size(), 1u);
  EXPECT_EQ(shakes[0]->strength, 1.0);
}

// The replacement is always one cell wide, so the volume can only follow the target: it rises by
// 0.125 with each cell of width, from 0.75 to 1.0. The number 7 is padded to three digits in the
// name.
TEST_F(Spawns, TheReplacementSoundIsNumberedAndLouderForLargerTargets) {
  struct Case {
    std::int32_t kind;
    float volume;
  };
  for (const Case c : {Case{kSmallPart, 0.75f}, Case{kWidePart, 0.875f}, Case{kHugePart, 1.0f}}) {
    SCOPED_TRACE(c.kind);
    action.subjects.clear();
    action.suborders.clear();
    system.units.clear();
    logic::new_unit_list().clear();
    StrikeKind(c.kind, {3, 3});
    Replace({kSmallPart}, 1.0, 7);
    const auto sounds = Suborders<act::sound_so>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sounds[0]->sound.c_str())), "sc007");
    EXPECT_EQ(sounds[0]->volume, c.volume);
  }
}

TEST_F(Spawns, WhenNoReplacementFindsACellTheTargetStaysVisible) {
  Floor({"###", "#1#", "###"});
  target = EnemyAt({1, 1});
  snapshot = std::make_unique<logic::status_snapshot_t>(target);
  action.subjects.emplace_back(*target).result = 2;
  // A sound number is given, so the empty suborders show that the sound too is left out when
  // nothing could be placed.
  Replace({kWidePart, kHugePart}, 0.5, 7);
  EXPECT_TRUE(logic::new_unit_list().empty());
  EXPECT_EQ(TargetSubject().doa, act::doa_alive);
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_EQ(target->area(), (Rect{1, 1, 2, 2}));
}

}  // namespace spawns_test
