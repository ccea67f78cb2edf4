// Process adapters: one camp and one battle at a time, a camp that leaves the stack in the
// frame its scene ends, the battle's reorder below the script processes, unconsumed messages.
#include "core/process/adapters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/scene/scene_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::process::immediate::owner;

// Lists the process names bottom first, the order that the expected vectors in these tests use. A
// null entry becomes "(null)", so a hole in the stack shows up as a mismatch rather than a crash.
std::vector<std::string> StackNames() {
  std::vector<std::string> names;
  for (const tovrane::CProcess* process : tovrane::ProcessStack()) names.push_back(process ? process->name : "(null)");
  return names;
}

class AdaptersTest : public SceneTest {
 protected:
  void TearDown() override {
    // Both owners are global, so a body left behind would make the next test's start return -1.
    // The casts give the two owner types one common base, which the initializer list needs. The
    // bodies go before SceneTest::TearDown takes away the input object and the windows.
    for (tovrane::process::common::process_t* owner :
         {static_cast<tovrane::process::common::process_t*>(&tovrane::process::immediate::owner()),
          static_cast<tovrane::process::common::process_t*>(&tovrane::process::stepping::owner())}) {
      if (owner->body) owner->body->Release();
    }
    // Releasing the body is not relied on to clear this flag, which one test sets by hand.
    tovrane::process::stepping::owner().started = false;
    SceneTest::TearDown();
  }
  // Makes a fresh core at each call. Starting a process calls it only once it is known that no
  // other one is in the way.
  static tovrane::process::factory_t Scene() {
    return [] { return tovrane::pre_shared::make<tovrane::core::core_t>(); };
  }
  static tovrane::process::factory_t Battle() {
    return [] { return tovrane::pre_shared::make<tovrane::core::stepping::core_t>(); };
  }
};

TEST_F(AdaptersTest, ASecondCampIsRefusedAndCreatesNothing) {
  EXPECT_EQ(tovrane::process::start_immediate(Scene()), 1);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Camp"}));
  int made = 0;
  // The factory counts its calls, so a count of 0 shows that the refusal comes before anything is
  // made, not after a second core was built and dropped.
  EXPECT_EQ(tovrane::process::start_immediate([&] {
              ++made;
              return tovrane::pre_shared::make<tovrane::core::core_t>();
            }),
            -1);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Camp"}));
  const auto* const body = owner().body;
  EXPECT_EQ(body->alive, 1);
  EXPECT_EQ(body->draw_flag, 1);
  EXPECT_EQ(body->running, 1);
}

TEST_F(AdaptersTest, AFailingFactoryLeavesNothingBehind) {
  // Three ways to fail: an empty function, one that throws and one that returns null. Each gives
  // 0, as distinct from -1 for a camp already there, and the exception does not reach the caller.
  EXPECT_EQ(tovrane::process::start_immediate(nullptr), 0);
  EXPECT_EQ(tovrane::process::start_immediate([]() -> std::shared_ptr<tovrane::core::core_t> {
              throw std::runtime_error("no camp");
            }),
            0);
  EXPECT_EQ(tovrane::process::start_immediate([] { return std::shared_ptr<tovrane::core::core_t>(); }), 0);
  EXPECT_TRUE(tovrane::ProcessStack().empty());
  EXPECT_EQ(owner().body, nullptr);
}

TEST_F(AdaptersTest, ACampWhoseSceneEndedLeavesTheStackInTheSameFrame) {
  CreateScreen(64, 36);
  test_process_t script("Script");
  ASSERT_EQ(tovrane::process::start_immediate(Scene()), 1);
  // The pointer is kept only for the advance and the draw. The draw ends the camp and empties the
  // owner's body, so nothing may go through this pointer afterwards.
  tovrane::CProcess* const camp = owner().body;
  camp->advance(0.0);
  EXPECT_EQ(camp->draw(), 0);  // an empty life list: the scene has ended
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Script"}));
  EXPECT_EQ(owner().body, nullptr);
  // The owner is free again, so this start gives 1 and not the -1 of a second camp.
  EXPECT_EQ(tovrane::process::start_immediate(Scene()), 1);
}

