// The field's scene draw: the order of the render hook's stages, the states each blend list is
// drawn with, a hook that stops the draw, the stencil of "@clip" and "@poket", and the order of
// the depth-sorted lists.
#include <gtest/gtest.h>

#include <vector>

#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/draw/scene_draw.h"
#include "field/field_fixture.h"
#include "field/render/render_field.h"

namespace scene_draw_test {

using namespace tovrane;

namespace {

// What the device's states were when a model's draw hook saw a list begin.
struct ListStates {
  // RecordList and the expected table fill this struct by position, so a change of the member
  // order has to be made in all three places; swapped DWORDs would still compile.
  std::int32_t list;
  DWORD blend, source, destination, depth_write, alpha_test, alpha_function, cull, lighting, fog;
  bool operator==(const ListStates&) const = default;
};

// Filled by two hooks: RecordStage gets it through its user pointer, RecordList through g_record,
// because its own user pointer carries the model's number.
struct Record {
  std::vector<std::int32_t> stages;
  std::vector<ListStates> lists;
  std::vector<int> models;  // the user number of each model drawn, in order
  // The stage at which RecordStage answers false. -1 equals none of the stages expected here, so
  // by default the frame runs to its end.
  std::int32_t stop_at = -1;
};

// A read that fills in nothing yields 0, so such a state compares equal before and after a frame.
DWORD State(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  GetD3DDevice()->GetRenderState(state, &value);
  return value;
}

// The stage is noted before the answer is given, so a refused stage still shows up in the record.
bool RecordStage(std::int32_t stage, std::uint32_t, CFieldMap*, void* user) {
  Record& record = *static_cast<Record*>(user);
  record.stages.push_back(stage);
  return stage != record.stop_at;
}

// Set only while a SceneDraw test runs; with null, RecordList notes nothing, so it cannot write to
// a fixture that is gone.
Record* g_record = nullptr;

// Notes one phase only, so that a list does not count once per phase, and reads the device's
// states at that moment, when the list's own states are in force.
int RecordList(CModel*, int phase, std::int32_t list, std::int32_t, std::uint32_t, CFieldMap*, void* user) {
  if (phase != 1 || !g_record) return 0;
  g_record->lists.push_back({list, State(D3DRS_ALPHABLENDENABLE), State(D3DRS_SRCBLEND), State(D3DRS_DESTBLEND),
                             State(D3DRS_ZWRITEENABLE), State(D3DRS_ALPHATESTENABLE), State(D3DRS_ALPHAFUNC),
                             State(D3DRS_CULLMODE), State(D3DRS_LIGHTING), State(D3DRS_FOGENABLE)});
  g_record->models.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(user)));
  return 0;
}

// Indexed by list number minus 1: "copy" is list 1, "alpha" list 9, "sub" list 14. The order is
// therefore part of the test.
constexpr const char* kListWords[] = {"copy",  "copya", "copym", "mask",  "step", "multi", "anti",
                                      "alpha0", "alpha", "alpha2", "alpha3", "add0", "add",  "sub"};

class SceneDraw : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    g_record = &record_;
    Picture("stone.bmp");
  }
  void TearDown() override {
    g_record = nullptr;
    // The field state outlives the fixture while render_user points to its record_, so both are
    // cleared before the base class takes the field down.
    FieldState().render_hook = nullptr;
    FieldState().render_user = nullptr;
    FieldTest::TearDown();
  }

  // One quad per list 1..14 in a row, in front of the camera of LookAlongZ.
  CModel* EveryList() {
    std::vector<field_test::QuadMaterial> materials;
    std::string text;
    // Material name and text block are made in the same pass, so L1 gets the word of list 1 and so
    // on up to L14.
    for (int list = 1; list <= 14; ++list) {
      const std::string name = "L" + std::to_string(list);
      materials.push_back({name, "stone.bmp"});
      text += "@material " + name + "\n@blend " + kListWords[list - 1] + "\n";
    }
    LookAlongZ();
    const D3DXMATRIX placement = At(-13.5f, 0, 40);
    return Watched(Load(Write("lists.x", field_test::QuadsModel(materials), text), &placement), 1);
  }
  // Hands a null model on, so that a failed load is caught by the caller's check. The number is
  // stored in the pointer itself and is never dereferenced; RecordList casts it back.
  CModel* Watched(CModel* model, int number) {
    if (!model) return nullptr;
    model->draw_hook = RecordList;
    model->draw_user = reinterpret_cast<void*>(static_cast<std::intptr_t>(number));
    return model;
  }
  static D3DXMATRIX At(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
  }
  // One frame; the scene stays open when the test reads the picture with EndScene.
  void Render(bool end = true) {
    FieldState().render_hook = RecordStage;
    FieldState().render_user = &record_;
    device_->BeginScene();
    RenderField(nullptr, &settings_, nullptr, maps_.empty() ? nullptr : maps_.front());
    if (end) device_->EndScene();
  }
  std::vector<std::int32_t> ListsDrawn() const {
    std::vector<std::int32_t> lists;
    for (const ListStates& s : record_.lists) lists.push_back(s.list);
    return lists;
  }

  Record record_;
};

