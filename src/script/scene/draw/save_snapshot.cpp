// The save snapshot: when it is due, the capture of the back buffer and the queued thumbnails.
#include "script/scene/draw/save_snapshot.h"

#include <algorithm>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "script/save/scene_calls.h"
#include "script/save/slot_thumbnail.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/draw/page_commands.h"
#include "script/scene/text/message_text_commands.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "tlib/releaser.h"
#include "script/state/scene_waits.h"

namespace tovrane::script {

namespace {

// Copies the back buffer into a cached texture and hands it to the save slots as a thumbnail.
// update_snapshot_state looks for short tweens and a blocked script and raises snapshot_wanted;
// take_snapshot then captures, keeps the page's text as the caption and, if the moment is due,
// writes the queued slots. The wanted, gate and marker values are in the scene state, the rest in
// one SaveSnapshot object. update_snapshot_state has to run before take_snapshot for due to be
// current.
constexpr double kShortTransition = 3.0;  // seconds; longer changes do not hold the snapshot back

bool HoldsShortItem(const std::vector<TweenItem>& items) {
  // The whole duration counts, not the time left: 3.0 s holds the snapshot back, 3.5 s and 0 do
  // not.
  return std::any_of(items.begin(), items.end(),
                     [](const TweenItem& item) { return item.duration > 0.0 && item.duration <= kShortTransition; });
}

bool ObjectBusy(const SceneObject& entry) {
  if (entry.free_for_snapshot) return false;
  if (entry.layer) return HoldsShortItem(entry.layer->tweens);
  if (entry.sprite) return HoldsShortItem(entry.sprite->tweens);
  if (entry.model) return HoldsShortItem(entry.model->tweens);
  return false;
}

// A render target of the size class: X1R5G5B5, else the default format; null without a
// Direct3D texture behind it.
std::shared_ptr<D3DTexture> MakeTarget(const bool small) {
  const UINT width = small ? 32 : 256, height = small ? 18 : 144;
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_CreateTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT)))
    D3D_CreateTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT);
  if (!texture) return nullptr;
  // Owned from here on, so the texture is released if the Plain test below fails.
  std::shared_ptr<D3DTexture> shared(texture, smart_ptr::releaser_t{});
  return texture->Plain() ? shared : nullptr;
}

// The visual area, clipped to the back buffer, stretched without filtering into the target.
bool StretchBackBuffer(IDirect3DDevice9Ex& device, const RECT& view, IDirect3DTexture9& target) {
  // Both start as null because the releases at the end also run after a failure at any step.
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* surface = nullptr;
  bool done = SUCCEEDED(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
              SUCCEEDED(target.GetSurfaceLevel(0, &surface));
  D3DSURFACE_DESC back_desc{}, desc{};
  done = done && SUCCEEDED(back->GetDesc(&back_desc)) && SUCCEEDED(surface->GetDesc(&desc));
  if (done) {
    const RECT from{std::max<LONG>(view.left, 0), std::max<LONG>(view.top, 0),
                    std::min<LONG>(view.right, static_cast<LONG>(back_desc.Width)),
                    std::min<LONG>(view.bottom, static_cast<LONG>(back_desc.Height))};
    const auto w = static_cast<LONG>(desc.Width), h = static_cast<LONG>(desc.Height);
    const RECT to{0, 0, std::min<LONG>(w, w * 1280 / 720), std::min<LONG>(h, w * 720 / 1280)};
    done = SUCCEEDED(device.StretchRect(back, &from, surface, &to, D3DTEXF_NONE));
  }
  if (back) back->Release();
  if (surface) surface->Release();
  return done;
}

int SaveThumbnail(const int slot, D3DTexture* texture, const char16_t* caption, const bool small) {
  const auto save = snapshot_thumbnail_calls().save;
  return save ? save(slot, texture, caption, small) : save_slot_thumbnail(slot, texture, caption, small);
}

void DeleteThumbnail(const int slot) {
  const auto remove = snapshot_thumbnail_calls().remove;
  remove ? remove(slot) : delete_slot_thumbnail(slot);
}

}  // namespace

SaveSnapshot& save_snapshot() {
  static SaveSnapshot snapshot;
  return snapshot;
}

SnapshotThumbnailCalls& snapshot_thumbnail_calls() {
  static SnapshotThumbnailCalls calls;
  return calls;
}

