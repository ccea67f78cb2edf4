// The actor command protocol (start without an actor, the actor the end reports, commands that
// travel with the actor's model, callbacks) and the joins after the commands of some units.
#include "battle/presentation/commands/actor_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/commands/moves.h"
#include "core/driver/driver_node.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::gameid::UNIT_ID;
using tovrane::Interface::actor_t;
using tovrane::Interface::implement_t;
using actor_node_ptr = std::shared_ptr<tovrane::driver::node_t>;

// Whether a pushed node has finished (a join lets go of its tails only once they are released,
// so the tests keep weak references to what they push).
bool Over(const std::weak_ptr<tovrane::driver::node_t>& node) {
  // The locked pointer keeps the node alive for the check. An expired reference counts as over,
  // because the tree has already released the node.
  const actor_node_ptr live = node.lock();
  return !live || live->finished();
}

// A sustained actor command that records the actors its hooks get and runs until told.
class RecordingActorCommand : public tovrane::Interface::sustained_actor_command_t,
                              public tovrane::advancer::node_t {
 public:
  RecordingActorCommand(implement_t& owner, UNIT_ID unit, bool take_along)
      : sustained_actor_command_t(owner, unit, take_along) {}
  // The node's frame is handed to the base class, which deals with the actor and calls step below
  // with the frame's seconds; without this forwarding the command would never step.
  void advance(const tovrane::advancer::state_t& state) override { advance_actor(state); }
  void on_actor_start(actor_t& actor) override { started_with = &actor; }
  // ended is stored apart from the pointer because a null actor is a valid report. With ended_with
  // alone, a command that ended without an actor would look like one that has not ended.
  void on_actor_end(actor_t* actor) override {
    ended = true;
    ended_with = actor;
  }
  // Returning true ends the command in this frame, after the seconds of the frame have been added.
  bool step(actor_t& /*actor*/, double seconds) override {
    stepped += seconds;
    return done;
  }

  actor_t* started_with = nullptr;
  actor_t* ended_with = nullptr;
  bool ended = false;
  bool done = false;
  double stepped = 0.0;
};

// A node that names several units.
class SeveralUnitsNode : public tovrane::driver::node_t, public tovrane::Interface::has_actors_t {
 public:
  // Units go straight into the has_actors_t base; the node itself does nothing and serves only as
  // something for the predicates to look at.
  explicit SeveralUnitsNode(std::vector<UNIT_ID> units) : has_actors_t(std::move(units)) {}
};

std::vector<UNIT_ID> Units(std::initializer_list<int> values) {
  std::vector<UNIT_ID> units;
  for (const int value : values) units.push_back(UNIT_ID{value});
  return units;
}

// Adds to the actor fixture the looks its figures need and short ways to the two objects the
// commands use: Facade() gives the implement_t that owns actors, Face() the interface_t whose
// containers the commands are pushed into.
class ActorCommandTest : public ActorTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, since the looks are written into what it prepares.
    ActorTest::SetUp();
    WriteLooks();
  }
  tovrane::Interface::interface_t& Face() {
    // Called for its effect only: the result is dropped, and the interface returned below is the
    // one held by the rig.
    Facade();
    return rig_->facade;
  }
  // A callback that counts its runs.
  actor_node_ptr Count(int& count) {
    return std::make_shared<tovrane::Interface::callback_t>(Facade(), [&count] { ++count; });
  }
};

TEST_F(ActorCommandTest, ACommandWithoutActorFinishesWhenItStartsAndItsFollowerStartsWithIt) {
  auto& facade = Face();
  // No actor with unit 9 is ever added. The start hook is then skipped, but the end hook still
  // runs with null, and the follower runs inside the push, with no step needed.
  const auto command = std::make_shared<RecordingActorCommand>(Facade(), UNIT_ID{9}, false);
  int followed = 0;
  command->push(Count(followed));
  facade.root()->push(command);
  EXPECT_TRUE(command->finished());
  EXPECT_EQ(command->started_with, nullptr);
  EXPECT_TRUE(command->ended);
  EXPECT_EQ(command->ended_with, nullptr);
  EXPECT_EQ(followed, 1);
}

