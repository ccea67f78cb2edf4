/*
 * Drives the animation side of a 3D object: choosing and blending sets, stepping time, and handing
 * events to sounds or to a callback. Two controller tracks take turns, the new set going on the
 * other track while the old one fades. As time advances, callback keys are passed; an event that
 * has a sound plays it, other events and the end key reach the callback, and track_active decides
 * whether a track's events count. Each test installs a recording callback, so the order and number
 * of calls can be checked against key times at 30 ticks a second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/objects/object_fixture.h"
#include "device/sound/direct_sound.h"
#include "support/d3dx9_expect.h"
#include "support/picture_files.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using object_test::Replace;
using tovrane::D3DObject;

// The strip with event records placed before its frames.
std::string StripWith(const std::string& records) { return object_test::WithRecords("skinned_strip.x", records); }

struct Call {
  std::string set;
  // Null for the end key of a set. Just the pointer is kept, so the tests look at what it points
  // to before they release the object.
  const void* datum;
};

void Record(D3DObject*, const char* set, const void* datum, void* user) {
  static_cast<std::vector<Call>*>(user)->push_back({set, datum});
}

class AnimationTest : public ObjectTest {
 protected:
  D3DObject* Strip(const std::string& text) {
    D3DObject* const object = Create(Model("strip.x", text));
    EXPECT_EQ(result_, S_OK);
    // EXPECT_EQ does not end the function, so a failed Create still gets here and the null has to
    // be caught.
    if (object) {
      object->event_callback = Record;
      object->event_user = &calls_;
    }
    return object;
  }
  static D3DXTRACK_DESC Track(D3DObject* object, UINT track) {
    D3DXTRACK_DESC desc{};
    object->controller->GetTrackDesc(track, &desc);
    return desc;
  }
  static D3DXMATRIX FrameMatrix(D3DObject* object, const char* frame) {
    return D3DXFrameFind(object->root, frame)->TransformationMatrix;
  }

  std::vector<Call> calls_;
};

TEST_F(AnimationTest, AModelWithAnimationSetsGetsAControllerWithEventKeys) {
  D3DObject* const object = Strip(Fixture("skinned_strip.x"));
  ASSERT_NE(object->controller, nullptr);
  EXPECT_EQ(object->controller->GetNumAnimationSets(), 2u);
  EXPECT_NE(object->flags & tovrane::D3DObjectEventsAssigned, 0u);
  EXPECT_NE(object->handler, nullptr);
  ID3DXAnimationSet* set = nullptr;
  ASSERT_EQ(object->controller->GetAnimationSet(0, &set), D3D_OK);
  EXPECT_STREQ(set->GetName(), "Bend");
  EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
  ID3DXCompressedAnimationSet* compressed = nullptr;
  ASSERT_EQ(set->QueryInterface(IID_ID3DXCompressedAnimationSet, reinterpret_cast<void**>(&compressed)), S_OK);
  // One key a thirtieth before the end: the period of 1 s is 30 ticks, so the key sits at tick 29.
  // It carries no datum, which is how handlers tell it from a recorded event.
  ASSERT_EQ(compressed->GetNumCallbackKeys(), 1u);  // the end key alone
  D3DXKEY_CALLBACK end{};
  compressed->GetCallbackKeys(&end);
  EXPECT_FLOAT_EQ(end.Time, 29.0f);
  EXPECT_EQ(end.pCallbackData, nullptr);
  // QueryInterface added a reference of its own, so both pointers need a Release.
  compressed->Release();
  set->Release();
  object->Release();
}

TEST_F(AnimationTest, TheFirstSetIgnoresTheBlendAndALaterBlendIsAtMostThePeriod) {
  D3DObject* const object = Strip(Fixture("skinned_strip.x"));
  ASSERT_EQ(object->SetAnimation(0, 0.5), S_OK);
  // The first set already goes to the other track, 1; the next change returns to track 0. With
  // nothing to blend from, the weight is 1 at once despite the 0.5 s asked for.
  EXPECT_EQ(object->current_track, 1u);
  EXPECT_TRUE(Track(object, 1).Enable);
  EXPECT_FALSE(Track(object, 0).Enable);
  EXPECT_EQ(Track(object, 1).Weight, 1.0f);
  EXPECT_EQ(object->track_active[1], 1u);
  EXPECT_EQ(object->track_active[0], 0u);
  object->AdvanceAnimation(0.2);
  // The blend of 5 s is cut to the period of 1 s. Half a second in, both weights are therefore
  // 0.5; with 5 s they would be 0.1 and 0.9.
  ASSERT_EQ(object->SetAnimation(1, 5.0), S_OK);  // "Lift" lasts one second
  EXPECT_EQ(object->current_track, 0u);
  EXPECT_EQ(Track(object, 1).Speed, 0.0f);  // the old pose freezes
  object->AdvanceAnimation(0.5);
  EXPECT_NEAR(Track(object, 0).Weight, 0.5f, 1e-4f);
  EXPECT_NEAR(Track(object, 1).Weight, 0.5f, 1e-4f);
  // 0.5 + 0.55 = 1.05 s, just past the shortened blend, so the old track is switched off.
  object->AdvanceAnimation(0.55);
  EXPECT_FALSE(Track(object, 1).Enable);
  EXPECT_EQ(Track(object, 0).Weight, 1.0f);
  EXPECT_DOUBLE_EQ(object->GetAnimationPeriod(-1), 1.0);
  // The model has two sets; an index past them gives -1, not an error code.
  EXPECT_EQ(object->GetAnimationPeriod(7), -1.0);
  object->Release();
}

TEST_F(AnimationTest, SetsAreFoundByNameInAnyCaseAndTheFirstOfANameWins) {
  // After the change both sets match "bend" when case is ignored, so index 0 shows that the first
  // one wins.
  D3DObject* const object = Strip(Replace(Fixture("skinned_strip.x"), "AnimationSet Lift", "AnimationSet bend"));
  EXPECT_EQ(object->SetAnimationByName("BEND"), 0);
  EXPECT_EQ(object->SetAnimationByName("nothing"), -1);
  // A failed search also clears the current set, which was 0 until then.
  EXPECT_EQ(object->current_set, -1);
  object->Release();
  D3DObject* const plain = Create(Model("two.x", Fixture("two_frames.x")));
  EXPECT_EQ(plain->SetAnimationByName("Bend"), -1);
  // A model without animation has nothing to attach events to; the failure is returned and logged.
  EXPECT_EQ(plain->AssignEvent(), E_FAIL);
  EXPECT_TRUE(Logged(u"D3DObject::AssignEvent: E_FAIL"));
  plain->Release();
}

TEST_F(AnimationTest, APlayOnceSetIsHeldFromAThirtiethBeforeItsEnd) {
  // Playback type 1 holds the set at its end. Tick 15 is 0.5 s, inside the first advance of 0.6 s.
  D3DObject* const object = Strip(StripWith("AnimationEvents { \"Bend\"; 1; 1; 15, 5, 42;; }\n"));
  ASSERT_EQ(object->SetAnimation(0, 0.0), S_OK);
  object->AdvanceAnimation(0.6);
  ASSERT_EQ(calls_.size(), 1u);  // the script event at tick 15
  EXPECT_EQ(calls_[0].set, "Bend");
  const auto* const datum = static_cast<const tovrane::D3DObjectEventDatum*>(calls_[0].datum);
  EXPECT_EQ(datum->kind, 5u);
  EXPECT_EQ(datum->value, 42u);
  object->AdvanceAnimation(0.35);  // 0.95 s: the end key (29/30 s) is still ahead
  EXPECT_EQ(calls_.size(), 1u);
  // 0.95 + 0.02 = 0.97 s passes the end key at 29/30 = 0.967 s. The handler then stops the track
  // and moves its position to the full period, so the final pose is held instead of wrapping to
  // the start.
  object->AdvanceAnimation(0.02);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].datum, nullptr);
  EXPECT_FALSE(Track(object, object->current_track).Enable);
  EXPECT_EQ(object->track_active[object->current_track], 0u);
  EXPECT_DOUBLE_EQ(Track(object, object->current_track).Position, 1.0);
  object->Release();
}

TEST_F(AnimationTest, WithoutRecordsTheFlagsDecideWhetherASetIsHeld) {
  D3DObject* const object = Strip(Fixture("skinned_strip.x"));
  object->flags |= tovrane::D3DObjectHoldAtEnd;
  object->SetAnimation(0, 0.0);
  // 0.99 s is past the end key at 0.967 s but short of the period, so the track state seen here
  // comes from the end key and not from a wrap.
  object->AdvanceAnimation(0.99);
  EXPECT_FALSE(Track(object, object->current_track).Enable);
  object->flags &= ~tovrane::D3DObjectEndBehaviourMask;
  // Starting the set again brings its end key round a second time, this time with the
  // end-behaviour bits cleared.
  object->SetAnimation(0, 0.0);
  object->AdvanceAnimation(0.99);
  EXPECT_TRUE(Track(object, object->current_track).Enable);  // a loop goes on
  EXPECT_EQ(calls_.size(), 2u);  // both end keys reached the callback
  object->Release();
}

TEST_F(AnimationTest, AnEndKeyOnTheFadingTrackClearsItsFlagAndReachesTheCallback) {
  D3DObject* const object = Strip(Fixture("skinned_strip.x"));
  object->SetAnimation(0, 0.0);
  object->SetAnimation(1, 0.5);
  // With two tracks, flipping the lowest bit gives the other one.
  const UINT fading = object->current_track ^ 1;
  object->track_active[fading] = 1;  // still counted as playing while it fades
  // A null datum stands for the end key. The name reported must come from the set on the fading
  // track, "Bend", not from the current "Lift".
  ASSERT_EQ(object->HandleEvent(fading, nullptr), S_OK);
  EXPECT_EQ(object->track_active[fading], 0u);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].set, "Bend");
  EXPECT_EQ(calls_[0].datum, nullptr);
  object->Release();
}

TEST_F(AnimationTest, EventsOfAnInactiveTrackAreDropped) {
  D3DObject* const object = Strip(StripWith("AnimationEvents { \"Bend\"; 0; 1; 15, 5, 42;; }\n"));
  object->SetAnimation(0, 0.0);
  // The controller's track stays enabled, so the keys at 0.5 s and 0.967 s are still passed; the
  // cleared flag alone has to hold them back.
  object->track_active[object->current_track] = 0;
  object->AdvanceAnimation(0.99);
  EXPECT_TRUE(calls_.empty());
  object->Release();
}

TEST_F(AnimationTest, AnUpdateOfNoTimeAdvancesOnlyWithFlagBitOne) {
  D3DObject* const object = Strip(Fixture("skinned_strip.x"));
  ASSERT_EQ(object->SetAnimation(1, 0.0), S_OK);  // "Lift" starts at no lift
  D3DXFRAME* const bone0 = D3DXFrameFind(object->root, "Bone0");
  // 9 is a marker that the animation never produces here: if it is gone after Update, the pose was
  // written again.
  D3DXMatrixTranslation(&bone0->TransformationMatrix, 9.0f, 9.0f, 9.0f);
  object->Update(0.0);
  EXPECT_EQ(bone0->TransformationMatrix._41, 0.0f);
  // The bit is used up by the first update, so the second one with no time leaves the marker in
  // place.
  EXPECT_EQ(object->flags & tovrane::D3DObjectAdvanceAlways, 0u);
  D3DXMatrixTranslation(&bone0->TransformationMatrix, 9.0f, 9.0f, 9.0f);
  object->Update(0.0);
  EXPECT_EQ(bone0->TransformationMatrix._41, 9.0f);
  object->Update(0.5);
  // "Lift" raises the bone by 0.5 after half a second.
  EXPECT_NEAR(bone0->TransformationMatrix._42, 0.5f, 1e-5f);
  object->Release();
}

TEST_F(AnimationTest, UpdateBuildsTheWorldMatrixAndCombinesTheFramesDepthFirst) {
  D3DObject* const object = Create(Model("two.x", Fixture("two_frames.x")));
  object->position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  object->scale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  object->rotation = D3DXVECTOR3(0.0f, D3DX_PI / 2, 0.0f);
  // The fields are written directly, so the flag has to be set by hand for Update to rebuild the
  // world matrix.
  object->flags |= tovrane::D3DObjectWorldChanged;
  object->Update(0.0);
  D3DXMATRIX s, r, t, expected;
  // Row vectors: scale, then rotation, then translation, multiplied from left to right. A frame is
  // likewise its own matrix times its parent's combined one, which is why the parent has to be
  // done first.
  D3DXMatrixMultiply(&expected, D3DXMatrixScaling(&s, 2, 2, 2), D3DXMatrixRotationY(&r, D3DX_PI / 2));
  D3DXMatrixMultiply(&expected, &expected, D3DXMatrixTranslation(&t, 1, 2, 3));
  EXPECT_TRUE(test_support::Near(object->world_matrix, expected));
  D3DXMATRIX root_combined, child_combined;
  D3DXMatrixMultiply(&root_combined, &object->root->TransformationMatrix, &expected);
  EXPECT_TRUE(test_support::Near(object->root->combined, root_combined));
  auto* const child = static_cast<tovrane::D3DObjectFrame*>(object->root->pFrameFirstChild);
  D3DXMatrixMultiply(&child_combined, &child->TransformationMatrix, &root_combined);
  EXPECT_TRUE(test_support::Near(child->combined, child_combined));
  EXPECT_EQ(object->flags & (tovrane::D3DObjectWorldChanged | tovrane::D3DObjectFramesChanged), 0u);
  object->Release();
}

TEST_F(AnimationTest, LongAdvancesAreCutIntoThirtiethsSoNoKeyIsMissed) {
  D3DObject* const object = Strip(StripWith("AnimationEvents { \"Bend\"; 0; 3; 1, 5, 1, 2, 5, 2, 3, 5, 3;; }\n"));
  object->SetAnimation(0, 0.0);
  // 0.25 s is 7.5 ticks, so the keys at ticks 1, 2 and 3 fall within a single call. Each must
  // still be reported, and the partial steps must add up to the time asked for.
  object->AdvanceAnimation(0.25);
  EXPECT_EQ(calls_.size(), 3u);
  EXPECT_NEAR(object->controller->GetTime(), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(object->animation_clock, 0.25);
  object->Release();
}

TEST_F(AnimationTest, ASoundEventPlaysItsSharedSoundAndOneWithoutASoundReachesTheCallback) {
  // Lives until the end of the body, so the object and its sound have to be released here and not
  // left to TearDown.
  const test_support::SoundDevice sound_device;
  ASSERT_EQ(sound_device.result(), DS_OK);
  const std::vector<std::int16_t> tone = test_support::SineFrames(1, 22050, 0.2, 440.0, 8000.0);
  std::vector<std::uint8_t> samples(tone.size() * 2);
  std::memcpy(samples.data(), tone.data(), samples.size());
  std::filesystem::create_directories(program() / "sound");
  test_support::WriteBytes(program() / "sound" / "se007.wav", test_support::MakeWave(1, 22050, 16, samples));
  // Sound 7 exists, sound 8 does not.
  D3DObject* const object = Strip(StripWith("AnimationEvents { \"Bend\"; 0; 2; 6, 0, 7, 9, 0, 8;; }\n"));
  ASSERT_NE(object, nullptr);
  // Refers into the object's own records and is valid only until its final Release.
  const auto& events = object->event_records.at("Bend").events;
  ASSERT_NE(events[0].datum.sound, nullptr);
  EXPECT_EQ(events[1].datum.sound, nullptr);
  ASSERT_EQ(object->SetAnimation(0, 0.0), S_OK);
  // Ticks 6 and 9 are 0.2 s and 0.3 s, so 0.4 s passes both events but not the end key.
  object->AdvanceAnimation(0.4);
  EXPECT_NE(events[0].datum.sound->GetStatus() & DSBSTATUS_PLAYING, 0u);
  ASSERT_EQ(calls_.size(), 1u);  // sound 8 only
  const auto* const datum = static_cast<const tovrane::D3DObjectEventDatum*>(calls_[0].datum);
  EXPECT_EQ(datum->kind, 0u);
  EXPECT_EQ(datum->value, 8u);
  // A duplicate shares the sound: releasing it leaves the source's reference.
  D3DObject* const copy = object->Duplicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->event_records.at("Bend").events[0].datum.sound, events[0].datum.sound);
  copy->Release();
  // AddRef returning 2 means one reference was left, the source's. The next line gives back the
  // one taken for this check.
  EXPECT_EQ(events[0].datum.sound->AddRef(), 2);
  events[0].datum.sound->Release();
  object->Release();
}

}  // namespace