TEST_F(AdaptersTest, ALivingSceneKeepsItsProcess) {
  CreateScreen(64, 36);
  ASSERT_EQ(tovrane::process::start_immediate(Scene()), 1);
  // The life list does not keep its entries alive, so the token has to stay in scope until the
  // draw has looked at it.
  auto token = std::make_shared<int>(1);
  owner().body->core->life_list().entries.push_back(token);
  EXPECT_EQ(owner().body->draw(), 1);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Camp"}));
}

TEST_F(AdaptersTest, MessagesAreNeverConsumed) {
  ASSERT_EQ(tovrane::process::start_immediate(Scene()), 1);
  // A result of 1 passes the message on. 0x416 is the message on which a core runs its settings
  // callbacks, so even one that the scene acts on is not swallowed.
  for (const UINT message : {static_cast<UINT>(WM_ACTIVATE), 0x416u, static_cast<UINT>(WM_KEYDOWN)}) {
    EXPECT_EQ(owner().body->message(main_window_, message, 1, 0), 1);
  }
}

struct reorder_case_t {
  std::string name;
  std::vector<const char*> below;  // the stack before the battle, bottom first
  std::vector<std::string> expected;
};

class BattleReorder : public AdaptersTest, public ::testing::WithParamInterface<reorder_case_t> {};

// The new battle sinks below the unbroken run of "Script" processes at the top and stops at the
// first other name. Title, Script, Script becomes Title, Battle, Script, Script; with X on top of
// Script the run is empty and the battle stays above X.
TEST_P(BattleReorder, MovesTheScriptsRightBelowTheBattleAboveIt) {
  std::vector<std::unique_ptr<test_process_t>> processes;
  // A process joins the stack when it is constructed, so this loop builds the stack from the
  // bottom up.
  for (const char* name : GetParam().below) processes.push_back(std::make_unique<test_process_t>(name));
  ASSERT_EQ(tovrane::process::start_stepping(Battle()), 1);
  EXPECT_EQ(StackNames(), GetParam().expected);
  // Unlike a camp, which starts with all three flags at 1, a battle starts asleep and waits for
  // its run.
  const auto* const body = tovrane::process::stepping::owner().body;
  EXPECT_EQ(body->alive, 0);
  EXPECT_EQ(body->draw_flag, 0);
  EXPECT_EQ(body->running, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, BattleReorder,
    ::testing::Values(reorder_case_t{"two scripts move up", {"Title", "Script", "Script"},
                                     {"Title", "Battle", "Script", "Script"}},
                      reorder_case_t{"another name stops it", {"Script", "X"}, {"Script", "X", "Battle"}},
                      reorder_case_t{"alone nothing moves", {}, {"Battle"}}),
    test_support::ByName());

TEST_F(AdaptersTest, ABattleWhoseSceneEndedPausesAndStaysOnTheStack) {
  CreateScreen(64, 36);
  ASSERT_EQ(tovrane::process::start_stepping(Battle()), 1);
  EXPECT_EQ(tovrane::process::start_stepping(Battle()), -1);
  auto& stepping = tovrane::process::stepping::owner();
  // What the battle's run does: on top, started, running and alive.
  test_process_t script("Script");
  // The script was made after the battle and so lies above it. This turns the stack into Script,
  // Battle, which lets the check after the draw see the battle go down again.
  tovrane::BringProcessToTop(stepping.body);
  stepping.started = true;
  stepping.body->running = 1;
  stepping.body->alive = 1;
  // The camp's draw gives 0 here and its process goes. The battle gives 1, clears its flags and
  // stays owned until it is released.
  EXPECT_EQ(stepping.body->draw(), 1);  // the ended scene hands the screen back
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Battle", "Script"}));
  EXPECT_FALSE(stepping.started);
  EXPECT_EQ(stepping.body->alive, 0);
  EXPECT_EQ(stepping.body->running, 0);
  stepping.body->Release();  // the battle's release
  EXPECT_EQ(stepping.body, nullptr);
  EXPECT_EQ(StackNames(), (std::vector<std::string>{"Script"}));
}

}  // namespace
