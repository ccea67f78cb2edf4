// The save snapshot: a copy of the back buffer taken at the last quiet moment of the story scene
// (no short transition running), which a save writes as its slot's thumbnail; the rules that
// decide when it is taken again, and the slots whose thumbnail waits for the next quiet moment.
// The wanted, gate and wait-marker bytes live in the scene state. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovrane {
class D3DTexture;
}

namespace tovrane::script {

struct SaveSnapshot {
  std::uint8_t quiet = 0;
  std::uint8_t due = 0;
  std::u16string caption;
  std::shared_ptr<D3DTexture> snapshot;  // the cached target while a capture holds
  bool small = false;
  std::shared_ptr<D3DTexture> target;    // the cached render target
  bool target_small = false;             // its size class
  std::vector<int> pending_slots;        // thumbnails waiting for the next quiet moment
};
SaveSnapshot& save_snapshot();

// Once a frame (and inside `_snapshot_for_save`): quiet, the wait marker, due and wanted.
void update_snapshot_state();
// Copies the visual area of the back buffer into the snapshot; false leaves no snapshot.
bool capture_snapshot();
// Wanted cleared, the page's text kept as the caption, the capture; when due, the queued slots.
void take_snapshot();
// The current snapshot as a slot's thumbnail, and the automatic slots' queue, are the save
// code's calls (save/scene_calls.h).

// `_request_snapshot_for_save`, `_snapshot_for_save`.
void request_snapshot_for_save(bool force);
void snapshot_for_save(bool force);

// The story reset: caption, snapshot, cached target, small flag and queue all dropped.
void release_save_snapshot();
// The device was reset: the cached target and the snapshot go (the next capture remakes them).
void drop_snapshot_targets();

// The thumbnail file's writer and remover (tests put recording doubles here). Empty: the save
// slots' own (save_slot_thumbnail, delete_slot_thumbnail).
struct SnapshotThumbnailCalls {
  int (*save)(int slot, D3DTexture* texture, const char16_t* caption, bool small) = nullptr;
  bool (*remove)(int slot) = nullptr;
};
SnapshotThumbnailCalls& snapshot_thumbnail_calls();

namespace test {
void ResetSaveSnapshot();
}  // namespace test

}  // namespace tovrane::script
