// The field timeline: when keys begin and apply, how tweens chain, what the "once" keys do, the
// end of a track, and the easing curves, by function, by script function and linear.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "field/timeline/field_timeline.h"
#include "field/objects/field_objects_fixture.h"
#include "script/script_test_fixture.h"

namespace field_timeline_test {

using namespace tovrane::dunsoke;

namespace {

using field_objects_test::AddTrack;
using field_objects_test::CallRecordingObject;
using field_objects_test::FieldObjectsTest;
using field_objects_test::Key;
using field_objects_test::Listed;
using field_objects_test::TweenKey;

// Steps tracks of keys on objects that record their calls, and checks what reaches the object and
// when. Each Step moves the track's clock on, begins the keys whose start the clock has passed,
// and writes position, scale, colour and the other channels, worked out from the track's base and
// its tweens. It answers true if there was a track with keys to step, even when that step removes
// it. The tracks are in one list shared by all tests, so the fixtures have to empty it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using FieldTimelineTest = FieldObjectsTest;

TEST_F(FieldTimelineTest, AKeyAtZeroBeginsInTheFirstStepAndAMotionStartsAtTheStepsLength) {
  auto object = Listed<CallRecordingObject>();
  FieldKey motion = Key(KEY_MOTION, 0.0);
  // The percent sign shows that the name is passed on as plain text and not used as a format.
  motion.SetText("RUN_%d");
  motion.loop = 1;
  AddTrack(object, {motion, Key(KEY_SAVE, 0.5)});
  EXPECT_TRUE(FieldTimeline::Step(object, 0.25));
  ASSERT_EQ(object->calls.size(), 2u);
  EXPECT_EQ(object->calls[0].what, "clear");
  EXPECT_EQ(object->calls[1].what, "motion");
  EXPECT_EQ(object->calls[1].name, "RUN_%d");
  EXPECT_TRUE(object->calls[1].loop);
  EXPECT_EQ(object->calls[1].time, 0.25);
  // "Once" keys do not repeat; the save key begins in the step that passes 0.5.
  FieldTimeline::Step(object, 0.25);
  // The clock is now exactly 0.5, and a key begins only when its start is less than the clock, so
  // the save key waits for the next step.
  EXPECT_EQ(object->calls.size(), 2u);
  FieldTimeline::Step(object, 0.25);
  ASSERT_EQ(object->calls.size(), 3u);
  EXPECT_EQ(object->calls[2].what, "save");
}

TEST_F(FieldTimelineTest, AMotionNameFillsItsSixteenBytes) {
  auto object = Listed<CallRecordingObject>();
  FieldKey motion = Key(KEY_MOTION, 0.0);
  std::memset(motion.parameters, 'A', sizeof motion.parameters);  // no terminator
  AddTrack(object, {motion});
  FieldTimeline::Step(object, 0.1);
  ASSERT_EQ(object->calls.size(), 2u);
  // Sixteen characters fill the name's field, so the read must be bounded by its size and not by a
  // terminator.
  EXPECT_EQ(object->calls[1].name, std::string(16, 'A'));
}

TEST_F(FieldTimelineTest, ATargetOfNaNLeavesItsComponentAlone) {
  auto object = Listed<CallRecordingObject>();
  object->SetPosition(1.0f, 2.0f, 3.0f);
  // NaN marks a component without a target. It has to be skipped before any arithmetic, since NaN
  // would spread into the position. Only y moves, from 2 to 5, and is 3.5 halfway.
  AddTrack(object, {TweenKey(KEY_POSITION, 0.0, 1.0, kNaN, 5.0f, kNaN)});
  FieldTimeline::Step(object, 0.5);
  EXPECT_EQ(object->GetPosition(), D3DXVECTOR3(1.0f, 3.5f, 3.0f));
  // The clock is 1.5 and the tween ended at 1.0, so progress stops at 1 and y stays at its target.
  FieldTimeline::Step(object, 1.0);
  EXPECT_EQ(object->GetPosition(), D3DXVECTOR3(1.0f, 5.0f, 3.0f));
}

TEST_F(FieldTimelineTest, ASecondTweenOfAChannelStartsFromTheFirstsTarget) {
  auto object = Listed<CallRecordingObject>();
  AddTrack(object, {TweenKey(KEY_POSITION, 0.0, 1.0, 10.0f, 0.0f, 0.0f), TweenKey(KEY_POSITION, 1.0, 1.0, 20.0f, 0.0f, 0.0f)});
  FieldTimeline::Step(object, 0.5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 5.0f);
  // At clock 1.5 the second tween is halfway from 10, the first one's target, to 20. Started from
  // the object's original 0 it would give 10.
  FieldTimeline::Step(object, 1.0);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 15.0f);
  FieldTimeline::Step(object, 1.0);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 20.0f);
}

