// The camp system and its process: the process behind the camp (a story scene held, the dungeon
// advancing, none for a facility with its own background), a refused second start, the end of
// the camp with its last menu, the system menu closing over the camp, listeners and panels.
#include "camp/system/system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process/process.h"
#include "camp/system/process_advancer.h"
#include "camp/system/sysmenu_care.h"
#include "camp/camp_fixture.h"
#include "core/scene/system_menu_listeners.h"
#include "script/scene/frame/scene_frame.h"

namespace {

using camp_test::CampTest;
using camp_test::test_facility_t;
using tovrane::camp::system_t;

// What a process behind the camp saw each time it advanced.
struct behind_step_t {
  double seconds;
  // The value of script_step_hold read during the advance; by the time the test looks again it is
  // back at 0.
  std::int32_t hold;
  bool on_top;
  int camp_alive;  // -1 without a camp
};

// Stands in for the scene under the camp and notes the process state from inside its own advance.
// The camp changes that state only around the call, so a check made after the frame could not see
// it.
class behind_process_t : public tovrane::CProcess {
 public:
  explicit behind_process_t(const char* name) : CProcess(name) {}
  int advance(const double seconds) override {
    const tovrane::CProcess* const camp = tovrane::FindProcess("Camp");
    steps.push_back({seconds, tovrane::script::script_step_hold, tovrane::GetTopProcess() == this,
                     camp ? camp->alive : -1});
    return 1;
  }
  std::vector<behind_step_t> steps;
};

// Names the stack from the bottom up: a process started later comes later in the list. A null
// entry becomes "-", so it still takes its place in a comparison.
std::vector<std::string> ProcessNames() {
  std::vector<std::string> names;
  for (const tovrane::CProcess* process : tovrane::ProcessStack()) names.push_back(process ? process->name : "-");
  return names;
}

class CampSystemTest : public CampTest {};

TEST_F(CampSystemTest, AStoryScenesScriptIsHeldOnlyWhileItAdvancesBehindTheCamp) {
  behind_process_t script("Script");
  // over_script wins over own_background: with both set the script still advances, while
  // own_background alone keeps everything behind the camp still, as a later test shows.
  StartCamp([](test_facility_t& facility) { facility.over_script = facility.own_background = 1; });
  ASSERT_EQ(ProcessNames(), (std::vector<std::string>{"Script", "Camp"}));
  for (int frame = 0; frame < 3; ++frame) {
    // Each frame of the camp advances the script once, so three frames give three steps. The
    // checks after it find the hold, the stack order and the camp's alive flag put back each time.
    CampBody()->advance(0.5);
    EXPECT_EQ(tovrane::script::script_step_hold, 0);
    EXPECT_EQ(ProcessNames(), (std::vector<std::string>{"Script", "Camp"}));
    EXPECT_EQ(CampBody()->alive, 1);
  }
  ASSERT_EQ(script.steps.size(), 3u);
  for (const behind_step_t& step : script.steps) {
    // During its step the script sees the hold at 1, itself on top and the camp's alive flag at 0,
    // so it runs as if no camp lay over it.
    EXPECT_EQ(step.hold, 1);
    EXPECT_TRUE(step.on_top);
    EXPECT_EQ(step.camp_alive, 0);
  }
  EXPECT_EQ(script.steps[1].seconds, 0.5);
  CampBody()->Release();  // the camp ends: nothing holds the script any more
  EXPECT_EQ(tovrane::script::script_step_hold, 0);
  EXPECT_EQ(ProcessNames(), (std::vector<std::string>{"Script"}));
}

TEST_F(CampSystemTest, TheDungeonAdvancesBehindTheCampWithoutAHold) {
  behind_process_t battle("Battle");
  StartCamp();
  CampBody()->advance(0.25);
  ASSERT_EQ(battle.steps.size(), 1u);
  // The dungeon's step is the reverse of a script's: no hold, the camp still on top and its alive
  // flag still 1.
  EXPECT_EQ(battle.steps[0].hold, 0);
  EXPECT_FALSE(battle.steps[0].on_top);
  EXPECT_EQ(battle.steps[0].camp_alive, 1);
}

TEST_F(CampSystemTest, AFacilityWithItsOwnBackgroundKeepsTheSceneBehindStill) {
  behind_process_t script("Script");
  behind_process_t battle("Battle");
  StartCamp([](test_facility_t& facility) { facility.own_background = 1; });
  CampBody()->advance(0.25);
  EXPECT_TRUE(script.steps.empty());
  EXPECT_TRUE(battle.steps.empty());
}

TEST_F(CampSystemTest, AnAdvancerWhoseScriptEndedRemovesItselfOnTheNextFrame) {
  // Held by a unique_ptr so that the test can destroy the script while the camp goes on running.
  auto script = std::make_unique<behind_process_t>("Script");
  StartCamp([](test_facility_t& facility) { facility.over_script = 1; });
  const std::shared_ptr<system_t> camp = tovrane::camp::current_camp_system();
  ASSERT_TRUE(camp);
  const auto owned = [&camp] {
    int count = 0;
    // The cast picks the advancers out of all the holders, and each match adds 1 to the count.
    for (const auto& node : camp->holder_list()) count += dynamic_cast<tovrane::camp::process_advancer_t*>(node.get()) != nullptr;
    return count;
  };
  EXPECT_EQ(owned(), 1);
  script.reset();
  // The script is already gone here. The advancer has to notice that, leave the holder list and
  // not leave the hold set.
  CampBody()->advance(0.25);
  EXPECT_EQ(owned(), 0);
  EXPECT_EQ(tovrane::script::script_step_hold, 0);
}

TEST_F(CampSystemTest, ASecondStartIsRefusedAndLeavesTheRunningCampUntouched) {
  const auto facility = StartCamp();
  tovrane::CProcess* const body = CampBody();
  // Noted before the second start, so that a reference to the running body left behind by the
  // refused call would show.
  const std::int32_t references = body->reference_count;
  auto second = std::make_shared<test_facility_t>();
  // The facility is moved into the call, so only a weak pointer can tell that the refused start
  // has let go of it.
  const std::weak_ptr<test_facility_t> second_watch = second;
  EXPECT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(), std::move(second)), -1);
  EXPECT_TRUE(second_watch.expired());
  EXPECT_EQ(CampBody(), body);
  EXPECT_EQ(body->reference_count, references);
  EXPECT_EQ(facility->activations, 1);
  EXPECT_EQ(ProcessNames(), (std::vector<std::string>{"Camp"}));
}

