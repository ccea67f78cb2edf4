// Scene objects: the entries' references, and a captured layer restored after a device reset.
#include "script/scene/objects/scene_objects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "device/d3d_app_fixture.h"

namespace {

using tovrane::D3DTexture;
using tovrane::script::CLayer;
using tovrane::script::restore_captures_after_reset;
using tovrane::script::scene_object_list;

// Fits the restore function to the reset callback's signature. Only the phase matters; the other
// two arguments are ignored.
void RestoreListener(const int phase, int, void*) { restore_captures_after_reset(phase); }

class SceneObjectsTest : public D3DAppTest {
 protected:
  // The device has to exist before the layers' textures can be created, and the listener is
  // registered just as a running scene needs it: every reset then reaches the listed layers.
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(64, 32);
    tovrane::D3DApplication::AddResetCallback(RestoreListener, nullptr);
  }
  // The listener goes first, so no reset can walk the list while it is taken apart. The entries
  // are then released one by one before the list is cleared, and all of that happens before the
  // base class tears the device down.
  void TearDown() override {
    tovrane::D3DApplication::RemoveResetCallback(RestoreListener, nullptr);
    for (auto& entry : scene_object_list()) tovrane::script::scene_model_entry_release(entry);
    scene_object_list().clear();
    D3DAppTest::TearDown();
  }

  // A layer listed in the scene with an empty texture (unless `textured` is false) and a
  // system-memory capture filled with `color`.
  CLayer* ListedLayerWithCapture(const D3DCOLOR color, const bool textured) {
    auto* layer = new CLayer();
    if (textured) {
      layer->texture = new D3DTexture();
      // Default-pool textures do not survive a device reset, while the system-memory capture below
      // does. That difference is what makes the capture usable as the source for the restore.
      EXPECT_EQ(layer->texture->Create(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
    }
    layer->capture = new D3DTexture();
    EXPECT_EQ(layer->capture->Create(8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM), S_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(layer->capture->Plain()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Rows are stepped by Pitch, which may be larger than 8 x 4 bytes, and each pixel takes 4
    // bytes.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &color, 4);
    layer->capture->Plain()->UnlockRect(0);
    // The entry takes the layer over and TearDown releases it, so the returned pointer is for
    // looking only.
    scene_object_list().push_back(tovrane::script::scene_object_entry_make(0, u"BG", layer, 0));
    return layer;
  }

  // The colour of the layer texture's pixel (3, 5).
  D3DCOLOR TexturePixel(const CLayer& layer) {
    // A default-pool texture cannot in general be locked, so its top level is first copied to a
    // system-memory surface that can be.
    IDirect3DSurface9 *level = nullptr, *copy = nullptr;
    EXPECT_EQ(layer.texture->Plain()->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(Device()->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    D3DCOLOR c = 0;
    // Row 5, then 3 pixels of 4 bytes each, gives pixel (3, 5).
    std::memcpy(&c, static_cast<BYTE*>(locked.pBits) + 5 * locked.Pitch + 3 * 4, 4);
    copy->UnlockRect();
    copy->Release();
    // GetSurfaceLevel added a reference. Keeping it would hold a default-pool surface and make a
    // following device reset fail.
    level->Release();
    return c;
  }
};

// The flag is set by hand so that its clearing is visible, and the colour is checked before the
// reset so that a match afterwards can only come from the capture.
TEST_F(SceneObjectsTest, ACapturedLayerGetsItsPictureBackAfterAReset) {
  CLayer* const layer = ListedLayerWithCapture(0xFF336699u, true);
  layer->capture_lost = 1;
  EXPECT_NE(TexturePixel(*layer), 0xFF336699u);
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(layer->capture_lost, 0);
  EXPECT_EQ(TexturePixel(*layer), 0xFF336699u);
}

// With no texture to copy into, the capture cannot be shown again, and the reset records that by
// setting the flag from 0 to 1.
TEST_F(SceneObjectsTest, ALayerWithoutATextureMarksItsCaptureLost) {
  CLayer* const layer = ListedLayerWithCapture(0xFF00FF00u, false);
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(layer->capture_lost, 1);
}

// Releasing an entry gives up one mask reference and clears the pointer and the name. The count
// goes from 2 to 1, so the mask is still valid for the check and the test's own Release ends it.
TEST_F(SceneObjectsTest, ReleasingAnEntryDropsItsEffectMaskAndName) {
  auto* mask = new D3DTexture();
  mask->reference_count = 2;  // the test keeps one
  auto entry = tovrane::script::scene_object_entry_make(0, u"FADE", nullptr, 199);
  entry.mask = mask;
  tovrane::script::scene_object_entry_release(entry);
  EXPECT_EQ(entry.mask, nullptr);
  EXPECT_TRUE(entry.name.empty());
  EXPECT_EQ(mask->reference_count, 1);
  mask->Release();
}

TEST_F(SceneObjectsTest, ALayerStartsWithItsDefaults) {
  auto* const layer = new CLayer();
  EXPECT_EQ(layer->scale_x, 1.0f);
  EXPECT_EQ(layer->scale_y, 1.0f);
  EXPECT_EQ(layer->base_scale, 1.0f);
  EXPECT_EQ(layer->timeline_frame, -1);
  EXPECT_EQ(layer->capture, nullptr);
  EXPECT_EQ(layer->placement, 0);
  // A result of 0 means this single call gave up the last reference, so a new layer starts with
  // exactly one.
  EXPECT_EQ(layer->Release(), 0);
}

}  // namespace
