// The field map's life (the live list and the shared state that follows its first and last
// map), its load with the features and water surface a model brings, and the lookup by path.
#include "field/map/field_map.h"

#include <iterator>
#include <utility>
#include <vector>

#include "device/objects/d3d_object.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "fieldbase/text/material_extend.h"
#include "platform/kernel/strings.h"

namespace tovrane {
namespace {

std::list<CFieldMap*>& MapList() {
  static std::list<CFieldMap*> maps;
  return maps;
}

// The water surface a first load found joins the shared one: averaged with an earlier map's
// (the normal not normalised again), else taken as it is.
void JoinWater(const FieldLoadContext& context) {
  const float n = static_cast<float>(context.water_count);
  const D3DXVECTOR3 point(context.water_centre_sum.x / n, context.water_bottom, context.water_centre_sum.z / n);
  D3DXVECTOR3 normal(0.0f, 0.0f, 0.0f);
  if (D3DXVec3LengthSq(&context.water_normal) > 0.0f) D3DXVec3Normalize(&normal, &context.water_normal);
  FieldSharedState& state = FieldState();
  const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
  if (state.water_normal != zero) {
    state.water_point = (state.water_point + point) / 2.0f;
    state.water_normal = (state.water_normal + normal) / 2.0f;
  } else {
    state.water_point = point;
    state.water_normal = normal;
  }
  D3DXPlaneFromPointNormal(&state.water_plane, &state.water_point, &state.water_normal);
}

}  // namespace

const std::list<CFieldMap*>& LiveFieldMaps() { return MapList(); }

CFieldMap::CFieldMap() {
  if (MapList().empty()) {
    ReleaseFieldResources();  // what a previous scene left, should a slot have been filled again
    FieldState() = FieldSharedState{};
  }
  MapList().push_back(this);
  listed_ = std::prev(MapList().end());
}

CFieldMap::~CFieldMap() {
  if (model_) model_->Release();
  model_ = nullptr;
  MapList().erase(listed_);
  if (MapList().empty()) ReleaseFieldResources();
}

std::int32_t CFieldMap::Release() {
  const std::int32_t left = --reference_count_;
  if (left == 0) delete this;
  return left;
}

void CFieldMap::Clear() {
  name.clear();
  FieldState().feature_flags = 0;
  if (model_) model_->Release();
  model_ = nullptr;
}

CFieldMap* CFieldMap::Find(const char16_t* path) { return FindHolder(path, nullptr); }

CFieldMap* CFieldMap::FindHolder(const char16_t* path, const CFieldMap* other_than) {
  if (!path) return nullptr;
  // Many maps share few objects (a stage places one model per cell): each object is compared once.
  std::vector<std::pair<const D3DObject*, bool>> compared;
  for (CFieldMap* const map : MapList()) {
    const D3DObject* const object = map->model_ ? map->model_->object() : nullptr;
    if (!object || map == other_than) continue;
    bool same = false;
    bool known = false;
    for (const auto& [seen, equal] : compared) {
      if (seen == object) {
        same = equal;
        known = true;
        break;
      }
    }
    if (!known) {
      same = _wcsicmp(object->path.c_str(), path) == 0;
      compared.emplace_back(object, same);
    }
    if (same) return map;
  }
  return nullptr;
}

CModel* CFieldMap::Load(const char16_t* path, CXFileExtend* extension, const SFieldSetting* settings,
                        const D3DXMATRIX* placement, const bool unique, const std::uint32_t mesh_options) {
  // The load only reads the extension; its records are put back as they were all the same.
  std::vector<SMaterialExtendRecord> records;
  if (extension) records = extension->records;
  FieldLoadContext context;
  context.extension = extension;
  context.settings = settings;
  const bool held_elsewhere = FindHolder(path, this) != nullptr;
  if (model_) model_->Release();
  model_ = new CModel();
  const HRESULT loaded = model_->Load(path, &context, placement, unique, mesh_options);
  if (loaded < 0) {
    model_->Release();
    model_ = nullptr;
  }
  if (extension) extension->records = std::move(records);
  if (!model_ || held_elsewhere) return model_;
  FieldState().feature_flags |= context.flags | FIELD_FEATURES_OF_LOAD;
  if (context.water_count != 0) JoinWater(context);
  return model_;
}

}  // namespace tovrane
