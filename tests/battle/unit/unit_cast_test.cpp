// The class test of units gives what the runtime cast gives, for the three concrete classes and
// for any other class of unit.
#include "battle/unit/unit_cast.h"

#include <gtest/gtest.h>

#include "battle/unit/party_fixture.h"

namespace unit_test {
namespace {

// Checks the mutable and the constant overload against dynamic_cast. The pointers themselves are
// compared, so a wrong class and a wrong address both fail.
template <class target_t>
void ExpectSameAsDynamicCast(unit_t& unit) {
  // typeid on the reference names the unit's runtime class, which tells the loop's units apart in
  // a failure.
  EXPECT_EQ(tovrane::battle::unit::unit_cast<target_t>(unit), dynamic_cast<target_t*>(&unit)) << typeid(unit).name();
  const unit_t& constant = unit;
  EXPECT_EQ(tovrane::battle::unit::unit_cast<target_t>(constant), dynamic_cast<const target_t*>(&constant));
}

void ExpectEveryCastSame(unit_t& unit) {
  ExpectSameAsDynamicCast<unit_t>(unit);
  ExpectSameAsDynamicCast<npc_unit_t>(unit);
  ExpectSameAsDynamicCast<enemy_unit_t>(unit);
  ExpectSameAsDynamicCast<valet_unit_t>(unit);
  ExpectSameAsDynamicCast<player_unit_t>(unit);
  ExpectSameAsDynamicCast<has_unit_chain_t>(unit);
}

TEST_F(PartyTest, TheUnitClassTestGivesWhatTheRuntimeCastGives) {
  const auto player = MakePlayer();
  const auto ally = MakeAlly(1);
  const auto enemy = MakeEnemy(1);
  // A TestUnit derives from npc_unit_t without being an enemy or a valet. Its master id 10 is also
  // kHero's, so here it is built on the hero's record.
  const auto other = Make(kPlainUnit);
  // The element type is spelled out because the four pointers have different classes and would not
  // deduce to one.
  for (unit_t* unit : std::initializer_list<unit_t*>{player.get(), ally.get(), enemy.get(), other.get()}) {
    ExpectEveryCastSame(*unit);
  }
  // Two null results also compare equal, so a few known outcomes are stated outright.
  EXPECT_NE(tovrane::battle::unit::unit_cast<valet_unit_t>(*ally), nullptr);
  EXPECT_NE(tovrane::battle::unit::unit_cast<npc_unit_t>(*other), nullptr);
  EXPECT_EQ(tovrane::battle::unit::unit_cast<enemy_unit_t>(*other), nullptr);
}

}  // namespace
}  // namespace unit_test
