/*
 * Loads a puppet's 3D model through a field map, then drives its animation, facing, world matrix,
 * vertex alpha and visibility by hand. The `play` calls look up a set with `find`, settle the
 * blend with `blend_for` and hand both to `start_track`, whose end callbacks lead back to `stop`.
 * `update` advances the clock and eases the facing, `place` turns that facing into a matrix and
 * notes the alpha, and `set_alpha` and `draw` pass on alpha and visibility. State shared between
 * holders is the last alpha per mesh, the list of switched-off lights and the published loader.
 */
#include "puppet/holders/model_holder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "fieldbase/text/material_extend.h"
#include "puppet/locaters/locater.h"
#include "tlib/files/file_names.h"
#include "tlib/releaser.h"

namespace tovrane::puppet {
namespace {

constexpr int kMeshFileKind = 20;
constexpr std::uint32_t kModeLoop = 0;
constexpr std::uint32_t kModeStopAtEnd = D3DObjectHoldAtEnd;
// Both the cap on a cross-fade and the least time, in seconds, that an earlier play must have run
// for `transition_time` to go back to it.
constexpr double kLongestBlend = 0.25;
constexpr float kSettled = 0.0017453292f;  // a tenth of a degree

std::weak_ptr<load_accelerator_storage_t>& accelerator_reference() {
  static std::weak_ptr<load_accelerator_storage_t> reference;
  return reference;
}

// The alpha last applied to each mesh object, shared by every model holder that shows it.
std::unordered_map<D3DObject*, std::weak_ptr<std::int32_t>>& mesh_alphas() {
  static std::unordered_map<D3DObject*, std::weak_ptr<std::int32_t>> registry;
  return registry;
}

// Device lights switched off around a model's drawing, to be switched on again.
std::vector<DWORD>& switched_off_lights() {
  static std::vector<DWORD> lights;
  return lights;
}

// Two NaNs count as equal, so a NaN pivot passed every frame does not by itself make `place`
// rebuild the matrix.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The angle wrapped into (-pi, pi].
float signed_angle(float angle) {
  constexpr float pi = std::numbers::pi_v<float>;
  // For 3.5 the remainder is 0.36, giving -2.78. `fmod` keeps the sign of its input, so -4 leaves
  // -0.86, which a full turn lifts to 5.42, giving 2.28.
  float wrapped = std::fmod(angle + pi, 2.0f * pi);
  if (wrapped <= 0.0f) wrapped += 2.0f * pi;
  return wrapped - pi;
}

}  // namespace

load_accelerator_storage_t::~load_accelerator_storage_t() {
  if (loader) loader->Release();
}

std::shared_ptr<load_accelerator_storage_t> get_load_accelerator() { return accelerator_reference().lock(); }

void publish_load_accelerator(const std::shared_ptr<load_accelerator_storage_t>& storage) {
  accelerator_reference() = storage;
}

// The mip level setting is global, so it is changed for this load and put back by `clean_up`. A
// published storage lends its map, which is emptied afterwards; otherwise a map is made and
// released within the call.
CModel* load_puppet_model(const wstring_t& name, const std::int32_t model_variant, const std::uint32_t mesh_options) {
  const UINT saved_levels = GetTextureMipLevels();
  SetTextureMipLevels(ShellGlobals().MipMapSetting != 0 ? 3 : 1);
  // This strong reference lasts for the whole load, so the shared loader stays alive even if its
  // owner lets go meanwhile.
  const std::shared_ptr<load_accelerator_storage_t> storage = get_load_accelerator();
  CFieldMap* map = nullptr;
  if (storage) {
    storage->used = true;
    if (!storage->loader) storage->loader = new CFieldMap();
    map = storage->loader;
  } else {
    map = new CFieldMap();
  }
  // Runs however the load ends.
  struct clean_up_t {
    std::shared_ptr<load_accelerator_storage_t> storage;
    CFieldMap* map;
    UINT levels;
    ~clean_up_t() {
      if (storage) {
        storage->used = false;
        map->Clear();
      } else {
        map->Release();
      }
      SetTextureMipLevels(levels);
    }
  } clean_up{storage, map, saved_levels};

  const char16_t* const path = CreateFileName(ResourceFileNames, kMeshFileKind, name.empty() ? u"" : name.c_str());
  std::unique_ptr<CXFileExtend> extension = load_material_extension(path);
  CModel* const model = map->Load(path, extension.get(), nullptr, nullptr, model_variant == 1, mesh_options);
  extension.reset();
  if (!model || map->model() != model) return nullptr;
  // Taken before `clean_up` runs at the return, because the map is cleared or released there and
  // the model has to outlive it.
  model->AddRef();
  // Both flags start off because the holder sets them itself: `draw` for visibility,
  // `advance_model` for the length of one update.
  model->flags &= static_cast<std::uint8_t>(~(CMODEL_VISIBLE | CMODEL_ANIMATE));
  return model;
}

HRESULT reset_model_animation(CModel* model) {
  // The object logs a failing switch itself.
  if (model && model->object()) model->object()->ResetAnimation();
  return S_OK;
}

void model_t::set_option(const bool option) { turn_rate_ = option ? 10.0f : 5.0f; }

// A NaN `smoothed_` means that no facing has been shown yet, so the first `update` or `place`
// takes `facing` outright instead of turning towards it. With a null model `find` reports no
// animation, and `update` and `place` do no model work.
model_t::model_t(CModel* model, const bool option, const std::int32_t model_variant)
    : model_(model),
      shown_(model),
      load_option_(model_variant),
      smoothed_(std::numeric_limits<float>::quiet_NaN()),
      turn_rate_(option ? 10.0f : 5.0f) {}

model_t::~model_t() {
  for (part_t& part : parts_) {
    if (part.model) part.model->Release();
  }
  // The mesh pointer is the registry key, so the entry is dropped while the model is still held.
  // The holder's own share goes first; otherwise `expired()` could not be true for the last
  // holder.
  if (shared_alpha_ && shown_) {
    D3DObject* const mesh = object();
    shared_alpha_.reset();
    const auto entry = mesh_alphas().find(mesh);
    if (entry != mesh_alphas().end() && entry->second.expired()) mesh_alphas().erase(entry);
  }
  if (model_) {
    D3DObject* const mesh = object();
    // Another holder on the same mesh object may have installed its own callback since, so the
    // hook is cleared just when it points here.
    if (mesh && (mesh->event_user == this)) {
      mesh->event_callback = nullptr;
      mesh->event_user = nullptr;
    }
    model_->Release();
  }
}

D3DObject* model_t::object() const { return shown_ ? shown_->object() : nullptr; }

void model_t::keep_resources(std::vector<std::shared_ptr<void>>& resources) {
  if (!shown_) return;
  shown_->AddRef();
  resources.push_back(std::shared_ptr<CModel>(shown_, smart_ptr::releaser_t{}));
}

void model_t::snap_direction() { smoothed_ = std::numeric_limits<float>::quiet_NaN(); }

// The locater gets its own reference on the model, since `frame` points into that model's frame
// tree.
std::unique_ptr<locater_t> model_t::get_locater(std::weak_ptr<const void> owner, const char* name) {
  D3DObject* const mesh = object();
  if (!mesh) return nullptr;
  D3DXFRAME* const frame = D3DObject::FindFrame(mesh->root, name);
  if (!frame) return nullptr;
  shown_->AddRef();
  return make_model_locater(std::shared_ptr<CModel>(shown_, smart_ptr::releaser_t{}), frame, std::move(owner));
}

// A part remembers its own last alpha, but the main model compares with a value shared by the
// holders of the same mesh, because the alpha is written into the mesh itself. If one holder has
// applied 128, another that wants 128 has nothing to do, and one that wants 255 rewrites it for
// both.
void model_t::set_alpha(CModel* model) {
  const auto found = model == nullptr || model == shown_
                         ? parts_.end()
                         : std::find_if(parts_.begin(), parts_.end(),
                                        [model](const part_t& part) { return part.model == model; });
  if (found != parts_.end()) {
    if (found->alpha == alpha_ || model->object() == nullptr) return;
    found->alpha = alpha_;
    // The visitor's argument is a pointer, so the alpha travels as the pointer's integer value,
    // not as an address.
    model->object()->ForEachMeshContainer(model->object()->root, D3DMesh::VertexAlphaVisitor,
                                          reinterpret_cast<void*>(static_cast<std::intptr_t>(alpha_)));
    model->Update(0.0, nullptr);
    return;
  }
  CModel* const target = model ? model : shown_;
  D3DObject* const mesh = target ? target->object() : nullptr;
  if (!mesh) return;
  if (!shared_alpha_) {
    std::weak_ptr<std::int32_t>& entry = mesh_alphas()[mesh];
    shared_alpha_ = entry.lock();
    if (!shared_alpha_) {
      // No alpha byte from 0 to 255 equals -1, so the first comparison below fails and the
      // vertices are written.
      shared_alpha_ = std::make_shared<std::int32_t>(-1);
      entry = shared_alpha_;
    }
  }
  if (*shared_alpha_ == alpha_) return;
  *shared_alpha_ = alpha_;
  mesh->ForEachMeshContainer(mesh->root, D3DMesh::VertexAlphaVisitor,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(alpha_)));
  target->Update(0.0, nullptr);
}

