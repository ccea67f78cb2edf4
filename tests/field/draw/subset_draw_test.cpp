// The subsets' routines: which passes draw which materials, animation frames, scrolling
// texture matrices, camera facing, the cull and depth cases of the state draw, and the fade of
// "@trans" subsets in the camera's way.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "device/d3d/texture.h"
#include "field/draw/pass_flags.h"
#include "field/draw/subset_draw.h"
#include "field/field_fixture.h"

namespace subset_draw_test {

using namespace tovrane;

namespace {

// Gives the tests two ways to draw a model's first subset. Draws goes through DrawSubsetStandard
// and counts the recorded draw calls, while CentreDrawn calls DrawSubsetWithStates directly and
// looks at a single pixel. Both set the model's root and container transforms first, so a test can
// hand them a freshly loaded model.
class SubsetDraw : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    Picture("stone.bmp");
    LookAlongZ();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With lighting and culling off by default, a pixel that stays dark in CentreDrawn is the work
    // of the subset's own cull state.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  // The pass flags and the draw recorder are global and would carry over into the next test, so
  // they are reset before the base fixture goes.
  void TearDown() override {
    FieldState().pass_flags = 0;
    platform::test::RecordDraws(false);
    FieldTest::TearDown();
  }
  // A quad standing upright 5 units in front of the camera, facing it, with the material text.
  CModel* Upright(const std::string& text, const std::string& file = "quad.x") {
    D3DXMATRIX turn, place, at;
    D3DXMatrixRotationX(&turn, -D3DX_PI / 2);
    D3DXMatrixTranslation(&place, -0.5f, -0.5f, 5.0f);
    // The turn has to be the first factor. A flat point (0, 0, 1) goes to (0, 1, 0) and then to
    // (-0.5, 0.5, 5). With the factors swapped the translation itself would be turned, to y = 5
    // and z = 0.5, and the quad would leave the middle of the view.
    D3DXMatrixMultiply(&at, &turn, &place);
    return Load(Write(file, field_test::QuadsModel({{"M", "stone.bmp"}}), "@material M\n" + text), &at);
  }
  // The number of draw calls the standard draw makes of the model's first subset.
  int Draws(CModel* model, std::uint32_t pass = 0) {
    FieldState().pass_flags = pass;
    platform::test::RecordDraws(true);
    // Taking the difference from this size keeps draws recorded earlier out of the result.
    const std::size_t before = platform::test::RecordedDraws().size();
    model->ApplyRootTransform();
    D3DMesh* const container = FirstContainer(model->object());
    D3DMesh::SetWorldTransform(model->object()->root, container);
    device_->BeginScene();
    // The return value is 1 even in the cases that draw nothing, so it cannot replace the count
    // from the recorder.
    EXPECT_EQ(DrawSubsetStandard(model, model->object()->root, container, &Subset(model), LastMap()), 1);
    device_->EndScene();
    return static_cast<int>(platform::test::RecordedDraws().size() - before);
  }
  // Whether the pixel at the centre of the screen is lit after the model's first subset drew.
  bool CentreDrawn(CModel* model, bool mirrored = false) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    model->ApplyRootTransform();
    D3DMesh* const container = FirstContainer(model->object());
    D3DMesh::SetWorldTransform(model->object()->root, container);
    device_->BeginScene();
    // DrawSubsetWithStates is given no map, so the container's first texture is bound by hand, or
    // none if the container has none.
    device_->SetTexture(0, container->textures[0] ? container->textures[0]->texture : nullptr);
    DrawSubsetWithStates(false, mirrored, container, &Subset(model));
    const test_support::Picture picture = EndScene();
    // The mask drops the alpha byte, which the clear colour 0xFF000000 sets, so an untouched pixel
    // counts as unlit.
    return (picture.pixels[(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF) != 0;
  }
};

TEST_F(SubsetDraw, ReflectionCastersAndWaterDrawOnlyInTheirPasses) {
  struct Case {
    const char* text;
    std::uint32_t pass;
    int draws;
  };
  const Case cases[] = {
      {"@reflect_caster 1\n", 0, 0},
      {"@reflect_caster 1\n", FIELD_PASS_REFLECT, 1},
      {"@reflect_caster 0\n", 0, 1},
      {"@reflect_caster 0\n", FIELD_PASS_REFLECT, 0},
      {"@reflect_caster 0\n", FIELD_PASS_UNDER, 1},
      {"@reflect\n", FIELD_PASS_REFLECT, 0},
      {"@reflect\n", FIELD_PASS_UNDER, 0},
      {"@reflect\n", 0, 1},
  };
  RaiseShaders(true);  // reflecting materials need pixel shaders
  int n = 0;
  for (const Case& c : cases) {
    // The running number gives case0.x, case1.x and so on, so the cases do not share one model
    // file.
    CModel* const model = Upright(c.text, "case" + std::to_string(n++) + ".x");
    ASSERT_NE(model, nullptr) << c.text;
    EXPECT_EQ(Draws(model, c.pass), c.draws) << c.text << " in pass " << std::hex << c.pass;
  }
}

TEST_F(SubsetDraw, AnimationFramesCycleOncePerFrameTime) {
  // 1.2 / 2.0 is 0.6 of a cycle, and 0.6 x 4 = 2.4 gives frame 2. The last argument is therefore
  // the time of the whole cycle: at 2.1 the quotient is 1.05, whose fraction 0.05 starts again at
  // frame 0.
  EXPECT_EQ(AnimationFrameAt(4, 1.2, 2.0), 2u);
  EXPECT_EQ(AnimationFrameAt(4, 2.1, 2.0), 0u);
  EXPECT_EQ(AnimationFrameAt(4, 3.9, 2.0), 3u);
  // A frame time of 0 or less, or a quotient beyond any count, shows the first frame.
  EXPECT_EQ(AnimationFrameAt(4, 1.2, 0.0), 0u);
  EXPECT_EQ(AnimationFrameAt(4, 1.2, -1.0), 0u);
  // Converting infinity or NaN to an integer is undefined in C++, so such a quotient must be
  // caught before it becomes a frame index.
  EXPECT_EQ(AnimationFrameAt(4, std::numeric_limits<double>::infinity(), 2.0), 0u);
  EXPECT_EQ(AnimationFrameAt(4, std::nan(""), 2.0), 0u);
  // Both inputs are finite, but the quotient 1e600 lies past the largest double, about 1.8e308,
  // and becomes infinity.
  EXPECT_EQ(AnimationFrameAt(4, 1e300, 1e-300), 0u);
}

TEST_F(SubsetDraw, ScrollMatricesMoveTheStagesAndTurnBackAndForthWithAPeriod) {
  const D3DXMATRIX first = MakeScrollMatrix({0.25f, 0.5f, 0.0f}, false, 3.0, 0);
  EXPECT_FLOAT_EQ(first._11, 1.0f);
  EXPECT_FLOAT_EQ(first._22, 1.0f);
  // The offsets sit in the third row because Direct3D extends a two-component texture coordinate
  // to (u, v, 1).
  EXPECT_FLOAT_EQ(first._31, 0.75f);  // frac(0.25 x 3)
  EXPECT_FLOAT_EQ(first._32, 0.5f);   // frac(0.5 x 3)
  const D3DXMATRIX second = MakeScrollMatrix({0.25f, 0.5f, 0.0f}, false, 3.0, 1);
  const float c = std::cos(0.06283185f), s = std::sin(0.06283185f);
  EXPECT_NEAR(second._11, 0.6f * c, 1e-6);
  // The factor 0.6 here shows that scaling comes before the turn; the other order would give 0.5 x
  // s in this element.
  EXPECT_NEAR(second._12, 0.6f * s, 1e-6);
  EXPECT_NEAR(second._21, -0.5f * s, 1e-6);
  EXPECT_NEAR(second._22, 0.5f * c, 1e-6);
  EXPECT_FLOAT_EQ(second._31, 0.75f);
  EXPECT_FLOAT_EQ(second._32, 0.5f);
  // The flag changes the x scale of stage 1 from 0.6 to 0.98 and leaves the angle alone.
  EXPECT_NEAR(MakeScrollMatrix({0.25f, 0.5f, 0.0f}, true, 3.0, 1)._11, 0.98f * c, 1e-6);
  // Period 4 at time 1.5: cos(3pi/4) < 0, so t = 0.7071 and the speeds turn round.
  const D3DXMATRIX back = MakeScrollMatrix({0.5f, 1.0f, 4.0f}, false, 1.5, 0);
  // The offset is -0.3536 and not its fraction: with a period the movement swings through zero
  // instead of wrapping.
  EXPECT_NEAR(back._31, -0.5 * std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(back._32, -std::sqrt(0.5), 1e-6);
  // At time 0.5 the angle is pi/4, where the cosine is positive, so the same size of 0.3536 comes
  // out with a plus sign.
  const D3DXMATRIX forth = MakeScrollMatrix({0.5f, 1.0f, 4.0f}, false, 0.5, 0);
  EXPECT_NEAR(forth._31, 0.5 * std::sqrt(0.5), 1e-6);
}

TEST_F(SubsetDraw, ATraceQuadTurnsToFaceTheEye) {
  // A quad lying flat at the eye's height is seen edge-on; turned to the eye (about its corner
  // at the model's origin) it stands in the screen's centre column.
  D3DXMATRIX place;
  D3DXMatrixTranslation(&place, -0.5f, 0.0f, 5.0f);
  CModel* const flat = Load(Write("flat.x", field_test::QuadsModel({{"M", "stone.bmp"}}, "0.0"), "@material M\n"), &place);
  CModel* const traced =
      Load(Write("traced.x", field_test::QuadsModel({{"M", "stone.bmp"}}, "0.0"), "@material M\n@trace 1 0 0\n"), &place);
  ASSERT_NE(flat, nullptr);
  ASSERT_NE(traced, nullptr);
  const auto centre_lit = [&](CModel* model) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Draws(model);
    // Draws has closed its own scene without reading the target, so an empty second scene is
    // opened for the fixture's EndScene, which returns the picture.
    device_->BeginScene();
    const test_support::Picture picture = EndScene();
    int lit = 0;
    for (UINT y = 0; y < kHeight; ++y)
      lit += (picture.pixels[y * kWidth + kWidth / 2] & 0xFFFFFF) != 0;
    return lit;
  };
  EXPECT_LE(centre_lit(flat), 2);
  EXPECT_GE(centre_lit(traced), 40) << "a unit quad 5 units away stands about 58 pixels tall";
  // This has to follow the traced draw, since it compares the application's world matrix with the
  // one of the model drawn last.
  EXPECT_EQ(GetD3DApplication()->world, traced->WorldMatrix()) << "the world transform is put back";
}

TEST_F(SubsetDraw, CullModesDrawOnceOrTwiceAndSwapForMirroredModels) {
  CModel* const cw = Upright("@cull cw\n", "cw.x");
  CModel* const ccw = Upright("@cull ccw\n", "ccw.x");
  CModel* const none = Upright("@cull none\n", "none.x");
  ASSERT_TRUE(cw && ccw && none);
  // Which direction shows the quad is not fixed here; the other three results are checked against
  // this one.
  const bool cw_seen = CentreDrawn(cw);
  EXPECT_NE(cw_seen, CentreDrawn(ccw)) << "one of the two directions shows the quad";
  EXPECT_EQ(CentreDrawn(cw, true), !cw_seen) << "mirrored, the directions swap";
  EXPECT_EQ(CentreDrawn(ccw, true), cw_seen);
  EXPECT_TRUE(CentreDrawn(none));
  EXPECT_TRUE(CentreDrawn(none, true));

  struct Case {
    const char* text;
    int draws;
    DWORD cull_after;  // from D3DCULL_NONE before
  };
  const Case cases[] = {
      {"@cull cw_ccw\n", 2, D3DCULL_NONE},
      {"@cull ccw_cw\n", 2, D3DCULL_NONE},
      {"@cull cw\n", 1, D3DCULL_NONE},
      {"@blend alpha0\n", 2, D3DCULL_CCW},  // lists 8 to 11 leave the second direction set
      {"@blend alpha3\n", 2, D3DCULL_CCW},
      {"@blend copya\n", 2, D3DCULL_NONE},  // depth first, then colour
      {"@blend copya\n@zwrite only\n", 1, D3DCULL_NONE},
      {"@blend step\n", 1, D3DCULL_NONE},
  };
  int n = 0;
  for (const Case& c : cases) {
    CModel* const model = Upright(c.text, "states" + std::to_string(n++) + ".x");
    ASSERT_NE(model, nullptr) << c.text;
    // The states are set again for each case because the alpha rows leave D3DCULL_CCW behind,
    // which would spoil the starting point of the next row. The blend and depth values are ones a
    // draw has to put back if it changes them.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    EXPECT_EQ(Draws(model), c.draws) << c.text;
    DWORD cull = 0, source = 0, z_write = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    device_->GetRenderState(D3DRS_SRCBLEND, &source);
    device_->GetRenderState(D3DRS_ZWRITEENABLE, &z_write);
    EXPECT_EQ(cull, c.cull_after) << c.text;
    EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_SRCALPHA)) << c.text;
    EXPECT_EQ(z_write, static_cast<DWORD>(FALSE)) << c.text;
  }
}