TEST_F(SceneDraw, TheHookStagesComeInTheirOrderAndEveryListWithItsStates) {
  ASSERT_NE(EveryList(), nullptr);
  // Lighting and fog are turned on so that the lists which switch them off stand out: 12 loses the
  // lighting, 13 and 14 lose both.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  const float fog_end = 1000.0f;  // the models stand well inside the fog
  // Render states are DWORDs, so the float is passed as its bit pattern and not converted to a
  // whole number.
  device_->SetRenderState(D3DRS_FOGEND, *reinterpret_cast<const DWORD*>(&fog_end));
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  Render();
  EXPECT_EQ(record_.stages, (std::vector<std::int32_t>{32, 1, 5, 8, 12, 6, 14, 9, 10, 13, 11, 15}));
  // 14 lists give 15 entries because 7 is drawn twice: first unblended with depth writes for the
  // texels that pass GREATEREQUAL, later blended without depth writes for the LESS ones, its soft
  // edges.
  EXPECT_EQ(ListsDrawn(), (std::vector<std::int32_t>{1, 4, 7, 2, 3, 5, 8, 12, 6, 14, 9, 7, 10, 13, 11}));
  constexpr DWORD T = TRUE, F = FALSE, GE = D3DCMP_GREATEREQUAL, LESS = D3DCMP_LESS, NONE = D3DCULL_NONE,
                  CCW = D3DCULL_CCW, SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE,
                  ZERO = D3DBLEND_ZERO;
  // list, blending, source, destination, depth writes, alpha test, alpha function, cull, lighting, fog
  const std::vector<ListStates> expected = {
      {1, F, ONE, ZERO, T, F, GE, CCW, T, T},
      {4, F, ONE, ZERO, T, T, GE, NONE, T, T},
      {7, F, ONE, ZERO, T, T, GE, NONE, T, T},
      {2, T, SA, ISA, T, F, GE, CCW, T, T},
      {3, T, SA, ISA, T, T, GE, NONE, T, T},
      {5, T, SA, ISA, T, F, GE, NONE, T, T},
      {8, T, SA, ISA, F, F, GE, NONE, T, T},
      {12, T, SA, ONE, F, F, GE, NONE, F, T},
      {6, T, ZERO, D3DBLEND_SRCCOLOR, F, F, GE, NONE, T, T},
      {14, T, ZERO, D3DBLEND_INVSRCCOLOR, F, F, GE, NONE, F, F},
      {9, T, SA, ISA, F, F, GE, NONE, T, T},
      {7, T, SA, ISA, F, T, LESS, NONE, T, T},
      {10, T, SA, ISA, F, F, GE, NONE, T, T},
      {13, T, SA, ONE, F, F, GE, NONE, F, F},
      {11, T, SA, ISA, F, F, GE, NONE, T, T},
  };
  // Must be an ASSERT, as the loop indexes the record by the length of the expected table.
  ASSERT_EQ(record_.lists.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(record_.lists[i], expected[i]) << "list " << expected[i].list;
}

TEST_F(SceneDraw, RenderStatesAndTheTargetAreAsBeforeTheFrame) {
  ASSERT_NE(EveryList(), nullptr);
  D3DTexture* target = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3D_CreateTexture(&target, 64, 64, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)));
  // A target of the test's own, so that a frame which merely went back to the back buffer would be
  // noticed.
  ASSERT_TRUE(SUCCEEDED(D3D_SetRenderTarget(target)));
  IDirect3DSurface9* before = nullptr;
  device_->GetRenderTarget(0, &before);
  std::vector<DWORD> states_before;
  // 0 to 209 takes in the highest render state of Direct3D 9, D3DRS_BLENDOPALPHA.
  for (DWORD s = 0; s < 210; ++s) states_before.push_back(State(static_cast<D3DRENDERSTATETYPE>(s)));
  // Cuts the frame short, so the states have to be restored on that way out as well.
  record_.stop_at = 1;
  Render();
  std::vector<DWORD> states_after;
  for (DWORD s = 0; s < 210; ++s) states_after.push_back(State(static_cast<D3DRENDERSTATETYPE>(s)));
  EXPECT_EQ(states_after, states_before);
  IDirect3DSurface9* after = nullptr;
  device_->GetRenderTarget(0, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(record_.stages, (std::vector<std::int32_t>{32, 1, 15})) << "the frame's end is still announced";
  // Lists 1, 4 and 7 are drawn even though stage 1 is refused; 2 and 3, the first ones that blend,
  // are not.
  EXPECT_EQ(ListsDrawn(), (std::vector<std::int32_t>{1, 4, 7})) << "no translucent list after a refusing hook";
  // GetRenderTarget adds a reference on each call, so both pointers are released although they are
  // the same surface.
  before->Release();
  after->Release();
  D3D_SetRenderTarget(nullptr);
  target->Release();
}