TEST_F(FieldTimelineTest, EveryChannelIsAppliedFromTheBaseEachStep) {
  auto object = Listed<CallRecordingObject>();
  AddTrack(object, {TweenKey(KEY_COLOR, 0.0, 2.0, 0.0f, 0.5f, 1.0f, 0.0f), TweenKey(KEY_ROTATION, 0.0, 0.0, 0.1f, 0.2f, 0.3f)});
  object->SetScale(9.0f, 9.0f, 9.0f);  // changed outside the track: the base wins
  // Half of the colour tween's two seconds. From white, red goes halfway to 0 and green halfway to
  // 0.5, which gives 0.5 and 0.75.
  FieldTimeline::Step(object, 1.0);
  // No key touches the scale, yet it is written back from the base that was taken when the track
  // was added.
  EXPECT_EQ(object->GetScale(), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
  const D3DXCOLOR& color = object->GetColor();
  EXPECT_FLOAT_EQ(color.r, 0.5f);
  EXPECT_FLOAT_EQ(color.g, 0.75f);
  EXPECT_FLOAT_EQ(color.b, 1.0f);
  EXPECT_FLOAT_EQ(color.a, 0.5f);
  EXPECT_EQ(object->GetRotation(), D3DXVECTOR3(0.1f, 0.2f, 0.3f));  // no length: at once
}

TEST_F(FieldTimelineTest, TheEndKeyRemovesTheTrackInTheStepPassingItAfterEarlierKeys) {
  auto object = Listed<CallRecordingObject>();
  AddTrack(object, {TweenKey(KEY_POSITION, 1.5, 1.0, 4.0f, 0.0f, 0.0f), Key(KEY_END, 2.0)});
  FieldTimeline::Step(object, 1.0);
  FieldTimeline::Step(object, 1.0);  // clock 2.0: the end key has not begun (start < now)
  ASSERT_NE(FieldTimeline::Find(object.get()), nullptr);
  // Half a second into a tween of one second towards 4.
  EXPECT_FLOAT_EQ(object->GetPosition().x, 2.0f);
  // The clock is 2.25. The position is still written, at three quarters of the way to 4, before
  // the track goes.
  EXPECT_TRUE(FieldTimeline::Step(object, 0.25));
  EXPECT_EQ(FieldTimeline::Find(object.get()), nullptr);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 3.0f);
  // Without a track there is nothing to step, which is the false answer.
  EXPECT_FALSE(FieldTimeline::Step(object, 0.25));
}

TEST_F(FieldTimelineTest, OnceKeysSetSpeedFlagsAndLinks) {
  auto object = Listed<CallRecordingObject>();
  FieldKey speed = Key(KEY_SPEED, 0.0);
  speed.SetDouble(2.5);
  FieldKey update = Key(KEY_UPDATE_FLAG, 0.0);
  update.SetByte(2);  // bit 0 clear
  FieldKey user = Key(KEY_USER_FLAG, 0.0);
  user.SetByte(1);
  FieldKey link = Key(KEY_LINK, 0.0);
  link.SetInts(2, 9);
  AddTrack(object, {speed, update, user, link});
  FieldTimeline::Step(object, 0.1);
  EXPECT_EQ(object->GetSpeed(), 2.5);
  // The object began with update and draw set. The update key cleared the first, and the user key
  // added its own flag.
  EXPECT_EQ(object->flags, FOBJ_DRAW | FOBJ_USER);
  // Link 2 is set to 9 in an empty list, which grows to three entries with zeros before it.
  EXPECT_EQ(object->links, (std::vector<std::int32_t>{0, 0, 9}));
  // Changed from outside to show that keys of this kind, unlike the channels, are not applied
  // again in later steps.
  object->flags = FOBJ_UPDATE;
  FieldTimeline::Step(object, 0.1);
  EXPECT_EQ(object->flags, FOBJ_UPDATE);
}

TEST_F(FieldTimelineTest, RestoreReadsTheChannelsBackEveryStep) {
  auto object = Listed<CallRecordingObject>();
  object->restored_position = D3DXVECTOR3(7.0f, 0.0f, 0.0f);
  AddTrack(object, {TweenKey(KEY_POSITION, 0.0, 0.0, 3.0f, 0.0f, 0.0f), Key(KEY_RESTORE, 1.0),
                    TweenKey(KEY_POSITION, 1.0, 2.0, 9.0f, 0.0f, 0.0f)});
  FieldTimeline::Step(object, 0.5);
  EXPECT_EQ(object->GetPosition().x, 3.0f);
  // The clock is 2.0, so the restore key and the second tween, both starting at 1.0, begin in the
  // same step. The restore has to come first for the tween to start from 7.
  FieldTimeline::Step(object, 1.5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 8.0f);  // from the restored 7 halfway to 9
  FieldTimeline::Step(object, 0.5);
  // Two restores from three steps: the first step ended at 0.5, before the key's start.
  EXPECT_EQ(std::count_if(object->calls.begin(), object->calls.end(), [](const auto& c) { return c.what == "restore"; }), 2);
}

