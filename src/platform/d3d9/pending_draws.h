// The device's recorded draws. Draw calls are recorded with everything they read and carried
// out together, band-parallel over the worker pool, at the first point where their result can
// be seen or their memory changes: present, a lock, a copy or fill, the beginning of a scene, a
// reset, the device's end. A change of render target or depth buffer ends a stage instead: the
// draws after it run after those before it, in the same batch. The objects a recorded draw
// uses are held (AddRef) until it has run.
// A draw made under the same state as the last recorded one joins it (text draws glyph after
// glyph so): the setters report each value they change, and a draw whose settings all hold the
// values they had at the last recorded draw needs no new state. A draw under the state of one
// of the few draws recorded before that (text switches between two textures) shares that
// draw's state: no translation, copy or set-up of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/raster/state.h"

namespace platform::d3d9 {

// Whether every vertex of a call is pre-transformed and lies at depth 0. A depth test LESSEQUAL
// that writes nothing passes every such pixel (no stored depth is below 0), so these draws are
// recorded as without depth test (2D drawn with the depth test on); a draw that joins one, or
// shares its state, must lie at depth 0 too.
bool AtDepthZero(const raster::DrawCall& call);

class PendingDraws {
 public:
  PendingDraws() = default;
  ~PendingDraws();
  PendingDraws(const PendingDraws&) = delete;
  PendingDraws& operator=(const PendingDraws&) = delete;

  // Records a draw and holds the objects it uses (null entries are skipped). `at_depth_zero`: its
  // state counts on its pixels lying at depth 0 (see AtDepthZero).
  void Add(const raster::PipelineState& state, const raster::DrawCall& call, IUnknown* const* uses, int count,
           bool at_depth_zero = false);
  // Records a clear after the draws recorded so far and holds the objects it uses.
  void AddClear(const raster::ClearCall& clear, IUnknown* const* uses, int count);
  // Records a point copy after the draws recorded so far and holds the objects it uses. What
  // is recorded is carried out first when it uses the copy's destination or a recorded copy
  // writes its source. Later draws share no earlier draw's state.
  void AddCopy(const raster::PointCopyCall& copy, IUnknown* const* uses, int count);
  // Whether a recorded copy writes a level of one of the state's textures: a draw under that
  // state waits for it (Flush first).
  bool SamplesCopied(const raster::PipelineState& state);
  // Adds the call to the last recorded draw when nothing it reads has changed since; true then.
  bool Extend(const DeviceState& state, const raster::DrawCall& call);
  // Records the call under the state of a recent recorded draw whose settings all hold the
  // values they had then; true then. It holds what that draw holds.
  bool AddLikeRecent(const DeviceState& state, const raster::DrawCall& call);
  // What is recorded from here on may read what was drawn before (a texture target drawn, then
  // sampled): it runs after it (raster::DrawQueue::EndStage), nothing is carried out now.
  void EndStage();
  // Carries out every recorded draw, then lets go of what they held. Any thread may call it.
  void Flush();
  // As Flush, and hands rows [0, rows) of the frame to then(first, last) as the draws finish
  // with them (see raster::DrawQueue::Run); false, without calling then, when nothing was
  // recorded.
  bool FlushThen(int rows, const std::function<void(int, int)>& then);

  // What the setters change, from the device's thread: one value (with the value it had), or
  // anything else a draw reads.
  enum Setting : std::uint32_t { kRenderState, kStageState, kSamplerState, kTexture, kFvf, kDeclaration };
  void Changing(Setting setting, UINT index, std::uintptr_t before);
  void StateChanged();

 private:
  struct Edit {
    std::uint32_t key;
    std::uintptr_t before;
  };
  // A recorded draw and the settings changed since, each with the value it had at that draw.
  struct Recent {
    std::uint64_t record = 0;
    std::vector<Edit> edits;
    bool changed = true;  // something else changed: the state counts as new
    bool at_depth_zero = false;  // only calls at depth 0 may take its state
  };
  static constexpr int kRecent = 4;
  static std::uintptr_t Current(const DeviceState& state, std::uint32_t key);
  static bool Unchanged(const DeviceState& state, const Recent& recent);
  void Recorded(std::uint64_t record, bool at_depth_zero);

  std::mutex lock_;  // the queue and the held objects; never held while an object is released
  raster::DrawQueue queue_;
  std::vector<IUnknown*> held_;
  std::vector<const std::uint8_t*> copied_into_;  // the destinations of the recorded copies
  // The last recorded draws, latest first (the device's thread only).
  Recent recent_[kRecent];
};

}  // namespace platform::d3d9
