// The camp's description balloon: a translucent box at the bottom centre of the screen that shows
// the newest description entry whose owner still lives, rebuilt two active frames after it
// changes, and fades between opaque and sheer while menus hold sheer tokens.
//
// Describers open an entry (`new_entry`), fill it with text lines and underlines and hand the
// entry's owner token to the menu that keeps it while its row is current; dropping the token
// retires the entry. Menus hold the show token while they are open and a `make_parts` pair
// while they want the box blurred and dimmed. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "camp/panels/base_viewer.h"
#include "core/node/advancer.h"
#include "tlib/text/basic_string.h"

struct D3DFont_UserIcon;

namespace tovrane::widget {
class balloon_box_t;
class line_segment_t;
}  // namespace tovrane::widget

namespace tovrane::camp {

// One piece of a split balloon text and the rows it takes: 4 for a full line, 1 after a bare
// line feed.
struct balloon_line_t {
  std::u16string_view text;
  std::int32_t advance;
};
// Splits at "\r\n", "\r", "\n" and "/"; an empty text gives no pieces.
std::vector<balloon_line_t> split_balloon_lines(std::u16string_view text);

class balloon_viewer_t final : public base_viewer_t, public advancer::node_t {
 public:
  using font_ptr = std::shared_ptr<D3DFont_UserIcon>;
  using kept_list = std::vector<std::shared_ptr<void>>;
  using tween_t = std::function<bool(const advancer::state_t&)>;

  static constexpr draw::priority_id draw_priority = 0x7fff8010;
  static constexpr std::int32_t advance_priority = 0x7ffffffb;
  static constexpr std::int32_t default_font_code = 1013;
  static constexpr D3DCOLOR text_colour = 0xff000000;
  static constexpr D3DCOLOR under_line_colour = 0xff4937ec;
  static constexpr D3DCOLOR outline_colour = 0xfff0f1da;

  // What an entry is made of; each part makes its widgets under the root when the entry shows.
  class part_t {
   public:
    virtual ~part_t() = default;
    virtual void build(draw::has_children_t& root, kept_list& out, balloon_viewer_t& viewer) = 0;
  };
  class text_part_t final : public part_t {
   public:
    void build(draw::has_children_t& root, kept_list& out, balloon_viewer_t& viewer) override;

    double column = 0.0;         // half characters of 10 pixels
    std::int32_t row = 0;        // quarter lines of 7 pixels
    std::int32_t alignment = -1;  // -1 starts at the column, +1 ends there
    wstring_t text;
    std::int32_t advance = 4;
    D3DCOLOR colour = text_colour;
    std::uint8_t flag = 0;  // the text's format flag 0x2000000
    font_ptr font;          // empty: the balloon's default font
  };
  class under_line_part_t final : public part_t {
   public:
    void build(draw::has_children_t& root, kept_list& out, balloon_viewer_t& viewer) override;

    double start = 0.0, end = 0.0;  // columns
    std::int32_t row = 0;
    float thickness = 1.0f;  // pixels at scale 1
    D3DCOLOR colour = under_line_colour;
  };

  struct entry_t {
    std::vector<std::shared_ptr<part_t>> parts;
    std::weak_ptr<int> owner;
    std::uint32_t serial = 0;
  };
  // The entry's owner token and the entry; the adds are no-ops once the entry is gone.
  struct entry_handle {
    std::shared_ptr<int> owner;
    std::weak_ptr<entry_t> entry;
  };

  // The show token's object: hides the balloon when the last copy dies.
  struct show_t {
    ~show_t();
    std::weak_ptr<base_viewer_t> viewer;
  };
  // A sheer token: the box is at most this opaque while it lives.
  struct sheer_t {
    ~sheer_t();
    std::weak_ptr<base_viewer_t> viewer;
    double alpha = 1.0;
  };
  // The blur token shared by every live pair: the box blurs what lies behind it meanwhile.
  struct bokeh_t {
    ~bokeh_t();
    std::weak_ptr<widget::balloon_box_t> box;
  };
  using parts_pair = std::pair<std::shared_ptr<sheer_t>, std::shared_ptr<bokeh_t>>;

  balloon_viewer_t(const std::weak_ptr<balloon_viewer_t>& self, system_t& owner);

  std::shared_ptr<void> show();
  // n picks the sheer's alpha: configuration entry 225 + n (0.5 when absent).
  std::shared_ptr<parts_pair> make_parts(std::uint8_t n);
  void refresh_sheer();

  entry_handle new_entry();
  // Each returns the row after the added text (the row itself without an entry).
  std::int32_t add_text(const entry_handle& handle, std::int32_t row, std::int32_t alignment, const wstring_t& text,
                        bool split, std::uint8_t flag, double column);
  std::int32_t add_text_left(const entry_handle& handle, std::int32_t row, const wstring_t& text, bool split,
                             std::uint8_t flag, double column);
  std::int32_t add_text_right(const entry_handle& handle, std::int32_t row, const wstring_t& text, bool split,
                              double column);
  void add_under_line(const entry_handle& handle, std::int32_t row, float thickness, double start, double end);

  void advance(const advancer::state_t& state) override;

  // Declared in this order on purpose: members are destroyed in reverse, which releases the
  // tweens, fonts, owners, box, built widgets, entries, default font, sheers, bokeh and show
  // token in that order.
  std::weak_ptr<show_t> show_token;
  std::weak_ptr<bokeh_t> bokeh;
  std::vector<std::weak_ptr<sheer_t>> sheers;  // newest last
  double target_alpha = 1.0;
  std::uint8_t just_shown = 1;
  font_ptr default_font;
  std::uint32_t last_serial = 0;
  std::map<std::int32_t, std::shared_ptr<entry_t>> entries;  // newest under the largest key
  std::uint32_t shown_serial = 0;                             // 0: none
  kept_list built;
  std::int32_t countdown = 0;
  std::shared_ptr<widget::balloon_box_t> box;
  std::uint8_t outlined = 0;
  std::vector<std::weak_ptr<int>> owners;  // newest last
  std::vector<font_ptr> fonts;             // the last one is taken by the texts added
  std::list<std::weak_ptr<tween_t>> tweens;
  std::uint8_t first_underline = 1;

 private:
  void run_tweens(const advancer::state_t& state);
  void ease_box(double frame_time);
  void follow_newest_entry();
  void rebuild();
};

// Makes the camp system's balloon (its shared self reference exists during construction).
std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& owner);

}  // namespace tovrane::camp
