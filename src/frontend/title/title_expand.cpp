// A layout file expanded into title items: each record's grid of cells, filtered by the page and
// by the seen flags of the cells' names, placed on the screen, with its pictures and animations.
// Layout arithmetic runs in 64 bits and saturates to 32.
#include <algorithm>
#include <unordered_map>

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "frontend/title/title_files.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_pages.h"
#include "platform/kernel/strings.h"
#include "tlib/rounding.h"

namespace tovrane::frontend {
namespace {

using AnimsById = std::unordered_map<std::int32_t, std::vector<TitleItemAnim>>;

std::int32_t Saturate(const std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// A counter of the cells: one more unless it is -1.
void Grow(std::int32_t& counter) {
  if (counter != -1) counter = Saturate(std::int64_t{counter} + 1);
}

bool IsNone(const std::string& text) { return !text.empty() && text.front() == '*'; }
std::string Stored(const std::string& text) { return IsNone(text) ? std::string() : text; }

std::int32_t CurrentPage() {
  const TitlePageState& pages = title_pages();
  if (pages.mode < 0 || static_cast<std::size_t>(pages.mode) >= pages.page.size()) return -1;
  return pages.page[static_cast<std::size_t>(pages.mode)];
}

bool PageConditionHolds(const std::int32_t condition, const std::int32_t page) {
  if (condition == 0) return true;
  if (condition > 0) return page == condition;
  return page != -std::int64_t{condition};
}

// 2 when the name list exists and was seen, 1 when it was not, -1 for no list, a placeholder or
// no flag byte.
std::int32_t SeenState(const std::int32_t name) {
  const TitleFlagState& flags = title_flags();
  if (name < 0 || static_cast<std::size_t>(name) >= flags.names.size()) return -1;
  const std::size_t entry = static_cast<std::size_t>(name);
  if (IsNone(flags.names[entry]) || entry >= flags.flags.size()) return -1;
  return flags.flags[entry] != 0 ? 2 : 1;
}

RECT Placed(const std::int64_t left, const std::int64_t top, const std::int32_t width, const std::int32_t height) {
  return {Saturate(left), Saturate(top), Saturate(left + width), Saturate(top + height)};
}

// From the 1280 x 720 layout to the scaled, letterboxed screen.
RECT ToScreen(const RECT& r) {
  const double scale = ShellState().screen_scale;
  const RECT& screen = ShellGlobals().ScreenRect;
  const std::int32_t width = saturate_to_int32(static_cast<double>(std::int64_t{r.right} - r.left) * scale);
  const std::int32_t height = saturate_to_int32(static_cast<double>(std::int64_t{r.bottom} - r.top) * scale);
  const std::int32_t left = Saturate(std::int64_t{screen.left} + saturate_to_int32(r.left * scale));
  const std::int32_t top = Saturate(std::int64_t{screen.top} + saturate_to_int32(r.top * scale));
  return {left, top, Saturate(std::int64_t{left} + width), Saturate(std::int64_t{top} + height)};
}

// Moves the source so that its left and top become their remainders by the picture's size.
void WrapSource(RECT& src, const D3DTexture& texture) {
  if (texture.image_width != 0) {
    const std::int64_t shift = std::int64_t{src.left} % texture.image_width - src.left;
    src.left = Saturate(src.left + shift);
    src.right = Saturate(src.right + shift);
  }
  if (texture.image_height != 0) {
    const std::int64_t shift = std::int64_t{src.top} % texture.image_height - src.top;
    src.top = Saturate(src.top + shift);
    src.bottom = Saturate(src.bottom + shift);
  }
}

bool LoadPictures(CTitleItem& item) {
  for (std::size_t state = 0; state < 3; ++state) {
    if (item.image_names[state].empty()) continue;
    const std::u16string path = title_file_path(17, u"title\\" + platform::Utf8ToUtf16(item.image_names[state]));
    D3DTexture* texture = nullptr;
    if (FAILED(D3D_LoadTexture(path.c_str(), &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)) || !texture) return false;
    item.textures[state] = texture;
    WrapSource(item.src[state], *texture);
  }
  return true;
}

struct Cell {
  std::int64_t x = 0, y = 0;  // column and row indices
  std::int32_t left = -1, right = -1, name = -1;
};

class Expansion {
 public:
  Expansion(CTitleData& data, const AnimsById& anims) : data_(data), anims_(anims) {
    for (const std::unique_ptr<CTitleItem>& item : data.items) anim_total_ += item->anims.size();
  }

  // False when a picture fails to load or a limit would be passed.
  bool expand(const TitleItemLayout& r, const std::int32_t page) {
    if (!PageConditionHolds(r.page_condition, page)) return true;
    const std::int64_t columns = std::max(r.columns, 0), rows = std::max(r.rows, 0);
    if (columns * rows > kTitleCellLimit) return false;
    if (columns == 0 || rows == 0 || r.max_cells <= 0) return true;  // no cell (and no empty walk)
    const bool by_rows = r.arrangement == 1;
    const std::int64_t outer_count = by_rows ? rows : columns, inner_count = by_rows ? columns : rows;
    Cell cell{0, 0, r.first_left, r.first_right, page == 0 ? -1 : r.first_left};
    std::int64_t visited = 0;
    for (std::int64_t outer = 0; outer < outer_count; ++outer) {
      for (std::int64_t inner = 0; inner < inner_count; ++inner) {
        if (visited >= r.max_cells) return true;
        ++visited;
        Place(r.arrangement, outer, inner, cell);
        std::int32_t name = -1;
        bool shown = true;
        if (r.seen_condition != -1) {
          name = cell.name;
          Grow(cell.name);
          shown = SeenState(name) == r.seen_condition;
        }
        if (shown && !add_item(r, cell, name)) return false;
        Grow(cell.left);
        Grow(cell.right);
      }
    }
    return true;
  }

 private:
  static void Place(const std::int32_t arrangement, const std::int64_t outer, const std::int64_t inner, Cell& cell) {
    switch (arrangement) {
      case 1: cell.x = inner, cell.y = outer; break;
      case 2: cell.x = outer, cell.y = inner; break;
      case 3: cell.x = cell.y = std::max(outer, inner); break;
      default: cell.x = cell.y = 0; break;
    }
  }

  bool add_item(const TitleItemLayout& r, const Cell& cell, const std::int32_t name) {
    if (data_.items.size() >= kTitleItemLimit) return false;
    auto item = std::make_unique<CTitleItem>();
    item->id = r.id;
    item->layer = r.layer;
    item->flags = static_cast<std::uint32_t>(r.flags);
    item->rect = ToScreen(Placed(std::int64_t{r.step.x} * cell.x + r.origin.x, std::int64_t{r.step.y} * cell.y + r.origin.y,
                                 r.cell_width, r.cell_height));
    for (std::size_t state = 0; state < 3; ++state) {
      item->src[state] = Placed(std::int64_t{r.cell_width} * cell.x + r.source[state].x,
                                std::int64_t{r.cell_height} * cell.y + r.source[state].y, r.cell_width, r.cell_height);
      item->image_names[state] = Stored(r.images[state]);
    }
    item->script = IsNone(r.script) ? std::u16string(u"title") : platform::Utf8ToUtf16(r.script);
    item->label = Stored(r.label);
    item->left_result = r.seen_condition == 1 ? -1 : cell.left;
    item->right_result = cell.right;
    item->balloon = r.seen_condition == -1 ? -1 : name;
    if (!LoadPictures(*item)) return false;
    if (const auto found = anims_.find(item->id); found != anims_.end()) {
      if (anim_total_ + found->second.size() > kTitleAnimLimit) return false;
      item->anims = found->second;
      anim_total_ += found->second.size();
    }
    data_.items.push_back(std::move(item));
    return true;
  }

  CTitleData& data_;
  const AnimsById& anims_;
  std::size_t anim_total_ = 0;
};

}  // namespace

bool add_title_items(const std::string& layout_name, const std::string& anim_name) {
  CTitleData* const data = title_data();
  if (!data) return false;
  const TitleFile layout = load_title_file(title_data_path(layout_name));
  if (!layout.block) return false;
  AnimsById anims;
  if (const std::u16string anim_path = title_data_path(anim_name); !anim_name.empty() && title_file_exists(anim_path)) {
    const TitleFile anim_file = load_title_file(anim_path);
    if (!anim_file.block || anim_file.size < kTitleAnimRecordSize) return false;
    for (std::size_t at = 0; at + kTitleAnimRecordSize <= anim_file.size; at += kTitleAnimRecordSize) {
      TitleItemAnim anim = read_title_anim(anim_file.block.get() + at);
      anims[anim.id].push_back(anim);
    }
  }
  if (layout.size < kTitleLayoutRecordSize) return false;
  const std::int32_t page = CurrentPage();
  Expansion expansion(*data, anims);
  for (std::size_t at = 0; at + kTitleLayoutRecordSize <= layout.size; at += kTitleLayoutRecordSize)
    if (!expansion.expand(read_title_layout(layout.block.get() + at), page)) return false;
  return true;
}

}  // namespace tovrane::frontend
