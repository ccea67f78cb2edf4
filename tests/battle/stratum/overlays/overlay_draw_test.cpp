// The grid overlays on the software device: a depth state that cannot be read, a line that
// cannot be made, device resets, the pulsed alpha, boxes in runs of 16,384, the frame's two
// drawers, and a battle floor with every overlay under a camera looking straight down, against
// its golden picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/shell_state.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/hand_map.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "core/draw/scene_draw.h"
#include "core/graphic/scoped_3d_state.h"
#include "core/scene3d/render_state.h"
#include "data/config/bt_config.h"
#include "data/stratum/room_records.h"
#include "device/d3d_app_fixture.h"
#include "platform/d3d9/access.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/kernel/strings.h"
#include "support/golden_picture.h"
#include "support/temp_home.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/random.h"

namespace overlay_draw_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;
using cells_t = std::vector<tovrane::horizontal_t<int>>;

// Opaque on purpose: Frame() forces each pixel's alpha to FF, so a probe can be compared with this
// value exactly.
constexpr D3DCOLOR background = 0xFF101418;

// The world point of a grid position at a height.
D3DXVECTOR3 At(const float x, const float y, const float height = 0.2f) {
  return fpoint_to_world_at_height({x, y}, height);
}

// A recording stand-in for the Direct3D line.
struct line_calls_t {
  // The counts live outside the line object, which holds only a reference to them. A strip is one
  // DrawTransform call, however many points it carries.
  int lost = 0, reset = 0, strips = 0;
};
class recording_line_t final : public ID3DXLine {
 public:
  explicit recording_line_t(line_calls_t& calls) : calls_(calls) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // The count is copied to a local first, because the members are gone once the object has deleted
  // itself.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  // Begin, End and the setters report success and do nothing, so a caller that checks their
  // results still goes on to its draws.
  HRESULT Begin() override { return D3D_OK; }
  HRESULT Draw(const D3DXVECTOR2*, DWORD, D3DCOLOR) override { return D3D_OK; }
  HRESULT DrawTransform(const D3DXVECTOR3*, DWORD, const D3DXMATRIX*, D3DCOLOR) override {
    ++calls_.strips;
    return D3D_OK;
  }
  HRESULT SetPattern(DWORD) override { return D3D_OK; }
  DWORD GetPattern() override { return 0; }
  HRESULT SetPatternScale(FLOAT) override { return D3D_OK; }
  FLOAT GetPatternScale() override { return 1.0f; }
  HRESULT SetWidth(FLOAT) override { return D3D_OK; }
  FLOAT GetWidth() override { return 1.0f; }
  HRESULT SetAntialias(BOOL) override { return D3D_OK; }
  BOOL GetAntialias() override { return TRUE; }
  HRESULT SetGLLines(BOOL) override { return D3D_OK; }
  BOOL GetGLLines() override { return FALSE; }
  HRESULT End() override { return D3D_OK; }
  HRESULT OnLostDevice() override {
    ++calls_.lost;
    return D3D_OK;
  }
  HRESULT OnResetDevice() override {
    ++calls_.reset;
    return D3D_OK;
  }

 private:
  line_calls_t& calls_;
  // Starts at 1 for the creator's own reference, as COM objects do. Whoever takes over the pointer
  // takes this reference, and a single Release then deletes the object.
  ULONG refs_ = 1;
};

