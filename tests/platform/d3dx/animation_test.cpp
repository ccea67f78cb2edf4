/*
 * Checks keyframed animation from single sets up to controllers that play them on tracks and write
 * the blended result into matrices. Most tests share one small swing whose x translation in units
 * is ten times the time in seconds, so a matrix's _41 tells which moment was played. Key times are
 * given in ticks, while positions, periods and controller times are in seconds. Nothing reaches an
 * output matrix until AdvanceTime runs, so tests set up tracks first, advance, then read. The last
 * test takes its sets and frames from a mesh file instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_anim.h"
#include "platform/d3dx/hierarchy_fixture.h"
#include "support/d3d9_device.h"
#include "support/d3dx9_expect.h"
#include "support/test_names.h"

namespace {

// A set of one output "Arm": translation x from 0 to 10 over 10 ticks (one second at 10 ticks
// a second), a quarter turn about z over the same time, and callback keys at the given ticks.
ID3DXKeyframedAnimationSet* ArmSet(D3DXPLAYBACK_TYPE playback, std::vector<D3DXKEY_CALLBACK> callbacks = {}) {
  // The caller owns the returned reference and must release it. Failures here are only recorded,
  // not fatal, so a set that could not be created would still be used below.
  ID3DXKeyframedAnimationSet* set = nullptr;
  EXPECT_EQ(D3DXCreateKeyframedAnimationSet("Arm swing", 10.0, playback, 1, static_cast<UINT>(callbacks.size()),
                                            callbacks.data(), &set),
            D3D_OK);
  const D3DXKEY_VECTOR3 moves[] = {{0.0f, {0, 0, 0}}, {10.0f, {10, 0, 0}}};
  D3DXQUATERNION quarter;
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQuaternionRotationAxis(&quarter, &z, D3DX_PI / 2);
  const D3DXKEY_QUATERNION turns[] = {{0.0f, {0, 0, 0, 1}}, {10.0f, quarter}};
  // No scale keys are given, so GetSRT has to fall back to a scale of one. The counts 2 and 2 must
  // match the lengths of the turns and moves arrays, which are passed as bare pointers.
  EXPECT_EQ(set->RegisterAnimationSRTKeys("Arm", 0, 2, 2, nullptr, turns, moves, nullptr), D3D_OK);
  return set;
}

struct PeriodicCase {
  std::string name;
  D3DXPLAYBACK_TYPE playback;
  double position;
  double periodic;
};

class PeriodicPositionTest : public ::testing::TestWithParam<PeriodicCase> {};

// With a period of one second, looping takes 2.25 to 0.25 and playing once holds it at 1.0. Ping
// pong repeats every two seconds and runs back in the second one: 1.25 becomes 2 - 1.25 = 0.75,
// while 2.25 is 0.25 into a new forward run.
TEST_P(PeriodicPositionTest, FollowsThePlaybackType) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(GetParam().playback);
  EXPECT_DOUBLE_EQ(set->GetPeriod(), 1.0);
  EXPECT_NEAR(set->GetPeriodicPosition(GetParam().position), GetParam().periodic, 1e-12);
  set->Release();
}

INSTANTIATE_TEST_SUITE_P(Playback, PeriodicPositionTest,
                         ::testing::Values(PeriodicCase{"loop", D3DXPLAY_LOOP, 2.25, 0.25},
                                           PeriodicCase{"once before the end", D3DXPLAY_ONCE, 0.5, 0.5},
                                           PeriodicCase{"once after the end", D3DXPLAY_ONCE, 2.25, 1.0},
                                           PeriodicCase{"ping pong forward", D3DXPLAY_PINGPONG, 2.25, 0.25},
                                           PeriodicCase{"ping pong backward", D3DXPLAY_PINGPONG, 1.25, 0.75}),
                         [](const auto& info) { return test_support::TestName(info.param.name); });

TEST(AnimationSetTest, KeysAreInterpolatedAndHeldAtTheEnds) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP);
  D3DXVECTOR3 scale, move;
  D3DXQUATERNION turn;
  // Half a second is tick 5, midway between the keys: x is 5 and the quarter turn is half done, an
  // eighth.
  ASSERT_EQ(set->GetSRT(0.5, 0, &scale, &turn, &move), D3D_OK);
  EXPECT_TRUE(test_support::Near(scale, D3DXVECTOR3(1, 1, 1)));
  EXPECT_TRUE(test_support::Near(move, D3DXVECTOR3(5, 0, 0)));
  D3DXQUATERNION eighth;
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXQuaternionRotationAxis(&eighth, &z, D3DX_PI / 4);
  EXPECT_TRUE(test_support::FloatsNear(turn, eighth, 4, 1e-5f));
  // GetSRT does not wrap its argument, even for a looping set: 3.0 lies past the last key and
  // gives that key's value. Callers that want looping go through GetPeriodicPosition first.
  ASSERT_EQ(set->GetSRT(3.0, 0, &scale, &turn, &move), D3D_OK);
  EXPECT_TRUE(test_support::Near(move, D3DXVECTOR3(10, 0, 0)));
  UINT index = 9;
  EXPECT_EQ(set->GetAnimationIndexByName("Arm", &index), D3D_OK);
  EXPECT_EQ(index, 0u);
  set->Release();
}

TEST(AnimationSetTest, CompressedSetsKeepTheKeysExactlyAndTakeNewCallbackKeys) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP);
  ID3DXBuffer* compressed = nullptr;
  ASSERT_EQ(set->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, &compressed), D3D_OK);
  int datum = 0;
  const D3DXKEY_CALLBACK key{5.0f, &datum};
  ID3DXCompressedAnimationSet* copy = nullptr;
  // Playback type and callback keys are passed in here rather than taken from the buffer, so the
  // copy can play once although its source loops.
  ASSERT_EQ(D3DXCreateCompressedAnimationSet("Arm swing", 10.0, D3DXPLAY_ONCE, compressed, 1, &key, &copy), D3D_OK);
  // The tolerance is zero, so any rounding of the keys shows up. The times 0.3 and 0.77 fall
  // between keys and compare interpolated values as well.
  for (double at : {0.0, 0.3, 0.77, 1.0}) {
    D3DXVECTOR3 s1, t1, s2, t2;
    D3DXQUATERNION r1, r2;
    set->GetSRT(at, 0, &s1, &r1, &t1);
    copy->GetSRT(at, 0, &s2, &r2, &t2);
    EXPECT_TRUE(test_support::Near(t1, t2, 0.0f)) << at;
    EXPECT_TRUE(test_support::FloatsNear(r1, r2, 4, 0.0f)) << at;
  }
  EXPECT_EQ(copy->GetPlaybackType(), D3DXPLAY_ONCE);
  ASSERT_EQ(copy->GetNumCallbackKeys(), 1u);
  D3DXKEY_CALLBACK back{};
  copy->GetCallbackKeys(&back);
  EXPECT_EQ(back.pCallbackData, &datum);
  ID3DXBuffer* again = nullptr;
  ASSERT_EQ(copy->GetCompressedData(&again), D3D_OK);
  EXPECT_EQ(again->GetBufferSize(), compressed->GetBufferSize());
  // A buffer cut short is not our compressed form.
  ID3DXBuffer* cut = nullptr;
  // Dropping three bytes leaves the start intact, so only a check of the data against its length
  // can reject it.
  D3DXCreateBuffer(compressed->GetBufferSize() - 3, &cut);
  std::memcpy(cut->GetBufferPointer(), compressed->GetBufferPointer(), cut->GetBufferSize());
  ID3DXCompressedAnimationSet* broken = nullptr;
  EXPECT_EQ(D3DXCreateCompressedAnimationSet("x", 10.0, D3DXPLAY_LOOP, cut, 0, nullptr, &broken), D3DXERR_INVALIDDATA);
  EXPECT_EQ(broken, nullptr);
  cut->Release();
  again->Release();
  copy->Release();
  compressed->Release();
  set->Release();
}

// Keeps the track and the number behind each callback's datum, in the order of the calls. Every
// callback key played through it must point to a live int, since the datum is read without a
// check.
class Recorder final : public ID3DXAnimationCallbackHandler {
 public:
  HRESULT HandleCallback(UINT track, LPVOID datum) override {
    calls.push_back({track, *static_cast<int*>(datum)});
    return S_OK;
  }
  std::vector<std::pair<UINT, int>> calls;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limits are one output, four sets, two tracks and eight events. Tests below rely on them:
    // track indices stay at 0 and 1, and the ninth event must fail.
    ASSERT_EQ(D3DXCreateAnimationController(1, 4, 2, 8, &controller_), D3D_OK);
    D3DXMatrixIdentity(&arm_);
    // Only a matrix is registered, so the controller writes arm_ through this pointer. That is why
    // arm_ is a member and outlives the controller released in TearDown.
    ASSERT_EQ(controller_->RegisterAnimationOutput("Arm", &arm_, nullptr, nullptr, nullptr), D3D_OK);
  }
  void TearDown() override { controller_->Release(); }

  ID3DXAnimationController* controller_ = nullptr;
  D3DXMATRIX arm_;
};

TEST_F(ControllerTest, EnabledTracksAreBlendedByWeight) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP);
  controller_->RegisterAnimationSet(set);
  controller_->SetTrackAnimationSet(0, set);
  controller_->SetTrackAnimationSet(1, set);
  controller_->SetTrackEnable(0, TRUE);
  controller_->SetTrackEnable(1, TRUE);
  controller_->SetTrackPosition(1, 0.5);
  controller_->SetTrackWeight(0, 1.0f);
  controller_->SetTrackWeight(1, 3.0f);
  // Speed zero keeps track 1 at 0.5 while the controller's time moves on, so only track 0
  // advances.
  controller_->SetTrackSpeed(1, 0.0f);
  ASSERT_EQ(controller_->AdvanceTime(0.1, nullptr), D3D_OK);
  // Track 0 at 0.1 s (x = 1), track 1 held at 0.5 s (x = 5): (1 + 3 x 5) / 4.
  EXPECT_NEAR(arm_._41, 4.0f, 1e-5f);
  EXPECT_DOUBLE_EQ(controller_->GetTime(), 0.1);
  set->Release();
}

TEST_F(ControllerTest, KeyedWeightsMoveLinearlyAndKeyedSwitchesHappenOnTime) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP);
  controller_->SetTrackAnimationSet(0, set);
  controller_->SetTrackEnable(0, TRUE);
  // The weight starts at 1 and falls to 0 over one second, so 0.75 is left after a quarter. Key
  // functions return an event handle, with zero meaning failure.
  EXPECT_NE(controller_->KeyTrackWeight(0, 0.0f, 0.0, 1.0, D3DXTRANSITION_LINEAR), 0u);
  EXPECT_NE(controller_->KeyTrackEnable(0, FALSE, 1.0), 0u);
  controller_->AdvanceTime(0.25, nullptr);
  D3DXTRACK_DESC desc{};
  controller_->GetTrackDesc(0, &desc);
  EXPECT_NEAR(desc.Weight, 0.75f, 1e-6f);
  EXPECT_TRUE(desc.Enable);
  controller_->AdvanceTime(0.75, nullptr);
  controller_->GetTrackDesc(0, &desc);
  EXPECT_EQ(desc.Weight, 0.0f);
  EXPECT_FALSE(desc.Enable);
  // Clears the track's events so that all eight places are free for the loop below. Its events
  // start at 5.0, still ahead of the controller's time of 1.0, so none of them ends and frees a
  // place.
  EXPECT_EQ(controller_->UnkeyAllTrackEvents(0), D3D_OK);
  for (int i = 0; i < 8; ++i) EXPECT_NE(controller_->KeyTrackSpeed(0, 1.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR), 0u);
  EXPECT_EQ(controller_->KeyTrackSpeed(0, 1.0f, 5.0, 1.0, D3DXTRANSITION_LINEAR), 0u);  // the event table is full
  set->Release();
}

TEST_F(ControllerTest, CallbackKeysFireOnceEachAlsoAcrossALoop) {
  int first = 1, second = 2;
  // At 10 ticks a second the keys lie at 0.2 s and 0.9 s.
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP, {{2.0f, &first}, {9.0f, &second}});
  controller_->SetTrackAnimationSet(1, set);
  controller_->SetTrackEnable(1, TRUE);
  Recorder recorder;
  controller_->AdvanceTime(0.5, &recorder);
  controller_->AdvanceTime(0.8, &recorder);  // to 1.3 s: passes 0.9 and, in the second loop, 1.2
  // From 1.3 s to 1.35 s no key is passed, so this step must add no call; a key fired twice would
  // show here.
  controller_->AdvanceTime(0.05, &recorder);
  EXPECT_EQ(recorder.calls, (std::vector<std::pair<UINT, int>>{{1, 1}, {1, 2}, {1, 1}}));
  LPVOID found = nullptr;
  double at = 0.0;
  // Searches forward from 0.3 s, past the key at 0.2 s, and reports the time found in seconds.
  EXPECT_EQ(set->GetCallback(0.3, 0, &at, &found), D3D_OK);
  EXPECT_EQ(found, &second);
  EXPECT_NEAR(at, 0.9, 1e-6);
  set->Release();
}

TEST_F(ControllerTest, SetsKeepTheirOrderAndUnregisteringEmptiesTheirTracks) {
  ID3DXKeyframedAnimationSet* sets[3];
  for (auto*& set : sets) {
    set = ArmSet(D3DXPLAY_LOOP);
    ASSERT_EQ(controller_->RegisterAnimationSet(set), D3D_OK);
  }
  // The same set cannot be registered twice; the refusal must leave the order as it was.
  EXPECT_EQ(controller_->RegisterAnimationSet(sets[0]), D3DERR_INVALIDCALL);
  controller_->SetTrackAnimationSet(0, sets[1]);
  // Removing the middle set moves sets[2] down to index 1, and registering it again appends it at
  // index 2. Its old track stays empty all the same, so the lookup on track 0 fails below.
  ASSERT_EQ(controller_->UnregisterAnimationSet(sets[1]), D3D_OK);
  ASSERT_EQ(controller_->RegisterAnimationSet(sets[1]), D3D_OK);
  ID3DXAnimationSet* at = nullptr;
  controller_->GetAnimationSet(1, &at);
  EXPECT_EQ(at, sets[2]);
  // GetAnimationSet hands out a reference of its own, which has to be released before the pointer
  // is used again.
  at->Release();
  controller_->GetAnimationSet(2, &at);
  EXPECT_EQ(at, sets[1]);
  at->Release();
  ID3DXAnimationSet* on_track = nullptr;
  EXPECT_EQ(controller_->GetTrackAnimationSet(0, &on_track), D3DERR_INVALIDCALL);
  for (auto* set : sets) set->Release();
}

TEST_F(ControllerTest, AClonePlaysOnItsOwnTracksAndOutputs) {
  ID3DXKeyframedAnimationSet* const set = ArmSet(D3DXPLAY_LOOP);
  controller_->RegisterAnimationSet(set);
  controller_->SetTrackAnimationSet(0, set);
  controller_->SetTrackEnable(0, TRUE);
  ID3DXAnimationController* clone = nullptr;
  ASSERT_EQ(controller_->CloneAnimationController(1, 4, 2, 8, &clone), D3D_OK);
  D3DXMATRIX other;
  D3DXMatrixIdentity(&other);
  // The clone already has the set on its enabled track, but it needs its own matrix for "Arm".
  clone->RegisterAnimationOutput("Arm", &other, nullptr, nullptr, nullptr);
  clone->SetTrackPosition(0, 0.5);
  // Advancing by zero moves no time but still writes the pose, here x = 5 for the position just
  // set. The original then goes to 0.2 s and x = 2, so a shared position or matrix would spoil one
  // of the two results.
  clone->AdvanceTime(0.0, nullptr);
  controller_->AdvanceTime(0.2, nullptr);
  EXPECT_NEAR(other._41, 5.0f, 1e-5f);
  EXPECT_NEAR(arm_._41, 2.0f, 1e-5f);
  EXPECT_EQ(clone->GetNumAnimationSets(), 1u);
  clone->Release();
  set->Release();
}

class AnimationLoadTest : public D3DDeviceTest {};

TEST_F(AnimationLoadTest, TheLoaderPlaysTheFirstSetOnTheNamedFrames) {
  const std::string text = xfile_test::ReadFixture("skinned_strip.x");
  xfile_test::CountingAllocator allocator;
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* controller = nullptr;
  ASSERT_EQ(D3DXLoadMeshHierarchyFromXInMemory(text.data(), static_cast<DWORD>(text.size()), D3DXMESH_SYSTEMMEM,
                                               device_, &allocator, nullptr, &root, &controller),
            D3D_OK);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetNumAnimationSets(), 2u);
  EXPECT_EQ(controller->GetMaxNumTracks(), 2u);
  ID3DXAnimationSet* bend = nullptr;
  controller->GetAnimationSetByName("Bend", &bend);
  ASSERT_NE(bend, nullptr);
  EXPECT_DOUBLE_EQ(bend->GetPeriod(), 1.0);
  ID3DXKeyframedAnimationSet* keyframed = nullptr;
  // The keyframe queries are not on the base interface, so the set is asked for the derived one.
  // This adds a second reference, and both are released.
  ASSERT_EQ(bend->QueryInterface(IID_ID3DXKeyframedAnimationSet, reinterpret_cast<void**>(&keyframed)), S_OK);
  EXPECT_EQ(keyframed->GetSourceTicksPerSecond(), 30.0);
  EXPECT_EQ(keyframed->GetNumRotationKeys(0), 3u);
  keyframed->Release();
  bend->Release();
  // The test puts no set on a track and enables none, so the pose depends on the state in which
  // the loader left the controller.
  controller->AdvanceTime(0.5, nullptr);
  D3DXMATRIX expected, move;
  D3DXMatrixRotationZ(&expected, D3DX_PI / 4);
  // Direct3D matrices act on row vectors, so this order turns first and then moves by 2 along x.
  // Swapping the factors would swing the offset round as well.
  D3DXMatrixMultiply(&expected, &expected, D3DXMatrixTranslation(&move, 2, 0, 0));
  EXPECT_TRUE(test_support::Near(D3DXFrameFind(root, "Bone1")->TransformationMatrix, expected, 1e-5f));
  // The controller goes before the frames because its outputs point at their matrices. The frames
  // are then destroyed through the allocator that created them.
  controller->Release();
  D3DXFrameDestroy(root, &allocator);
}

}  // namespace
