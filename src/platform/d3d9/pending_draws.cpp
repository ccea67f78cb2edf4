// Recording and carrying out the device's draws.
#include "platform/d3d9/pending_draws.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d9 {

// Queues the device's draws, clears and copies under a lock and runs them in one batch when
// flushed. A draw can take one of three paths: Extend merges it into the newest record,
// AddLikeRecent reuses the state of one of four remembered records, and Add stores a full new
// state. The first two depend on the setters reporting through Changing or StateChanged, because
// that history decides whether an old state still holds. FlushThen runs the queue and then drops
// the references taken while recording, so destruction flushes too.
PendingDraws::~PendingDraws() { Flush(); }

namespace {

constexpr std::size_t kMostEdits = 64;  // beyond this the state counts as new

// The setting sits in the top 8 bits and the index in the low 24, which Current takes apart again.
// Per-stage indices carry the stage above bit 8: sampler stage 1, state 5 is index 0x105 and key
// 0x02000105.
std::uint32_t Key(PendingDraws::Setting setting, UINT index) { return (static_cast<std::uint32_t>(setting) << 24) | index; }

}  // namespace

bool AtDepthZero(const raster::DrawCall& call) {
  if (!call.layout.pretransformed || !call.vertices) return false;
  // Depth is the third float of the position, hence 8 bytes in; memcpy reads it whatever alignment
  // the stride gives.
  const std::uint8_t* z = call.vertices + call.layout.position + 8;
  for (UINT i = 0; i < call.vertexCount; ++i, z += call.layout.stride) {
    float depth;
    std::memcpy(&depth, z, sizeof depth);
    if (depth != 0.0f) return false;
  }
  return true;
}

// The queue answers 0 for a call that draws nothing. That 0 still takes the newest slot, where
// Unchanged rejects it, and the objects stay held until the next flush.
void PendingDraws::Add(const raster::PipelineState& state, const raster::DrawCall& call, IUnknown* const* uses,
                       int count, const bool at_depth_zero) {
  std::uint64_t record;
  {
    const std::lock_guard hold(lock_);
    record = queue_.Add(state, call);
    for (int i = 0; i < count; ++i)
      if (uses[i]) {
        uses[i]->AddRef();
        held_.push_back(uses[i]);
      }
  }
  Recorded(record, at_depth_zero);
}

// The remembered draws stay valid across a clear. The queue refuses to extend a draw that is no
// longer its last record, but a later draw may still share its state from behind the clear.
void PendingDraws::AddClear(const raster::ClearCall& clear, IUnknown* const* uses, int count) {
  const std::lock_guard hold(lock_);
  queue_.AddClear(clear);
  for (int i = 0; i < count; ++i)
    if (uses[i]) {
      uses[i]->AddRef();
      held_.push_back(uses[i]);
    }
}

void PendingDraws::AddCopy(const raster::PointCopyCall& copy, IUnknown* const* uses, int count) {
  bool wait;
  {
    const std::lock_guard hold(lock_);
    // A copy of rows in place into 32-bit pixels is written by the band that draws those rows:
    // only a recorded read of its destination must come first.
    const bool inBands = copy.inPlace && copy.destBytes == 4;
    wait = (inBands ? queue_.Reads(copy.dest) : queue_.Uses(copy.dest)) ||
           std::find(copied_into_.begin(), copied_into_.end(), copy.source) != copied_into_.end();
  }
  // Flush takes the same non-recursive mutex, so the check and the recording each lock in a scope
  // of their own.
  if (wait) Flush();
  {
    const std::lock_guard hold(lock_);
    queue_.AddCopy(copy);
    copied_into_.push_back(copy.dest);
    for (int i = 0; i < count; ++i)
      if (uses[i]) {
        uses[i]->AddRef();
        held_.push_back(uses[i]);
      }
  }
  StateChanged();  // a draw sharing an earlier state could sample what the copy writes
}

bool PendingDraws::SamplesCopied(const raster::PipelineState& state) {
  const std::lock_guard hold(lock_);
  if (copied_into_.empty()) return false;
  for (const raster::TextureView* view : state.textures) {
    if (!view) continue;
    for (int level = 0; level < view->levelCount; ++level)
      if (std::find(copied_into_.begin(), copied_into_.end(), view->levels[level].bits) != copied_into_.end())
        return true;
  }
  return false;
}