// Gives each test a 1280 x 720 device, a program folder with the frame picture and a floor built
// from rows of text. Tests either draw a whole frame through the draw list with DrawFrame() or
// call Prepare() and a single drawer by hand. Prepare() must follow LookDown(), since the overlays
// are projected with the camera of that moment.
class OverlayDraw : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice();
    tovrane::SetClientSize(1280, 720);
    // The view record is shared beyond the fixture and LookDown() overwrites it, so a copy is kept
    // for TearDown().
    saved_record_ = tovrane::core::view_record();
    // The shipped frame picture in a program folder of the test's own.
    const std::filesystem::path program = home_.path() / "program";
    std::filesystem::create_directories(program / "bmp" / "battle");
    // Without an error code argument copy_file throws when the source is missing, so a wrong data
    // path fails here and not later as a missing texture.
    std::filesystem::copy_file(std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "bmp" / "battle" /
                                   "waku02b.png",
                               program / "bmp" / "battle" / "waku02b.png");
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program.string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  void TearDown() override {
    // The floor goes first, before the base fixture takes its own parts down.
    holder_.floor.reset();
    // Ends the failure that WithoutALineTheOverlayDrawsNothing switches on, so that it cannot
    // reach the next test.
    platform::test::SetLineCreationFailure(S_OK);
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::core::view_record() = saved_record_;
    tovrane::SetClientSize(1280, 720);
    D3DAppTest::TearDown();
  }

  floor_t& Build(const std::vector<std::string>& rows) {
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // reference returned points into holder_ and ends with the floor there.
    EXPECT_TRUE(build_stratum(holder_, &draw_nodes_, &advancer_nodes_, HandMap(rows, {})));
    return *holder_.floor;
  }

  // Straight down from the height on the grid position, row 0 at the top of the screen, as
  // the 3D part sets the camera before it prepares the draw list.
  static void LookDown(const float x, const float y, const float height) {
    const D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    tovrane::D3D_SetViewport(&viewport);
    // The aspect of 16:9 matches the 1280 x 720 viewport, so cells come out square on the screen.
    tovrane::D3D_SetPerspective(0.8f, 16.0f / 9.0f, 1.0f, 500.0f);
    // The camera looks along the height axis, so the up vector has to lie in the ground plane; one
    // parallel to the view would leave the camera's roll undefined.
    const D3DXVECTOR3 eye = At(x, y, height), look_at = At(x, y, 0.0f), up(0.0f, 0.0f, 1.0f);
    tovrane::D3D_SetCamera(&eye, &look_at, &up);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    tovrane::D3D_SetTransform(D3DTS_WORLD, &identity);
    // Comes last, so that the record holds the viewport and transforms just set. PixelAt()
    // projects with this record and would otherwise look in the wrong place.
    tovrane::core::refresh_view_record();
  }

  // One frame of the floor's draw list as the 3D part draws it without a field: prepared, then
  // the scenery, the layer-0 band amid the layers and the layer-1 band after them.
  void DrawFrame(const std::function<void()>& scenery = {}) {
    // Preparing comes before BeginScene and before any drawing, and needs the camera already set.
    tovrane::core::prepare_before_3d(draw_nodes_);
    // Depth 1.0 is the far end, so only the scenery can hide a depth-tested overlay.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    ASSERT_EQ(Device()->BeginScene(), D3D_OK);
    {
      // The inner block ends this scope before EndScene, so the saved states are put back while
      // the scene is still open.
      const tovrane::graphic::scoped_3d_state_t scope_3d;
      if (scenery) scenery();
      tovrane::core::draw_after_3d_layer(draw_nodes_, tovrane::core::has_3d_t::LAYER{0});
      tovrane::core::draw_after_3d_layer(draw_nodes_, tovrane::core::has_3d_t::LAYER{1});
    }
    Device()->EndScene();
  }

  test_support::Picture Frame() {
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget adds a reference to the surface; the Release below gives it back. A
    // reference left over would make a later device reset fail.
    Device()->GetRenderTarget(0, &target);
    const platform::d3d9::SurfaceView view = platform::d3d9::ViewOf(target);
    test_support::Picture frame{1280, 720, {}};
    for (UINT y = 0; y < 720; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(view.Row(y));
      // The alpha left in the target depends on blending and is of no interest, so it is set to
      // FF. Pictures and probes then compare colour only.
      for (UINT x = 0; x < 1280; ++x) frame.pixels.push_back(row[x] | 0xFF000000u);
    }
    target->Release();
    return frame;
  }
  D3DCOLOR PixelAt(const D3DXVECTOR3& world) {
    D3DXVECTOR3 screen;
    const tovrane::core::view_record_t& camera = tovrane::core::view_record();
    // The null world matrix stands for identity, which fits because the point is already in world
    // space.
    D3DXVec3Project(&screen, &world, &camera.revised_viewport, nullptr, nullptr, &camera.revised_view_projection);
    const test_support::Picture frame = Frame();
    const int x = static_cast<int>(screen.x), y = static_cast<int>(screen.y);
    // The pixels are stored row by row: screen point (640, 360) is entry 360 x 1280 + 640 =
    // 461440. There is no range check, so the point must lie on the screen.
    return frame.pixels[static_cast<std::size_t>(y * 1280 + x)];
  }
  static void Prepare(tovrane::draw::node_t& node) { node.prepare(tovrane::draw::state_t{}); }

  test_support::TempHome home_;
  test_support::GridGlobalsGuard guard_;
  tovrane::core::view_record_t saved_record_;
  tovrane::draw::container_t draw_nodes_;
  tovrane::advancer::container_t advancer_nodes_;
  // Declared after the two containers, so it is destroyed before the lists its floor was built
  // with.
  floor_holder_t holder_;
};

