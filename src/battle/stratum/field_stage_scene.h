// The stage scene of a dungeon floor over the 3D field: the environment settings read into its
// record, and every placed model loaded as a field map with the model's material extension
// text, the scene's settings and the translation. It keeps each map and model (one reference
// each) until it ends. Main thread only.
#pragma once

#include <vector>

#include "battle/stratum/stage_files.h"

namespace tovrane {
class CFieldMap;
class CModel;
}  // namespace tovrane

namespace tovrane::stratum {

class field_stage_scene_t final : public stage_scene_t {
 public:
  field_stage_scene_t() = default;
  field_stage_scene_t(const field_stage_scene_t&) = delete;
  field_stage_scene_t& operator=(const field_stage_scene_t&) = delete;
  ~field_stage_scene_t() override;

  bool load_settings(const char16_t* path) override;
  bool place_model(const char16_t* path, const D3DXVECTOR3& translation) override;

  struct placed_t {
    CFieldMap* map;
    CModel* model;
  };
  const std::vector<placed_t>& placed() const { return placed_; }

 private:
  std::vector<placed_t> placed_;
};

}  // namespace tovrane::stratum