// The new record comes first; the oldest is forgotten.
void PendingDraws::Recorded(std::uint64_t record, const bool at_depth_zero) {
  // With slots A, B, C, D the rotation gives D, A, B, C, and D's slot is then overwritten; its
  // edit list keeps its memory for reuse.
  std::rotate(recent_, recent_ + kRecent - 1, recent_ + kRecent);
  recent_[0].record = record;
  recent_[0].edits.clear();
  recent_[0].changed = false;
  recent_[0].at_depth_zero = at_depth_zero;
}

void PendingDraws::StateChanged() {
  for (Recent& recent : recent_) recent.changed = true;
}

// A value set and then restored costs nothing: if a state goes 1, 0, 1 after a draw, the edit
// keeps the first 1 and Unchanged finds it equal to the current value.
void PendingDraws::Changing(Setting setting, UINT index, std::uintptr_t before) {
  const std::uint32_t key = Key(setting, index);
  for (Recent& recent : recent_) {
    if (recent.changed) continue;
    // The first value since the draw is the one to compare with.
    const auto known = std::find_if(recent.edits.begin(), recent.edits.end(), [&](const Edit& e) { return e.key == key; });
    if (known != recent.edits.end()) continue;
    // The cap bounds the linear search above. Once marked changed, a slot matches no draw until
    // Recorded reuses it.
    if (recent.edits.size() == kMostEdits) {
      recent.changed = true;
    } else {
      recent.edits.push_back({key, before});
    }
  }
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

bool PendingDraws::Unchanged(const DeviceState& state, const Recent& recent) {
  if (recent.changed || recent.record == 0) return false;
  for (const Edit& edit : recent.edits)
    if (Current(state, edit.key) != edit.before) return false;
  return true;
}

bool PendingDraws::Extend(const DeviceState& state, const raster::DrawCall& call) {
  if (!Unchanged(state, recent_[0]) || (recent_[0].at_depth_zero && !AtDepthZero(call))) return false;
  const std::lock_guard hold(lock_);
  // Fails when the record has run, is no longer the last, or cannot be joined with this call; the
  // caller then has to record the draw another way.
  if (!queue_.Extend(recent_[0].record, call)) return false;
  recent_[0].edits.clear();  // every value is back to what it was
  return true;
}

bool PendingDraws::AddLikeRecent(const DeviceState& state, const raster::DrawCall& call) {
  for (const Recent& recent : recent_) {
    if (!Unchanged(state, recent) || (recent.at_depth_zero && !AtDepthZero(call))) continue;
    // Copied out before Recorded rotates the array: `recent` refers to a slot, which afterwards
    // holds a different draw. For the same reason the loop must end once Recorded has been called.
    const bool at_depth_zero = recent.at_depth_zero;
    std::uint64_t record;
    {
      const std::lock_guard hold(lock_);
      record = queue_.AddLike(recent.record, call);
    }
    if (record == 0) continue;  // run since, or another layout
    Recorded(record, at_depth_zero);
    return true;
  }
  return false;
}

void PendingDraws::EndStage() {
  const std::lock_guard hold(lock_);
  queue_.EndStage();
}

void PendingDraws::Flush() { FlushThen(0, nullptr); }

bool PendingDraws::FlushThen(int rows, const std::function<void(int, int)>& then) {
  std::vector<IUnknown*> done;
  bool ran;
  {
    const std::lock_guard hold(lock_);
    // References can be held with an empty queue, after an Add that drew nothing; they are still
    // released below, but the result is false and `then` is not called.
    if (queue_.Empty() && held_.empty()) return false;
    ran = !queue_.Empty();
    // The lock is held for the whole run, so `then` must not call back into a method here that
    // locks.
    queue_.Run(rows, then);
    copied_into_.clear();
    done.swap(held_);
  }
  // Released outside the lock: the last release of an object may reach the device's own lock.
  for (IUnknown* object : done) object->Release();
  return ran;
}

}  // namespace platform::d3d9
