// The save snapshot on the software device: short transitions hold it back, a marked wait makes a
// frame not due, queued slots get their thumbnail at the next quiet moment, the size classes and
// formats of the target, the letterboxed back buffer, the two commands and the frame loop's take.
#include "script/scene/draw/save_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/sprite/sprite_fixture.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "platform/d3d9/forced_failures.h"
#include "script/save/scene_calls.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/scene/objects/tween_item.h"
#include "script/story_frame_services.h"
#include "support/app_device.h"

namespace save_snapshot_test {

using namespace tovrane::script;

namespace {

// What the recording doubles saw: "delete N" and "save N <caption> <texture?> <small?>".
std::vector<std::string>& Calls() {
  // A function-local static because the recording lambdas capture nothing and can reach the list
  // just through this function; SetUp empties it for each test.
  static std::vector<std::string> calls;
  return calls;
}

// Runs the snapshot code on a real 1280 x 720 device but replaces saving and removing thumbnails
// with recorders, so a test can check the order of the calls and their arguments. The tests change
// the scene state or the object list, call the update or capture functions by hand, and then read
// save_snapshot().
class SaveSnapshotTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    Screen(1280, 720, {0, 0, 1280, 720});
    test::ResetSceneState();
    test::ResetSceneObjects();
    test::ResetSaveSnapshot();
    Calls().clear();
    snapshot_thumbnail_calls().save = [](int slot, tovrane::D3DTexture* texture, const char16_t* caption, bool small) {
      // The caption is narrowed character by character, which is enough for the ASCII captions
      // used here; an empty one leaves two spaces in a row.
      Calls().push_back("save " + std::to_string(slot) + " " + std::string(caption, caption + std::char_traits<char16_t>::length(caption)) +
                        (texture ? " texture" : " none") + (small ? " small" : ""));
      // 0 counts as success to write_snapshot_thumbnail; a call without a texture gets 2.
      return texture ? 0 : 2;
    };
    snapshot_thumbnail_calls().remove = [](int slot) {
      Calls().push_back("delete " + std::to_string(slot));
      return true;
    };
  }
  void TearDown() override {
    test::ResetSaveSnapshot();
    test::ResetSceneObjects();
    test::ResetSceneState();
    SpriteTest::TearDown();
  }
  static void Screen(const UINT width, const UINT height, const RECT view) {
    ASSERT_NE(test_support::ReopenAppDevice({.width = width, .height = height, .depth = D3DFMT_UNKNOWN}), nullptr);
    // Set after the device is reopened, so that the view belongs to the new back buffer size.
    tovrane::GetD3DApplication()->view_rect = view;
  }
  // A layer holding one fade item of `seconds`.
  static CLayer& Layer(const double seconds, const bool free) {
    auto* layer = new CLayer();
    layer->tweens.push_back(tween_make_float(0, 0, seconds, 0.0f, 1.0f));
    SceneObject entry = scene_object_entry_make(OBJECT_KIND_LAYER, u"fade", layer, 0);
    entry.free_for_snapshot = free;
    scene_object_list().push_back(std::move(entry));
    // The entry holds a pointer to this heap object, so the reference stays good when the list
    // grows and moves its entries.
    return *layer;
  }
  static StorySceneState& S() { return scene_state(); }
  // The snapshot's surface description.
  static D3DSURFACE_DESC SnapshotDesc() {
    // Zeroed first: without a snapshot the description reads as 0 x 0.
    D3DSURFACE_DESC desc{};
    const auto& snap = save_snapshot().snapshot;
    if (snap && snap->Plain()) snap->Plain()->GetLevelDesc(0, &desc);
    return desc;
  }
  // The snapshot's 16-bit pixels (read back through a system-memory copy).
  static std::vector<std::uint32_t> SnapshotPixels() {
    std::vector<std::uint32_t> pixels;
    IDirect3DSurface9 *surface = nullptr, *copy = nullptr;
    const D3DSURFACE_DESC desc = SnapshotDesc();
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    // Without a snapshot the result is an empty vector, which the size check in the calling test
    // catches.
    if (!save_snapshot().snapshot || FAILED(save_snapshot().snapshot->Plain()->GetSurfaceLevel(0, &surface)))
      return pixels;
    // A render target in the default pool can't be locked directly. GetRenderTargetData copies it
    // into system memory and demands the same size and format, hence the values from desc.
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(surface, copy))) {
      D3DLOCKED_RECT locked{};
      copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by Pitch, which may be larger than the width times two bytes. Reading
        // 16-bit values fits the 16-bit formats alone.
        const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) pixels.push_back(row[x]);
      }
      copy->UnlockRect();
    }
    // The copy is null when its creation failed.
    if (copy) copy->Release();
    surface->Release();
    return pixels;
  }
  // The back buffer: red above y = 360 of the view, blue below (offset by the view's top).
  static void PaintBackBuffer(const LONG top) {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // Green goes over everything first, so bars outside the view would show up in the snapshot.
    // With top = 40 on an 800-line buffer, rows 0 to 39 and 760 to 799 stay green; with top = 0 on
    // 720 lines none do.
    device->ColorFill(back, nullptr, 0xFF00FF00u);
    const RECT upper{0, top, 1280, top + 360}, lower{0, top + 360, 1280, top + 720};
    device->ColorFill(back, &upper, 0xFFFF0000u);
    device->ColorFill(back, &lower, 0xFF0000FFu);
    back->Release();
  }
};

