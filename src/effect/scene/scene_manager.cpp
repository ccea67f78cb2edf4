// The scene manager: its one instance, its texture and pre-warm, its camera around every update
// and draw, the spawn count, the particles' update and the batched draw.
#include "effect/scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "effect/lights/effect_light.h"
#include "effect/particles/particle_batch.h"
#include "effect/scene/scene_info.h"
#include "effect/view/effect_view.h"
#include "platform/kernel/codepage.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

constexpr std::int32_t kSceneLayer = 5;
constexpr std::uint32_t kSceneGroup = 0x80000000u;
constexpr std::uint32_t kSceneDrawMask = 0x80000000u;
constexpr std::int32_t kSceneRegisterFreeSlot = 1;
constexpr int kEffectPictureKind = 19;  // "bmp\effect\%s", ".png"
constexpr double kPreWarmStep = 0.1;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 2000.0f;

CSceneMgr* g_scene = nullptr;

// Pre-warm updates by kind; other kinds have none.
int PreWarmSteps(const std::int32_t kind) {
  static constexpr int steps[5] = {150, 50, 150, 10, 10};
  return kind >= 0 && kind <= 4 ? steps[kind] : 0;
}

// Seconds between two spawns: by kind over the rate, or the rate itself for other kinds.
double SpawnInterval(const SceneInfo& info) {
  switch (info.kind) {
    case 0: case 2: return 0.05 / info.rate;
    case 1: return 0.1 / info.rate;
    case 3: case 4: return 0.005 / info.rate;
    default: return info.rate;
  }
}

// How many spawns fall into the step that ended at `clock`: none for an interval of 0, a
// count that is no number, or a negative one; at most a full array.
std::int64_t SpawnCount(const double clock, const double dt, const double interval) {
  if (interval == 0.0) return 0;
  const double n = std::trunc(clock / interval) - std::trunc((clock - dt) / interval);
  if (!(n > 0.0)) return 0;
  return n < static_cast<double>(SceneMaxParticles) ? static_cast<std::int64_t>(n)
                                                     : static_cast<std::int64_t>(SceneMaxParticles);
}

// The scene's camera for one update or draw: the device's transforms and the device layer's
// camera record are saved, the camera turned by the pan is placed, and at the end everything
// is put back; the effect view and the lights are refreshed after each change.
class SceneCameraScope {
 public:
  SceneCameraScope() : app_(GetD3DApplication()), device_(GetD3DDevice()) {
    if (app_ == nullptr || device_ == nullptr) return;
    record_ = {app_->eye, app_->look_at, app_->up, app_->world, app_->view, app_->projection,
               {app_->perspective[0], app_->perspective[1], app_->perspective[2], app_->perspective[3]},
               app_->projection_aspect};
    for (int i = 0; i < 3; ++i) read_[i] = SUCCEEDED(device_->GetTransform(kTransforms[i], &transforms_[i]));
    Place();
    Refresh();
  }
  ~SceneCameraScope() {
    if (app_ == nullptr || device_ == nullptr) return;
    for (int i = 0; i < 3; ++i)
      if (read_[i]) device_->SetTransform(kTransforms[i], &transforms_[i]);
    app_->eye = record_.eye;
    app_->look_at = record_.look_at;
    app_->up = record_.up;
    app_->world = record_.world;
    app_->view = record_.view;
    app_->projection = record_.projection;
    std::copy(record_.perspective, record_.perspective + 4, app_->perspective);
    app_->projection_aspect = record_.projection_aspect;
    Refresh();
  }
  SceneCameraScope(const SceneCameraScope&) = delete;
  SceneCameraScope& operator=(const SceneCameraScope&) = delete;

 private:
  static constexpr D3DTRANSFORMSTATETYPE kTransforms[3] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION};

  struct CameraRecord {
    D3DXVECTOR3 eye, look_at, up;
    D3DXMATRIX world, view, projection;
    float perspective[4];
    double projection_aspect;
  };

  // The eye at the origin looking along the pan's current orientation.
  static void Place() {
    const ScenePan& pan = ScenePan::Instance();
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 look_at, up;
    pan.Orientation(&look_at, &up);
    D3D_SetCamera(&eye, &look_at, &up);
    const double aspect = ShellState().screen_aspect;
    D3D_SetPerspective(pan.FieldOfView(), aspect > 0.0 ? static_cast<float>(aspect) : 16.0f / 9.0f, kNearPlane,
                       kFarPlane);
  }

  static void Refresh() {
    EffectView::Update();
    ApplyLights();
  }

  D3DApplication* app_;
  IDirect3DDevice9Ex* device_;
  CameraRecord record_{};
  D3DMATRIX transforms_[3]{};
  bool read_[3] = {false, false, false};
};

}  // namespace