void model_t::add_lights_off(const std::shared_ptr<void>& request) { lights_off_.push_back(request); }

// Call with true before the drawing and false after it. Either call first switches the lights of
// the previous one back on, so a repeated true does not lose track of them.
void model_t::switch_lights(const bool before) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  std::vector<DWORD>& off = switched_off_lights();
  if (device)
    for (const DWORD light : off) device->LightEnable(light, TRUE);
  off.clear();
  if (!before || !device) return;
  while (!lights_off_.empty() && lights_off_.back().expired()) lights_off_.pop_back();
  // Expired requests were dropped from the back up to the last live one, so a list that is not
  // empty here holds at least one live request.
  if (lights_off_.empty()) return;
  for (DWORD light = 0; light < 64; ++light) {
    BOOL enabled = FALSE;
    const HRESULT hr = device->GetLightEnable(light, &enabled);
    // The scan ends at the first index the device refuses; later indices are left as they are.
    if (hr == D3DERR_INVALIDCALL) break;
    if (SUCCEEDED(hr) && enabled) {
      off.push_back(light);
      device->LightEnable(light, FALSE);
    }
  }
}

model_t::play_record_t model_t::find(const string_t& name) const {
  play_record_t record;
  D3DObject* const mesh = object();
  if (!mesh) return record;
  record.index = mesh->SetAnimationByName(name.empty() ? "" : name.c_str());
  if (record.index >= 0) record.length = mesh->GetAnimationPeriod(record.index);
  return record;
}

