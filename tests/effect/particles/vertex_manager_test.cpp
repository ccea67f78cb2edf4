// The particle managers: slots, start delays, speed, paused groups, the end of a particle's
// life, the manager's own end and the batches its draw makes.
#include <gtest/gtest.h>

#include "core/scene3d/effect_runtime.h"
#include "effect/particles/particle_fixture.h"
#include "effect/runtime/effect_table.h"

namespace {
using tovrane::CVertexMgr;

// Each test puts particles on a layer's manager with Held, moves time on through the whole table
// or by a direct manager->Update, and then looks at the clock, the flags, the live count or the
// recorded draws. A particle that has ended is deleted by its manager, so tests then read
// CountedBillboard::live and not the old pointer.
class VertexManagerTest : public ParticleTest {};

// The answer AlphaWhileAllowed gives. The test that uses it sets it to true first, so the false it
// leaves at its end cannot reach a repeated run.
bool g_alpha_keeps_going = true;
bool AlphaWhileAllowed(float*, const float*, double, double, tovrane::efEffect::ChannelParam, const float*,
                       const float*) {
  return g_alpha_keeps_going;
}

// With a life of 1.0 the clock reads 0, 0.5 and 1.0 after the three updates. The particle is still
// there at 0.5 and goes when the clock equals its life, not one update later.
TEST_F(VertexManagerTest, LifeWithoutActiveBitsEndsWhenTheClockReachesIt) {
  CountedBillboard* particle = Held(5, 1.0);
  tovrane::UpdateAllEffects(0.5);  // the manager's first update starts the particle with 0
  EXPECT_EQ(particle->clock, 0.0);
  EXPECT_TRUE(particle->flags & tovrane::ParticleStarted);
  tovrane::UpdateAllEffects(0.5);
  EXPECT_EQ(CountedBillboard::live, 1);
  tovrane::UpdateAllEffects(0.5);
  EXPECT_EQ(CountedBillboard::live, 0);
  // The empty manager ended and left its table entry.
  EXPECT_EQ(CVertexMgr::ForLayer(5), nullptr);
}

// The steps of 0.5 carry the clock past the life of 0.5, yet the active alpha bit keeps the
// particle. Once the channel function answers false nothing holds it, and the manager's own Update
// answers false in the same call because it has become empty.
TEST_F(VertexManagerTest, ActiveAlphaChannelKeepsTheParticleUntilItAnswersFalse) {
  g_alpha_keeps_going = true;
  CountedBillboard* particle = Held(5, 0.5);
  particle->alpha_channel.function = AlphaWhileAllowed;
  particle->active_channels = tovrane::ChannelBitAlpha;
  CVertexMgr* manager = CVertexMgr::ForLayer(5);
  // Calling the manager directly hands it the step as given, without the table's loop and its
  // first update of 0.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(manager->Update(0.5));
  EXPECT_EQ(CountedBillboard::live, 1);
  g_alpha_keeps_going = false;
  EXPECT_FALSE(manager->Update(0.5));
  EXPECT_EQ(CountedBillboard::live, 0);
}

// Speed scales the delay as well as the running clock: each step of 0.05 counts as 0.1, so the
// clock goes -0.2, -0.1, 0.0 (started) and then 0.1.
TEST_F(VertexManagerTest, DelayAtDoubleSpeedRunsOutAfterATenthOfASecond) {
  CountedBillboard* particle = Held(5, 5.0);
  particle->clock = -0.2;
  particle->speed = 2.0;
  CVertexMgr* manager = CVertexMgr::ForLayer(5);
  manager->Update(0.05);
  EXPECT_FALSE(particle->flags & tovrane::ParticleStarted);
  manager->Update(0.05);
  EXPECT_TRUE(particle->flags & tovrane::ParticleStarted);
  manager->Update(0.05);
  EXPECT_DOUBLE_EQ(particle->clock, 0.1);
}

// The first step takes the clock from -0.1 to 0 and starts the particle although its group is
// paused. The second step then leaves it at 0.0, and only the third, with every mask bit set
// again, moves it to 0.1. A table effect differs: its delay stands still while its group is
// paused.
TEST_F(VertexManagerTest, PausedGroupLetsTheDelayRunDownButStopsTheAnimation) {
  CountedBillboard* particle = Held(5, 5.0);
  particle->clock = -0.1;
  tovrane::core::effect_table_state().running_group_mask = 2;  // group 1 paused
  CVertexMgr* manager = CVertexMgr::ForLayer(5);
  manager->Update(0.1);
  EXPECT_TRUE(particle->flags & tovrane::ParticleStarted);
  manager->Update(0.1);
  EXPECT_EQ(particle->clock, 0.0);
  tovrane::core::effect_table_state().running_group_mask = -1;
  manager->Update(0.1);
  EXPECT_DOUBLE_EQ(particle->clock, 0.1);
}

// The particles a and b free slots 0 and 1 in that order, so c gets slot 1, the last one freed.
// Slot 0 stays in the list as a free place, which is why the size is still 3.
TEST_F(VertexManagerTest, SlotsAreReusedLastFreedFirst) {
  CountedBillboard* a = Held(5, 0.0);
  CountedBillboard* b = Held(5, 0.0);
  // This long-lived particle in slot 2 keeps the manager from becoming empty and ending when a and
  // b go.
  Held(5, 9.0);
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(b->index, 1);
  CVertexMgr::ForLayer(5)->Update(0.0);  // a and b end at once
  CountedBillboard* c = Held(5, 9.0);
  EXPECT_EQ(c->index, 1);
  EXPECT_EQ(CVertexMgr::ForLayer(5)->Particles().size(), 3u);
}

// A life of 0 ends the particle in its first update, and the empty manager goes with it. The next
// particle on layer 7 must therefore get a new manager that is registered in the table again; a
// remembered pointer to the old one would dangle.
TEST_F(VertexManagerTest, ManagerIsMadeAgainAfterItEnded) {
  Held(7, 0.0);
  tovrane::UpdateAllEffects(0.1);
  ASSERT_EQ(CVertexMgr::ForLayer(7), nullptr);
  Held(7, 1.0);
  CVertexMgr* again = CVertexMgr::ForLayer(7);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->flags & tovrane::EffectRegistered);
  EXPECT_EQ(again->layer, 7);
}

