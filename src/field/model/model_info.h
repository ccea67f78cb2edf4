// What the field keeps per prepared 3D object (its box, centre, radius and the highest layer of
// each blend list), kept with the object through its release routine, and the highest layer of
// each list over all live models, which the list draws walk up to. The maxima are worked out
// again only after something they count changed (a model came, went or took another object, a
// subset moved to another list): rescanning every model of a floor each frame cost more than
// the frame's own updates. The upkeep can be held while a scene is rebuilt (the model-table
// hold). Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "field/map/field_subset.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

class D3DObject;

struct FieldModelInfo {
  FieldModelInfo();
  D3DXVECTOR3 box_min;  // starts at (FLT_MAX, FLT_MAX, FLT_MAX)
  D3DXVECTOR3 box_max;  // starts at (-FLT_MAX, -FLT_MAX, -FLT_MAX)
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  std::array<std::int32_t, FieldBlendLists> max_layer;  // -1: the list has no subset
  std::uint64_t counted_round = 0;  // the UpdateLayerMaxima round that last counted it
};

// The object's info, or null before its first field preparation.
FieldModelInfo* ModelInfoOf(const D3DObject* object);
// Gives the object a new info with the release routine that frees it and the field data of
// the object's containers when the object goes. Returns it (null when the object has one).
FieldModelInfo* AttachModelInfo(D3DObject* object);

// The highest layer of each list over all live models (-1: no subset in the list), worked out
// first when something changed since (unless held).
const std::array<std::int32_t, FieldBlendLists>& GlobalMaxLayers();
// Recomputes every model's and the global maxima, unless held.
void UpdateLayerMaxima();
// Something the maxima count changed: what changes a model's object or a subset's list or
// layer after its preparation says so.
void MarkLayerMaximaStale();
// UpdateLayerMaxima when something changed since the last.
void RefreshLayerMaxima();
bool ModelMaximaHeld();
// A hold starts from maxima that count every change made before it.
void HoldModelMaxima(bool hold);

}  // namespace tovrane
