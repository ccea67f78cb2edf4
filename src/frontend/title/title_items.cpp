// The title data: its life, the batches of items and the pointer queries.
#include "frontend/title/title_items.h"

#include "device/d3d/texture.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_process.h"
#include "platform/input/keyboard.h"

namespace tovrane::frontend {
namespace {

// The function-local static owns the one instance. Assigning to it deletes the instance it held
// before, and title_data() hands out plain pointers that such a replacement leaves dangling.
std::unique_ptr<CTitleData>& CurrentData() {
  static std::unique_ptr<CTitleData> data;
  return data;
}

bool ValidIndex(const CTitleData& data, const std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < data.items.size();
}

}  // namespace

// Gives back the one reference held for each picture, normal, hover and pressed; empty slots are
// skipped. The copy operations are deleted because a second copy would release the same references
// again.
CTitleItem::~CTitleItem() {
  for (D3DTexture*& texture : textures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
}

CTitleData::CTitleData() : cursor({VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE}) {}

CTitleData* title_data() { return CurrentData().get(); }

// The process goes first because its release also ends the current data. Done the other way round,
// that release would delete the data just made.
void create_title_data() {
  release_title_process();
  CurrentData() = std::make_unique<CTitleData>();
}

void release_title_data() { CurrentData().reset(); }

void begin_title_item_batch() {
  if (CTitleData* data = title_data()) data->batch_start = static_cast<std::uint32_t>(data->items.size());
}

void end_title_item_batch() {
  if (CTitleData* data = title_data()) {
    const std::size_t old_items = data->batch_start;
    // With 5 old items and 3 added, the first 5 of 8 are erased and the new ones move to indices 0
    // to 2. Every stored index is then out of date, so the cursor frames and pointer indices are
    // redone after the erase.
    if (old_items != 0 && old_items < data->items.size())
      data->items.erase(data->items.begin(), data->items.begin() + static_cast<std::ptrdiff_t>(old_items));
    data->batch_start = 0;
    build_cursor_frames(*data);
    reset_title_pointer(*data);
  }
  close_title_balloon();
}

void clear_title_items(CTitleData& data) {
  data.items.clear();
  data.batch_start = 0;
}

void reset_title_pointer(CTitleData& data) { data.hover = data.press = data.selected = data.decided = -1; }

// Walks from the back because later items lie on top. The countdown tests before it decrements, so
// an empty list ends at once and index 0 is still visited.
std::int32_t title_hit_test(const CTitleData& data, const POINT point) {
  for (std::size_t i = data.items.size(); i-- > 0;)
    if (title_rect_contains(data.items[i]->rect, point.x, point.y)) return static_cast<std::int32_t>(i);
  return -1;
}

void update_title_hover(CTitleData& data, const POINT point) {
  std::int32_t hover = -1;
  if (data.press == -1) {
    hover = title_hit_test(data, point);
  } else if (ValidIndex(data, data.press) &&
             title_rect_contains(data.items[static_cast<std::size_t>(data.press)]->rect, point.x, point.y)) {
    hover = data.press;
  }
  // An unchanged hover returns here, so hover_time keeps growing and an open balloon stays while
  // the pointer rests on one item.
  if (hover == data.hover) return;
  data.hover = hover;
  data.hover_time = 0.0;
  close_title_balloon();
}

bool clickable_hover(const CTitleData& data) {
  return ValidIndex(data, data.hover) && data.items[static_cast<std::size_t>(data.hover)]->left_result != -1;
}

}  // namespace tovrane::frontend
