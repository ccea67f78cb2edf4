// The title screen's data: its items (clickable or decorative pictures placed by layout files,
// in creation order, the last one topmost), the batch that replaces them screen by screen, the
// pointer's hover and press, and the keyboard cursor. One current instance, made by the scripts
// (`InitTitle`); the title process, while it runs, ends it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/title/title_cursor.h"
#include "frontend/title/title_records.h"
#include "platform/kernel/types.h"

namespace tovrane {
class D3DTexture;
}

namespace tovrane::frontend {

// The most items one title data holds, and the most animation records its items hold together:
// a layout that would pass them is refused there.
inline constexpr std::size_t kTitleItemLimit = 4096;
inline constexpr std::size_t kTitleAnimLimit = 262144;
// The most cells (columns x rows) of one layout record.
inline constexpr std::int64_t kTitleCellLimit = 65536;

// One item; deleting it releases its textures.
struct CTitleItem {
  CTitleItem() = default;
  CTitleItem(const CTitleItem&) = delete;
  CTitleItem& operator=(const CTitleItem&) = delete;
  ~CTitleItem();

  std::int32_t id = 0;
  std::array<D3DTexture*, 3> textures{};  // normal, hover, pressed; one reference each, or none
  std::array<std::string, 3> image_names;
  std::int32_t layer = 0;
  std::uint32_t flags = 0;  // bit 0 shadow, bit 1 glow, bit 2 dimmed when normal
  RECT rect{};              // on the screen
  std::array<RECT, 3> src{};
  std::u16string script;
  std::string label;               // empty: nothing to call
  std::int32_t left_result = -1;   // -1: not clickable
  std::int32_t right_result = -1;
  std::int32_t balloon = -1;       // index of the balloon text, -1 none
  std::vector<TitleItemAnim> anims;
};

struct CTitleData {
  CTitleData();

  std::vector<std::unique_ptr<CTitleItem>> items;
  std::uint32_t batch_start = 0;  // items present when the current batch began
  double hover_time = 0.0;
  std::int32_t hover = -1;
  std::int32_t press = -1;
  std::int32_t selected = -1;
  std::int32_t decided = -1;
  bool left_held = false;
  bool right_held = false;
  bool exit_requested = false;
  CCursor cursor;
};

// The current title data, or null.
CTitleData* title_data();
// Ends a running title process, then makes new title data current (deleting data that no process
// held).
void create_title_data();
// Deletes the current data with its textures (shutdown, before the device goes).
void release_title_data();

// Expands one layout file (kind 4) into items appended to the current data, with the records of
// the animation file (when named and found) whose id they carry. False when the layout is missing
// or empty, the animation file is found but empty or unreadable, a picture does not load (items
// appended before stay), or a limit would be passed; false without current data.
bool add_title_items(const std::string& layout_name, const std::string& anim_name);
// The batch's start: the number of items present.
void begin_title_item_batch();
// The batch's end: the items before the batch go (unless the batch added none), the cursor's
// frames are rebuilt, the pointer indices reset and an open balloon closed. Without data only the
// balloon closes.
void end_title_item_batch();
// Deletes every item (an item's deletion releases its textures); the batch starts again at 0.
void clear_title_items(CTitleData& data);
// Sets hover, press, selected and decided back to -1.
void reset_title_pointer(CTitleData& data);

// The last item whose rectangle holds the point, -1 for none.
std::int32_t title_hit_test(const CTitleData& data, POINT point);
// Hover follows the point (while an item is pressed, only that item can be hovered); a change
// restarts the hover time and closes an open balloon.
void update_title_hover(CTitleData& data, POINT point);
// The hovered item exists and can be clicked.
bool clickable_hover(const CTitleData& data);

}  // namespace tovrane::frontend
