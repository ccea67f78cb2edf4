// The game's own "btMotion" file as the build packs it: the attack, the two skills and the
// approaches' motions, read with the motion reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"

namespace shipped_motions_test {

namespace act = tovrane::battle::act;

// Loads the packed motion file from the data folder beside the test output and checks a few
// motions that the game depends on: the attack, two skills and three approaches. Each test reads
// the whole file again, looks a motion up by its pair of numbers and then inspects the parts
// grouped under one mark, by class and by a few fields. The helpers return references into the
// loaded map, so a test keeps that map in a local variable for as long as it looks at parts.
act::motion_map_t ShippedMotions() {
  const std::filesystem::path file =
      std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / "data" / "btMotion.dat";
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. A file that cannot be opened raises no error here; it leaves bytes empty, and the
  // reader is given a size of 0.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return act::read_motions(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The parts of one (mark, time) group of the main list.
const std::vector<act::part_ptr>& Group(const act::motion_t& motion, const std::uint32_t mark) {
  // Static, so that a mark without parts can still be answered with a valid reference. Callers
  // then see an empty list and their counts fail in the ordinary way.
  static const std::vector<act::part_ptr> none;
  const auto times = motion.parts.find(mark);
  if (times == motion.parts.end() || times->second.empty()) return none;
  // Only the first time of the mark is returned; parts at later times of the same mark are not
  // looked at.
  return times->second.begin()->second;
}

template <class Part>
int CountOf(const std::vector<act::part_ptr>& parts) {
  int count = 0;
  // The pointer form of dynamic_cast yields null for another class, so parts of other kinds count
  // as 0.
  for (const act::part_ptr& part : parts) count += dynamic_cast<const Part*>(part.get()) != nullptr ? 1 : 0;
  return count;
}

TEST(ShippedMotions, TheAttackStepsOutAndStrikesAtMomentThree) {
  const act::motion_map_t motions = ShippedMotions();
  const auto found = motions.find({1, 0});
  ASSERT_NE(found, motions.end());
  const act::motion_t& attack = found->second;
  EXPECT_STREQ(attack.name.c_str(), "ATTACK0");
  EXPECT_TRUE(attack.shows_damage);
  EXPECT_TRUE(attack.needs_prepare);  // the step
  const std::vector<act::part_ptr>& start = Group(attack, act::mark_start);
  ASSERT_EQ(start.size(), 1u);
  const auto* const step = dynamic_cast<const act::step_t*>(start.front().get());
  ASSERT_NE(step, nullptr);
  EXPECT_TRUE(step->self);
  const std::vector<act::part_ptr>& strike = Group(attack, act::mark_moment3);
  EXPECT_EQ(CountOf<act::effect_t>(strike), 1);
  EXPECT_EQ(CountOf<act::hitmark_t>(strike), 1);
  EXPECT_EQ(CountOf<act::se_t>(strike), 1);
  // Asserted, because the loop below checks the mode only if it meets a damage part and would pass
  // silently without one.
  ASSERT_EQ(CountOf<act::damage_t>(strike), 1);
  for (const act::part_ptr& part : strike) {
    if (const auto* const damage = dynamic_cast<const act::damage_t*>(part.get())) {
      EXPECT_EQ(damage->mode, 3);
    }
    if (const auto* const effect = dynamic_cast<const act::effect_t*>(part.get())) {
      EXPECT_TRUE(effect->timed);
    }
  }
}

TEST(ShippedMotions, OneSkillTimesItsTravellingEffectAndTheOtherBlowsItsSubjectAway) {
  const act::motion_map_t motions = ShippedMotions();
  const auto arrow = motions.find({0x22000001, 0});
  ASSERT_NE(arrow, motions.end());
  const std::vector<act::part_ptr>& launch = Group(arrow->second, act::mark_start);
  ASSERT_EQ(CountOf<act::effect_t>(launch), 1);
  // The count shows that one effect is in the group, not that it stands first. The reference cast
  // adds that: it throws if the first part is of another class.
  EXPECT_TRUE(dynamic_cast<const act::effect_t&>(*launch.front()).timed);
  EXPECT_TRUE(arrow->second.needs_prepare);
  const auto bash = motions.find({0x22000002, 0});
  ASSERT_NE(bash, motions.end());
  EXPECT_EQ(CountOf<act::blow_t>(Group(bash->second, act::mark_moment3)), 1);
}

TEST(ShippedMotions, EveryApproachHasItsOwnMotion) {
  const act::motion_map_t motions = ShippedMotions();
  for (const std::int32_t id : {0x23000003, 0x23000005, 0x23000008}) {
    const auto found = motions.find({id, 0});
    // The id is printed in hexadecimal on failure, to match the way the ids are written above.
    ASSERT_NE(found, motions.end()) << std::hex << id;
    EXPECT_FALSE(found->second.name.empty());
  }
}

}  // namespace shipped_motions_test
