// The stage scene over field maps.
#include "battle/stratum/field_stage_scene.h"

#include "field/map/field_map.h"
#include "field/model/model.h"
#include "field/model/model_info.h"
#include "fieldbase/text/material_extend.h"

namespace tovrane::stratum {

field_stage_scene_t::~field_stage_scene_t() {
  // The layer maxima are worked out once for the whole release, not once per model.
  const bool was_held = ModelMaximaHeld();
  HoldModelMaxima(true);
  for (const placed_t& placed : placed_) {
    placed.model->Release();
    placed.map->Release();
  }
  HoldModelMaxima(was_held);
  if (!was_held) UpdateLayerMaxima();
}

bool field_stage_scene_t::load_settings(const char16_t* path) { return settings.Load(path); }

bool field_stage_scene_t::place_model(const char16_t* path, const D3DXVECTOR3& translation) {
  const std::unique_ptr<CXFileExtend> extension = load_material_extension(path);
  D3DXMATRIX placement;
  D3DXMatrixTranslation(&placement, translation.x, translation.y, translation.z);
  auto* const map = new CFieldMap();
  CModel* const model = map->Load(path, extension.get(), &settings, &placement, false, 0);
  if (!model) {
    map->Release();
    return false;
  }
  model->AddRef();
  placed_.push_back({map, model});
  return true;
}

}  // namespace tovrane::stratum