TEST_F(CampSystemTest, CancellingTheRootMenuEndsTheCampAtTheNextDraw) {
  CreateScreen(64, 36);
  test_process_t script("Script");
  tovrane::core::test::RecordSoundPlays sounds;
  std::weak_ptr<test_facility_t> facility_watch;
  {
    // The strong pointer ends with this block. Kept longer, it would hold the facility alive and
    // the last check of the test could not pass.
    const auto facility = StartCamp();
    facility_watch = facility;
  }
  const std::weak_ptr<system_t> system_watch = tovrane::camp::current_camp_system();
  auto root = facility_watch.lock()->root.lock();
  ASSERT_TRUE(root);
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 1);
  // A plain reference, as the pointer from lock() is gone after this statement. It is good only
  // until the draw below, which destroys the system, so the shared state is read before that.
  system_t& camp = *system_watch.lock();
  camp.shared_state().foreground = true;
  // The lock starts at zero, so the 0.25 found afterwards must come from the cancel.
  camp.shared_state().input_lock = 0.0;
  tovrane::inputter::state_t state = InputState();
  ASSERT_TRUE(root->widget && root->widget->on_cancel);
  EXPECT_TRUE(root->widget->on_cancel(state, nullptr, nullptr, false));
  const std::weak_ptr<camp_test::test_command_menu_t> root_watch = root;
  // This was the test's own hold on the menu. That the menu expires here shows the camp dropped it
  // during the cancel and did not wait for the draw.
  root.reset();
  EXPECT_TRUE(root_watch.expired());
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0);
  EXPECT_FALSE(state.accepts_input);
  EXPECT_EQ(camp.shared_state().input_lock, 0.25);
  EXPECT_TRUE(camp.shared_state().inactive_once);
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se002"}));
  EXPECT_EQ(CampBody()->draw(), 0);
  EXPECT_EQ(ProcessNames(), (std::vector<std::string>{"Script"}));
  EXPECT_TRUE(system_watch.expired());
  EXPECT_TRUE(facility_watch.expired());
}

TEST_F(CampSystemTest, TheKeyThatClosedTheLastMenuDoesNotReachTheSceneBelowFor025Seconds) {
  CreateScreen(64, 36);
  test_process_t script("Script");
  const std::shared_ptr<tovrane::core::core_t> below = MakeCore();  // the scene under the camp
  const auto facility = StartCamp();
  tovrane::camp::current_camp_system()->shared_state().foreground = true;
  tovrane::inputter::state_t state = InputState();
  facility->root.lock()->apply_result(6, state);
  ASSERT_EQ(CampBody()->draw(), 0);
  const auto recorder = Record(*below);
  std::vector<bool> accepted;
  for (int frame = 0; frame < 6; ++frame) {  // the first frame after a start counts no time
    NewSnapshot();
    below->advance(&script, false, 0.1);
    accepted.push_back(recorder->steps.back().accepts_input);
  }
  // The lock of 0.25 seconds against steps of 0.1: the first frame counts nothing, the next three
  // take off 0.3 and still refuse input, and the fifth is the first to accept it.
  EXPECT_EQ(accepted, (std::vector<bool>{false, false, false, false, true, true}));
}

