/*
 * Drives puppets through a holder that logs the calls made to it, and checks which animation
 * request plays, when a playing animation restarts or stops, and how a timeline is laid out from
 * its parts. The fixture hands one log to the puppets it makes. A test adds its definitions, makes
 * the puppet, steps it through time, then takes the log and compares the calls with those expected
 * since the last take. The timeline tests at the end need no puppet: they give build_timeline a
 * record and a length function and read the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "puppet/animation/player.h"
#include "puppet_fixture.h"

namespace animation_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

using Calls = std::vector<std::string>;

struct PuppetAnimation : ::testing::Test {
  Definitions definitions;
  std::shared_ptr<RecordingHolder::log_t> log = std::make_shared<RecordingHolder::log_t>();
  std::shared_ptr<puppet_t> puppet;

  void Make(const std::map<std::string, double>& lengths) {
    puppet = MakePuppet(log, lengths);
  }
  void Step(double delta) {
    advancer::state_t state;
    state.delta = delta;
    state.running = true;
    puppet->get()->advance(state);
  }
  // Swapping in an empty list makes each Take return only the calls since the one before, which is
  // why tests also call it bare, to throw away what their setup logged.
  Calls Take() { return std::exchange(log->calls, {}); }
};

TEST_F(PuppetAnimation, StandPlaysOverBasic) {
  Make({{"STAND", 1.0}, {"BASIC", 1.0}});
  // Making the puppet is enough to start both animations, BASIC first and STAND over it, so later
  // tests discard these two calls before they look at their own.
  EXPECT_EQ(Take(), (Calls{"play BASIC loop", "play STAND loop"}));
  EXPECT_STREQ(puppet->get()->current_request()->key.c_str(), "STAND");
}

TEST_F(PuppetAnimation, TheLaterOfEqualPrioritiesPlaysAndTheEarlierComesBackFromItsStart) {
  Make({{"STAND", 1.0}, {"RUN", 0.5}, {"HUG", 0.5}});
  auto run = puppet->set_anime(string_t("RUN"), 10, true, false);
  auto hug = puppet->set_anime(string_t("HUG"), 10, true, false);
  Take();
  EXPECT_EQ(puppet->get()->current_request(), hug);
  // The returned pointer is what keeps a request in force. Dropping it leaves RUN on top, and RUN
  // is played anew rather than resumed.
  hug.reset();
  Step(1.0 / 60);
  EXPECT_EQ(Take(), (Calls{"play RUN loop"}));
  EXPECT_EQ(puppet->get()->current_request(), run);
}

TEST_F(PuppetAnimation, EquivalentAndRepeatedRequestsDoNotRestart) {
  Make({{"STAND", 1.0}, {"RUN", 0.5}});
  auto run = puppet->set_anime(string_t("RUN"), 10, true, false);
  Take();
  auto again = puppet->set_anime(string_t("RUN"), 10, true, false);
  EXPECT_EQ(again, run) << "the same request comes back";
  // With true as the last argument a new request object comes back even though an equal one
  // exists. It becomes a separate request, but the player sees the same animation and goes on.
  auto forced = puppet->set_anime(string_t("RUN"), 10, true, true);
  EXPECT_NE(forced, run);
  EXPECT_EQ(Take(), Calls{}) << "an equivalent request leaves the animation running";
}

TEST_F(PuppetAnimation, LoopingRequestsRestartAndOthersStop) {
  definitions.add("SWING", {Part(anime_part_named | anime_part_counted, "SWING", 1)});
  Make({{"STAND", 1.0}, {"SWING", 0.5}});
  auto looping = puppet->set_anime(string_t("SWING"), 10, true, false);
  Take();
  Step(0.3);
  // The two steps add up to 0.6 s against a length of 0.5 s, so the end is passed once and one
  // restart is logged.
  Step(0.3);
  EXPECT_EQ(Take(), (Calls{"repeat SWING 1"})) << "restarted at its end";
  looping.reset();
  Step(0.01);
  Take();
  // With the loop argument false, the same 0.6 s ends in a stop and leaves no player, although the
  // request is still held here.
  auto once = puppet->set_anime(string_t("SWING"), 10, false, false);
  Take();
  Step(0.3);
  Step(0.3);
  EXPECT_EQ(Take(), (Calls{"stop"}));
  EXPECT_EQ(puppet->get()->player(), nullptr);
  Step(0.3);
  EXPECT_EQ(Take(), Calls{}) << "nothing selects until the front request changes";
}

TEST_F(PuppetAnimation, ADirectPlayRunsItsPartsThenReturnsToTheTopRequest) {
  definitions.add("COMBO", {Part(anime_part_named | anime_part_counted, "A", 1),
                            Part(anime_part_named | anime_part_counted, "B", 1),
                            Part(anime_part_named | anime_part_counted, "C", 1)});
  Make({{"STAND", 1.0}, {"A", 0.2}, {"B", 0.2}, {"C", 0.2}});
  Take();
  const auto [started, timing] = puppet->play(string_t("COMBO"));
  EXPECT_TRUE(started);
  ASSERT_NE(timing, nullptr);
  EXPECT_NEAR(timing[3], 0.6, 1e-9) << "the timeline's length";
  EXPECT_EQ(puppet->get()->current_request(), nullptr);
  // Four steps make 0.8 s for a 0.6 s timeline. The spare step keeps rounding in the sum of three
  // 0.2 s steps from deciding whether the end is reached. A is logged by play itself, so the steps
  // add B, C and the return to STAND.
  for (int i = 0; i < 4; ++i) Step(0.2);
  EXPECT_EQ(Take(), (Calls{"repeat A 1", "repeat B 1", "repeat C 1", "play STAND loop"}));
  EXPECT_NEAR(puppet->anime_length(string_t("COMBO")), 0.6, 1e-9);
}

TEST_F(PuppetAnimation, AZeroDurationPartPlaysBeforeItsSameTimeSuccessor) {
  definitions.add("QUICK", {Part(anime_part_named | anime_part_counted, "FLASH", 1),
                            Part(anime_part_named | anime_part_counted, "A", 1)});
  Make({{"STAND", 1.0}, {"FLASH", 0.0}, {"A", 0.2}});
  Take();
  puppet->play(string_t("QUICK"));
  // FLASH lasts 0 s, so A also starts at time 0. Both are logged by play, without a step, and in
  // the order of the parts.
  EXPECT_EQ(Take(), (Calls{"repeat FLASH 1", "repeat A 1"}));
}

TEST_F(PuppetAnimation, ACloneKeepsPlayingAfterItsSource) {
  Make({{"STAND", 1.0}, {"RUN", 0.5}});
  auto run = puppet->set_anime(string_t("RUN"), 10, true, false);
  Take();
  auto clone = puppet->clone();
  ASSERT_TRUE(clone);
  // The clone starts its own play of RUN into the shared log at once, and it refers to the same
  // request object, so it does not need its source afterwards.
  EXPECT_EQ(Take(), (Calls{"play RUN loop"}));
  puppet.reset();
  EXPECT_EQ(clone->get()->current_request(), run);
}

// A loop of length 0 is at its end as soon as it starts. One restart per step is the limit that
// keeps a single advance from repeating it without end.
TEST_F(PuppetAnimation, AZeroLengthLoopRestartsOncePerStep) {
  definitions.add("BLINK", {Part(anime_part_named | anime_part_counted, "BLINK", 1)});
  Make({{"STAND", 1.0}, {"BLINK", 0.0}});
  Take();
  auto blink = puppet->set_anime(string_t("BLINK"), 10, true, false);
  EXPECT_EQ(Take(), (Calls{"repeat BLINK 1"}));
  Step(1.0 / 60);
  EXPECT_EQ(Take(), (Calls{"repeat BLINK 1"}));
  Step(1.0 / 60);
  EXPECT_EQ(Take(), (Calls{"repeat BLINK 1"}));
}

TEST_F(PuppetAnimation, AnUnplayableRequestIsDroppedForTheNext) {
  Make({{"STAND", 1.0}});
  Take();
  auto missing = puppet->set_anime(string_t("NOWHERE"), 10, true, false);
  // The request is tried, fails because the holder has no length for that name, and STAND follows
  // in the same call. The pointer is still held, so it is the failure and not a release that
  // removes it.
  EXPECT_EQ(Take(), (Calls{"play NOWHERE loop", "play STAND loop"}));
  EXPECT_STREQ(puppet->get()->current_request()->key.c_str(), "STAND");
}

TEST(PuppetTimeline, RangedPartsBringTheStartPointIntoTheLength) {
  struct Case {
    double count, start, expected;
  };
  // With an animation of 1 s, three plays from 0.25 last 3 - 0.25 = 2.75 s, and from 2.5 they last
  // 0.5 s. A start beyond the whole length gives 0 and never a negative time, even for the largest
  // double.
  for (const Case& c : {Case{3, 0.25, 2.75}, Case{3, 2.5, 0.5}, Case{2, 1e300, 0.0}, Case{1, 5.0, 0.0},
                        Case{2, DBL_MAX, 0.0}}) {
    // Each case needs a record of its own, since build_timeline leaves the timing pointer null.
    implement_t::anime_inf_t anime;
    anime.timing->parts = std::make_shared<const std::vector<anime_part_t>>(std::vector<anime_part_t>{
        Part(anime_part_named | anime_part_counted | anime_part_ranged, "A", c.count, c.start), Part(anime_part_wait, nullptr, 0.0)});
    build_timeline(anime, [](const string_t&) { return 1.0; });
    ASSERT_EQ(anime.timeline.size(), 3u);
    // The second entry is the wait that follows the ranged part, so its key is the time at which
    // that part ends.
    EXPECT_NEAR(std::next(anime.timeline.begin())->first, c.expected, 1e-9) << c.count << " " << c.start;
  }
}

TEST(PuppetTimeline, DerivedTimesTakeTheHoldWhenNoDurationIsGiven) {
  implement_t::anime_inf_t anime;
  anime.timing->h_time = 0.5;
  anime.timing->given = true;
  anime.timing->parts = std::make_shared<const std::vector<anime_part_t>>(
      std::vector<anime_part_t>{Part(anime_part_wait, nullptr, 0.25), Part(anime_part_named, "A")});
  build_timeline(anime, [](const string_t&) { return 1.0; });
  // No duration is set, so the prepared one comes from the hold of 0.5 s, not from the 0.25 s wait
  // or the 1 s length of A.
  EXPECT_EQ(anime.prepared_d, 0.5);
  EXPECT_TRUE(std::isinf(anime.last_part_start)) << "a plain last part plays until replaced";
  EXPECT_EQ(anime.timing, nullptr);
}

}  // namespace

}  // namespace animation_test
