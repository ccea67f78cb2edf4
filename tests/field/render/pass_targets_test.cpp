// The targets of the reflection, under-water and glare passes by back-buffer size, level and
// settings; the mirrored camera and the reflection and under-water images; the glare's copies
// and the picture of a glaring field.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/render/glare.h"
#include "field/render/render_fixture.h"
#include "field/render/water_passes.h"
#include "fieldbase/text/field_extend.h"
#include "platform/kernel/debug_output.h"
#include "support/surface_picture.h"

namespace pass_targets_test {

using namespace tovrane;

namespace {

// Exercises the extra render passes at three depths: target creation alone, the geometry helpers,
// and whole frames read back as pixels or recorded draws. PassTargetsTest puts the shared Settings
// record back after a test, and its Prepare calls PrepareRenderTargets under a pretend back-buffer
// size, so sizes can be checked without drawing. The water and glare fixtures build on it: they
// write pictures and models to disk, load them, then fill and apply settings_, after which a test
// draws with Frame and inspects FieldState. The GlareCopies tests need no fixture, since that
// function works from a rectangle, a settings record and a size.
constexpr std::uint32_t PassFeatures = MATEXT_REFLECT | FIELD_FEATURE_UNDER | FIELD_FEATURE_GLARE;

class PassTargetsTest : public field_test::RenderFieldTest {
 protected:
  // The copy is taken after the base set-up, so anything that step writes into Settings is part of
  // what TearDown puts back.
  void SetUp() override {
    RenderFieldTest::SetUp();
    saved_settings_ = Settings();
  }
  // Settings() is shared by the whole program and the tests write ReflectLevel, FieldReduce and
  // GlareEnable into it; without this a test that turns the glare off would change the ones run
  // after it.
  void TearDown() override {
    Settings() = saved_settings_;
    RenderFieldTest::TearDown();
  }
  // The targets the preparation keeps for a back buffer of that size.
  void Prepare(UINT width, UINT height) {
    // Bound by reference, so the writes below reach the application's own parameters. Just the two
    // numbers change; the device is not reset here.
    D3DPRESENT_PARAMETERS& p = GetD3DApplication()->present_parameters;
    const UINT saved_width = p.BackBufferWidth, saved_height = p.BackBufferHeight;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    // Raised again on each call because the preparation can clear a flag itself: with no glare
    // values it drops FIELD_FEATURE_GLARE, and a later call would then start without it.
    FieldState().feature_flags |= PassFeatures;
    PrepareRenderTargets(settings_, LastMap());
    // The real size goes back at once, so a later frame does not work from the pretend one.
    p.BackBufferWidth = saved_width;
    p.BackBufferHeight = saved_height;
  }
  // A missing target counts as 0, which lets a table of expected sizes say "no target" with a
  // plain number. Just the width is read.
  static UINT Side(const D3DTexture* texture) { return texture ? texture->surface_width : 0; }

