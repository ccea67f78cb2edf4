// The presentation's services over the facade of the bare presentation rig: commands of several
// nodes followed only after their last, entries shown a step after they were pushed and in
// order, the tokens they hold, the batch tail, the idle test and the zero step, the residues'
// ageing, and hostile arguments that push nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/presentation/facade/informer.h"
#include "battle/visit/presentation_services.h"
#include "presentation_rig/rig.h"

namespace {

using tovrane::battle::chain_t;
using tovrane::battle::visit::battle_presentation_services_t;

constexpr double kFrame = 1.0 / 60.0;

class PresentationServices : public ::testing::Test {
 protected:
  presentation_rig::rig_t rig;
  tovrane::Interface::interface_t& facade = rig.make_interface();
  battle_presentation_services_t services{rig.system, facade};
  std::vector<std::string> seen;

  // A command that writes its name down when its chain reaches it.
  tovrane::battle::command_t Note(std::string name) {
    return services.callback([this, name] { seen.push_back(name); });
  }
};

TEST_F(PresentationServices, ACommandOfSeveralNodesIsFollowedAfterItsLast) {
  // A drop is a sound, the fall and a wait: what follows it waits out the wait.
  chain_t tail = services.push(services.root_chain(), services.drop(7, 0.5, u""));
  services.push(tail, Note("after drop"));
  rig.run(0.25);
  EXPECT_TRUE(seen.empty());
  rig.run(0.5);
  EXPECT_EQ(seen, std::vector<std::string>{"after drop"});

  // Commands pushed one after the other run in order; a NaN drop time waits nothing.
  seen.clear();
  chain_t chain = services.push(services.root_chain(), services.wait_time(0.25));
  chain = services.push(chain, Note("first"));
  chain = services.push(chain, services.drop(7, std::numeric_limits<double>::quiet_NaN(), u""));
  services.push(chain, Note("second"));
  rig.run(0.125);
  EXPECT_TRUE(seen.empty());
  rig.run(0.25);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(PresentationServices, QueuedEntriesRunInOrderAStepLaterWhileTheRootTokenLives) {
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = token;
  services.root(token);
  services.queue_entry(u"youkon", [this] { seen.push_back("one"); });
  services.queue_entry(u"youkon", [this] { seen.push_back("two"); });
  token.reset();
  EXPECT_TRUE(seen.empty());  // never inside the call that queued them
  EXPECT_FALSE(watched.expired());
  rig.run(0.25);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(watched.expired());

  // Without entries the token goes when the chain reaches its release.
  token = std::make_shared<int>(0);
  const std::weak_ptr<int> alone = token;
  services.root(std::move(token));
  rig.run(0.25);
  EXPECT_TRUE(alone.expired());
}

TEST_F(PresentationServices, ANamedEntryCompletesWhenReachedNotWhenPushed) {
  bool done = false;
  services.push(services.join_after_tails(), services.named_entry(u"win_event", [&done] { done = true; }));
  EXPECT_FALSE(done);
  EXPECT_FALSE(services.idle());
  rig.run(0.1);
  EXPECT_TRUE(done);
  EXPECT_TRUE(services.idle());
}

TEST_F(PresentationServices, AKeptTokenLastsUntilTheNextBatchHasBeenShown) {
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = token;
  services.keep_token(std::move(token));
  rig.run(0.25);
  EXPECT_FALSE(watched.expired());  // no walk shown yet

  services.push(services.root_chain(), services.wait_time(0.25));  // a chain running before the batch
  const chain_t tail = services.play_orders(tovrane::battle::logic::act_orders_t{});
  services.push(tail, Note("after batch"));
  rig.run(0.125);
  EXPECT_FALSE(watched.expired());
  EXPECT_TRUE(seen.empty());
  rig.run(0.25);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(seen, std::vector<std::string>{"after batch"});
}

TEST_F(PresentationServices, AZeroStepThatMovesNothingEndsACallersLoop) {
  EXPECT_TRUE(services.idle());
  // A timed wait does not move without time: the zero step answers false, so that a caller
  // stepping until nothing changes comes to an end.
  services.push(services.root_chain(), services.wait_time(1.0));
  EXPECT_FALSE(services.idle());
  EXPECT_FALSE(services.step_zero());
  EXPECT_FALSE(services.idle());
  rig.run(1.0 + kFrame);
  EXPECT_TRUE(services.idle());
}

TEST_F(PresentationServices, AResidueIsGoneAfterItsThirdTurn) {
  (*facade.impl->residua)[static_cast<tovrane::gameid::UNIT_ID>(5)] = tovrane::Interface::residuum_t{};
  services.age_residues();
  services.age_residues();
  EXPECT_EQ(facade.impl->residua->size(), 1u);
  EXPECT_NE(facade.impl->informer(static_cast<tovrane::gameid::UNIT_ID>(5)), nullptr);
  services.age_residues();
  EXPECT_TRUE(facade.impl->residua->empty());
}

TEST_F(PresentationServices, HostileArgumentsPushNothingAndAnswerNone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const std::int32_t facing : {-1, 8, 0x7fffffff}) services.turn_actor(1, facing);
  services.popup_at(-1);
  services.hide_actor_now(1, nullptr);
  EXPECT_TRUE(services.idle());
  EXPECT_FALSE(services.is_on_screen({nan, 0.0f, 0.0f}));
  EXPECT_FALSE(services.animate_and_watch(1, 3, {}) == nullptr);  // an empty command, still pushable
  services.push(services.root_chain(), services.animate_and_watch(1, 3, {}));
  // The log window does not open over an empty history.
  EXPECT_TRUE(services.open_log_history(-1).expired());
  // An unknown unit's conditions and a push of no command change nothing.
  services.refresh_conditions(12345);
  const chain_t root = services.root_chain();
  EXPECT_EQ(services.push(root, nullptr), root);
}

}  // namespace
