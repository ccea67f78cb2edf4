// The battle's roles over the default key configuration, read through a real input object.
#include "battle/turn/turn_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "data/config/key_config.h"
#include "support/input_object.h"

namespace {

using tovrane::battle::config_keys_t;
using tovrane::battle::key_role;
using tovrane::data::KEYCFG;

// Windows virtual-key codes. The tests set a key's state now and at the poll before through Key,
// then ask for battle roles, which the configuration maps to keys. Down now and up before is a
// press, down in both is a hold, and up after down is a release.
constexpr int kSpace = 0x20, kTab = 0x09, kInsert = 0x2D, kDelete = 0x2E, kLeftControl = 0xA2;

class TurnKeys : public test_support::InputObjectTest {
 protected:
  KEYCFG config = KEYCFG::defaults();
  // Built from the configuration declared above it, so the order of the two members matters. Later
  // changes to the configuration show in the answers, which the tests below rely on.
  config_keys_t keys{config};
};

TEST_F(TurnKeys, TurnInPlaceAndTurnToTargetReadCommandSixInBothGroups) {
  Key(kTab, true, false);
  EXPECT_TRUE(keys.state(key_role::turn_in_place, 1).held);
  EXPECT_TRUE(keys.state(key_role::turn_to_target, 1).pressed);
  // A key that stays down remains held but is no longer a press, so only turn in place goes on
  // answering.
  Key(kTab, true, true);
  EXPECT_TRUE(keys.state(key_role::turn_in_place, 1).held);
  EXPECT_FALSE(keys.state(key_role::turn_to_target, 1).pressed);
  EXPECT_TRUE(keys.bound(key_role::turn_to_target, 2));
  config.group_b[0].set_key(0x51);  // the second group's record is its own
  Key(kTab, true, false);
  EXPECT_FALSE(keys.state(key_role::turn_to_target, 1).pressed);
}

TEST_F(TurnKeys, SpaceHeldWhileTheWaitIsPolledGivesTheWaitAndNoWaitAttack) {
  // The wait is asked before the wait-attack at each step. Because it was polled during the hold,
  // the release gives no wait-attack; the next test leaves that poll out and the release fires.
  Key(kSpace, true, false);
  EXPECT_TRUE(keys.state(key_role::wait, 1).pressed);
  EXPECT_FALSE(keys.state(key_role::wait_attack, 1).pressed);
  Key(kSpace, true, true);
  EXPECT_FALSE(keys.state(key_role::wait, 1).pressed);  // the held key is taken
  EXPECT_FALSE(keys.state(key_role::wait_attack, 1).pressed);
  Key(kSpace, false, true);
  EXPECT_FALSE(keys.state(key_role::wait, 1).pressed);
  EXPECT_FALSE(keys.state(key_role::wait_attack, 1).pressed);
}

TEST_F(TurnKeys, ATapOfSpaceWhileOnlyTheWaitAttackIsPolledFiresOnTheRelease) {
  Key(kSpace, true, false);
  EXPECT_FALSE(keys.state(key_role::wait_attack, 1).pressed);
  Key(kSpace, false, true);
  EXPECT_TRUE(keys.state(key_role::wait_attack, 1).pressed);
}

TEST_F(TurnKeys, SkillCommandsAndShortcutsReadTheirOwnRecords) {
  Key(kInsert, true, false);
  EXPECT_TRUE(keys.state(key_role::skill_1, 1).pressed);
  EXPECT_FALSE(keys.state(key_role::skill_2, 1).pressed);
  // Up both now and before, so the key is put back without a release that a role could react to.
  Key(kInsert, false, false);
  Key(kDelete, true, false);
  EXPECT_TRUE(keys.state(key_role::skill_2, 1).pressed);
  EXPECT_FALSE(keys.bound(key_role::skill_3, -1));
  Key(kDelete, false, false);
  for (int n = 1; n <= 10; ++n) {
    // The digit row puts 0 after 9: shortcut 1 reads 0x31, shortcut 9 reads 0x39 and shortcut 10
    // reads 0x30.
    const int vk = n == 10 ? 0x30 : 0x30 + n;
    Key(vk, true, false);
    // Asks all ten roles for each key, so a key that also answered for another shortcut would
    // fail.
    for (int m = 1; m <= 10; ++m) {
      EXPECT_EQ(keys.state(tovrane::battle::shortcut_role(m), 1).pressed, m == n) << n << " " << m;
    }
    Key(vk, false, false);
  }
}

TEST_F(TurnKeys, TheDirectAttackIsUnboundAndTheFirstCommandIsLeftControl) {
  EXPECT_FALSE(keys.bound(key_role::direct_attack, 1));
  EXPECT_FALSE(keys.bound(key_role::direct_attack, 2));
  Key(kLeftControl, true, false);
  EXPECT_TRUE(keys.state(key_role::first, 1).pressed);
  EXPECT_FALSE(keys.state(key_role::first, 2).pressed);
  EXPECT_FALSE(keys.keyboard_captured());
  // The capture answer comes from the function passed in; the object made without one says false.
  config_keys_t captured{config, [] { return true; }};
  EXPECT_TRUE(captured.keyboard_captured());
}

// The configuration keeps each set as left, up, right, down; the key stacks take up, right, down,
// left.
TEST_F(TurnKeys, TheCursorKeysComeInTheStacksOrder) {
  // The first four bytes are the keyboard's and the last four the pad's. Each set moves round by
  // one: left 0x41 goes from the front to the end, and 1, 2, 3, 4 becomes 2, 3, 4, 1.
  const std::uint8_t stored[8] = {0x41, 0x57, 0x44, 0x53, 1, 2, 3, 4};
  std::copy(std::begin(stored), std::end(stored), config.direction_keys);
  const auto cursor = keys.cursor_keys();
  EXPECT_EQ(cursor[0], (tovrane::input_info::cursor_keys_t{0x57, 0x44, 0x53, 0x41}));
  EXPECT_EQ(cursor[1], (tovrane::input_info::cursor_keys_t{2, 3, 4, 1}));
}

}  // namespace