  SettingsRecord saved_settings_;
};

// The sizes derive from the base size, 1024 for 1280 x 720. At level 1 the reflection gets 1024 /
// 4 = 256 and the under-water image 1024 / 2 = 512; level 2 doubles both, and a reduce of 1 halves
// them. The glare gets 1024 / 8 = 128, which reduce halves too but the level leaves alone.
TEST_F(PassTargetsTest, TargetsFollowTheBaseSizeTheLevelAndTheSettings) {
  RaiseShaders(true);
  ASSERT_NE(AnyMap(), nullptr);
  // A first value of 0 here would mean no glare target, as the end of this test shows.
  settings_.glare_ints = {4, 2};
  const FieldSharedState& state = FieldState();
  struct Case {
    std::int32_t level, reduce;
    UINT reflect, under, glare;
  };
  // The rows run on one state, so each starts with the targets of the row before. The last repeats
  // the first to show that the targets come back after a negative level removed them; it must also
  // leave all four alive for the name checks that follow.
  const Case cases[] = {{1, 0, 256, 512, 128}, {2, 0, 512, 1024, 128}, {0, 0, 0, 0, 128},
                        {1, 1, 128, 256, 64},  {-3, 0, 0, 0, 128},      {1, 0, 256, 512, 128}};
  for (const Case& c : cases) {
    Settings().ReflectLevel = c.level;
    Settings().FieldReduce = c.reduce;
    Prepare(1280, 720);
    EXPECT_EQ(Side(state.reflect_target), c.reflect) << "level " << c.level << ", reduce " << c.reduce;
    EXPECT_EQ(Side(state.under_target), c.under) << "level " << c.level << ", reduce " << c.reduce;
    EXPECT_EQ(Side(state.glare_target), c.glare) << "level " << c.level << ", reduce " << c.reduce;
    // Checked with ASSERT because the next lines read through the pointer. The scene image keeps
    // the back buffer's full size whatever the level and reduce are.
    ASSERT_NE(state.scene_target, nullptr);
    EXPECT_EQ(state.scene_target->surface_width, 1280u);
    EXPECT_EQ(state.scene_target->surface_height, 720u);
  }
  EXPECT_EQ(std::u16string(state.reflect_target->display_name), u"REFLECT");
  EXPECT_EQ(std::u16string(state.under_target->display_name), u"UNDER");
  EXPECT_EQ(std::u16string(state.glare_target->display_name), u"GLARE");
  EXPECT_EQ(std::u16string(state.scene_target->display_name), u"SCENE");

  Settings().ReflectLevel = 40;  // a settings file may say anything: taken as the largest level
  Prepare(320, 240);
  // 320 x 240 has the base size 256, so level 1 would give 256 / 4 = 64 and 256 / 2 = 128; the
  // largest level multiplies both by 8. FieldReduce is still 0 from the last row.
  EXPECT_EQ(Side(state.reflect_target), 8u * 64u);
  EXPECT_EQ(Side(state.under_target), 8u * 128u);

  // Turning the setting off removes the scene image along with the glare image, although the glare
  // values are still {4, 2}.
  Settings().GlareEnable = 0;
  Prepare(320, 240);
  EXPECT_EQ(state.scene_target, nullptr);
  EXPECT_EQ(state.glare_target, nullptr);
  Settings().GlareEnable = 1;
  // Now the setting is on but the first value is 0. Prepare raises the feature flag just before
  // the call, so finding it clear afterwards proves that the preparation cleared it.
  settings_.glare_ints = {0, 2};
  Prepare(320, 240);
  EXPECT_EQ(state.glare_target, nullptr);
  EXPECT_EQ(state.feature_flags & FIELD_FEATURE_GLARE, 0u) << "no glare values: the feature is off";
}

// Prepare raises the reflection and under-water flags here as well, so the missing targets cannot
// be explained by a feature that was never asked for.
TEST_F(PassTargetsTest, WithoutShadersNoReflectionOrUnderWaterTargetIsMade) {
  ASSERT_NE(AnyMap(), nullptr);
  Prepare(320, 240);
  EXPECT_EQ(FieldState().reflect_target, nullptr);
  EXPECT_EQ(FieldState().under_target, nullptr);
}

// Mirroring in y = 0 negates the heights: the eye goes from (0, 10, -20) to (0, -10, -20) and the
// look-at point from y = 2 to y = -2. The angle is the one between the surface normal and the up
// vector. On a level surface those are parallel and their cross product is zero, so a fixed axis
// is expected in its place.
TEST_F(PassTargetsTest, TheCameraIsMirroredInTheWaterPlane) {
  D3DXPLANE plane;
  const D3DXVECTOR3 point(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXPlaneFromPointNormal(&plane, &point, &up);
  const MirroredCamera level = MirrorCamera({0.0f, 10.0f, -20.0f}, {0.0f, 2.0f, 0.0f}, up, plane);
  EXPECT_NEAR(level.eye.x, 0.0f, 1e-5f);
  EXPECT_NEAR(level.eye.y, -10.0f, 1e-5f);
  EXPECT_NEAR(level.eye.z, -20.0f, 1e-5f);
  EXPECT_NEAR(level.look_at.y, -2.0f, 1e-5f);
  EXPECT_EQ(level.angle, 0.0f);
  EXPECT_EQ(level.axis, D3DXVECTOR3(-1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(level.up.y, 1.0f, 1e-6f);

  // A surface tilted by 30 degrees about z: the up vector turns by 60.
  const D3DXVECTOR3 tilted(-0.5f, std::sqrt(3.0f) / 2.0f, 0.0f);
  D3DXPlaneFromPointNormal(&plane, &point, &tilted);
  // The up vector turns by twice the tilt: (0, 1, 0) becomes (-sin 60, cos 60) = (-0.866, 0.5).
  const MirroredCamera slope = MirrorCamera({0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 5.0f}, tilted, plane);
  EXPECT_NEAR(slope.angle, D3DX_PI / 6, 1e-5f);
  EXPECT_NEAR(slope.up.x, -std::sqrt(3.0f) / 2.0f, 1e-5f);
  EXPECT_NEAR(slope.up.y, 0.5f, 1e-5f);
  const D3DXVECTOR3 above(0.0f, 10.0f, 0.0f);
  // A mirrored point lies as far behind the plane as the original lies in front: the eye at height
  // 10 is 10 * cos 30 = 8.66 above the tilted plane, so its image must be at -8.66.
  const float distance = D3DXPlaneDotCoord(&plane, &slope.eye);
  EXPECT_NEAR(distance, -D3DXPlaneDotCoord(&plane, &above), 1e-4f);

  // Upside down: the angle is taken from the far side.
  const D3DXVECTOR3 down(0.5f, -std::sqrt(3.0f) / 2.0f, 0.0f);
  D3DXPlaneFromPointNormal(&plane, &point, &down);
  // The dot product of this normal with up is -0.866, an angle of 150 degrees, which is pi - pi /
  // 6.
  EXPECT_NEAR(MirrorCamera({0, 1, 0}, {0, 0, 1}, down, plane).angle, D3DX_PI - D3DX_PI / 6, 1e-5f);
}

// A water surface at y = 0 with a red and a blue post standing on it, the sky image named.
class WaterFieldTest : public PassTargetsTest {
 protected:
  // The two post pictures are written before the models that name them are loaded.
  void SetUp() override {
    PassTargetsTest::SetUp();
    std::filesystem::create_directories(program() / "mesh");
    test_support::WriteBytes(program() / "mesh" / "red.bmp", test_support::MakeBmp(16, 16, [](int, int) {
                               return std::uint32_t{0xD02020};
                             }));
    test_support::WriteBytes(program() / "mesh" / "blue.bmp", test_support::MakeBmp(16, 16, [](int, int) {
                               return std::uint32_t{0x3050E0};
                             }));
    RaiseShaders(true);
    D3DXMATRIX water_place;
    // Scaling comes first and the shift second, taking 0..1 to -10..10 in x and z and leaving y
    // alone. In the other order the -10 would be scaled too and become -200.
    D3DXMatrixScaling(&water_place, 20.0f, 1.0f, 20.0f);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, -10.0f, 0.0f, -10.0f);
    D3DXMatrixMultiply(&water_place, &water_place, &shift);
    ASSERT_NE(Load(Write("water.x", field_test::QuadsModel({{"Water", "stone.bmp"}}), "@material Water\n@water\n@reflect\n"),
                   &water_place),
              nullptr);
    D3DXMATRIX turn, place, post;
    D3DXMatrixRotationX(&turn, -D3DX_PI / 2);  // upright
    D3DXMatrixTranslation(&place, -1.5f, 0.0f, 2.0f);
    // The turn takes (x, y, z) to (x, z, -y), so the depth of the flat model becomes the height of
    // the posts; the move then applies to the upright result.
    D3DXMatrixMultiply(&post, &turn, &place);
    ASSERT_NE(Load(Write("posts.x", field_test::QuadsModel({{"Red", "red.bmp"}, {"Blue", "blue.bmp"}})), &post), nullptr);
    settings_.sky_name = u"sky.bmp";
    settings_.camera = {{0.0f, 0.5f, 2.0f}, 0.35f, 0.0f, 8.0f};
    settings_.perspective = {0.9f, 4.0f / 3.0f, 1.0f, 2000.0f};
    settings_.bg_color = 0xFF203040;
    ApplySettings();
  }
};

// A hook called at the start of the passes reads the device and projection while they are set up
// for that pass, which the finished frame could no longer show.
TEST_F(WaterFieldTest, TheReflectionIsDrawnWithTheMirroredCameraAndTheWaterClipPlane) {
  struct Seen {
    // The defaults are the failing answers: if a pass never reaches the hook, its check fails
    // instead of passing unnoticed. That is why clip_in_main starts as true.
    bool reflect = false, under = false, clip_in_reflection = false, flipped = false, clip_in_main = true;
  };
  // Static, so that the lambda below can reach it without a capture. It is cleared by hand since
  // it outlives one run of the test.
  static Seen seen;
  seen = {};
  FieldState().feature_flags |= FIELD_FEATURE_UNDER;
  const D3DXMATRIX projection = GetD3DApplication()->projection;
  FieldState().render_hook = [](std::int32_t stage, std::uint32_t flags, CFieldMap*, void*) {
    if (stage != FieldStageBegin) return true;
    DWORD clip = 0;
    GetD3DDevice()->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
    // A pass with neither flag counts as the main one. If several such passes begin, the last one
    // decides clip_in_main.
    if (flags & FIELD_PASS_REFLECT) {
      seen.reflect = true;
      // Compared for equality, so clip plane 0 must be on and no other.
      seen.clip_in_reflection = clip == D3DCLIPPLANE0;
      // A negative vertical scale in the projection means that the image is drawn upside down.
      seen.flipped = GetD3DApplication()->projection._22 < 0.0f;
    } else if (flags & FIELD_PASS_UNDER) {
      seen.under = true;
    } else {
      seen.clip_in_main = clip != 0;
    }
    return true;
  };
  const test_support::Picture frame = Frame();
  // Removed before the ASSERT lines below, since an early return from one of them would leave the
  // hook in the shared state.
  FieldState().render_hook = nullptr;
  EXPECT_TRUE(seen.reflect);
  EXPECT_TRUE(seen.clip_in_reflection);
  EXPECT_TRUE(seen.flipped);
  EXPECT_TRUE(seen.under);
  EXPECT_FALSE(seen.clip_in_main) << "the clip plane is off again for the main pass";
  EXPECT_EQ(GetD3DApplication()->projection, projection);

  ASSERT_NE(FieldState().reflect_target, nullptr);
  ASSERT_NE(FieldState().sky_image, nullptr);
  IDirect3DSurface9* surface = nullptr;
  // GetSurfaceLevel adds a reference to the surface, which the Release after the picture is read
  // gives back.
  ASSERT_EQ(FieldState().reflect_target->Plain()->GetSurfaceLevel(0, &surface), D3D_OK);
  EXPECT_TRUE(test_support::MatchesGolden(test_support::RenderTargetPicture(device_, surface),
                                          "field_reflection_target.png", 8, 0.01));
  surface->Release();

  ASSERT_NE(FieldState().under_target, nullptr);
  ASSERT_EQ(FieldState().under_target->Plain()->GetSurfaceLevel(0, &surface), D3D_OK);
  const test_support::Picture under = test_support::RenderTargetPicture(device_, surface);
  surface->Release();
  // Reads the first pixel and masks off its alpha, so just the colour of the clear counts.
  EXPECT_EQ(under.pixels.front() & 0xFFFFFF, 0xFFFFFFu) << "the under-water image is cleared white";
}

TEST(GlareCopies, FourDirectionsOfTwoStepsStretchTowardTheDiagonals) {
  SFieldSetting settings;
  // The first float is the reach as a share of the viewport and the second the intensity shared
  // among the copies.
  settings.glare_floats = {0.06f, 0.5f, 0.3f};
  settings.glare_ints = {4, 2};
  const D3DFloatRect v{0.0f, 0.0f, 1280.0f, 720.0f};
  const std::vector<GlareCopy> copies = GlareCopies(v, settings, 1280, 720);
  ASSERT_EQ(copies.size(), 8u);
  // Split over a diagonal, the reach is 1280 * 0.06 * 0.707 = 54.3 across and 720 * 0.06 * 0.707 =
  // 30.5 down.
  const float dx = 1280.0f * 0.06f * std::cos(D3DX_PI / 4), dy = 720.0f * 0.06f * std::sin(D3DX_PI / 4);
  // 45, 135, 225 and 315 degrees, half and whole reach each.
  const D3DFloatRect expected[8] = {
      {0, 0, 1280 + dx / 2, 720 + dy / 2}, {0, 0, 1280 + dx, 720 + dy},
      {-dx / 2, 0, 1280, 720 + dy / 2},    {-dx, 0, 1280, 720 + dy},
      {-dx / 2, -dy / 2, 1280, 720},       {-dx, -dy, 1280, 720},
      {0, -dy / 2, 1280 + dx / 2, 720},    {0, -dy, 1280 + dx, 720}};
  // Steps run inside directions, so copy i belongs to direction i / 2. A copy moves just the two
  // edges its direction points at, and the opposite edges stay on the viewport.
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(copies[i].rect.left, expected[i].left, 1e-3f) << i;
    EXPECT_NEAR(copies[i].rect.top, expected[i].top, 1e-3f) << i;
    EXPECT_NEAR(copies[i].rect.right, expected[i].right, 1e-3f) << i;
    EXPECT_NEAR(copies[i].rect.bottom, expected[i].bottom, 1e-3f) << i;
    // 0.5 / 8 * 255 = 15.9, rounded to 16 = 0x10 in each colour channel, with full alpha.
    EXPECT_EQ(copies[i].color, 0xFF101010u) << "grey 0.5 / 8";
  }

  settings.glare_ints = {1, 2};  // one direction: grown on every side
  const std::vector<GlareCopy> grown = GlareCopies(v, settings, 1280, 720);
  ASSERT_EQ(grown.size(), 2u);
  // The reach of 76.8 pixels is shared by the two sides, 38.4 each, and the 43.2 of the height
  // likewise gives 21.6 at the bottom.
  EXPECT_NEAR(grown[1].rect.left, -1280.0f * 0.06f / 2.0f, 1e-3f);
  EXPECT_NEAR(grown[1].rect.bottom, 720.0f + 720.0f * 0.06f / 2.0f, 1e-3f);
  EXPECT_EQ(grown[0].color, 0xFF404040u) << "grey 0.5 / 2";

  // The values go straight into the record without the loader, so GlareCopies must keep the bound
  // itself. Their product, 10^12, does not fit in 32 bits.
  settings.glare_ints = {1000000, 1000000};  // a settings text asking for millions of draws
  EXPECT_EQ(GlareCopies(v, settings, 1280, 720).size(), static_cast<std::size_t>(GlareMostCopies));
}

// Every copy is an additive draw the size of the viewport: a settings text asking for 64 directions
// of 64 steps must not make a frame draw 4,096 of them.
TEST(GlareCopies, ASettingsTextAskingForThousandsOfCopiesDrawsAtMostTheBound) {
  struct glare_case_t {
    const char* text;
    std::size_t copies;
    bool logged;
  };
  // The last two numbers are directions and steps. 8 x 4 = 32 meets the bound exactly and logs
  // nothing. 3 x 20 is cut to 30 rather than 32, since whole steps are kept for each direction: 32
  // / 3 gives 10, and 3 x 10 = 30.
  const glare_case_t cases[] = {{"@glare 1 1 1 64 64", 32, true},
                                {"@glare 1 1 1 4 2", 8, false},
                                {"@glare 1 1 1 1 64", 32, true},
                                {"@glare 1 1 1 8 4", 32, false},
                                {"@glare 1 1 1 3 20", 30, true},
                                {"@glare 1 1 1 100 1", 32, true}};
  for (const glare_case_t& c : cases) {
    const std::string text = std::string(c.text) + "\n";
    SFieldSetting settings;
    // The capture has to exist before the parsing, which is where the message is written.
    platform::test::DebugOutputCapture log;
    CFieldExtend loader(&settings);
    ASSERT_TRUE(loader.ParseBuffer(text.data(), text.size())) << c.text;
    const std::u16string logged = log.Text();
    EXPECT_EQ(logged.find(u"glare:") != std::u16string::npos, c.logged) << c.text;
    const std::vector<GlareCopy> copies = GlareCopies({0.0f, 0.0f, 1280.0f, 720.0f}, settings, 1280, 720);
    EXPECT_EQ(copies.size(), c.copies) << c.text;
    // The bound keeps the glare's brightness: the copies' greys add up to the intensity.
    double total = 0.0;
    // Greys are rounded to whole steps of 1 / 255, hence the wide tolerance: 32 copies of 8 / 255
    // add up to 1.004, while 30 copies need 8.5 each and land at 0.94 or 1.06.
    for (const GlareCopy& copy : copies) total += (copy.color & 0xFF) / 255.0;
    EXPECT_NEAR(total, 1.0, 0.1) << c.text;
  }
}

// Bright additive panels over a dark floor.
class GlareFieldTest : public PassTargetsTest {
 protected:
  void SetUp() override {
    PassTargetsTest::SetUp();
    test_support::WriteBytes(program() / "mesh" / "dark.bmp", test_support::MakeBmp(16, 16, [](int x, int y) {
                               return ((x / 4 + y / 4) % 2) ? std::uint32_t{0x182028} : std::uint32_t{0x202830};
                             }));
    test_support::WriteBytes(program() / "mesh" / "bright.bmp", test_support::MakeBmp(16, 16, [](int x, int y) {
                               const bool core = x > 3 && x < 12 && y > 3 && y < 12;
                               return core ? std::uint32_t{0xFFF0C0} : std::uint32_t{0x806030};
                             }));
    D3DXMATRIX floor;
    // The matrix takes 0..1 to -6..6 in x and -2..10 in z, one unit below the origin.
    D3DXMatrixScaling(&floor, 12.0f, 1.0f, 12.0f);
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, -6.0f, -1.0f, -2.0f);
    D3DXMatrixMultiply(&floor, &floor, &shift);
    ASSERT_NE(Load(Write("floor.x", field_test::QuadsModel({{"Floor", "dark.bmp"}})), &floor), nullptr);
    D3DXMATRIX turn, place, panels;
    D3DXMatrixRotationX(&turn, -D3DX_PI / 2);
    D3DXMatrixTranslation(&place, -2.5f, -0.5f, 3.0f);
    D3DXMatrixMultiply(&panels, &turn, &place);
    // The three quads share one material name, so the single @material block makes all of them
    // additive.
    ASSERT_NE(Load(Write("panels.x", field_test::QuadsModel({{"Lamp", "bright.bmp"}, {"Lamp", "bright.bmp"},
                                                              {"Lamp", "bright.bmp"}}),
                         "@material Lamp\n@blend add\n"),
                   &panels),
              nullptr);
    settings_.camera = {{0.0f, 0.0f, 2.0f}, 0.2f, 0.0f, 7.0f};
    settings_.perspective = {0.9f, 4.0f / 3.0f, 1.0f, 100.0f};
    settings_.bg_color = 0xFF080810;
    settings_.glare_floats = {0.06f, 0.5f, 0.3f};  // "@glare 0.5 0.3 0.06 4 2"
    settings_.glare_ints = {4, 2};
    ApplySettings();
  }
};

// Draws are counted by the texture bound to them. The 8 copies are the 4 directions times 2 steps
// of the fixture's glare_ints.
TEST_F(GlareFieldTest, EightStretchedCopiesOfTheGlareImageAreDrawn) {
  platform::test::RecordDraws(true);
  Frame();
  const FieldSharedState& state = FieldState();
  ASSERT_NE(state.glare_target, nullptr);
  ASSERT_NE(state.scene_target, nullptr);
  int glare_copies = 0, scene_copies = 0;
  for (const platform::test::RecordedDraw& draw : platform::test::RecordedDraws()) {
    glare_copies += draw.texture == state.glare_target->texture;
    scene_copies += draw.texture == state.scene_target->texture;
  }
  platform::test::RecordDraws(false);
  EXPECT_EQ(glare_copies, 8);
  EXPECT_EQ(scene_copies, 3) << "into the glare image, darkened over the frame, and again at value 2";
}

TEST_F(GlareFieldTest, BrightAdditiveSubsetsGlareOverADarkField) {
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "field_glare.png", 8, 0.01));
}

// The field still has its additive panels and glare values; the setting alone has to keep both
// images from being made.
TEST_F(GlareFieldTest, WithoutTheGlareSettingTheFrameIsDrawnDirectly) {
  Settings().GlareEnable = 0;
  Frame();
  EXPECT_EQ(FieldState().scene_target, nullptr);
  EXPECT_EQ(FieldState().glare_target, nullptr);
}

}  // namespace

}  // namespace pass_targets_test
