// Detection with its numbers: timed and permanent bits, the combined mask, the marker refresh,
// the hidden traps ignited with the first marked, the lines (names, the generic line, none), the
// view value, and the usability judge.
#include <climits>

#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/support/floor_effects_fixture.h"
#include "battle/unit/lower.h"
#include "data/state/tables/status_store.h"

namespace detection_test {

using floor_effects_test::FloorEffectsTest;
using logic_test::SkillRow;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;

namespace {

// The bits sit at byte 0x20, the turns at 0x24 and the view value at 0x28. Turns of INT32_MAX make
// a detection permanent; the default view of INT32_MIN (0x80000000) leaves the floor's sight as it
// is.
SkillRow DetectRow(std::uint32_t bits, std::int32_t turns, std::int32_t view = INT32_MIN) {
  return SkillRow(0x13800050, 16).Set(0x20, bits).Set(0x24, turns).Set(0x28, view);
}

class Detection : public FloorEffectsTest {
 protected:
  // Runs only the global before step, with an empty target list, because the tested results land
  // on the floor and the user. The snapshot and the record are named locals since the detector
  // refers to them during the call.
  bool Detect(const SkillRow& row) {
    auto user = Snap(player);
    const tovrane::info::skillinf_t record = row.Row();
    logic::detector_t detector(act_order, *user, shared, request, record, nullptr);
    return detector.before_compute({});
  }
  std::shared_ptr<unit::ltrap_t> Trap(tovrane::horizontal_t<int> at, bool hidden) {
    auto trap = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, at);
    trap->ext = hidden;
    return trap;
  }
  std::int32_t Judge(std::uint32_t bits) {
    return logic::judge_detector(*player, *ally, DetectRow(bits, 1).Row(), 0);
  }
};

// Bits 0x0C for 3 turns become the extras pair (3, 0x0C). The shown trap gets no ignite order, and
// the last number of an ignite order is 1 for the first trap and 0 for the second.
TEST_F(Detection, TimedBitsIgniteEveryHiddenTrapAndNameWhatWasFound) {
  const auto first = Trap({1, 1}, true);
  const auto shown = Trap({2, 1}, false);
  const auto second = Trap({3, 1}, true);
  EXPECT_TRUE(Detect(DetectRow(0x0C, 3)));
  ASSERT_EQ(Flags().extras.size(), 1u);
  EXPECT_EQ(Flags().extras[0], (std::pair<std::int32_t, std::uint32_t>{3, 0x0C}));
  EXPECT_EQ(Flags().combined() & 0x0Cu, 0x0Cu);
  EXPECT_EQ(*Flags().detection_mask, 0u) << "a timed detection leaves the floor's own bits";
  EXPECT_FALSE(first->ext || second->ext);
  EXPECT_EQ(Suborders(),
            "update_marker_t 1 " + std::to_string(Flags().combined()) + " 0 nan\n"
            "ignite_actor_t " + std::to_string(first->id) + " 1 1\n"
            "ignite_actor_t " + std::to_string(second->id) + " 1 0\n"
            "show_log_t<4> 4 0 0 \"You sense stairs and traps.\" empty empty\n");
}

TEST_F(Detection, TheLineNamesOnlyTheTrapsTheGenericBitOrNothing) {
  const struct {
    std::uint32_t bits;
    const char* line;  // null: no line
  } cases[] = {
      {0x18, "You sense traps."},
      {0x01, "You sense the floor."},
      {0x03, "You sense the floor."},
      {0x80, nullptr},
  };
  // The cases share one floor, so their permanent bits pile up: 0x18 | 0x01 | 0x03 | 0x80 = 0x9B,
  // which the checks after the loop expect. Only the suborders are cleared, so that Lines() sees
  // one case at a time.
  for (const auto& c : cases) {
    act_order.suborders.clear();
    EXPECT_TRUE(Detect(DetectRow(c.bits, INT32_MAX)));
    EXPECT_EQ(Lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << std::hex << c.bits;
  }
  EXPECT_EQ(*Flags().detection_mask, 0x9Bu) << "every permanent detection stays";
  EXPECT_TRUE(Flags().extras.empty());
  EXPECT_EQ(Flags().combined() & 0x9Bu, 0x9Bu);
}

TEST_F(Detection, TheJudgeAnswersTwoOnlyAfterAPermanentDetectionOfEveryBit) {
  EXPECT_EQ(Judge(0x06), 0);
  Detect(DetectRow(0x06, 5));
  EXPECT_EQ(Judge(0x06), 0) << "timed bits are not looked at";
  // Bit 0x02 is half of 0x06, so the wider question still answers 0 until 0x04 is permanent too.
  Detect(DetectRow(0x02, INT32_MAX));
  EXPECT_EQ(Judge(0x06), 0);
  EXPECT_EQ(Judge(0x02), 2);
  Detect(DetectRow(0x04, INT32_MAX));
  EXPECT_EQ(Judge(0x06), 2);
}

TEST_F(Detection, ANewViewValueClearsTheCachedSightAndQueuesTheUser) {
  system.floor_sight = 5;
  PlayerStatus().sight_cache = 6;
  Detect(DetectRow(0x80, 2, 5));
  EXPECT_EQ(PlayerStatus().sight_cache, 6) << "an unchanged view value changes nothing";
  EXPECT_TRUE(logic::moved_unit_list().empty());
  Detect(DetectRow(0x80, 2));
  EXPECT_EQ(system.floor_sight, 5) << "0x80000000 leaves it";

  // 8 differs from the current 5, so the cache falls from 6 to 0 and the user is queued once.
  Detect(DetectRow(0x80, 2, 8));
  EXPECT_EQ(system.floor_sight, 8);
  EXPECT_EQ(PlayerStatus().sight_cache, 0);
  ASSERT_EQ(logic::moved_unit_list().size(), 1u);
  EXPECT_EQ(logic::moved_unit_list()[0].lock(), player);
}

}  // namespace

}  // namespace detection_test
