// The rig's aura play: five figures in a row in the largest room with their auras. The particle
// routines the auras call are not built yet, so the play registers a small visible maker under
// each of their names (one puff per call, coloured by routine) to show the emission rhythm.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/auras/auras.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "effect/channels/channels.h"
#include "effect/factory/effect_makers.h"
#include "effect/particles/billboard.h"
#include "effect/particles/vertex_manager.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {
namespace {

// One puff of the routine's colour beside the request's point, each call a little further round
// the figure, as large as its first value allows, rising and fading out over 0.4 s.
template <D3DCOLOR Colour>
tovrane::CEffect* show_aura_puff(const tovrane::EffectRequest& request, const tovrane::efEffect::FactoryArgs&) {
  using namespace tovrane::efEffect;
  using tovrane::EaseLinear;
  static int calls = 0;
  const float turn = 2.4f * static_cast<float>(calls);
  const float height = 1.0f + 1.5f * static_cast<float>(calls % 3);
  ++calls;
  const float half = std::clamp(request.scale * 0.3f, 1.5f, 2.5f);
  const D3DXVECTOR3 beside = request.position + D3DXVECTOR3(2.0f * std::cos(turn), height, 2.0f * std::sin(turn));
  const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  tovrane::BillboardDesc desc;
  tovrane::InitBillboardDesc(&desc, beside, D3DXVECTOR2(half, half), Colour, uv, 0.0f);
  auto* const puff = new tovrane::CBillboard(desc, 2, 0.4);
  puff->position_channel = {ChannelBallistic3, EaseLinear, {0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  puff->alpha_channel = {ChannelEnvelope, EaseLinear, {0.2f}, {0.7f}};
  puff->depth_test = 0;
  puff->current.color = Colour & 0x00FFFFFFu;  // nothing shows before the first update
  if (tovrane::CVertexMgr::AddTextured(u"smoke_00", puff) == nullptr) delete puff;
  return nullptr;
}

void register_aura_puffs() {
  using tovrane::efEffect::RegisterEffectMaker;
  RegisterEffectMaker("efEffect::SpawnRingSparks", show_aura_puff<0xFFE8E8FFu>);
  RegisterEffectMaker("efEffect::MakeParticles_570", show_aura_puff<0xFFFF3020u>);
  RegisterEffectMaker("efEffect::MakeParticles_572", show_aura_puff<0xFF3070FFu>);
  RegisterEffectMaker("efEffect::MakeParticles_574", show_aura_puff<0xFFFFE040u>);
  RegisterEffectMaker("efEffect::MakeParticles_596", show_aura_puff<0xFFA0FFA0u>);
  RegisterEffectMaker("efEffect::MakeParticles_703", show_aura_puff<0xFF40E0FFu>);
}

}  // namespace

// Three figures in a back row and two in front: the lancer with smoke (unit 1), a walker with
// the red glow, frozen and inverted from 0.25 s for a second (unit 2), a lancer whose twinkle
// comes a quarter second in (unit 3), a walker with the water element's glow (unit 4, kind 20)
// and a lancer with anger marks (unit 5).
double play_aura(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  register_aura_puffs();
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [cx, cy] = middle_cell(room);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  struct figure_t {
    std::int32_t look, kind, dx, dy;
    float size;  // the anger marks' size is their first parameter
  };
  constexpr figure_t figures[] = {
      {1, 1, -2, -1, 1.0f}, {2, 5, 0, -1, 1.0f}, {1, 4, 2, -1, 1.0f}, {2, 20, -1, 1, 1.0f}, {1, 8, 1, 1, 2.0f}};
  std::shared_ptr<tovrane::Interface::actor_t> actors[5];
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::int32_t x = std::clamp(cx + figures[i].dx, room.left, room.right - 1);
    const std::int32_t y = std::clamp(cy + figures[i].dy, room.top, room.bottom - 1);
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{i + 1},
                                                                        figures[i].look, 0, x, y, 100.0, false);
    init->direction = 6;  // facing the camera's left
    actors[i] = impl.add_actor(init);
    if (!actors[i]) return -1.0;
  }
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  actors[0]->life_keep.push_back(std::move(light));

  tovrane::core::core_t* const core = impl.core;
  for (std::int32_t i = 0; i < 5; ++i) {
    if (figures[i].kind != 4) actors[i]->set_aura(core, {figures[i].kind, figures[i].size, 1.0f}, true);
  }
  const std::weak_ptr<tovrane::Interface::actor_t> frozen = actors[1];
  auto key = std::make_shared<int>(0);  // the freeze lasts while the last callback holds it
  const std::weak_ptr<const void> freeze = key;
  const std::weak_ptr<tovrane::Interface::actor_t> twinkling = actors[2];
  facade.root()
      ->push(facade.wait_time(0.25))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [twinkling, frozen, freeze, core]() {
        if (const auto actor = twinkling.lock()) actor->set_aura(core, {4, 1.0f, 1.0f}, true);
        if (const auto actor = frozen.lock()) actor->invert(freeze, true);
      }))
      ->push(facade.wait_time(1.0))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [key]() mutable { key.reset(); }));
  return 1.5;
}

}  // namespace presentation_rig