// Seven columns by five rows with a wall all round. The room covers x 1 to 5 and y 1 to 3, so (3,
// 2), where the tests aim the camera, is its centre.
const std::vector<std::string> small_room = {"#######", "#11111#", "#11111#", "#11111#", "#######"};

// Draws one full-pass drawer straight onto a depth buffer of 0 (so a depth-tested draw is
// hidden) with the depth test off beforehand.
struct depth_case_t {
  const char* name;
  // True draws a filled cell box, false the outline mark of a point.
  bool boxes;
  bool read_fails;
};
class DepthReadFailure : public OverlayDraw, public ::testing::WithParamInterface<depth_case_t> {};

// When the state can be read, the drawer switches the depth test on and the depth buffer of 0
// hides everything. When the read fails, the test stays off and the overlay shows. Visibility
// therefore tells whether the drawer touched the state.
TEST_P(DepthReadFailure, ADepthTestThatCannotBeReadIsLeftAlone) {
  floor_t& floor = Build(small_room);
  LookDown(3.0f, 2.0f, 40.0f);
  // Keeps the overlay alive after its branch ends, because drawer is only a raw pointer into it. A
  // pointer to void can hold either overlay type.
  std::shared_ptr<void> overlay;
  tovrane::draw::node_t* drawer = nullptr;
  if (GetParam().boxes) {
    const auto boxes = cell_boxes(floor, {{2, 2}});
    Prepare(*boxes);
    drawer = boxes->drawers[0].get();
    overlay = boxes;
  } else {
    const auto marks = point_marks(floor, {{2, 2}}, 0xFFFFFF00);
    Prepare(*marks);
    drawer = marks->drawers[0].get();
    overlay = marks;
  }
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 0.0f, 0);
  Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  if (GetParam().read_fails) platform::test::FailRenderStateGet(D3DRS_ZENABLE);
  Device()->BeginScene();
  drawer->draw(tovrane::draw::state_t{});
  Device()->EndScene();
  // A box is filled, so its centre is probed. A mark is only an outline and its centre stays
  // empty, so the probe moves 0.4 of a cell left, to x = 1.6.
  const D3DXVECTOR3 probe = GetParam().boxes ? At(2.0f, 2.0f) : At(2.0f - 0.4f, 2.0f);  // inside / on the left edge
  EXPECT_EQ(PixelAt(probe) != background, GetParam().read_fails);
}

