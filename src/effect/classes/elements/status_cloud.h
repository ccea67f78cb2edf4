// The battle status cloud: when a status change takes hold of a unit, a cloud of its colour
// gathers five units above it and rains down on it for 0.7 s, then bubbles of the colour rise
// from it for 0.5 s more. The recipes pair it with a swelling smoke cloud and three streams of
// balls and choose the colours per status. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CBatStatus final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; loads "smoke_00" and plays "ef072" and "ef098" at once.
  CBatStatus(const D3DXVECTOR3& position, D3DCOLOR smoke_colour, D3DCOLOR bubble_colour, std::int32_t bubble_layer);

  // On every 0.04 s mark passed: a trio of falling puffs while the clock is below 0.7, a rising
  // bubble from then on (the phase is the current clock's for every mark of the update); alive
  // while the clock is below 1.2.
  bool Update(double dt) override;

  ResourceList resources;
  D3DCOLOR smoke_colour;
  D3DCOLOR bubble_colour;
  std::int32_t bubble_layer;

 private:
  void Rain() const;
  void Bubble() const;
};

// The width of the status recipes' streams of balls: 0.6 of the size, or 1.8 for a size of 0.
float StatusStreamRadius(float size);

// A smoke cloud of radius R h above the position (only when h is above 0) whose clock starts at
// 0.2, and a status cloud at the position.
void MakeBatStatus(const D3DXVECTOR3& position, D3DCOLOR smoke_colour, float height, float radius,
                   D3DCOLOR bubble_colour, std::int32_t bubble_layer);
// Three streams of balls in the bubble colour 0.3 s apart (0.6 s wide, 1.8 for a size of 0),
// then MakeBatStatus with the size as the smoke's radius.
void MakeBatStatusSet_493(const D3DXVECTOR3& position, D3DCOLOR smoke_colour, float height, float size,
                          D3DCOLOR bubble_colour, std::int32_t bubble_layer);
// The black status: dark smoke, black bubbles on the shade layer.
void MakeBatStatusSet_500(const D3DXVECTOR3& position, float scale);
// The yellow status.
void MakeBatStatusSet_501(const D3DXVECTOR3& position, float scale);
// Every status at once: black and white streams, five status clouds and a dark smoke cloud.
void MakeBatStatusSet_504(const D3DXVECTOR3& position, float scale);

}  // namespace tovrane::efEffect