TEST_F(SaveSnapshotTest, AOneSecondFadeHoldsTheSnapshotUntilItsItemsAreGone) {
  CLayer& layer = Layer(1.0, false);
  update_snapshot_state();
  EXPECT_EQ(save_snapshot().quiet, 0);
  EXPECT_EQ(S().snapshot_wanted, 0);
  // Emptying the tweens stands for the end of the fade; the layer itself stays in the list.
  layer.tweens.clear();
  update_snapshot_state();
  EXPECT_EQ(save_snapshot().quiet, 1);
  EXPECT_EQ(save_snapshot().due, 1);
  EXPECT_EQ(S().snapshot_wanted, 1);
}

TEST_F(SaveSnapshotTest, AFourSecondFadeAndAFreeObjectDoNotHoldIt) {
  // Neither layer may hold the snapshot: the first because its item is long, the second because it
  // is marked free, though its 1 s item would hold it otherwise.
  Layer(4.0, false);
  Layer(1.0, true);
  update_snapshot_state();
  EXPECT_EQ(save_snapshot().due, 1);
  EXPECT_EQ(S().snapshot_wanted, 1);
}

TEST_F(SaveSnapshotTest, AMarkedWaitMakesThatFrameNotDue) {
  S().snapshot_wait_marker = 1;
  update_snapshot_state();
  EXPECT_EQ(save_snapshot().due, 0);
  EXPECT_EQ(S().snapshot_wanted, 0);
  // One update uses the marker up, so the second update is due again without any other change.
  EXPECT_EQ(S().snapshot_wait_marker, 0);
  update_snapshot_state();
  EXPECT_EQ(save_snapshot().due, 1);
}

TEST_F(SaveSnapshotTest, ASlotQueuedDuringATransitionGetsTheNextQuietSnapshotOldOneDeletedFirst) {
  CLayer& layer = Layer(0.5, false);
  queue_pending_thumbnail(101);
  queue_pending_thumbnail(102);
  update_snapshot_state();
  EXPECT_EQ(S().snapshot_wanted, 0);
  // The text is set after the slots were queued: the caption comes from the moment of the capture,
  // not of the queueing.
  S().page_text = u"harbour";
  layer.tweens.clear();
  update_snapshot_state();
  ASSERT_TRUE(SaveThumbnailRequested());
  CaptureSaveThumbnail();
  // The slot queued last is served first, and each slot's old thumbnail is removed before the new
  // one is saved.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"delete 102", "save 102 harbour texture", "delete 101",
                                               "save 101 harbour texture"}));
  EXPECT_TRUE(save_snapshot().pending_slots.empty());
  EXPECT_FALSE(SaveThumbnailRequested());
  EXPECT_TRUE(S().page_text_reset);
}

TEST_F(SaveSnapshotTest, MosaicMakesA32By18TargetAndSwitchingBackANew256By144One) {
  S().flags.ThumbnailMosaic = 1;
  ASSERT_TRUE(capture_snapshot());
  EXPECT_EQ(SnapshotDesc().Width, 32u);
  EXPECT_EQ(SnapshotDesc().Height, 18u);
  EXPECT_TRUE(save_snapshot().small);
  // The target from the mosaic capture has the wrong size now, so the next capture has to make
  // another one.
  S().flags.ThumbnailMosaic = 0;
  ASSERT_TRUE(capture_snapshot());
  EXPECT_EQ(SnapshotDesc().Width, 256u);
  EXPECT_EQ(SnapshotDesc().Height, 144u);
  EXPECT_EQ(SnapshotDesc().Format, D3DFMT_X1R5G5B5);
  EXPECT_FALSE(save_snapshot().small);
  EXPECT_TRUE(write_snapshot_thumbnail(3));
  // The two spaces mark an empty caption, since no page text was set.
  EXPECT_EQ(Calls().back(), "save 3  texture");
}

