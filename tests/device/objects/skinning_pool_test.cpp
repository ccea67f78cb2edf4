/*
 * Checks that skinning gives the same vertices whether it runs inside UpdateSkinning or on a pool
 * of worker threads. While SkinningBatchDepth is above 0 the call queues a job, and the first job
 * starts the pool; at 0 the call does the work itself. A queued job holds a reference to its
 * object, and WaitSkinning or ShutdownSkinningPool must return before the skinned vertices are
 * read. Batch depth, core count and pool are shared by the whole process, so the fixture resets
 * them around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/objects/object_fixture.h"
#include "device/objects/skinning_pool.h"
#include "support/test_names.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using tovrane::D3DMesh;
using tovrane::D3DObject;

struct PoolSizeCase {
  std::uint32_t cores;
  std::size_t workers;
};

class SkinningPoolSizeTest : public ::testing::TestWithParam<PoolSizeCase> {};

// One core is left out of the count and the rest is held between 2 and 8: 4 cores give 3 workers,
// and 16 give 8 instead of 15. An input of 0 has to give 2, although 0 - 1 wraps to a huge number
// in an unsigned type.
TEST_P(SkinningPoolSizeTest, IsOneLessThanTheCoresBetweenTwoAndEight) {
  EXPECT_EQ(tovrane::SkinningPoolSizeFor(GetParam().cores), GetParam().workers);
}

INSTANTIATE_TEST_SUITE_P(Cores, SkinningPoolSizeTest,
                         ::testing::Values(PoolSizeCase{0, 2}, PoolSizeCase{1, 2}, PoolSizeCase{2, 2},
                                           PoolSizeCase{3, 2}, PoolSizeCase{4, 3}, PoolSizeCase{9, 8},
                                           PoolSizeCase{16, 8}),
                         [](const auto& info) { return std::to_string(info.param.cores) + "_cores"; });

class SkinningTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The core count is fixed before any job is queued, so a pool started by a test has 4 - 1 = 3
    // workers on any machine.
    tovrane::test::SetSkinningCoreCount(4);
  }
  void TearDown() override {
    // A test that stopped halfway may have left the depth above 0, which would make the next test
    // queue its jobs.
    tovrane::SkinningBatchDepth() = 0;
    ObjectTest::TearDown();  // the application's destruction ends the pool
    EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 0u);
    tovrane::test::SetSkinningCoreCount(0);
  }

  // The strip with Bone1 turned a quarter about z, its frame matrices brought up to date.
  D3DObject* BentStrip() {
    D3DObject* const object = Create(Model("strip.x", Fixture("skinned_strip.x")));
    D3DXFRAME* const bone1 = D3DXFrameFind(object->root, "Bone1");
    D3DXMATRIX turn, move;
    // With row vectors the turn applies first, about the bone's own origin, and the move then
    // carries it to the joint at (2, 0). In the opposite order the joint itself would swing away.
    D3DXMatrixMultiply(&bone1->TransformationMatrix, D3DXMatrixRotationZ(&turn, D3DX_PI / 2),
                       D3DXMatrixTranslation(&move, 2, 0, 0));
    // The matrix was written directly, so the flag is needed for Update to compute the combined
    // matrices again.
    object->flags |= tovrane::D3DObjectFramesChanged;
    object->Update(0.0);
    return object;
  }

  // x and y of the drawn (skinned) vertex `v` of the object's container.
  static D3DXVECTOR3 Skinned(D3DObject* object, DWORD v) {
    ID3DXMesh* const mesh = FirstContainer(object)->mesh();
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
    D3DXVECTOR3 position;
    // Relies on the position being the first element of the vertex, three floats or 12 bytes.
    std::memcpy(&position, data + v * mesh->GetNumBytesPerVertex(), 12);
    mesh->UnlockVertexBuffer();
    return position;
  }
};

TEST_F(SkinningTest, OutsideABatchSkinningHappensAtOnceWithoutAPool) {
  D3DObject* const object = BentStrip();
  ASSERT_EQ(object->UpdateSkinning(FirstContainer(object)), S_OK);
  EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 0u);
  EXPECT_FALSE(tovrane::SkinningPending());
  // Vertex 9 (4, 0.5) belongs to Bone1 alone: turned about (2, 0) it goes to (1.5, 2).
  EXPECT_NEAR(Skinned(object, 9).x, 1.5f, 1e-5f);
  // Seen from the joint, the vertex is at (2, 0.5). The quarter turn makes that (-0.5, 2), and
  // adding (2, 0) gives the expected point.
  EXPECT_NEAR(Skinned(object, 9).y, 2.0f, 1e-5f);
  EXPECT_EQ(object->UpdateSkinning(nullptr), 0);
  object->Release();
}

// Waiting must not start a pool only to find that it has nothing to do.
TEST_F(SkinningTest, WaitingWithoutAPoolReturnsAtOnce) {
  D3DObject::WaitSkinning();
  EXPECT_FALSE(tovrane::SkinningPending());
  EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 0u);
}

TEST_F(SkinningTest, QueuedJobsAreSkinnedByThePoolAndAContainerWaitsOnlyOnce) {
  D3DObject* const object = BentStrip();
  D3DMesh* const container = FirstContainer(object);
  tovrane::SkinningBatchDepth() = 1;
  tovrane::test::EnterSkinningLock();  // no worker takes a job before both are queued
  // Queueing returns 0 straight away. The second call finds the container already waiting and adds
  // neither a job nor a reference, as the queue length of 1 below shows.
  EXPECT_EQ(object->UpdateSkinning(container), 0);
  EXPECT_EQ(object->UpdateSkinning(container), 0);
  EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 3u);  // four cores
  EXPECT_EQ(tovrane::test::SkinningQueueLength(), 1u);
  EXPECT_EQ(object->reference_count.load(), 2u);  // one job holds one reference
  // The lock has to be given back before the wait, or the workers could never take the job and the
  // wait would not end.
  tovrane::test::LeaveSkinningLock();
  tovrane::SkinningBatchDepth() = 0;
  D3DObject::WaitSkinning();
  EXPECT_FALSE(tovrane::SkinningPending());
  EXPECT_EQ(tovrane::test::SkinningQueueLength(), 0u);
  // The job's reference is gone by the time the wait returns, leaving the test's own.
  EXPECT_EQ(object->reference_count.load(), 1u);
  EXPECT_NEAR(Skinned(object, 9).y, 2.0f, 1e-5f);
  object->Release();
}

// No lock is held, so the worker may finish before or after the Release. Either way, whichever
// reference goes last destroys the object, and the wait makes sure that this has happened before
// the flag is read.
TEST_F(SkinningTest, AnObjectReleasedWhileItsJobWaitsGoesWhenTheJobIsDone) {
  D3DObject* const object = BentStrip();
  bool destroyed = false;
  object->destroy_callback = [](D3DObject*, void* user) { *static_cast<bool*>(user) = true; };
  object->destroy_user = &destroyed;
  tovrane::SkinningBatchDepth() = 1;
  object->UpdateSkinning(FirstContainer(object));
  object->Release();
  tovrane::SkinningBatchDepth() = 0;
  D3DObject::WaitSkinning();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(tovrane::ObjectList().empty());
}

// Shutdown has to work off the queue before it joins the workers. Otherwise the released object,
// which only its job keeps alive, would never be destroyed, and the other one would keep a second
// reference.
TEST_F(SkinningTest, TheShutdownFinishesTheJobsJoinsTheWorkersAndANewJobStartsAFreshPool) {
  D3DObject* const object = BentStrip();
  D3DObject* const released = BentStrip();
  bool destroyed = false;
  released->destroy_callback = [](D3DObject*, void* user) { *static_cast<bool*>(user) = true; };
  released->destroy_user = &destroyed;
  tovrane::SkinningBatchDepth() = 1;
  tovrane::test::EnterSkinningLock();  // no worker takes a job before the release
  object->UpdateSkinning(FirstContainer(object));
  released->UpdateSkinning(FirstContainer(released));
  released->Release();
  tovrane::test::LeaveSkinningLock();
  tovrane::ShutdownSkinningPool();
  EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 0u);
  EXPECT_EQ(tovrane::test::SkinningQueueLength(), 0u);
  EXPECT_FALSE(tovrane::SkinningPending());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(object->reference_count.load(), 1u);
  EXPECT_NEAR(Skinned(object, 9).y, 2.0f, 1e-5f);
  // The batch depth is still 1, so this call queues a job again and has to start new workers.
  object->UpdateSkinning(FirstContainer(object));
  EXPECT_EQ(tovrane::test::SkinningWorkerCount(), 3u);
  D3DObject::WaitSkinning();
  object->Release();
}

// Twelve jobs for three workers make sure that some have to wait in the queue.
TEST_F(SkinningTest, ManyObjectsSkinnedByThePoolMatchSkinningAtOnce) {
  std::vector<D3DObject*> objects;
  for (int i = 0; i < 12; ++i) objects.push_back(BentStrip());
  tovrane::SkinningBatchDepth() = 1;
  for (D3DObject* const object : objects) object->UpdateSkinning(FirstContainer(object));
  tovrane::SkinningBatchDepth() = 0;
  D3DObject::WaitSkinning();
  // The depth is back at 0, so the reference is skinned directly by the call. Both ways do the
  // same arithmetic, which is why the ten vertices are compared for exact equality.
  D3DObject* const reference = BentStrip();
  reference->UpdateSkinning(FirstContainer(reference));
  for (D3DObject* const object : objects) {
    for (DWORD v = 0; v < 10; ++v) EXPECT_EQ(Skinned(object, v), Skinned(reference, v)) << v;
    object->Release();
  }
  reference->Release();
}

}  // namespace