TEST_F(SubsetDraw, AFadingSubsetInTheViewRayFallsToItsMinimumAndReturns) {
  CModel* const model = Upright("@trans 4.0 102\n");  // minimum opacity 102 / 255 = 0.4
  ASSERT_NE(model, nullptr);
  model->ApplyRootTransform();
  FieldSubset& subset = Subset(model);
  D3DMesh* const container = FirstContainer(model->object());
  // The test calls the hook directly below, so it first makes sure that the material text has
  // installed this very function.
  ASSERT_EQ(subset.update_hook, UpdateTransFade);
  const std::int32_t saved = subset.extension->saved_blend;
  const auto alpha = [&] {
    ID3DXMesh* const mesh = container->mesh();
    const DWORD offset = GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    if (offset == 0xFFFFFFFFu) return -1;
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
    // A D3DCOLOR lies in memory as blue, green, red, alpha, hence the 3 added to the element's
    // offset. The subset's first vertex stands for the rest, and -1 means that the mesh has no
    // colour element.
    const int a = data[subset.vertices[0] * mesh->GetNumBytesPerVertex() + offset + 3];
    mesh->UnlockVertexBuffer();
    return a;
  };
  const auto update = [&] { UpdateTransFade(model, model->object()->root, container, &subset, LastMap(), 0.1); };
  // If the subset already belonged to list 9, its move there could not be seen.
  ASSERT_NE(saved, 9);
  // A maximum of -1 marks a list without subsets.
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
  update();
  EXPECT_FLOAT_EQ(subset.extension->opacity, 0.8f);
  EXPECT_EQ(subset.blend, 9);
  EXPECT_EQ(GlobalMaxLayers()[9], subset.layer) << "the maxima follow the subset into list 9";
  EXPECT_EQ(alpha(), 204);  // floor(0.8 x 255)
  // The first update took off 0.2. At that rate two more reach 0.4, and the remaining ones must
  // hold there.
  for (int i = 0; i < 5; ++i) update();
  EXPECT_NEAR(subset.extension->opacity, 0.4f, 1e-6);
  EXPECT_EQ(alpha(), 102);
  // The camera turns away: the subset comes back to opaque and to its own list.
  const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, -1), up(0, 1, 0);
  D3D_SetCamera(&eye, &at, &up);
  // Four updates of 0.1 seconds must be enough to climb the 0.6 back to 1.0 without passing it.
  for (int i = 0; i < 4; ++i) update();
  EXPECT_FLOAT_EQ(subset.extension->opacity, 1.0f);
  EXPECT_EQ(subset.blend, saved);
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
  EXPECT_EQ(alpha(), 255);
}

}  // namespace

}  // namespace subset_draw_test