TEST_F(ActorCommandTest, TheEndReportsTheActorOfTheUnitBeforeTheStartAndTheStoredOneAfter) {
  const auto first = Add(1, 1, 2, 2);
  ASSERT_TRUE(first);
  const auto unstarted = std::make_shared<RecordingActorCommand>(Facade(), UNIT_ID{1}, false);
  // Ended without ever having started, the command has no stored actor, so it looks up the current
  // actor of its unit for the report.
  unstarted->lock_and_finish();
  EXPECT_EQ(unstarted->ended_with, first.get());

  const auto command = std::make_shared<RecordingActorCommand>(Facade(), UNIT_ID{1}, false);
  Face().root()->push(command);
  EXPECT_EQ(command->started_with, first.get());
  // The local pointer first keeps the erased actor alive. The command goes on with it although the
  // unit now belongs to second, and it must report first at the end; looking the unit up again
  // would give the wrong figure.
  Facade().erase_actor(UNIT_ID{1});
  const auto second = Add(1, 2, 3, 3);
  ASSERT_TRUE(second);
  ASSERT_EQ(Facade().find_actor(UNIT_ID{1}), second);
  rig_->step(0.125);
  EXPECT_DOUBLE_EQ(command->stepped, 0.125);
  command->done = true;
  rig_->step(0.125);
  EXPECT_TRUE(command->finished());
  EXPECT_EQ(command->ended_with, first.get());
}

TEST_F(ActorCommandTest, AnActorGoneWhileRunningFinishesTheCommandAtItsNextFrame) {
  // The returned pointer is dropped on purpose. With no other owner in the test the erase really
  // destroys the actor, whereas in the test above a kept pointer let the command run on.
  Add(1, 1, 2, 2);
  const auto command = std::make_shared<RecordingActorCommand>(Facade(), UNIT_ID{1}, false);
  Face().root()->push(command);
  Facade().erase_actor(UNIT_ID{1});
  EXPECT_FALSE(command->finished());
  rig_->step(0.125);
  EXPECT_TRUE(command->finished());
  EXPECT_EQ(command->ended_with, nullptr);
  // The frame that finds the actor gone finishes the command without a call to step, so no seconds
  // are counted.
  EXPECT_EQ(command->stepped, 0.0);
}

TEST_F(ActorCommandTest, ACommandTravellingWithTheModelKeepsAdvancingWhenTheModelIsReplaced) {
  const auto actor = Add(1, 1, 2, 2);
  ASSERT_TRUE(actor && actor->puppet && actor->puppet->get()->holder());
  const auto command = std::make_shared<RecordingActorCommand>(Facade(), UNIT_ID{1}, true);
  Face().root()->push(command);
  // This raw pointer is good only until modify below replaces the puppet and its holder, so it
  // must not be used after that call.
  const auto* holder = actor->puppet->get()->holder();
  ASSERT_TRUE(holder->attached_nodes);
  EXPECT_EQ(holder->attached_nodes->nodes.size(), 1u);
  rig_->step(0.125);
  EXPECT_DOUBLE_EQ(command->stepped, 0.125);
  actor->modify(2, 1.0f, 1.0f, 0);  // another look: the puppet and its holder are made anew
  rig_->step(0.125);
  rig_->step(0.125);
  // Three frames of 0.125 make 0.375: one before the change of look and two after it. A command
  // lost with the old holder would stay at 0.125, and one driven twice would show more.
  EXPECT_DOUBLE_EQ(command->stepped, 0.375);
  command->done = true;
  rig_->step(0.125);
  EXPECT_TRUE(command->finished());
}