TEST_F(SaveSnapshotTest, ALetterboxedBackBufferGivesTheSamePixelsAsTheBareScreen) {
  PaintBackBuffer(0);
  ASSERT_TRUE(capture_snapshot());
  const std::vector<std::uint32_t> bare = SnapshotPixels();
  ASSERT_EQ(bare.size(), 256u * 144u);
  // If both ends had the same colour, the comparison further down would prove little.
  EXPECT_NE(bare.front(), bare.back());
  // Drops the snapshot and its target before the device they were made on is reopened.
  test::ResetSaveSnapshot();
  // The view is 720 lines high again (760 - 40), so the same picture is scaled down and just its
  // offset differs.
  Screen(1280, 800, {0, 40, 1280, 760});
  PaintBackBuffer(40);
  ASSERT_TRUE(capture_snapshot());
  EXPECT_EQ(SnapshotPixels(), bare);
}

TEST_F(SaveSnapshotTest, WithoutX1R5G5B5TheTargetTakesTheDefaultFormat) {
  platform::test::SetFormatUnsupported(D3DFMT_X1R5G5B5, true);
  ASSERT_TRUE(capture_snapshot());
  EXPECT_NE(SnapshotDesc().Format, D3DFMT_X1R5G5B5);
  EXPECT_EQ(SnapshotDesc().Width, 256u);
}

TEST_F(SaveSnapshotTest, AFailingStretchLeavesNoSnapshot) {
  // A first capture that works leaves a snapshot, so the test shows that the failed one removes it
  // and does not keep the old picture.
  ASSERT_TRUE(capture_snapshot());
  platform::test::FailStretchRect(true);
  EXPECT_FALSE(capture_snapshot());
  EXPECT_FALSE(save_snapshot().snapshot);
  EXPECT_FALSE(write_snapshot_thumbnail(4));
  // The switch is global to the Direct3D layer and would fail later tests if left on.
  platform::test::FailStretchRect(false);
}

TEST_F(SaveSnapshotTest, ForcedSnapshotForSaveIgnoresTheClosedGateAndRestoresTheFlag) {
  S().flags.DisableSavePoint = 1;
  S().snapshot_gate = 0;
  S().page_text = u"quay";
  snapshot_for_save(true);
  EXPECT_TRUE(save_snapshot().snapshot);
  EXPECT_EQ(save_snapshot().caption, u"quay");
  // The switch is back at 1 after the call, and no request stays open, because the snapshot was
  // taken at once.
  EXPECT_EQ(S().flags.DisableSavePoint, 1);
  EXPECT_EQ(S().snapshot_wanted, 0);
}

TEST_F(SaveSnapshotTest, AnUnforcedRequestWithTheGateClosedAndSavePointsOffWantsNothing) {
  S().flags.DisableSavePoint = 1;
  S().snapshot_gate = 0;
  request_snapshot_for_save(false);
  EXPECT_EQ(S().snapshot_wanted, 0);
  snapshot_for_save(false);
  EXPECT_FALSE(save_snapshot().snapshot);
  // Forcing sets the request in spite of the switch and opens the gate as well.
  request_snapshot_for_save(true);
  EXPECT_EQ(S().snapshot_wanted, 1);
  EXPECT_EQ(S().snapshot_gate, 1);
}

TEST_F(SaveSnapshotTest, TheStoryResetReleasesEverything) {
  queue_pending_thumbnail(100);
  // The mosaic sets the small flag, so its return to false shows that the release resets it too.
  S().flags.ThumbnailMosaic = 1;
  ASSERT_TRUE(capture_snapshot());
  release_save_snapshot();
  EXPECT_FALSE(save_snapshot().snapshot);
  EXPECT_FALSE(save_snapshot().target);
  EXPECT_FALSE(save_snapshot().small);
  EXPECT_TRUE(save_snapshot().pending_slots.empty());
}

}  // namespace

}  // namespace save_snapshot_test
