// The model effect: its end, its row colours and alphas (written only when they change), its
// world, and a draw that puts every device state back.
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <vector>

#include "effect/models/effect_model.h"
#include "effect/particles/particle_fixture.h"
#include "effect/runtime/effect_table.h"

namespace {
using tovrane::CEffectModel;
using tovrane::ModelVertex;

// Steps model effects built on a small ring and reads the outcome from the vertex buffer, the
// device states and the live count of layer 5. An update runs the channels that have a function,
// combines colours and opacity into the two current colours and writes them into the rows only
// when they changed. BuildWorld and Draw work from the current_ fields, so tests may set those
// directly. Channels are tested with the easing that is 1 at once, which makes their target value
// hold from the first update without any waiting.
class ModelEffectTest : public ParticleTest {
 protected:
  // Position, scale and angle are neutral and the last four numbers span the whole texture as
  // left, top, right and bottom, so a test sees only what it changes itself.
  static tovrane::ModelDesc Desc(const D3DCOLOR top = 0xFF000000u, const D3DCOLOR bottom = 0x00000000u) {
    return {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, top, bottom, {0.0f, 0.0f, 1.0f, 1.0f}};
  }
  // A ring model effect on layer 5 with a life of 1 s.
  static CEffectModel* Ring(const tovrane::ModelDesc& desc) {
    // The constructor enters the effect into the table, which ends it later; no test deletes the
    // pointer it gets from here.
    auto* model = new CEffectModel(desc, 5, 1.0);
    EXPECT_TRUE(model->model.CreateRing(8, 0, 1.0f, 0.5f));
    return model;
  }
  static std::vector<D3DCOLOR> RowColors(const CEffectModel& effect) {
    const tovrane::ModelBuffers* buffers = effect.model.Buffers();
    void* data = nullptr;
    EXPECT_EQ(buffers->vertices.buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* vertices = static_cast<const ModelVertex*>(data);
    std::vector<D3DCOLOR> rows;
    // Rows and columns count cells, so there is one more vertex than cells in each direction. The
    // ring of 8 x 1 cells has two rows of 9 vertices.
    const int per_row = effect.model.columns + 1;
    for (int row = 0; row <= effect.model.rows; ++row) {
      // Each row must have a single colour, so the first vertex can stand for the whole row in the
      // result.
      for (int c = 1; c < per_row; ++c) EXPECT_EQ(vertices[row * per_row + c].color, vertices[row * per_row].color);
      rows.push_back(vertices[row * per_row].color);
    }
    buffers->vertices.buffer->Unlock();
    return rows;
  }
  static void Constant(tovrane::ParticleChannel<4>& channel, const float r, const float g, const float b,
                       const float a) {
    // The easing gives 1 at any time, so the interpolation lands on x1 and the start value does
    // not matter.
    channel.function = tovrane::efEffect::ChannelLerp4;
    channel.param = tovrane::EffectEasing[0];  // 1 at once
    const float to[4] = {r, g, b, a};
    std::copy(to, to + 4, channel.x1);
  }
};

// An end function receives nothing but the effect, so the test passes its wish through this global
// and sets it before the updates that read it.
bool g_keep_going = false;
bool KeepWhileAllowed(CEffectModel*) { return g_keep_going; }

TEST_F(ModelEffectTest, WithoutAnEndFunctionItIsGoneAtItsLife) {
  CEffectModel* model = Ring(Desc());
  model->position_channel.function = tovrane::efEffect::ChannelLerp3;  // would keep animating
  tovrane::EffectTable& table = tovrane::EffectTable::Instance();
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.6);
  EXPECT_EQ(table.LiveCount(5), 1);
  // 0.6 + 0.4 brings the clock to the life of 1 s exactly, and reaching it is enough to end the
  // effect.
  tovrane::UpdateAllEffects(0.4);
  EXPECT_EQ(table.LiveCount(5), 0);
}

TEST_F(ModelEffectTest, AnEndFunctionDecidesOnceTheLifeIsOver) {
  CEffectModel* model = Ring(Desc());
  model->end_function = KeepWhileAllowed;
  g_keep_going = true;
  // Four steps of 0.5 s reach twice the life, so only the function's true answer keeps the effect
  // alive.
  for (int i = 0; i < 4; ++i) tovrane::UpdateAllEffects(0.5);
  EXPECT_EQ(tovrane::EffectTable::Instance().LiveCount(5), 1);
  // The function is asked again at later updates, and the first false ends the effect.
  g_keep_going = false;
  tovrane::UpdateAllEffects(0.5);
  EXPECT_EQ(tovrane::EffectTable::Instance().LiveCount(5), 0);
}

TEST_F(ModelEffectTest, HalfOpacityOnAlphas255And0GivesACurveFrom127To0) {
  CEffectModel* model = Ring(Desc(0xFFFFFFFFu, 0x00FFFFFFu));
  model->opacity_channel.function = tovrane::efEffect::ChannelLerp1;
  model->opacity_channel.param = tovrane::EffectEasing[0];
  // The opacity multiplies both alphas: 255 x 0.5 = 127.5, truncated to 127, and 0 x 0.5 = 0.
  model->opacity_channel.x1[0] = 0.5f;
  tovrane::UpdateAllEffects(0.0);
  const std::vector<D3DCOLOR> rows = RowColors(*model);
  EXPECT_EQ(rows[0] >> 24, 127u);
  EXPECT_EQ(rows[1] >> 24, 0u);
  EXPECT_EQ(model->current_top_color >> 24, 127u);
  EXPECT_EQ(model->current_bottom_color >> 24, 0u);
}

TEST_F(ModelEffectTest, EqualColoursAreWrittenTruncatedIntoEveryVertexWithoutTheCurve) {
  // The starting colours differ from the grey the channels aim at, so the update sees a change and
  // has to write.
  CEffectModel* model = Ring(Desc(0xFF000000u, 0xFFFFFFFFu));
  Constant(model->top_color_channel, 0.5f, 0.5f, 0.5f, 1.0f);
  Constant(model->bottom_color_channel, 0.5f, 0.5f, 0.5f, 1.0f);
  tovrane::UpdateAllEffects(0.0);
  // The rounding curve would give 0x80; the colour itself truncates to 0x7F.
  EXPECT_EQ(RowColors(*model), (std::vector<D3DCOLOR>{0xFF7F7F7Fu, 0xFF7F7F7Fu}));
  // The model's own colour follows, and a mesh built later would take its vertex colour from it.
  EXPECT_EQ(model->model.color, 0xFF7F7F7Fu);
}

TEST_F(ModelEffectTest, DifferentColoursAreSpreadOverTheRows) {
  CEffectModel* model = Ring(Desc());
  Constant(model->top_color_channel, 1.0f, 0.0f, 0.0f, 1.0f);
  Constant(model->bottom_color_channel, 0.0f, 0.0f, 1.0f, 1.0f);
  tovrane::UpdateAllEffects(0.0);
  // With one row of cells there is no vertex row between the ends, so the two colours arrive
  // unmixed.
  EXPECT_EQ(RowColors(*model), (std::vector<D3DCOLOR>{0xFFFF0000u, 0xFF0000FFu}));
}

TEST_F(ModelEffectTest, ColoursAndAlphasThatStayTheSameLockNothing) {
  CEffectModel* model = Ring(Desc(0xFF336699u, 0x80112233u));
  // D3DXCOLOR divides each byte by 255, so the channels aim at exactly the colours the effect
  // already has. Converting them back must give the same bytes, 0x80 for example, or every update
  // would count as a change.
  const D3DXCOLOR top(0xFF336699u), bottom(0x80112233u);
  Constant(model->top_color_channel, top.r, top.g, top.b, top.a);
  Constant(model->bottom_color_channel, bottom.r, bottom.g, bottom.b, bottom.a);
  model->opacity_channel.function = tovrane::efEffect::ChannelLerp1;
  model->opacity_channel.param = tovrane::EffectEasing[0];
  model->opacity_channel.x1[0] = 1.0f;
  std::uint32_t& locks = tovrane::efEffect::test::ModelBufferLocks();
  // Zeroed only after the ring exists, so that locks made while building it do not count.
  locks = 0;
  // Five steps of 0.1 s, and a sixth below, stay within the life of 1 s.
  for (int i = 0; i < 5; ++i) tovrane::UpdateAllEffects(0.1);
  EXPECT_EQ(locks, 0u);
  model->opacity_channel.x1[0] = 0.5f;
  tovrane::UpdateAllEffects(0.1);
  // Both alphas change, but they are written under one lock.
  EXPECT_EQ(locks, 1u);
}

TEST_F(ModelEffectTest, WorldScalesTurnsAndMoves) {
  CEffectModel* model = Ring(Desc());
  model->current_scale = {2.0f, 3.0f, 4.0f};
  model->current_position = {10.0f, 20.0f, 30.0f};
  model->axis = {1.0f, 0.0f, 0.0f};
  // Turns the model's Y axis onto the given axis, here X. The unit tip is scaled by 3 before the
  // turn and moved after it: 10 + 3 = 13.
  model->align_to_axis = 1;
  D3DXMATRIX world;
  model->BuildWorld(&world);
  D3DXVECTOR3 tip;
  const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
  D3DXVec3TransformCoord(&tip, &y_axis, &world);
  EXPECT_NEAR(tip.x, 13.0f, 1e-5);  // Y (scaled by 3) turned onto the axis
  EXPECT_NEAR(tip.y, 20.0f, 1e-5);
  EXPECT_NEAR(tip.z, 30.0f, 1e-5);

  model->align_to_axis = 0;
  model->axis = {0.0f, 0.0f, 1.0f};
  // A quarter turn about Z carries Y to -X, so the tip of length 3 ends at 10 - 3 = 7.
  model->current_angle = std::numbers::pi_v<float> / 2.0f;
  model->BuildWorld(&world);
  D3DXVec3TransformCoord(&tip, &y_axis, &world);
  EXPECT_NEAR(tip.x, 7.0f, 1e-5);  // turned a quarter about Z
  EXPECT_NEAR(tip.y, 20.0f, 1e-5);

  // Angle and scale go back to neutral, so the tip lies one unit from the position: 30 - 1 = 29.
  model->current_angle = 0.0f;
  model->face_camera = 1;
  model->current_scale = {1.0f, 1.0f, 1.0f};
  model->BuildWorld(&world);
  D3DXVec3TransformCoord(&tip, &y_axis, &world);
  // The camera looks down +z: the model's Y axis points back at it.
  EXPECT_NEAR(tip.z, 29.0f, 1e-5);
}

TEST_F(ModelEffectTest, DrawPutsEveryStateItChangesBack) {
  CEffectModel* model = Ring(Desc(0xFFFFFFFFu, 0xFFFFFFFFu));
  // Each option makes Draw touch another part of the device: culling, depth test, clip plane,
  // address modes and, through the texture rectangle, the texture matrix.
  model->cull_back_faces = 1;
  model->depth_test = 0;
  model->clip_enabled = 1;
  model->clip_plane = {0.0f, 1.0f, 0.0f, -0.5f};
  model->address_mode = D3DTADDRESS_CLAMP;
  model->current_uv[2] = 3.0f;
  model->current_position = {0.0f, 0.0f, 3.0f};
  tovrane::D3DTexture* texture = MakeTexture();
  model->texture = texture;
  // The effect needs a reference of its own next to the test's, which is given back in the last
  // line.
  ++texture->reference_count;

  IDirect3DDevice9* device = device_;
  D3DXMATRIX world, texture_matrix;
  // The device gets recognisable values, several of them the opposite of what the effect asks for,
  // such as depth on against depth off. A state that Draw forgot to restore would then show.
  D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
  D3DXMatrixScaling(&texture_matrix, 2.0f, 2.0f, 1.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_TEXTURE0, &texture_matrix);
  const float plane[4] = {1.0f, 0.0f, 0.0f, 7.0f};
  device->SetClipPlane(0, plane);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  // U and V differ on purpose: one saved value written back to both would be noticed.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetFVF(D3DFVF_XYZRHW);
  tovrane::UpdateAllEffects(0.0);

  platform::test::RecordDraws(true);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // Draw is called directly and not through its layer, so any state left changed comes from the
  // effect itself.
  EXPECT_TRUE(model->Draw());
  device->EndScene();
  platform::test::RecordDraws(false);
  const std::vector<platform::test::RecordedDraw> draws = platform::test::RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_STREQ(draws[0].call, "DrawIndexedPrimitive");
  // 8 columns x 1 row x 2 triangles.
  EXPECT_EQ(draws[0].primitive_count, 16u);
  EXPECT_EQ(draws[0].texture, texture->texture);

  D3DMATRIX m{};
  device->GetTransform(D3DTS_WORLD, &m);
  // A comparison of bytes: the saved matrix itself must come back, not one calculated again with
  // rounding.
  EXPECT_EQ(std::memcmp(&m, &world, sizeof(m)), 0);
  device->GetTransform(D3DTS_TEXTURE0, &m);
  EXPECT_EQ(std::memcmp(&m, &texture_matrix, sizeof(m)), 0);
  float read_plane[4] = {};
  device->GetClipPlane(0, read_plane);
  EXPECT_EQ(std::memcmp(read_plane, plane, sizeof(plane)), 0);
  const auto render = [&](const D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
  };
  EXPECT_EQ(render(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(render(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
  EXPECT_EQ(render(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
  EXPECT_EQ(render(D3DRS_CLIPPLANEENABLE), 0u);
  DWORD value = 0;
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_MIRROR));
  device->GetSamplerState(0, D3DSAMP_ADDRESSV, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
  device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTTFF_DISABLE));
  device->GetFVF(&value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DFVF_XYZRHW));
  IDirect3DBaseTexture9* bound = nullptr;
  device->GetTexture(0, &bound);
  // Nothing was bound before the draw, so nothing may stay bound. GetTexture adds a reference to
  // what it returns, but null leaves none to release.
  EXPECT_EQ(bound, nullptr);
  IDirect3DIndexBuffer9* indices = nullptr;
  device->GetIndices(&indices);
  EXPECT_EQ(indices, nullptr);
  texture->Release();
}

}  // namespace
