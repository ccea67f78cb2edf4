// Page animations, pages and patches: the frame lists, starting an animation, pages
// preloaded and shown on a picture layer, patches with the position limit, and the marker file.
#include "script/scene/objects/page_animation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/kernel/strings.h"
#include "script/scene/objects/layer_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_hooks.h"
#include "script/state/scene_state.h"
#include "script/script_test_fixture.h"
#include "support/app_device.h"
#include "support/picture_files.h"
#include "tlib/files/file_names.h"

namespace page_animation_test {

using namespace tovrane::script;

namespace {

// A frame reduced to the fields the tests compare, so whole lists can be checked with one
// EXPECT_EQ. The wait bounds are left out and need checks of their own.
struct PageFrameView {
  std::int32_t kind;
  double duration;
  std::int32_t page;
  std::vector<std::string> names;
  bool operator==(const PageFrameView&) const = default;
};

// Parses the list into a fresh timeline and copies each frame in order, so neither a count nor an
// order mistake can hide.
std::vector<PageFrameView> PageFramesOf(const std::string& frame_list) {
  LayerTimeline frames;
  add_page_frames(frames, frame_list);
  std::vector<PageFrameView> views;
  // The page number counts only for kind 0. It is forced to 0 for waits and starts, so the
  // expected lists do not depend on what the parser leaves there.
  for (const PageFrame& f : frames) views.push_back({f.kind, f.duration, f.kind == 0 ? f.page : 0, f.names});
  return views;
}

// Traces one list through all three kinds. s50 sets 50 ms, so pages 0 to 3 last 0.05 s each.
// w1000-3000 becomes one wait with bounds of 1 and 3 s and a duration of 2.0 s, the middle of the
// two. The start frame keeps its own 0.1 s and does not take the s50 value.
TEST(PageFramesTest, PagesWaitsAndStartsFromOneFrameList) {
  const LayerTimeline expected_wait = [] {
    LayerTimeline frames;
    add_page_frames(frames, "s50p0-3w1000-3000a[idle,blink]");
    return frames;
  }();
  // Fatal on purpose: the next checks index frame 4, which a shorter list would not have.
  ASSERT_EQ(expected_wait.size(), 6u);
  EXPECT_DOUBLE_EQ(expected_wait[4].wait_min, 1.0);
  EXPECT_DOUBLE_EQ(expected_wait[4].wait_max, 3.0);
  EXPECT_EQ(PageFramesOf("s50p0-3w1000-3000a[idle,blink]"),
            (std::vector<PageFrameView>{{0, 0.05, 0, {}},
                                    {0, 0.05, 1, {}},
                                    {0, 0.05, 2, {}},
                                    {0, 0.05, 3, {}},
                                    {1, 2.0, 0, {}},
                                    {2, 0.1, 0, {"idle", "blink"}}}));
}

struct PageFrameListCase {
  const char* frame_list;
  std::vector<PageFrameView> frames;
};

class PageFrameListTest : public ::testing::TestWithParam<PageFrameListCase> {};

// Each list is parsed alone, so a speed set by one case cannot carry into the next. Pages without
// a speed before them last 0.1 s.
TEST_P(PageFrameListTest, GivesTheseFrames) { EXPECT_EQ(PageFramesOf(GetParam().frame_list), GetParam().frames); }

// The cases fix the parser's edges: a range may count down, equal ends give one frame, and a speed
// alone gives none. Capital letters work and stray characters are skipped. Neighbouring starts
// merge into one frame with all names, a missing closing bracket still yields the name, and a
// number too large for 32 bits stops at 2147483647.
INSTANTIATE_TEST_SUITE_P(
    FrameLists, PageFrameListTest,
    ::testing::Values(
        PageFrameListCase{"p5-2", {{0, 0.1, 5, {}}, {0, 0.1, 4, {}}, {0, 0.1, 3, {}}, {0, 0.1, 2, {}}}},
        PageFrameListCase{"p5-5", {{0, 0.1, 5, {}}}},
        PageFrameListCase{"s100", {}},
        PageFrameListCase{"S200 P1, x P2", {{0, 0.2, 1, {}}, {0, 0.2, 2, {}}}},
        PageFrameListCase{"w500", {{1, 0.5, 0, {}}}},
        PageFrameListCase{"a[x]A[y,z]", {{2, 0.1, 0, {"x", "y", "z"}}}},
        PageFrameListCase{"p1a[x", {{0, 0.1, 1, {}}, {2, 0.1, 0, {"x"}}}},
        PageFrameListCase{"p99999999999", {{0, 0.1, 2147483647, {}}}}));

// Two separate bounds apply. A single range is cut to kMostRangeFrames + 1 frames, because both
// ends count: starting at page 0, the last page is kMostRangeFrames. The second call adds to the
// same timeline, and the total then stops at kMostAnimationFrames however many ranges follow.
TEST(PageFramesTest, AHugeRangeIsCutAndLogged) {
  LayerTimeline frames;
  add_page_frames(frames, "p0-2147483647");
  EXPECT_EQ(static_cast<std::int64_t>(frames.size()), kMostRangeFrames + 1);
  EXPECT_EQ(frames.back().page, kMostRangeFrames);
  std::string many;
  for (int i = 0; i < 8; ++i) many += "p0-70000";
  add_page_frames(frames, many);
  EXPECT_EQ(frames.size(), kMostAnimationFrames) << "one animation holds a bounded number of frames";
}

class PageAnimationTest : public script_test::ScriptTest {
 protected:
  // The settings are copied before a test can change them, and the shared scene, device and cache
  // state is cleared before the device is opened and the engine started. A failed device assertion
  // leaves SetUp early, and the test body is then not run.
  void SetUp() override {
    ScriptTest::SetUp();
    saved_settings_ = tovrane::Settings();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    platform::test::ResetDirect3DControls();
    // The tests write the same picture name in different sizes, "back" with 8, 16 and 516 pixels,
    // so bytes kept from an earlier test could stand in for the new file.
    tovrane::ClearImageBytesCache();
    // A made-up handle, non-null but belonging to no real window. TearDown sets it back to null so
    // that later tests do not see it.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 64, .height = 32, .depth = D3DFMT_UNKNOWN, .lockable = true}),
              nullptr);
    StartEngine();
  }
  // Undoes SetUp with the scene objects first: their layers hold textures made from the device, so
  // they have to go before the device is destroyed.
  void TearDown() override {
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    tovrane::Settings() = saved_settings_;
    ScriptTest::TearDown();
  }
  // An RGB picture "bmp/visual/<name>.png" of one shade of blue.
  void WritePicture(const std::string& name, const int width, const int height, const std::uint16_t shade) const {
    test_support::PngLayout layout;
    layout.width = width;
    layout.height = height;
    // PNG colour type 2 is plain RGB without alpha, which is why each pixel below gets exactly
    // three samples.
    layout.color_type = 2;
    std::vector<std::uint16_t> samples;
    // Red and green stay 0 and only the third sample carries the shade, so reading one channel
    // back is enough to tell the pictures apart.
    for (int i = 0; i < width * height; ++i) samples.insert(samples.end(), {0, 0, shade});
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("bmp/visual/" + name + ".png", std::string(png.begin(), png.end()));
  }
  // The picture layer "bg" of a black picture, its staging picture already uploaded.
  CLayer& Background(const int size) const {
    WritePicture("back", size, size, 0);
    EXPECT_TRUE(Run("_layer('back', 'bg', 255, 0, 0, 0, 0, -1, -1)"));
    CLayer& layer = *find_layer(u"bg")->layer;
    EXPECT_NE(layer.staging, nullptr);
    // Clears the upload request left by creating the layer, so a later value of 1 can only come
    // from the command under test.
    layer.staging_pending = 0;
    return layer;
  }
  // The blue channel of the staging picture at (x, y).
  static std::uint32_t Staged(const CLayer& layer, const int x, const int y) {
    IDirect3DTexture9* const plain = layer.staging->Plain();
    // The read below treats each pixel as one 32-bit word with blue in the low byte, which holds
    // for this format.
    EXPECT_EQ(layer.staging->format, D3DFMT_X8R8G8B8);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(plain->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is counted in bytes and may be wider than the pixels of a row, so the row offset is
    // added to a byte pointer before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
    const std::uint32_t pixel = row[x] & 0xFFu;
    plain->UnlockRect(0);
    return pixel;
  }
  // A path that could not be made counts as no marker, which also keeps a null pointer out of the
  // conversion.
  static bool MarkerOnDisk() {
    const LPCWSTR path = CreateUserFileName(UserFileNames, 0, kTextureUpdateMarker);
    return path && std::filesystem::exists(platform::Utf16ToUtf8(path));
  }

  tovrane::SettingsRecord saved_settings_;
};

// Setting frames and playing them are separate steps: _setanime only fills the named timeline, and
// _playanime selects it and rewinds the clock. Commands for an unknown layer still run without a
// script error and leave this layer alone.
TEST_F(PageAnimationTest, SetAndPlayAnimationsOnANamedLayer) {
  CLayer& layer = Background(8);
  ASSERT_TRUE(Run("_setanime('bg', 'blink', 's50p0-3w1000-3000a[idle,blink]')"));
  ASSERT_TRUE(Run("_setanime('bg', 'idle', 's100')"));
  ASSERT_TRUE(Run("_setanime('nobody', 'blink', 'p1')"));
  // Checked before the lookups by name, because indexing the map with a missing name would add an
  // empty entry and hide a missing animation.
  ASSERT_EQ(layer.timelines.size(), 2u);
  EXPECT_TRUE(layer.timelines["idle"].empty());
  ASSERT_TRUE(Run("_setanime('bg', 'blink', 'p9')"));
  // The second list is added behind the first: six frames from the first call and one from p9 make
  // seven.
  ASSERT_EQ(layer.timelines["blink"].size(), 7u) << "an existing animation keeps its frames";
  // Values that differ from the start state, so the checks after _playanime show a real reset.
  layer.timeline_frame = 3;
  layer.timeline_time = 1.5;
  ASSERT_TRUE(Run("_playanime('bg', 'blink')"));
  EXPECT_EQ(layer.timeline_name, "blink");
  EXPECT_EQ(layer.timeline_frame, -1);
  EXPECT_DOUBLE_EQ(layer.timeline_time, 0.0);
  // Frame 4 is the wait after the four pages. Its duration must lie within the bounds of 1 to 3 s
  // once the animation is started.
  const PageFrame& wait = layer.timelines["blink"][4];
  EXPECT_GE(wait.duration, 1.0);
  EXPECT_LE(wait.duration, 3.0);
  ASSERT_TRUE(Run("_playanime('nobody', 'blink')"));
}

// Each lamp is 4 by 4 and placed at (2, 3), so it covers x 2 to 5 and y 3 to 6. Pixel (3, 4) lies
// inside and (1, 4) just left of it. Preloading returns the page's index, or -1 when the layer or
// the picture is not found, and failed calls add no page.
TEST_F(PageAnimationTest, PreloadedPagesAreShownIntoTheStagingPicture) {
  CLayer& layer = Background(16);
  WritePicture("lamp0", 4, 4, 100);
  WritePicture("lamp1", 4, 4, 200);
  EXPECT_EQ(Evaluate("_preload_animepage('lamp0', 'bg', 2, 3)"), "0");
  EXPECT_EQ(Evaluate("_preload_animepage('lamp1', 'bg', 2, 3)"), "1");
  EXPECT_EQ(Evaluate("_preload_animepage('lamp1', 'nobody', 0, 0)"), "-1");
  EXPECT_EQ(Evaluate("_preload_animepage('absent', 'bg', 0, 0)"), "-1");
  ASSERT_EQ(layer.staging->pending_images.size(), 2u);
  // The right edge is exclusive: left 2 plus width 4 gives 6.
  EXPECT_EQ(layer.staging->pending_images[1].rect.right, 6);
  EXPECT_EQ(Staged(layer, 3, 4), 0u) << "a preloaded page is not shown yet";
  ASSERT_TRUE(Run("_apply_animepage(1, 'bg')"));
  EXPECT_EQ(Staged(layer, 3, 4), 200u);
  EXPECT_EQ(Staged(layer, 1, 4), 0u);
  EXPECT_EQ(layer.staging_pending, 1) << "the scene draw uploads it";
  layer.staging_pending = 0;
  apply_page(layer, 0);  // what the page animation's show frame does
  EXPECT_EQ(Staged(layer, 3, 4), 100u);
  // Cleared again so the next check proves that index 7, with only pages 0 and 1 loaded, requests
  // no upload.
  layer.staging_pending = 0;
  ASSERT_TRUE(Run("_apply_animepage(7, 'bg')"));
  EXPECT_EQ(layer.staging_pending, 0) << "an index outside the pages does nothing";
  EXPECT_FALSE(MarkerOnDisk());
}

// The hook in the next test captures nothing, so it records the names here. The test clears the
// list before it starts.
std::vector<std::string> g_patch_me_flags;

// With the limit on, x = 512 is refused while (511, 511) is accepted. The limit looks at the
// patch's position and not its extent: the 4 by 4 patch at 511 reaches pixel 514, so (512, 512) is
// painted.
TEST_F(PageAnimationTest, PatchesStayBelow512WhenLimited) {
  tovrane::Settings().LimitDifferenceCG = 1;
  // 516 leaves exactly enough room for a 4-pixel patch at 512, so a refusal there comes from the
  // limit and not from the picture's edge.
  CLayer& layer = Background(516);
  WritePicture("spot", 4, 4, 255);
  g_patch_me_flags.clear();
  scene_hooks().set_me_flag = [](const std::string& name) { g_patch_me_flags.push_back(name); };
  ASSERT_TRUE(Run("_patch('spot', 'bg', 512, 0)"));
  // Taken out at once, so the later patches in this test add no names to the list.
  scene_hooks().set_me_flag = nullptr;
  EXPECT_EQ(g_patch_me_flags, std::vector<std::string>{"spot"}) << "seen for the title's collection even when refused";
  EXPECT_EQ(layer.staging_pending, 0);
  EXPECT_EQ(Staged(layer, 512, 0), 0u);
  ASSERT_TRUE(Run("_patch('spot', 'bg', 511, 511)"));
  EXPECT_EQ(layer.staging_pending, 1);
  EXPECT_EQ(Staged(layer, 512, 512), 255u);
  EXPECT_FALSE(MarkerOnDisk()) << "the marker lives only while a texture is written";
  // With the limit off, the position refused above is accepted, which shows that the setting alone
  // made the difference.
  tovrane::Settings().LimitDifferenceCG = 0;
  layer.staging_pending = 0;
  current_object_name() = u"bg";
  ASSERT_TRUE(Run("_patch('spot', '', 512, 0)")) << "an empty name: the current object";
  EXPECT_EQ(Staged(layer, 513, 1), 255u);
  ASSERT_TRUE(Run("_patch('spot', 'nobody', 0, 0)"));
}

// A leading "..\" is removed and the rest is used as the path, while a bare name is looked up
// under "visual\".
TEST_F(PageAnimationTest, APictureOutsideTheVisualFolderKeepsItsOwnPath) {
  EXPECT_EQ(picture_path(u"..\\ev\\cg01"), u"ev\\cg01");
  EXPECT_EQ(picture_path(u"cg01"), u"visual\\cg01");
}

}  // namespace

}  // namespace page_animation_test