TEST_F(SceneDraw, SortedListsDrawTheFarthestFirstAndEqualDepthsInModelOrder) {
  LookAlongZ();
  const std::u16string path = Write("glass.x", field_test::QuadsModel({{"Glass", "stone.bmp"}}), "@material Glass\n@blend alpha\n");
  // Models 1 and 3 share a depth with the farther 2 loaded between them, so load order alone would
  // give 1, 2, 3.
  const D3DXMATRIX near_place = At(-0.5f, 0, 10), far_place = At(-0.5f, 0, 20);
  Watched(Load(path, &near_place), 1);
  Watched(Load(path, &far_place), 2);
  Watched(Load(path, &near_place), 3);
  Render();
  EXPECT_EQ(record_.models, (std::vector<int>{2, 1, 3}));
}

TEST_F(SceneDraw, APoketSubsetShowsOnlyInsideAClipShape) {
  LookAlongZ();
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  Picture("white.bmp");
  // The clip shape covers the left half of the poket quad's square, nearer the camera.
  const std::u16string clip = Write("clip.x", field_test::QuadsModel({{"Hole", "stone.bmp"}}), "@material Hole\n@clip\n");
  const std::u16string poket = Write("poket.x", field_test::QuadsModel({{"Seen", "stone.bmp"}}), "@material Seen\n@poket\n");
  const D3DXMATRIX clip_place = At(-1.0f, -0.5f, 8), poket_place = At(-0.5f, -0.5f, 9);
  D3DXMATRIX turn, clip_at, poket_at;
  D3DXMatrixRotationX(&turn, -D3DX_PI / 2);  // stand the quads up to face the camera
  // Turn first, then move: the other way round the rotation would swing the placement itself about
  // the x axis.
  D3DXMatrixMultiply(&clip_at, &turn, &clip_place);
  D3DXMatrixMultiply(&poket_at, &turn, &poket_place);
  ASSERT_NE(Load(clip, &clip_at), nullptr);
  ASSERT_NE(Load(poket, &poket_at), nullptr);
  ASSERT_TRUE(FieldState().feature_flags & MATEXT_CLIP);
  // On a black background a pixel of 0 means that nothing was drawn there.
  settings_.bg_color = 0xFF000000;
  Render(false);
  const test_support::Picture picture = EndScene();
  const auto at = [&](UINT x, UINT y) { return picture.pixels[y * kWidth + x] & 0xFFFFFF; };
  // The poket quad spans about x 139..180 on the screen; the clip shape covers its left part.
  EXPECT_NE(at(kWidth / 2 - 8, kHeight / 2), 0u) << "inside the clip shape";
  EXPECT_EQ(at(kWidth / 2 + 12, kHeight / 2), 0u) << "outside the clip shape";
  EXPECT_EQ(at(kWidth / 2 - 30, kHeight / 2), 0u) << "the clip shape itself draws no colour";
}

}  // namespace

}  // namespace scene_draw_test
