// The word, sound and effect orders on the rig: a sound and voices each only when given, log
// lines after their delay without holding later orders, single effects and the item pop-up's style.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/orders/orders_fixture.h"

namespace message_orders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using orders_fixture::EffectOf;
using orders_fixture::kFrame;
using tovrane::gameid::UNIT_ID;

// Runs the word, sound and effect orders in two ways. Where it matters what an order pushes and
// which node it leaves as its end, the test calls work directly on a node of its choice. Where the
// timing against other orders matters, the orders go through Play on a serial chain. The results
// are read from the recorded cockpit calls, the sounds played and the effect requests.
class MessageOrders : public orders_fixture::OrdersTest {
 protected:
  bool Called(const std::string& line) const {
    return std::find(cockpit_calls.calls.begin(), cockpit_calls.calls.end(), line) != cockpit_calls.calls.end();
  }
  // A node held until `gate` goes, so the commands pushed on it can be counted.
  act::push_handle_t Held(const std::shared_ptr<int>& gate) { return Iface().root()->push(Iface().wait_watch(gate)); }
  // The sounds played by name so far.
  std::vector<std::u16string> NamedSounds() const {
    std::vector<std::u16string> names;
    // Plays that carry a voice list are left out, so the names are those of plain sounds.
    for (const auto& play : rig_->sounds.plays)
      if (play.voices.empty()) names.push_back(play.name);
    return names;
  }
};

TEST_F(MessageOrders, ASoundAndAVoiceListArePushedOnlyWhenGiven) {
  act::se_speak_t voices_only(0), sound_only(0), neither(0);
  voices_only.voices = {{1, 0, 2}, {2, 0, 2}};
  sound_only.sound = tovrane::u8string_t(u8"sa001");
  auto gate = std::make_shared<int>(0);
  // Three nodes on one gate give each order its own count, and letting the gate go opens them
  // together.
  const act::push_handle_t a = Held(gate), b = Held(gate), c = Held(gate);
  act::push_handle_t last;
  voices_only.work(last, Iface(), a);
  EXPECT_EQ(last, a) << "free-running";
  sound_only.work(last, Iface(), b);
  neither.work(last, Iface(), c);
  // The handle's own type does not show its followers. The static cast relies on these handles
  // being node_t objects.
  const auto followers = [](const act::push_handle_t& node) {
    return std::static_pointer_cast<tovrane::driver::node_t>(node)->followers().size();
  };
  EXPECT_EQ(followers(a), 1u);
  EXPECT_EQ(followers(b), 1u);
  EXPECT_EQ(followers(c), 0u);
  // The commands hang on held nodes, so nothing may sound before the gate goes.
  EXPECT_TRUE(NamedSounds().empty());
  gate.reset();
  Steps(2 * kFrame);
  // One name and no more: the voice list is not counted here and the empty order adds nothing.
  EXPECT_EQ(NamedSounds(), std::vector<std::u16string>{u"sa001"});
}

TEST_F(MessageOrders, LogLinesComeAfterTheirDelayAndLaterOrdersNeverWaitForThem) {
  SetUpDrawers();
  Walker(2);
  Busy(2, 0.25);
  auto at_once = Serial(std::make_shared<act::log_t>(0), 2);
  at_once->first = 1;
  at_once->second = 2;
  at_once->text = tovrane::wstring_t(u"now");
  auto later = Serial(std::make_shared<act::log_t>(0), 2);
  later->first = 3;
  later->second = 4;
  later->text = tovrane::wstring_t(u"later");
  later->delay = 0.3;
  Play({at_once, later, SerialMark(2, "next")});
  EXPECT_NEAR(When([&] { return Called("log 1 2 now"); }), 0.25, kFrame);
  EXPECT_NEAR(MarkTime("next"), 0.25, kFrame) << "the next order does not wait";
  EXPECT_FALSE(Called("log 3 4 later"));
  // The delay counts from the end of the busy time: 0.25 + 0.3 = 0.55 s. The mark queued behind
  // this order ran at 0.25 s.
  EXPECT_NEAR(When([&] { return Called("log 3 4 later"); }), 0.55, 2 * kFrame);
}

TEST_F(MessageOrders, ASingleEffectWaitsForItsDelay) {
  Walker(2);
  act::singly_od effect(0);
  effect.effect_id = 25;
  effect.origin = effect.target = {3, 3, 4, 4};
  effect.figure = UNIT_ID{2};
  effect.delay = 0.25;
  act::push_handle_t last;
  effect.work(last, Iface(), Iface().root());
  // Checked right after work, so the effect must not be asked for before its delay.
  EXPECT_EQ(EffectCount(EffectOf(25)), 0);
  EXPECT_NEAR(When([&] { return EffectCount(EffectOf(25)) == 1; }), 0.25, 2 * kFrame);
}

TEST_F(MessageOrders, ABurntItemPopsUpInStyleTwo) {
  SetUpDrawers();
  act::pop_item_t burnt(0), plain(0);
  burnt.item = plain.item = orders_fixture::kNoWaitKind;
  burnt.cell = plain.cell = {3, 4};
  burnt.burnt = true;
  act::push_handle_t last;
  burnt.work(last, Iface(), Iface().root());
  plain.work(last, Iface(), Iface().root());
  std::vector<std::string> styles;
  for (const std::string& call : cockpit_calls.calls)
    if (call.rfind("pop_item ", 0) == 0) styles.push_back(call.substr(call.size() - 1));
  // In the order of the two calls: the burnt item first, then the plain one.
  EXPECT_EQ(styles, (std::vector<std::string>{"2", "1"}));
}

}  // namespace message_orders_test
