// Dressing a built floor for the 3D field: the stage's environment settings, one floor or wall
// model on every cell, border bands around the floor and water tiles under it, with model
// variants drawn from a copy of the floor seed (the global random state is not touched).
#pragma once

#include <cstdint>
#include <string>

#include "fieldbase/field_setting.h"
#include "platform/d3dx/d3dx9_math.h"
#include "tlib/sys/random.h"

namespace tovrane::stratum {

class floor_t;

// What the stage files need of the field scene; the field library implements it.
class stage_scene_t {
 public:
  virtual ~stage_scene_t() = default;
  // Reads a field settings text into `settings`; false when it is missing or bad.
  virtual bool load_settings(const char16_t* path) = 0;
  // Loads the model (with its material-extension text when present) at the translation and
  // appends it to the scene's models; false when it does not load.
  virtual bool place_model(const char16_t* path, const D3DXVECTOR3& translation) = 0;

  SFieldSetting settings;
};

struct stage_path_t {
  std::string folder, name;
  std::string key;  // "folder\name", the field record's key
};
// name: after the last '\' or '/' (the whole path without one); folder: before it, at most 260
// characters (the whole path without one).
stage_path_t split_stage_path(const std::string& path);

// True when the narrow stage file name resolves to an existing file.
bool piece_exists(const std::string& name);

// True when the environment and every model were found and loaded.
bool stage_files(floor_t& floor, stage_scene_t& scene, const xorshift128_t* seed, std::int32_t variantMode,
                 const std::string& stage_path);

}  // namespace tovrane::stratum