double model_t::anime_length(const string_t& name) {
  const play_record_t record = find(name);
  return record.index < 0 ? 0.0 : record.length;
}
double model_t::anime_length_exact(const string_t& name) { return anime_length(name); }

// The animate flag is raised for this one update and then returns to its earlier value; the other
// bits keep whatever the update made of them.
void model_t::advance_model(const double seconds) {
  const std::uint8_t saved = shown_->flags;
  shown_->flags |= CMODEL_ANIMATE;
  shown_->Update(seconds, nullptr);
  shown_->flags = static_cast<std::uint8_t>((shown_->flags & ~CMODEL_ANIMATE) | (saved & CMODEL_ANIMATE));
}

// Has to run before the new set starts, since it reads the running track's position and stores it
// in the newest history record.
double model_t::transition_time(const play_record_t& next) {
  D3DObject* const mesh = object();
  if (!mesh || !mesh->controller) return 0.0;
  ID3DXAnimationController* const controller = mesh->controller;
  D3DXTRACK_DESC desc{};
  controller->GetTrackDesc(mesh->current_track, &desc);
  double p = desc.Position;
  ID3DXAnimationSet* set = nullptr;
  if (SUCCEEDED(controller->GetTrackAnimationSet(mesh->current_track, &set)) && set) {
    // The position can run past the period of a looping set: 5.5 in a set of 2 seconds becomes
    // 1.5.
    p = std::fmod(p, set->GetPeriod());
    set->Release();
  }
  if (!history_.empty()) history_.back().elapsed = p;
  // Under 0.1 seconds there is little to fade from, so the latest play that ran for at least 0.25
  // is brought back at its stored time. If it had a length of 1.0 and was left at 0.8, the
  // remaining 0.2 gives a blend of 0.18, provided the next set is no shorter than that.
  if (p < 0.1) {
    for (auto record = history_.rbegin(); record != history_.rend(); ++record) {
      if (!(record->elapsed >= kLongestBlend)) continue;
      // The installed callback belongs to the interrupted play; left in place, it could stop the
      // holder or use up a repeat while the restored set advances.
      mesh->event_callback = nullptr;
      mesh->event_user = nullptr;
      mesh->flags = (mesh->flags & ~D3DObjectEndBehaviourMask) | record->mode;
      if (FAILED(mesh->SetAnimation(record->index, 0.0))) continue;
      advance_model(record->elapsed);
      return std::clamp(std::min(next.length, record->length - record->elapsed) * 0.9, 0.0, kLongestBlend);
    }
  }
  // Also reached when no earlier play qualifies: a position of 0.05 then gives 0.045, while a
  // position of 2 in a long set meets the cap of 0.25.
  const double blend = std::min(kLongestBlend, 0.9 * std::min(next.length, p));
  return std::isnan(blend) ? kLongestBlend : blend;
}