// Both particles lose their manager, but only the first is deleted. The kept one just loses its
// ParticleHeld flag, and its owner, here the test, has to delete it.
TEST_F(VertexManagerTest, ClearAllEffectsDeletesOnlyParticlesNotOwnedElsewhere) {
  Held(5, 1.0);
  CountedBillboard* kept = Held(5, 1.0);
  kept->flags |= tovrane::ParticleOwnedElsewhere;
  tovrane::ClearAllEffects();
  EXPECT_EQ(CountedBillboard::live, 1);
  EXPECT_FALSE(kept->flags & tovrane::ParticleHeld);
  EXPECT_EQ(CVertexMgr::ForLayer(5), nullptr);
  delete kept;
}

// The values -1 and 16 lie next to the accepted range. A refused particle keeps flags of 0, so it
// is not marked as held; here it lives on the stack and must not be deleted by a manager.
TEST_F(VertexManagerTest, NullOrOutOfRangeLayerIsRefused) {
  EXPECT_EQ(CVertexMgr::Add(nullptr), nullptr);
  for (const std::int32_t layer : {-1, 16, 1000}) {
    CountedBillboard particle(Desc(), layer, 1.0);
    EXPECT_EQ(CVertexMgr::Add(&particle), nullptr) << layer;
    EXPECT_EQ(particle.flags, 0u);
  }
}

// Each particle is a quad of 4 vertices and 2 triangles, so 300 of them make 1200 vertices. The
// first batch is full at 1024 vertices (256 quads, 512 triangles), and the remaining 44 quads give
// 176 vertices and 88 triangles.
TEST_F(VertexManagerTest, OneTextureBatchesInto1024And176Vertices) {
  tovrane::D3DTexture* texture = MakeTexture();
  for (int i = 0; i < 300; ++i) Use(Held(5, 9.0), texture);
  // The step of 0 starts the manager and its particles without moving their clocks, so that the
  // layer has something to draw.
  tovrane::UpdateAllEffects(0.0);
  const auto draws = RecordLayer(5);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_STREQ(draws[0].call, "DrawIndexedPrimitiveUP");
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draws[0].vertex_count, 1024u);
  EXPECT_EQ(draws[0].primitive_count, 512u);
  EXPECT_EQ(draws[1].vertex_count, 176u);
  EXPECT_EQ(draws[1].primitive_count, 88u);
  EXPECT_EQ(draws[1].fvf, 0x1C4u);
  EXPECT_EQ(draws[1].stride, 32u);
  EXPECT_EQ(draws[1].texture, texture->texture);
  // The particles that use the texture are deleted before the test releases its own reference.
  tovrane::ClearAllEffects();
  texture->Release();
}

// A batch holds one texture. Particles are drawn in slot order and not sorted by texture, so six
// alternating ones make six draws of 4 vertices.
TEST_F(VertexManagerTest, AlternatingTexturesDrawOneParticleAtATime) {
  tovrane::D3DTexture* textures[2] = {MakeTexture(), MakeTexture()};
  for (int i = 0; i < 6; ++i) Use(Held(5, 9.0), textures[i % 2]);
  tovrane::UpdateAllEffects(0.0);
  const auto draws = RecordLayer(5);
  ASSERT_EQ(draws.size(), 6u);
  for (std::size_t i = 0; i < draws.size(); ++i) {
    EXPECT_EQ(draws[i].vertex_count, 4u);
    EXPECT_EQ(draws[i].texture, textures[i % 2]->texture);
  }
  tovrane::ClearAllEffects();
  for (tovrane::D3DTexture* texture : textures) texture->Release();
}

// The first three particles share one depth test value and fill one batch of 3 x 4 = 12 vertices;
// the fourth differs and starts a batch of its own.
TEST_F(VertexManagerTest, DepthTestChangeFlushes) {
  for (int i = 0; i < 4; ++i) Held(5, 9.0)->depth_test = i < 3 ? 1 : 0;
  tovrane::UpdateAllEffects(0.0);
  const auto draws = RecordLayer(5);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertex_count, 12u);
  EXPECT_EQ(draws[1].vertex_count, 4u);
}

TEST_F(VertexManagerTest, DrawPutsTheDeviceStatesBack) {
  Held(5, 9.0);
  tovrane::UpdateAllEffects(0.0);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 1.0f, 2.0f, 3.0f);
  device_->SetTransform(D3DTS_WORLD, &moved);
  device_->BeginScene();
  EXPECT_TRUE(CVertexMgr::ForLayer(5)->Draw());
  device_->EndScene();
  DWORD value = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  D3DMATRIX world;
  device_->GetTransform(D3DTS_WORLD, &world);
  // In a Direct3D matrix _42 is the y translation, the 2.0 set above.
  EXPECT_EQ(world._42, 2.0f);
  // Draw has to send its last, partly filled batch itself; vertices left pending would end up in a
  // later draw.
  EXPECT_EQ(tovrane::efEffect::test::PendingParticleVertices(), 0u);
}
}  // namespace
