// The transform and viewport scopes: each sets and restores only when its read succeeded, and
// the view and projection scopes keep the application record's cached copies in step.
#include <gtest/gtest.h>

#include <cstring>

#include "core/core_device_fixture.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/world_matrix.h"

namespace {

// Each x gives three different offsets, so matrices made from different x values differ in three
// elements and a partly written matrix doesn't pass for a whole one.
D3DXMATRIX RestorerTranslation(const float x) {
  D3DXMATRIX matrix;
  D3DXMatrixTranslation(&matrix, x, 2.0f * x, 3.0f * x);
  return matrix;
}

// Comparing bytes is enough because the matrices are only stored and read back, not recomputed, so
// no rounding comes in.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class RestorerTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
  }
  D3DMATRIX DeviceTransform(const D3DTRANSFORMSTATETYPE type) const {
    D3DMATRIX matrix{};
    // Clears the armed read failures so that this check can read the device. It also ends the
    // failure for the rest of the test, so a scope that is to meet it must be constructed before
    // the first call here.
    platform::test::ResetDirect3DControls();
    Device()->GetTransform(type, &matrix);
    return matrix;
  }
  static D3DVIEWPORT9 Viewport(const DWORD x) { return D3DVIEWPORT9{x, 1, 20, 10, 0.0f, 1.0f}; }
  static void SetViewport(const DWORD x) {
    const D3DVIEWPORT9 viewport = Viewport(x);
    tovrane::D3D_SetViewport(&viewport);
  }
  // Goes through D3D_SetTransform and not straight to the device, so that the application record's
  // cached view or projection starts out equal to the device's.
  static void SetTransform(const D3DTRANSFORMSTATETYPE type, const float x) {
    const D3DXMATRIX matrix = RestorerTranslation(x);
    tovrane::D3D_SetTransform(type, &matrix);
  }
  D3DVIEWPORT9 DeviceViewport() const {
    D3DVIEWPORT9 viewport{};
    platform::test::ResetDirect3DControls();
    Device()->GetViewport(&viewport);
    return viewport;
  }
};

TEST_F(RestorerTest, AWorldScopeWhoseReadFailsNeitherSetsNorRestores) {
  tovrane::set_world_transform(RestorerTranslation(1.0f));
  // Must be armed before the scope is made, because the scope reads the old matrix in its
  // constructor.
  platform::test::FailTransformGet(D3DTS_WORLD);
  {
    const tovrane::scoped_world_matrix_t scope(RestorerTranslation(5.0f));
    EXPECT_TRUE(SameMatrix(DeviceTransform(D3DTS_WORLD), RestorerTranslation(1.0f))) << "not set";
    // A third value tells the outcomes apart at the end: 1 would mean the scope restored, 5 that
    // it set its own matrix, and 7 that it left the drawer's change alone.
    tovrane::set_world_transform(RestorerTranslation(7.0f));  // a drawer's own change
  }
  EXPECT_TRUE(SameMatrix(DeviceTransform(D3DTS_WORLD), RestorerTranslation(7.0f))) << "not restored";
}

TEST_F(RestorerTest, AViewportScopeSetsAndRestoresWhatItRead) {
  SetViewport(3);
  {
    const tovrane::graphic::scoped_viewport_t scope(Viewport(9));
    EXPECT_EQ(DeviceViewport().X, 9u);
    // The record's viewport has to follow the device's in both directions, on entry and on exit.
    EXPECT_EQ(App().viewport.X, 9u);
  }
  EXPECT_EQ(DeviceViewport().X, 3u);
  EXPECT_EQ(App().viewport.X, 3u);
}

TEST_F(RestorerTest, AViewportScopeWhoseReadFailsNeitherSetsNorRestores) {
  SetViewport(3);
  platform::test::FailViewportGet();
  {
    const tovrane::graphic::scoped_viewport_t scope(Viewport(9));
    EXPECT_EQ(DeviceViewport().X, 3u) << "not set";
    // The scope has no saved viewport to put back, so this value must outlive it.
    SetViewport(6);
  }
  EXPECT_EQ(DeviceViewport().X, 6u) << "not restored";
}

TEST_F(RestorerTest, ViewAndProjectionScopesPutBackTheCachedCopies) {
  for (const D3DTRANSFORMSTATETYPE type : {D3DTS_VIEW, D3DTS_PROJECTION}) {
    D3DXMATRIX& cached = type == D3DTS_VIEW ? App().view : App().projection;
    SetTransform(type, 1.0f);
    {
      const tovrane::scoped_cached_transform_t scope(type, RestorerTranslation(4.0f));
      EXPECT_TRUE(SameMatrix(DeviceTransform(type), RestorerTranslation(4.0f)));
      EXPECT_TRUE(SameMatrix(cached, RestorerTranslation(4.0f)));
      // Device and cache now disagree, 4 against 8. The exit must write the saved matrix to both,
      // and may not take a cached copy that differs from its own as a reason to skip.
      cached = RestorerTranslation(8.0f);  // a drawer that wrote only the cached copy
    }
    EXPECT_TRUE(SameMatrix(DeviceTransform(type), RestorerTranslation(1.0f))) << type;
    EXPECT_TRUE(SameMatrix(cached, RestorerTranslation(1.0f))) << type;
  }
}

TEST_F(RestorerTest, ViewAndProjectionScopesWhoseReadFailsLeaveBothCopies) {
  SetTransform(D3DTS_VIEW, 1.0f);
  // Only the view read fails; the projection scope below is made without a matrix and its read is
  // left working.
  platform::test::FailTransformGet(D3DTS_VIEW);
  {
    const tovrane::scoped_view_matrix_t view(RestorerTranslation(4.0f));
    const tovrane::scoped_projection_matrix_t projection;
    EXPECT_TRUE(SameMatrix(App().view, RestorerTranslation(1.0f))) << "not set";
    // Checked through the cache alone: a scope that restored without a successful read would
    // overwrite this 8.
    App().view = RestorerTranslation(8.0f);
  }
  EXPECT_TRUE(SameMatrix(App().view, RestorerTranslation(8.0f))) << "not restored";
}

}  // namespace