TEST_F(ActorCommandTest, ACallbackCallsItsActionWithTheActorAndNothingWithoutOne) {
  const auto actor = Add(1, 1, 2, 2);
  std::vector<actor_t*> seen;
  const auto record = [&seen](actor_t& found) { seen.push_back(&found); };
  // The missing unit comes first, so a callback that ran its action anyway would leave an extra
  // entry in seen. Both nodes finish inside their push.
  const auto missing = Face().root()->push(tovrane::Interface::make_actor_callback(Facade(), UNIT_ID{9}, record));
  const auto present = Face().root()->push(tovrane::Interface::make_actor_callback(Facade(), UNIT_ID{1}, record));
  EXPECT_TRUE(missing->finished());
  EXPECT_TRUE(present->finished());
  EXPECT_EQ(seen, std::vector<actor_t*>{actor.get()});
}

TEST_F(ActorCommandTest, ThePredicatesAcceptWhatConcernsTheirUnits) {
  auto& owner = Facade();
  const auto one = std::make_shared<RecordingActorCommand>(owner, UNIT_ID{5}, false);
  const SeveralUnitsNode several(Units({2, 4, 8}));
  // The odd wait belongs to no unit, and both predicates accept it for any unit asked about in the
  // table, so a join on some unit waits for it as well.
  const tovrane::Interface::odd_t odd(owner, std::make_shared<int>(0));
  const tovrane::driver::dummy_t other;
  struct case_t {
    const char* what;
    bool accepted;
    // The predicates are evaluated while this table is being initialised, so every row sees the
    // node one before it is finished further down.
    bool expected;
  } cases[] = {
      {"own unit", tovrane::Interface::is_actor_t(UNIT_ID{5})(*one), true},
      {"other unit", tovrane::Interface::is_actor_t(UNIT_ID{6})(*one), false},
      {"odd wait, one unit", tovrane::Interface::is_actor_t(UNIT_ID{6})(odd), true},
      {"odd wait, units", tovrane::Interface::is_actors_t(Units({1}))(odd), true},
      {"unit in a node's list", tovrane::Interface::is_actor_t(UNIT_ID{4})(several), true},
      {"unit not in a node's list", tovrane::Interface::is_actor_t(UNIT_ID{3})(several), false},
      {"node's unit in the list", tovrane::Interface::is_actors_t(Units({9, 5}))(*one), true},
      {"lists meet", tovrane::Interface::is_actors_t(Units({7, 8}))(several), true},
      {"lists apart", tovrane::Interface::is_actors_t(Units({1, 3}))(several), false},
      {"plain node", tovrane::Interface::is_actor_t(UNIT_ID{5})(other), false},
  };
  for (const case_t& c : cases) EXPECT_EQ(c.accepted, c.expected) << c.what;
  // Finishing the node turns its answer round: the same unit 5 that matched in the table is now
  // refused, so a join has no reason to wait for a command that is over.
  one->lock_and_finish();
  EXPECT_FALSE(tovrane::Interface::is_actor_t(UNIT_ID{5})(*one));
  EXPECT_FALSE(tovrane::Interface::is_actors_t(Units({5}))(*one));
}

TEST_F(ActorCommandTest, UnitSetsLeaveOutNoUnitAndKeepRepeats) {
  // A zero in the second place means no unit and is dropped, leaving only 7. Were it kept, the set
  // could match nodes that carry a zero id.
  EXPECT_EQ(tovrane::Interface::is_actors_t(UNIT_ID{7}, UNIT_ID{0}).units, Units({7}));
  // The list is sorted but not made unique: 3, 1, 3 becomes 1, 3, 3.
  EXPECT_EQ(tovrane::Interface::is_actors_t(Units({3, 1, 3})).units, Units({1, 3, 3}));
  struct entry_t {
    float weight;
    UNIT_ID unit;
  } entries[] = {{1.0f, UNIT_ID{6}}, {2.0f, UNIT_ID{0}}, {3.0f, UNIT_ID{2}}};
  // This form walks an array of structures: it takes the address of the first unit, the number of
  // entries and the distance in bytes between them, so the weights are stepped over. Of the five
  // ids 0, 4, 6, 0 and 2, four remain in sorted order, with a single zero.
  const tovrane::Interface::is_actors_t from_array(UNIT_ID{0}, UNIT_ID{4}, &entries[0].unit, 3, sizeof(entry_t));
  EXPECT_EQ(from_array.units, Units({0, 2, 4, 6}));
}