TEST_F(CampSystemTest, ARefusingFacilityPlaysTheRefusalAndTheCampEndsWithoutMenus) {
  CreateScreen(64, 36);
  tovrane::core::test::RecordSoundPlays sounds;
  StartCamp([](test_facility_t& facility) { facility.refuse = true; });
  // The refusal sounds during the start, while the camp itself leaves the stack only at the draw
  // that follows.
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(CampBody()->draw(), 0);
  EXPECT_TRUE(tovrane::ProcessStack().empty());
}

TEST_F(CampSystemTest, TheSystemMenuClosingPutsTheCampBackOnTopAndRefreshesTheActiveMenuOnce) {
  test_process_t script("Script");
  const auto facility = StartCamp();
  auto root = facility->root.lock();
  ASSERT_TRUE(root);
  test_process_t system_menu("SystemMenu");
  test_process_t other("Other");
  // Puts the script above the camp, so that the closing system menu has an order to set right.
  tovrane::BringProcessToTop(&script);
  const std::size_t described = root->described.size();
  tovrane::notify_toplevel_listeners(true, false);  // opening changes nothing
  EXPECT_EQ(root->described.size(), described);
  tovrane::notify_toplevel_listeners(false, false);
  // Before the call the order is Camp, SystemMenu, Other, Script. Moving Camp to the end and then
  // SystemMenu gives the order expected here, with the camp directly under the closing menu.
  EXPECT_EQ(ProcessNames(), (std::vector<std::string>{"Other", "Script", "Camp", "SystemMenu"}));
  EXPECT_EQ(root->described.size(), described + 1);
  tovrane::notify_toplevel_listeners(false, true);  // a final close (a load) does nothing
  EXPECT_EQ(root->described.size(), described + 1);
}

// A listener that counts what it hears.
class switch_counter_t : public tovrane::camp::on_switch_player_t {
 public:
  void on_switch(const std::int32_t player) override { heard.push_back(player); }
  std::vector<std::int32_t> heard;
};

TEST_F(CampSystemTest, ExpiredSwitchListenersAreErasedAndTheWalkGoesOn) {
  StartCamp([](test_facility_t& facility) { facility.refuse = true; });
  const std::shared_ptr<system_t> camp = tovrane::camp::current_camp_system();
  auto first = std::make_shared<switch_counter_t>();
  auto last = std::make_shared<switch_counter_t>();
  // The middle two have no owner beyond this statement and are expired when the walk starts. They
  // stand side by side, so a walk that skipped an entry after erasing one would leave the second
  // in the list.
  camp->switch_player_listeners = {first, std::make_shared<switch_counter_t>(), std::make_shared<switch_counter_t>(), last};
  camp->notify_switch_player(3);
  EXPECT_EQ(camp->switch_player_listeners.size(), 2u);
  EXPECT_EQ(first->heard, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(last->heard, (std::vector<std::int32_t>{3}));
}

TEST_F(CampSystemTest, ADescriptionAppendsItsPanelAndNothingForNone) {
  StartCamp([](test_facility_t& facility) { facility.refuse = true; });
  const std::shared_ptr<system_t> camp = tovrane::camp::current_camp_system();
  std::vector<std::shared_ptr<void>> shown;
  // A description without a panel must leave the list as it was and not append a null entry.
  camp->add_description(shown, {nullptr, true});
  EXPECT_TRUE(shown.empty());
  const auto panel = std::make_shared<int>(1);
  camp->add_description(shown, {panel, true});
  EXPECT_EQ(shown, (std::vector<std::shared_ptr<void>>{panel}));
}

TEST_F(CampSystemTest, TheCampRunsInRealTimeAndLinksItsBridge) {
  auto bridge = std::make_shared<tovrane::camp::camp_io_t>();
  auto facility = std::make_shared<test_facility_t>();
  ASSERT_EQ(tovrane::camp::start_camp_process(bridge, facility), 1);
  const std::shared_ptr<system_t> camp = tovrane::camp::current_camp_system();
  EXPECT_EQ(camp->fast_forward_rate(), 1.0);
  // The bridge and the system point at each other, which is why the end of the camp has to clear
  // the bridge's side, as the next test checks.
  EXPECT_EQ(bridge->system, camp.get());
  EXPECT_EQ(camp->io_view, bridge.get());
  EXPECT_EQ(camp->facility_view, facility.get());
  EXPECT_EQ(camp->keep_list().size(), 1u);
}

TEST_F(CampSystemTest, ABridgeThatOutlivesItsCampIsUnlinked) {
  auto bridge = std::make_shared<tovrane::camp::camp_io_t>();
  ASSERT_EQ(tovrane::camp::start_camp_process(bridge, std::make_shared<test_facility_t>()), 1);
  // The test still owns the bridge when the camp goes. Its system pointer must be null by then,
  // and a request for the 3D part must answer null without reaching for the ended camp.
  CampBody()->Release();
  EXPECT_EQ(bridge->system, nullptr);
  EXPECT_EQ(bridge->scene_3d(), nullptr);
}

}  // namespace