// NaN leaves the choice to `transition_time`; a number can shorten that blend but not lengthen it.
// `transition_time` runs either way, because it also updates the history.
double model_t::blend_for(const play_record_t& record, const double second_time) {
  const double blend = transition_time(record);
  return std::isnan(second_time) ? blend : std::min(second_time, blend);
}

// Uses the mesh unchecked, so `record` must come from a successful `find`. `playing` is set before
// the advance, so a callback that calls `stop` during it leaves `playing` false although the
// result is true.
bool model_t::start_track(const play_record_t& record, const std::uint32_t mode, const end_callback callback,
                          const double blend, const double advance) {
  D3DObject* const mesh = object();
  playing = true;
  mesh->event_callback = callback;
  mesh->event_user = callback ? this : nullptr;
  mesh->flags = (mesh->flags & ~D3DObjectEndBehaviourMask) | mode;
  if (FAILED(mesh->SetAnimation(record.index, blend))) {
    stop();
    return false;
  }
  if (history_.size() >= kHistorySize) history_.pop_front();
  history_.push_back({record.index, record.length, mode, 0.0});
  current_animation_ = record.index;
  advance_model(std::max(DBL_MIN, advance));
  return true;
}

// The last argument is not looked at: the set loops until `stop` or another play.
bool model_t::play(const string_t& name, const double second_time, bool) {
  const play_record_t record = find(name);
  if (record.index < 0) return false;
  return start_track(record, kModeLoop, nullptr, blend_for(record, second_time), DBL_MIN);
}

bool model_t::play_range(const string_t& name, const double second_time, const double first_time) {
  const play_record_t record = find(name);
  if (record.index < 0) return false;
  const double blend = blend_for(record, second_time);
  const double length = record.length;
  double start = 0.0;
  // A start of 5 in a set of 2 seconds becomes 1. DBL_MAX and above, or NaN, starts at the full
  // length.
  if (length > 0.0 && std::isfinite(length)) start = first_time < DBL_MAX ? std::fmod(first_time, length) : length;
  return start_track(record, kModeLoop, nullptr, blend, start);
}