TEST_F(ActorCommandTest, AJoinAfterAnActorWaitsOnlyForThatUnitsCommands) {
  Add(1, 1, 2, 2);
  Add(2, 2, 4, 4);
  auto& facade = Face();
  // Both flights go into the pre-root, the container that after_actor and after_actors look in.
  // They last 0.5 and 2.0 s, so the two joins have to let go at different times.
  const std::weak_ptr<tovrane::driver::node_t> first =
      facade.pre_root()->push(tovrane::Interface::make_fly(Facade(), UNIT_ID{1}, 3, 2, 0.5));
  const std::weak_ptr<tovrane::driver::node_t> second =
      facade.pre_root()->push(tovrane::Interface::make_fly(Facade(), UNIT_ID{2}, 5, 4, 2.0));
  int after_first = 0, after_both = 0, after_root = 0;
  facade.after_actor(UNIT_ID{1})->push(Count(after_first));
  facade.after_actors(UNIT_ID{1}, UNIT_ID{2})->push(Count(after_both));
  facade.after_actors2(UNIT_ID{1}, UNIT_ID{2})->push(Count(after_root));  // root holds nothing of them
  rig_->run(0.25, 0.125);
  EXPECT_EQ(after_first, 0);
  // 0.75 s have now run in all: the first flight is over and the second is not, so only the join
  // on unit 1 alone has let its callback run. The 1.5 s below bring the total to 2.25 and free the
  // other.
  rig_->run(0.5, 0.125);
  EXPECT_TRUE(Over(first));
  EXPECT_FALSE(Over(second));
  EXPECT_EQ(after_first, 1);
  EXPECT_EQ(after_both, 0);
  EXPECT_EQ(after_root, 1);
  rig_->run(1.5, 0.125);
  EXPECT_EQ(after_both, 1);
}

// The mirror of the test above: the flight is in the root, so the joins that look in the pre-root
// find nothing of unit 1 and let go in the first step, while after_actor2 holds until the 0.5 s
// flight has ended.
TEST_F(ActorCommandTest, AJoinInRootWaitsForRootsCommands) {
  Add(1, 1, 2, 2);
  auto& facade = Face();
  const std::weak_ptr<tovrane::driver::node_t> move =
      facade.root()->push(tovrane::Interface::make_fly(Facade(), UNIT_ID{1}, 3, 2, 0.5));
  int in_pre_root = 0, in_root = 0, in_list = 0;
  facade.after_actor(UNIT_ID{1})->push(Count(in_pre_root));
  facade.after_actor_list(Units({1}))->push(Count(in_list));
  facade.after_actor2(UNIT_ID{1})->push(Count(in_root));
  rig_->step(0.125);
  EXPECT_EQ(in_pre_root, 1);
  EXPECT_EQ(in_list, 1);
  EXPECT_EQ(in_root, 0);
  rig_->run(0.5, 0.125);
  EXPECT_TRUE(Over(move));
  EXPECT_EQ(in_root, 1);
}

TEST_F(ActorCommandTest, AUnitWaitHoldsTheUnitsJoinUntilItsTokenGoesEvenWhileFrozen) {
  Add(1, 1, 2, 2);
  auto& facade = Face();
  auto token = std::make_shared<int>(0);
  // The wait is bound to the unit, so the join finds it like any other command of that unit,
  // although it moves nothing.
  const std::weak_ptr<tovrane::driver::node_t> wait =
      facade.pre_root()->push(tovrane::Interface::make_unit_wait(Facade(), UNIT_ID{1}, token));
  int after = 0;
  facade.after_actor(UNIT_ID{1})->push(Count(after));
  rig_->run(1.0, 0.125);
  EXPECT_EQ(after, 0);
  rig_->halt(true);
  token.reset();
  // A frozen step, and still the wait ends, because it watches its token and not running time. The
  // callback behind the join is checked only after the next running step.
  rig_->step(0.125);
  EXPECT_TRUE(Over(wait));
  rig_->halt(false);
  rig_->step(0.125);
  EXPECT_EQ(after, 1);
}

}  // namespace
