// Recording and carrying out the device's draws.
#include "platform/d3d9/pending_draws.h"

namespace platform::d3d9 {

PendingDraws::~PendingDraws() { Flush(); }

namespace {

constexpr std::size_t kMostEdits = 64;  // beyond this the state counts as new

std::uint32_t Key(PendingDraws::Setting setting, UINT index) { return (static_cast<std::uint32_t>(setting) << 24) | index; }

}  // namespace

void PendingDraws::Add(const raster::PipelineState& state, const raster::DrawCall& call, IUnknown* const* uses,
                       int count) {
  const std::lock_guard hold(lock_);
  queue_.Add(state, call);
  for (int i = 0; i < count; ++i)
    if (uses[i]) {
      uses[i]->AddRef();
      held_.push_back(uses[i]);
    }
  edits_.clear();
  stateChanged_ = false;
}

void PendingDraws::Changing(Setting setting, UINT index, std::uintptr_t before) {
  if (stateChanged_) return;
  const std::uint32_t key = Key(setting, index);
  for (const Edit& edit : edits_)
    if (edit.key == key) return;  // the first value since the last draw is the one to compare with
  if (edits_.size() == kMostEdits) {
    stateChanged_ = true;
    return;
  }
  edits_.push_back({key, before});
}

std::uintptr_t PendingDraws::Current(const DeviceState& state, std::uint32_t key) {
  const UINT index = key & 0xFFFFFF;
  switch (static_cast<Setting>(key >> 24)) {
    case kRenderState: return state.render_states[index];
    case kStageState: return state.stage_states[index >> 8][index & 0xFF];
    case kSamplerState: return state.sampler_states[index >> 8][index & 0xFF];
    case kTexture: return reinterpret_cast<std::uintptr_t>(state.textures[index]);
    case kFvf: return state.fvf;
    case kDeclaration: return reinterpret_cast<std::uintptr_t>(state.declaration);
  }
  return 0;
}

bool PendingDraws::Extend(const DeviceState& state, const raster::DrawCall& call) {
  if (stateChanged_) return false;
  for (const Edit& edit : edits_)
    if (Current(state, edit.key) != edit.before) return false;
  const std::lock_guard hold(lock_);
  if (!queue_.Extend(call)) return false;
  edits_.clear();
  return true;
}

void PendingDraws::Flush() {
  std::vector<IUnknown*> done;
  {
    const std::lock_guard hold(lock_);
    if (queue_.Empty() && held_.empty()) return;
    queue_.Run();
    done.swap(held_);
  }
  // Released outside the lock: the last release of an object may reach the device's own lock.
  for (IUnknown* object : done) object->Release();
}

}  // namespace platform::d3d9
