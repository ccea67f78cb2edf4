// A scene core's lifetime: the shared state of all cores, destruction while a list is being
// walked, the release of everything the core owns (also of what releases park), and the
// settings-changed callbacks, which may end their scene.
#include <gtest/gtest.h>

#include <string>

#include "core/draw/draw_pass.h"
#include "core/draw/draw_walks.h"
#include "core/scene/scene_fixture.h"

namespace {

class CoreLifetimeTest : public SceneTest {};

class action_node_t : public tovrane::draw::node_t {
 public:
  action_node_t(const tovrane::draw::priority_id priority, std::function<void()> action)
      : node_t(priority), action_(std::move(action)) {}
  void draw(const tovrane::draw::state_t&) override {
    ++draws;
    if (action_) action_();
  }
  int draws = 0;

 private:
  std::function<void()> action_;
};

TEST_F(CoreLifetimeTest, AllLiveCoresShareOneStateThatEndsWithTheLast) {
  auto first = MakeCore();
  auto second = MakeCore();
  EXPECT_EQ(&first->shared_state(), &second->shared_state());
  first->shared_state().rate = 2.0;
  first.reset();
  EXPECT_EQ(second->shared_state().rate, 2.0);
  second.reset();
  EXPECT_EQ(MakeCore()->shared_state().rate, 1.0);
}

TEST_F(CoreLifetimeTest, DestroyingACoreWhileItsDrawListIsWalkedResetsTheList) {
  CreateScreen(64, 36);
  auto core = MakeCore();
  const std::shared_ptr<tovrane::draw::container_t> list = core->draw_list_ptr();
  const auto later = std::make_shared<action_node_t>(5, nullptr);
  const auto killer = std::make_shared<action_node_t>(0, [&core] { core.reset(); });
  list->add(later);
  list->add(killer);
  tovrane::draw::draw_walk(*list, tovrane::draw::top_state());
  EXPECT_EQ(core, nullptr);
  EXPECT_EQ(killer->draws, 1);
  EXPECT_EQ(later->draws, 0);   // its reference was reset
  EXPECT_EQ(list->size(), 1u);  // the entries after the killer were erased on the way
  tovrane::draw::draw_walk(*list, tovrane::draw::top_state());
  EXPECT_TRUE(list->empty());
}

TEST_F(CoreLifetimeTest, ANodeThatEndsTheSceneInItsAdvanceEndsItAfterTheAdvance) {
  test_process_t process("Scene");
  auto core = MakeCore();
  const std::weak_ptr<tovrane::core::core_t> watch = core;
  const auto recorder = Record(*core);
  const auto second = std::make_shared<step_recorder_t>(1);
  core->advance_list().add(second);
  recorder->on_advance = [&](const tovrane::advancer::state_t&) { core.reset(); };
  core->advance(&process, false, 0.0);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(second->steps.size(), 1u);  // the core lived until its advance was over
}

// Objects that, when released, register a new object with the core (kept, or parked in its
// graveyard): the rounds release them.
struct chain_t {
  chain_t(tovrane::core::core_t* core, int depth, int& released, bool park = false)
      : core(core), depth(depth), released(released), park(park) {}
  ~chain_t() {
    ++released;
    if (depth > 0)
      (park ? core->graveyard() : core->keep_list()).push_back(std::make_shared<chain_t>(core, depth - 1, released, park));
  }
  tovrane::core::core_t* core;
  int depth;
  int& released;
  bool park;
};

TEST_F(CoreLifetimeTest, DestructionReleasesObjectsThatRegisterOthersWhileReleased) {
  int released = 0;
  {
    const auto core = MakeCore();
    core->keep_list().push_back(std::make_shared<chain_t>(core.get(), 5, released));
    core->graveyard().push_back(std::make_shared<chain_t>(core.get(), 0, released));
  }
  EXPECT_EQ(released, 7);
}

// A chain far deeper than the destructor's rounds, each link parking the next in the graveyard:
// the end releases them all while the core still stands.
TEST_F(CoreLifetimeTest, DestructionReleasesAGraveyardChainDeeperThanItsRounds) {
  int released = 0;
  {
    const auto core = MakeCore();
    core->graveyard().push_back(std::make_shared<chain_t>(core.get(), 40, released, true));
  }
  EXPECT_EQ(released, 41);
}

// Parks `parked` in the core's graveyard when it is released.
struct parker_t {
  parker_t(tovrane::core::core_t* core, std::shared_ptr<int> parked) : core(core), parked(std::move(parked)) {}
  ~parker_t() { core->graveyard().push_back(std::move(parked)); }
  tovrane::core::core_t* core;
  std::shared_ptr<int> parked;
};

struct graveyard_case_t {
  std::string name;
  bool by_draw;       // else by an advance
  bool full_vector;   // else with spare capacity
};

class GraveyardRelease : public CoreLifetimeTest, public ::testing::WithParamInterface<graveyard_case_t> {};

TEST_P(GraveyardRelease, KeepsWhatAReleaseParksForTheNextRelease) {
  const graveyard_case_t& c = GetParam();
  CreateScreen(64, 36);
  test_process_t process("Scene");
  auto core = MakeCore();
  core->advance(&process, false, 0.0);  // started: the next advance releases the graveyard
  auto parked = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = parked;
  auto& graveyard = core->graveyard();
  graveyard.push_back(std::make_shared<parker_t>(core.get(), std::move(parked)));
  if (c.full_vector) graveyard.shrink_to_fit();
  else graveyard.reserve(8);
  ASSERT_EQ(graveyard.capacity() == graveyard.size(), c.full_vector);
  if (c.by_draw) core->draw(&process);
  else core->advance(&process, false, 0.0);
  ASSERT_EQ(core->graveyard().size(), 1u);  // the parker went, what it parked waits
  EXPECT_FALSE(watch.expired());
  core->draw(&process);
  EXPECT_TRUE(watch.expired());
  core->graveyard().push_back(std::make_shared<parker_t>(core.get(), std::make_shared<int>(2)));
  core.reset();  // what is parked at the end goes with the core (the leak check sees it)
}

INSTANTIATE_TEST_SUITE_P(CoreLifetimeTest, GraveyardRelease,
                         ::testing::Values(graveyard_case_t{"DrawFullVector", true, true},
                                           graveyard_case_t{"DrawSpareCapacity", true, false},
                                           graveyard_case_t{"AdvanceFullVector", false, true},
                                           graveyard_case_t{"AdvanceSpareCapacity", false, false}),
                         [](const auto& info) { return info.param.name; });

struct callback_core_t : tovrane::core::core_t {
  using core_t::core_t;
  void add(const std::shared_ptr<int>& handle, std::function<void()> call) {
    callbacks_.push_back({handle, std::move(call)});
  }
  std::size_t count() const { return callbacks_.size(); }
};

TEST_F(CoreLifetimeTest, ASettingsCallbackMayEndItsSceneAfterTheMessage) {
  auto core = tovrane::pre_shared::make<callback_core_t>();
  const std::weak_ptr<tovrane::core::core_t> watch = core;
  const auto first = std::make_shared<int>(1), second = std::make_shared<int>(2);
  int second_calls = 0;
  core->add(first, [&core] { core.reset(); });
  core->add(second, [&second_calls] { ++second_calls; });
  callback_core_t* const raw = core.get();
  EXPECT_TRUE(raw->message(main_window_, 0x416, 0));
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(second_calls, 1);  // the core lived until its message was over
}

TEST_F(CoreLifetimeTest, TheSettingsMessageRunsLiveCallbacksAndDropsDeadOnes) {
  const auto core = tovrane::pre_shared::make<callback_core_t>();
  int calls = 0;
  auto kept = std::make_shared<int>(1);
  auto dropped = std::make_shared<int>(2);
  core->add(dropped, [&] { calls += 100; });
  core->add(kept, [&] { calls += 1; });
  dropped.reset();
  EXPECT_TRUE(core->message(main_window_, 0x416, 0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(core->count(), 1u);
}

TEST_F(CoreLifetimeTest, EveryCoreKeepsALetterboxAndARestoreNode) {
  const auto core = MakeCore();
  EXPECT_EQ(core->holder_list().size(), 2u);
  EXPECT_EQ(core->draw_list().size(), 2u);
}

}  // namespace