void update_snapshot_state() {
  StorySceneState& s = scene_state();
  SaveSnapshot& snap = save_snapshot();
  // An open choice menu always counts as settled: only the objects can hold the snapshot back.
  const std::list<SceneObject>& objects = scene_object_list();
  const bool busy = std::any_of(objects.begin(), objects.end(), ObjectBusy);
  snap.quiet = busy ? 0 : 1;
  // wait_command sets the marker when it clears the page text. It is used up here and costs one
  // update: due falls to 0 and snapshot_wanted is not raised.
  const bool waited = s.snapshot_wait_marker != 0;
  s.snapshot_wait_marker = 0;
  if (waited) {
    snap.due = 0;
    return;
  }
  snap.due = snap.quiet && !script_process_blocked() ? 1 : 0;
  // snapshot_wanted is only raised here, not cleared; the gate lets it through even while save
  // points are disabled.
  if (snap.due && (s.snapshot_gate || s.flags.DisableSavePoint == 0)) s.snapshot_wanted = 1;
}

bool capture_snapshot() {
  SaveSnapshot& snap = save_snapshot();
  // Let go first, so that a failure at any step below leaves no snapshot rather than an old one.
  snap.snapshot.reset();
  const bool small = scene_state().flags.ThumbnailMosaic != 0;
  if (snap.target && snap.target_small != small) snap.target.reset();
  if (!snap.target) {
    snap.target = MakeTarget(small);
    snap.target_small = small;
  }
  const D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!snap.target || !app || !device) return false;
  if (!StretchBackBuffer(*device, app->view_rect, *snap.target->Plain())) return false;
  // Shares the target instead of copying it, so the next capture of the same size draws over this
  // same texture.
  snap.snapshot = snap.target;
  snap.small = snap.target_small;
  return true;
}

void take_snapshot() {
  StorySceneState& s = scene_state();
  SaveSnapshot& snap = save_snapshot();
  s.snapshot_wanted = 0;
  snap.caption = s.page_text;
  // Leaves page_text as it is for now; PrepareLine empties it when the next line arrives.
  s.page_text_reset = true;
  capture_snapshot();
  // When not due, the queue is kept for a later call. Otherwise slots are taken from the back, so
  // the last one queued is written first.
  if (!snap.due) return;
  snap.due = 0;
  while (!snap.pending_slots.empty()) {
    const int slot = snap.pending_slots.back();
    snap.pending_slots.pop_back();
    DeleteThumbnail(slot);
    write_snapshot_thumbnail(slot);
  }
}

bool write_snapshot_thumbnail(const int slot) {
  const SaveSnapshot& snap = save_snapshot();
  return SaveThumbnail(slot, snap.snapshot.get(), snap.caption.c_str(), snap.small) == 0;
}

void queue_pending_thumbnail(const int slot) { save_snapshot().pending_slots.push_back(slot); }

void request_snapshot_for_save(const bool force) {
  StorySceneState& s = scene_state();
  if (!force) return request_save_snapshot();
  s.snapshot_wanted = 1;
  s.snapshot_gate = 1;
}

void snapshot_for_save(const bool force) {
  StorySceneState& s = scene_state();
  if (!force) {
    if (s.snapshot_wanted) take_snapshot();
    return;
  }
  const std::int32_t kept = s.flags.DisableSavePoint;
  s.flags.DisableSavePoint = 0;
  // Set before the update, so the capture below happens even if objects are still moving; due then
  // only settles whether the queued slots are written.
  s.snapshot_wanted = 1;
  s.snapshot_gate = 1;
  update_snapshot_state();
  if (s.snapshot_wanted) take_snapshot();
  // Puts the earlier value back, so save points are forced on for the length of this call only.
  s.flags.DisableSavePoint = kept;
}

void release_save_snapshot() {
  SaveSnapshot& snap = save_snapshot();
  snap.caption.clear();
  snap.snapshot.reset();
  snap.target.reset();
  snap.small = false;
  snap.target_small = false;
  snap.pending_slots.clear();
}

// Both references can hold the same texture, so both must go to release it; the caption, size
// flags and queued slots stay.
void drop_snapshot_targets() {
  save_snapshot().snapshot.reset();
  save_snapshot().target.reset();
}

namespace test {
void ResetSaveSnapshot() {
  release_save_snapshot();
  save_snapshot() = SaveSnapshot{};
  snapshot_thumbnail_calls() = SnapshotThumbnailCalls{};
}
}  // namespace test

}  // namespace tovrane::script