// Periods skipped by `first_time` come off `count`. With a length of 2, a start of 5 and a count
// of 3, two periods are taken, leaving one repeat from 1. With a count of 1 nothing is left, and
// the set goes straight to its end.
bool model_t::play_repeat(const string_t& name, const double second_time, const double first_time,
                          const std::int32_t count) {
  const play_record_t record = find(name);
  if (record.index < 0) return false;
  const double blend = blend_for(record, second_time);
  const double length = record.length;
  std::int64_t left = count;
  double start = 0.0;
  if (!(length > 0.0) || !std::isfinite(length)) {
    start = 0.0;
  } else if (first_time >= DBL_MAX) {
    start = length;
    left = 0;
  } else {
    start = first_time;
    // Whole periods taken at once: a long start on a short animation takes no loop per period.
    if (length <= start && left >= 1) {
      const double periods = std::floor(start / length);
      const std::int64_t taken = periods >= static_cast<double>(left) ? left : static_cast<std::int64_t>(periods);
      left -= taken;
      start -= static_cast<double>(taken) * length;
      // Rounding in the division can take one period too many, which leaves a negative start; that
      // period is handed back. The check below covers the opposite case.
      if (start < 0.0 && taken > 0) {
        ++left;
        start += length;
      }
      if (length <= start && left >= 1) {
        --left;
        start -= length;
      }
    }
  }
  const std::int64_t whole = std::max<std::int64_t>(0, left);
  if (whole > 0 && start < length) {
    repeats_left_ = static_cast<std::int32_t>(whole);
    return start_track(record, kModeLoop, count_down, blend, start);
  }
  // No repeats remain, so the set starts just beyond its length in the mode that holds at the end,
  // with `stop_at_end` to clear `playing`.
  return start_track(record, kModeStopAtEnd, stop_at_end, blend, std::nextafter(length, DBL_MAX));
}

void model_t::count_down(D3DObject*, const char*, const void* datum, void* user) {
  if (datum) return;  // an event key, not the end of the set
  auto* const holder = static_cast<model_t*>(user);
  if (--holder->repeats_left_ <= 0) holder->stop();
}

void model_t::stop_at_end(D3DObject*, const char*, const void* datum, void* user) {
  if (!datum) static_cast<model_t*>(user)->stop();
}

// `history_` and `current_animation_` are kept, so the next play can still blend from this one.
void model_t::stop() {
  if (D3DObject* const mesh = object()) {
    mesh->event_callback = nullptr;
    mesh->event_user = nullptr;
    mesh->flags = (mesh->flags & ~D3DObjectEndBehaviourMask) | kModeStopAtEnd;
  }
  if (shown_) shown_->flags &= static_cast<std::uint8_t>(~CMODEL_ANIMATE);
  playing = false;
}

void model_t::update(const double step) {
  if (!shown_) return;
  advance_model(playing ? step : 0.0);
  if (std::isnan(smoothed_)) {
    smoothed_ = displayed_ = facing;
    return;
  }
  if (smoothed_ == facing) return;
  // Takes the shorter way round: from 3.0 to -3.0 is 0.28 forward, not 6.0 back.
  const float remaining = signed_angle(facing - smoothed_);
  // At rate 5 and a step of 1/60 an update covers a twelfth of what remains, so the turn slows
  // down until the settling limit below ends it.
  smoothed_ += static_cast<float>(step) * remaining * turn_rate_;
  const float error = signed_angle(facing - smoothed_);
  if (std::fabs(error) < kSettled) {
    smoothed_ = displayed_ = facing;
  } else {
    displayed_ = smoothed_;
  }
}