CSceneMgr::CSceneMgr() : CEffect(kSceneLayer, kSceneGroup, kSceneDrawMask, 0.0, kSceneRegisterFreeSlot) {
  g_scene = this;
}

CSceneMgr::~CSceneMgr() {
  for (CBillboard* particle : particles_) delete particle;
  if (texture_ != nullptr) texture_->Release();
  if (g_scene == this) g_scene = nullptr;
}

void CSceneMgr::Exec(const bool pre_warm) {
  CSceneMgr* const scene = g_scene != nullptr ? g_scene : new CSceneMgr();
  scene->Reset(pre_warm);
}

CSceneMgr* CSceneMgr::Instance() { return g_scene; }

void CSceneMgr::Release() { delete g_scene; }

std::size_t CSceneMgr::HeldCount() const {
  return static_cast<std::size_t>(std::count_if(particles_.begin(), particles_.end(), [](const CBillboard* p) {
    return p != nullptr && (p->flags & ParticleHeld) != 0;
  }));
}

void CSceneMgr::Reset(const bool pre_warm) {
  if (texture_ != nullptr) texture_->Release();
  texture_ = nullptr;
  const SceneInfo& info = SceneInfo::Instance();
  if (!info.texture_name.empty()) {
    WCHAR wide[514];
    MultiByteToWideFixed(CP_THREAD_ACP, wide, info.texture_name.c_str());
    const WCHAR* const path = CreateFileName(ResourceFileNames, kEffectPictureKind, wide);
    if (FAILED(D3D_LoadTexture(path, &texture_, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT))) texture_ = nullptr;
  }
  active = visible = 1;
  if (!pre_warm) return;
  for (int step = PreWarmSteps(info.kind); step > 0; --step) Update(kPreWarmStep);
}

bool CSceneMgr::Update(const double dt) {
  if (active == 0 || dt == 0.0) return true;
  ScenePan& pan = ScenePan::Instance();
  pan.elapsed = std::min(pan.elapsed + dt, pan.duration);
  const SceneCameraScope camera;
  Spawn(SpawnCount(clock, dt, SpawnInterval(SceneInfo::Instance())));
  for (CBillboard* particle : particles_) {
    if (particle == nullptr || (particle->flags & ParticleHeld) == 0) continue;
    particle->clock += dt;
    if (!particle->Update(dt)) particle->flags &= ~ParticleHeld;
  }
  return true;
}

CBillboard* CSceneMgr::Reuse(const BillboardDesc& desc, const double life) {
  CBillboard* particle = nullptr;
  std::size_t slot = 0;
  const auto free = std::find_if(particles_.begin(), particles_.end(), [](const CBillboard* p) {
    return p != nullptr && (p->flags & ParticleHeld) == 0;
  });
  if (free != particles_.end()) {
    particle = *free;
    slot = static_cast<std::size_t>(free - particles_.begin());
    // Rebuilt in its own storage: the slot keeps it, and a spawn allocates nothing.
    std::destroy_at(particle);
    std::construct_at(particle, desc, kSceneLayer, life);
  } else {
    const auto empty = std::find(particles_.begin(), particles_.end(), nullptr);
    if (empty == particles_.end() && particles_.size() >= SceneMaxParticles) return nullptr;
    particle = new CBillboard(desc, kSceneLayer, life);
    slot = static_cast<std::size_t>(empty - particles_.begin());
    if (empty == particles_.end()) {
      particles_.push_back(particle);
    } else {
      *empty = particle;
    }
  }
  particle->flags |= ParticleHeld;
  particle->index = static_cast<std::int32_t>(slot);
  return particle;
}

bool CSceneMgr::Draw() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (visible == 0 || device == nullptr) return true;
  const SceneCameraScope camera;
  device->SetFVF(ParticleFVF);
  SetParticleTexture(device, texture_);
  ParticleBatch& batch = SharedParticleBatch();
  batch.count = 0;
  const auto flush = [&] {
    if (batch.count != 0)
      device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, batch.count, batch.count / 2, batch.indices.data(),
                                     D3DFMT_INDEX16, batch.vertices.data(), sizeof(ParticleVertex));
    batch.count = 0;
  };
  for (CBillboard* particle : particles_) {
    if (particle == nullptr || (particle->flags & ParticleHeld) == 0) continue;
    batch.count += static_cast<UINT>(particle->BuildVertices(batch.vertices.data() + batch.count * sizeof(ParticleVertex)));
    if (batch.count > ParticleBatchVertices - 1) flush();
  }
  flush();
  return true;
}

}  // namespace tovrane