TEST_F(FieldTimelineTest, TracksWithoutKeysGoAndRemoveKeepsTheOthersInOrder) {
  auto a = Listed<CallRecordingObject>(), b = Listed<CallRecordingObject>(), c = Listed<CallRecordingObject>();
  AddTrack(a, {Key(KEY_SAVE, 5.0)});
  AddTrack(b, {});
  AddTrack(c, {Key(KEY_SAVE, 5.0)});
  // A track with no keys is removed by the step that finds it empty.
  EXPECT_FALSE(FieldTimeline::Step(b, 0.1));
  EXPECT_EQ(FieldTimeline::Find(b.get()), nullptr);
  EXPECT_TRUE(FieldTimeline::Remove(a.get()));
  EXPECT_FALSE(FieldTimeline::Remove(a.get()));
  ASSERT_EQ(FieldTimeline::Tracks().size(), 1u);
  // The track refers to its object weakly, hence the lock.
  EXPECT_EQ(FieldTimeline::Tracks()[0].object.lock(), c);
  EXPECT_FALSE(FieldTimeline::Step(nullptr, 0.1));
}

float Squared(const double t) { return static_cast<float>(t * t); }

TEST_F(FieldTimelineTest, AnEasingFunctionShapesTheTween) {
  auto object = Listed<CallRecordingObject>();
  FieldKey key = TweenKey(KEY_POSITION, 0.0, 1.0, 8.0f, 0.0f, 0.0f);
  key.easing = Squared;
  // Both kinds of easing are set, and the function wins: 0.5 squared times 8 is 2, where a linear
  // tween would give 4.
  key.SetScriptEasing("never_called");
  AddTrack(object, {key});
  FieldTimeline::Step(object, 0.5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 2.0f);
}

class ScriptEasingTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    field_objects_test::ResetFieldObjects();
  }
  void TearDown() override {
    // The tracks and their keys go before the script fixture they were used with is torn down.
    field_objects_test::ResetFieldObjects();
    ScriptTest::TearDown();
  }
};

TEST_F(ScriptEasingTest, WithoutAnEngineOrANameTheEasingIsLinear) {
  EXPECT_EQ(EvalScriptEasing("", 0.25), 0.25f);
  // 0.25 comes back unchanged. An engine with such a function would have given 0.0625.
  EXPECT_EQ(EvalScriptEasing("square", 0.25), 0.25f);
  auto object = Listed<CallRecordingObject>();
  AddTrack(object, {TweenKey(KEY_POSITION, 0.0, 4.0, 8.0f, 0.0f, 0.0f)});
  FieldTimeline::Step(object, 1.0);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 2.0f);
}

TEST_F(ScriptEasingTest, AScriptFunctionEasesAndAFailingOneIsLinear) {
  ASSERT_NE(StartEngine(), nullptr);
  ASSERT_TRUE(Run("function square(t) return t * t end\n"
                  "function broken(t) error('no curve') end\n"
                  "function wordy(t) return 'half' end"));
  EXPECT_EQ(EvalScriptEasing("square", 0.5), 0.25f);
  EXPECT_EQ(EvalScriptEasing("broken", 0.5), 0.5f);
  EXPECT_EQ(EvalScriptEasing("missing", 0.5), 0.5f);
  // The call succeeds but returns text that is no number, which counts as 0. The linear fallback
  // is for calls that fail.
  EXPECT_EQ(EvalScriptEasing("wordy", 0.5), 0.0f);

  auto object = Listed<CallRecordingObject>();
  FieldKey key = TweenKey(KEY_POSITION, 0.0, 1.0, 8.0f, 0.0f, 0.0f);
  key.SetScriptEasing("square");
  FieldKey failing = TweenKey(KEY_OFFSET, 0.0, 1.0, 8.0f, 0.0f, 0.0f);
  failing.SetScriptEasing("broken");
  AddTrack(object, {key, failing});
  // The position eases to 0.25 of 8. The offset's failing function falls back to 0.5 of 8 and does
  // not disturb the other channel.
  FieldTimeline::Step(object, 0.5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(object->GetOffset().x, 4.0f);
}

TEST_F(ScriptEasingTest, AScriptEasingNameIsReadWithinItsBytes) {
  ASSERT_NE(StartEngine(), nullptr);
  // The name is exactly as long as the key's field, so it has room for no terminator.
  const std::string name(36, 'e');
  ASSERT_TRUE(Run("function " + name + "(t) return 1 - t end"));
  FieldKey key = TweenKey(KEY_POSITION, 0.0, 1.0, 8.0f, 0.0f, 0.0f);
  std::memset(key.script_easing, 'e', sizeof key.script_easing);  // no terminator
  auto object = Listed<CallRecordingObject>();
  AddTrack(object, {key});
  FieldTimeline::Step(object, 0.25);
  // The function gives 1 - 0.25 = 0.75, and 0.75 of 8 is 6. A name read too long or too short
  // would not be found, and the linear result would be 2.
  EXPECT_FLOAT_EQ(object->GetPosition().x, 6.0f);
}

}  // namespace

}  // namespace field_timeline_test