void model_t::place(const render::state_t*, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, const float tilt,
                    const float pivot, float, const std::uint32_t colour) {
  // Stored ahead of the early returns, because the colour can change while the placement stays the
  // same.
  alpha_ = static_cast<std::int32_t>(colour >> 24);
  if (!shown_) return;
  if (std::isnan(smoothed_)) smoothed_ = displayed_ = facing;
  const bool unchanged = same(position.x, placed_.position.x) && same(position.y, placed_.position.y) &&
                         same(position.z, placed_.position.z) && same(extents.x, placed_.extents.x) &&
                         same(extents.y, placed_.extents.y) && same(smoothed_, placed_.direction) &&
                         same(tilt, placed_.tilt) && same(pivot, placed_.pivot);
  // The eased direction is part of the comparison, so a turning model is placed anew even when it
  // stands still.
  if (unchanged) return;
  placed_ = {position, extents, smoothed_, tilt, pivot};
  const float yaw = smoothed_ + std::numbers::pi_v<float>;
  D3DXMATRIX world, step;
  D3DXMatrixScaling(&world, extents.x, extents.y, extents.x);
  if (tilt == 0.0f) {
    D3DXMatrixMultiply(&world, &world, D3DXMatrixRotationYawPitchRoll(&step, yaw, 0.0f, 0.0f));
  } else {
    // Shifting up before the rotation and down after it makes the tilt turn about the point at
    // height -lift. A pivot of 0.5 with a vertical extent of 2 gives a lift of 1.
    const float lift = std::isnan(pivot) ? 0.0f : pivot * extents.y;
    D3DXMatrixMultiply(&world, &world, D3DXMatrixTranslation(&step, 0.0f, lift, 0.0f));
    D3DXMatrixMultiply(&world, &world, D3DXMatrixRotationYawPitchRoll(&step, yaw, tilt, 0.0f));
    D3DXMatrixMultiply(&world, &world, D3DXMatrixTranslation(&step, 0.0f, -lift, 0.0f));
  }
  D3DXMatrixMultiply(&world, &world, D3DXMatrixTranslation(&step, position.x, position.y, position.z));
  shown_->SetWorldMatrix(world);
  shown_->Update(0.0, nullptr);
  // Kept for `replace_part`: a part that arrives later needs this matrix at once, since an
  // unchanged `place` returns before it reaches the parts.
  world_ = world;
  world_set_ = true;
  for (const part_t& part : parts_) {
    if (part.model == nullptr) continue;
    part.model->SetWorldMatrix(world);
    part.model->Update(0.0, nullptr);
  }
}

void model_t::draw(const render::state_t*, const std::int32_t alpha, const render_param_t*) {
  if (!shown_) return;
  const auto show = [alpha](CModel& model) {
    if (alpha != 0)
      model.flags |= CMODEL_VISIBLE;
    else
      model.flags &= static_cast<std::uint8_t>(~CMODEL_VISIBLE);
  };
  show(*shown_);
  for (const part_t& part : parts_) {
    if (part.model != nullptr) show(*part.model);
  }
}

// Index 3 on an empty list makes three slots and leaves the first two empty. The new part stays
// invisible until the next `draw`.
void model_t::replace_part(const std::int32_t index, const wstring_t& path, const bool own_copy) {
  if (index <= 0) return;
  const auto slot = static_cast<std::size_t>(index - 1);
  CModel* const loaded = load_puppet_model(path, own_copy ? 1 : 0);
  if (slot >= parts_.size()) parts_.resize(slot + 1);
  part_t& part = parts_[slot];
  if (part.model != nullptr) part.model->Release();
  part = {loaded, -1};
  if (loaded == nullptr) return;
  if (model_ != nullptr) {
    loaded->draw_hook = model_->draw_hook;
    loaded->draw_user = model_->draw_user;
  }
  if (world_set_) {
    loaded->SetWorldMatrix(world_);
    loaded->Update(0.0, nullptr);
  }
}

// The pointer is borrowed: no reference is added, and replacing the part or destroying the holder
// releases it.
CModel* model_t::part(const std::int32_t index) const {
  if (index == 0) return shown_;
  if (index < 0 || static_cast<std::size_t>(index) > parts_.size()) return nullptr;
  return parts_[static_cast<std::size_t>(index - 1)].model;
}

}  // namespace tovrane::puppet