INSTANTIATE_TEST_SUITE_P(Drawers, DepthReadFailure,
                         ::testing::Values(depth_case_t{"LinesTested", false, false},
                                           depth_case_t{"LinesUnread", false, true},
                                           depth_case_t{"BoxesTested", true, false},
                                           depth_case_t{"BoxesUnread", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlayDraw, WithoutALineTheOverlayDrawsNothing) {
  floor_t& floor = Build(small_room);
  LookDown(3.0f, 2.0f, 40.0f);
  // Must be set before the overlays are made, because they ask for their line at creation.
  platform::test::SetLineCreationFailure(E_OUTOFMEMORY);
  const auto marks = point_marks(floor, {{2, 2}}, 0xFFFFFF00);
  const auto lines = grid_lines(floor);
  EXPECT_EQ(marks->line, nullptr);
  platform::test::RecordDraws(true);
  DrawFrame();
  EXPECT_TRUE(platform::test::RecordedDraws().empty());
  // Five points close a square: its four corners and the first one again. Projection does not
  // depend on the line.
  EXPECT_EQ(marks->visible.size(), 5u) << "still projected";
}

TEST_F(OverlayDraw, ADeviceResetLosesAndRestoresTheLineOnce) {
  floor_t& floor = Build(small_room);
  const auto marks = point_marks(floor, {{2, 2}}, 0xFFFFFF00);
  line_calls_t calls;
  marks->line.reset(new recording_line_t(calls));
  const D3DPRESENT_PARAMETERS p = Windowed();
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  // Exactly one call each: a second would mean the overlay was told twice about the same reset.
  EXPECT_EQ(calls.lost, 1);
  EXPECT_EQ(calls.reset, 1);
  // A reset puts the device's transforms and viewport back to defaults, so the camera is set after
  // it.
  LookDown(3.0f, 2.0f, 40.0f);
  DrawFrame();
  EXPECT_EQ(calls.strips, 2) << "the square, once by each drawer";
}

TEST_F(OverlayDraw, ThePulseFactorScalesTheAlphaRoundedHalfToEven) {
  floor_t& floor = Build(small_room);
  LookDown(3.0f, 2.0f, 40.0f);
  const auto boxes = cell_boxes(floor, {{2, 2}, {3, 2}});
  Prepare(*boxes);
  // The tie goes to the even 48, which is 0x30 in the expected colour; cutting off the fraction
  // would give 0x2F. The factor is set after Prepare(), so the scaling has to happen in the draw.
  boxes->drawers[0]->factor = 0.5;  // 95 x 0.5 = 47.5
  platform::test::RecordDraws(true);
  Device()->BeginScene();
  boxes->drawers[0]->draw(tovrane::draw::state_t{});
  Device()->EndScene();
  for (const auto& vertex : boxes->vertices) EXPECT_EQ(vertex.diffuse, 0x30FF4000u);
  const auto draws = platform::test::RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_STREQ(draws[0].call, "DrawIndexedPrimitiveUP");
  // Both boxes share one call: 2 x 2 triangles and 2 x 4 vertices.
  EXPECT_EQ(draws[0].primitive_count, 4u);
  EXPECT_EQ(draws[0].vertex_count, 8u);
  EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  // Four floats of transformed position take 16 bytes and the colour 4.
  EXPECT_EQ(draws[0].stride, 20u);
  EXPECT_EQ(draws[0].texture, nullptr);
}

TEST_F(OverlayDraw, ManyBoxesAreDrawnInRunsOf16384EachIndexedFromZero) {
  floor_t& floor = Build(small_room);
  // The scale falls with the height: 61 pixels a cell at 70 become about 11 at 400.
  LookDown(3.0f, 2.0f, 400.0f);  // far away: small boxes
  // The same cell 16,387 times. Duplicates are not merged, so each entry gives its own box of four
  // vertices and six indices.
  const auto boxes = cell_boxes(floor, cells_t(16384 + 3, {2, 2}));
  Prepare(*boxes);
  ASSERT_EQ(boxes->indices.size(), (16384u + 3u) * 6u);
  // Box 16383 starts at vertex 16383 x 4 = 65532 and its third index is two further on. Its last
  // vertex is 65535, the highest a 16-bit index can reach, which is why a run ends here.
  EXPECT_EQ(boxes->indices[16383 * 6 + 2], 65534);
  EXPECT_EQ(boxes->indices[16384 * 6], 0);
  // Box 16386 is the third of the second run, so it starts at vertex 8, and its fifth index names
  // its last vertex, 11.
  EXPECT_EQ(boxes->indices[16386 * 6 + 4], 11);
  platform::test::RecordDraws(true);
  Device()->BeginScene();
  boxes->drawers[1]->draw(tovrane::draw::state_t{});
  Device()->EndScene();
  const auto draws = platform::test::RecordedDraws();
  ASSERT_EQ(draws.size(), 2u);
  // A full run is 16384 x 4 vertices and 16384 x 2 triangles; the remaining three boxes give 12
  // and 6.
  EXPECT_EQ(draws[0].vertex_count, 65536u);
  EXPECT_EQ(draws[0].primitive_count, 32768u);
  EXPECT_EQ(draws[1].vertex_count, 12u);
  EXPECT_EQ(draws[1].primitive_count, 6u);
}

TEST_F(OverlayDraw, TheFramesDrawersPutBackTheStatesTheyChange) {
  floor_t& floor = Build(small_room);
  LookDown(3.0f, 2.0f, 40.0f);
  const auto frame = grid_enclosed_get(floor, {2, 2, 3, 3});
  IDirect3DDevice9Ex* const device = Device();
  // A known state before the drawers run. The table kept below repeats these four values and has
  // to change with them.
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  platform::test::RecordDraws(true);
  device->BeginScene();
  frame->lo->draw(tovrane::draw::state_t{});
  frame->hi->draw(tovrane::draw::state_t{});
  device->EndScene();
  const auto draws = platform::test::RecordedDraws();
  // Three draws from the two drawers together. The test fixes their order and sizes, but not which
  // drawer makes which.
  ASSERT_EQ(draws.size(), 3u);
  for (const auto& draw : draws) {
    EXPECT_EQ(draw.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    // Position 12 bytes, colour 4 and one pair of texture coordinates 8.
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_NE(draw.texture, nullptr) << "the shipped picture";
  }
  EXPECT_EQ(draws[0].primitive_count, 4u);
  EXPECT_EQ(draws[1].primitive_count, 4u);
  EXPECT_EQ(draws[2].primitive_count, 2u);
  const std::pair<D3DRENDERSTATETYPE, DWORD> kept[] = {{D3DRS_ALPHAFUNC, D3DCMP_GREATER},
                                                       {D3DRS_ALPHAREF, 0},
                                                       {D3DRS_ZWRITEENABLE, FALSE},
                                                       {D3DRS_ZENABLE, D3DZB_FALSE}};
  for (const auto& [state, value] : kept) {
    DWORD now = 0;
    device->GetRenderState(state, &now);
    EXPECT_EQ(now, value) << state;
  }
  DWORD fvf = 0;
  device->GetFVF(&fvf);
  EXPECT_EQ(fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  IDirect3DBaseTexture9* texture = nullptr;
  // GetTexture adds a reference to a texture it finds; with none bound, as expected here, there is
  // nothing to release.
  device->GetTexture(0, &texture);
  EXPECT_EQ(texture, nullptr);
}

// The ground of the floor's cells and a unit standing on a rectangle, as the field's models
// would stand there: flat colours, depth written.
struct coloured_vertex_t {
  float x, y, z;
  D3DCOLOR colour;
};
// The fan makes the triangles a-b-c and a-c-d, so the corners must be given in order round the
// quad.
void DrawQuad(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const D3DXVECTOR3& d,
              const D3DCOLOR colour) {
  const coloured_vertex_t quad[4] = {{a.x, a.y, a.z, colour}, {b.x, b.y, b.z, colour}, {c.x, c.y, c.z, colour},
                                     {d.x, d.y, d.z, colour}};
  tovrane::GetD3DDevice()->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(coloured_vertex_t));
}
void DrawScenery(const floor_t& floor, const tovrane::h_rect_t<int>& unit, const float unit_height) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  // The vertices carry no normals, so lighting is off and their own colours are shown.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The sides of the unit are wound in both directions; with culling on, some would vanish.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  device->SetTexture(0, nullptr);
  for (int y = 0; y < floor.tipH; ++y) {
    for (int x = 0; x < floor.tipW; ++x) {
      if (!cell_at(floor, {x, y}).flag) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const D3DCOLOR stone = (x + y) % 2 ? 0xFF4A463E : 0xFF524D44;
      // A cell is centred on its whole-number position: cell (4, 3) covers x 3.5 to 4.5 and y 2.5
      // to 3.5.
      DrawQuad(At(fx - 0.5f, fy + 0.5f, 0), At(fx - 0.5f, fy - 0.5f, 0), At(fx + 0.5f, fy - 0.5f, 0),
               At(fx + 0.5f, fy + 0.5f, 0), stone);
    }
  }
  // The right and bottom of the rectangle are exclusive. For {10, 3, 12, 5} the block runs from x
  // 9.7 to 11.3, which is 0.2 inside the outer edges of cells 10 and 11.
  const float l = static_cast<float>(unit.left) - 0.3f, r = static_cast<float>(unit.right) - 0.7f;
  const float t = static_cast<float>(unit.top) - 0.3f, b = static_cast<float>(unit.bottom) - 0.7f;
  const float h = unit_height;
  DrawQuad(At(l, t, 0), At(l, t, h), At(r, t, h), At(r, t, 0), 0xFF26408C);
  DrawQuad(At(l, b, 0), At(l, b, h), At(r, b, h), At(r, b, 0), 0xFF26408C);
  DrawQuad(At(l, t, 0), At(l, t, h), At(l, b, h), At(l, b, 0), 0xFF2E4EA8);
  DrawQuad(At(r, t, 0), At(r, t, h), At(r, b, h), At(r, b, 0), 0xFF2E4EA8);
  DrawQuad(At(l, b, h), At(l, t, h), At(r, t, h), At(r, b, h), 0xFF3A62D0);
}

TEST_F(OverlayDraw, EveryOverlayOnTheFloorOfKey1Seed1234) {
  // The default layout: no room table in the program folder.
  tovrane::master_table<roominf_t>().reset();
  tovrane::btconfig_unload();
  // Building the floor may move the global random state, so it is put back afterwards and later
  // users see the sequence they had.
  const xorshift128_t saved_random = global_xorshift128();
  const xorshift128_t seed{1, 2, 3, 4};
  ASSERT_TRUE(make_rogue_generator(holder_, &seed, &draw_nodes_, &advancer_nodes_, 0, 1, nullptr));
  global_xorshift128() = saved_random;
  floor_t& floor = *holder_.floor;
  // Pins the generated layout first. On another floor the positions below would mean nothing and
  // the picture could not match.
  ASSERT_EQ(floor.roomRects[0], (tovrane::h_rect_t<int>{3, 2, 16, 8}));
  // The first room and the passages below it, 61 pixels a cell.
  LookDown(11.0f, 5.5f, 70.0f);
  std::vector<tovrane::horizontal_t<int>> exits;
  // The floor stores its exits as cell numbers, while point_marks takes grid positions.
  for (const grid_no cell : floor.exitCells[0]) exits.push_back(grid_cell_from_index(cell));
  const tovrane::h_rect_t<int> unit{10, 3, 12, 5};
  const auto lines = grid_lines(floor);
  const auto marks = point_marks(floor, exits, 0xFFFFFF00);
  const auto boxes = cell_boxes(floor, {{4, 3}, {5, 3}, {6, 3}, {4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}});
  const auto facing = make_grid_dir(floor, unit, 4);
  const auto diagonals = grid_oblique_get(floor, unit);
  const auto frame = grid_enclosed_get(floor, {14, 3, 15, 4});
  // The overlays above stay in local variables until the frame is drawn, and the draw list reaches
  // them from there. The scenery goes first, so its depth can hide overlay parts behind the unit.
  DrawFrame([&] { DrawScenery(floor, unit, 3.0f); });
  // The room ends before row 8, so both exits lie in the row just below it.
  EXPECT_EQ(marks->cells, (cells_t{{9, 8}, {12, 8}}));
  EXPECT_EQ(facing->rays.size(), 2u);
  // At 1.0 the boxes keep their full alpha, so the picture does not depend on the moment of the
  // pulse.
  EXPECT_EQ(boxes->drawers[0]->factor, 1.0);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "grid_overlays_key1_seed1_2_3_4.png", 4, 1.0 / 1000));
}

}  // namespace

}  // namespace overlay_draw_test
