// The caption strip: right-aligned text rows in the top-right corner of the camp screen on a
// band that fades out to the left. Callers hand it a set of rows with an owner token they keep;
// the strip shows the newest set whose owner lives and falls back to older sets when newer
// owners die. At most one strip lives at a time (`get_captions`); it ends itself when its last
// set is gone. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/node/advancer.h"
#include "camp/panels/base_viewer.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "tlib/text/basic_string.h"

namespace tovrane::widget {
class font_text_t;
class gradation_box_t;
}  // namespace tovrane::widget

namespace tovrane::camp {

class system_t;

// One entry of a row: its text stands within `width` pixels (-1 left, 0 centre, 1 right);
// an entry of width 0 takes no room and shows nothing.
struct caption_entry {
  wstring_t text;
  std::uint32_t width = 0;
  std::int32_t align = 1;
};

// Rows by key, shown in key order (one text row per present key).
using caption_rows = std::map<std::int32_t, std::vector<caption_entry>>;

class captions_i {
 public:
  virtual ~captions_i() = default;
  virtual void show_text(const wstring_t& text, const std::shared_ptr<const void>& owner, bool replace) = 0;
  virtual void show_rows_copy(const caption_rows& rows, const std::shared_ptr<const void>& owner, bool replace) = 0;
  // Without replace, drops the dead sets at the back first; with replace, every older set.
  virtual void show_rows(caption_rows rows, const std::shared_ptr<const void>& owner, bool replace) = 0;
};

class captions_t final : public captions_i,
                         public advancer::node_t,
                         public suicider::node_t,
                         public pre_shared::enable_pre_shared_from_this<captions_t> {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800a;
  static constexpr float first_right = -55.0f;
  static constexpr std::int32_t row_step = 20;
  static constexpr std::uint32_t text_size = 17;
  static constexpr std::int32_t icon_font_code = 1013;

  captions_t(const std::weak_ptr<captions_t>& self, system_t& owner);
  ~captions_t() override;

  void show_text(const wstring_t& text, const std::shared_ptr<const void>& owner, bool replace) override;
  void show_rows_copy(const caption_rows& rows, const std::shared_ptr<const void>& owner, bool replace) override;
  void show_rows(caption_rows rows, const std::shared_ptr<const void>& owner, bool replace) override;
  void advance(const advancer::state_t& state) override;

  const std::shared_ptr<panel_root_t>& node() const { return node_; }
  const std::shared_ptr<widget::gradation_box_t>& background() const { return background_; }
  const std::vector<std::shared_ptr<widget::font_text_t>>& widgets() const { return widgets_; }
  std::size_t set_count() const { return stack_.size(); }
  std::int32_t row_count() const { return row_count_; }
  float top() const { return top_; }
  bool attached() const { return holder_list() != nullptr; }

 private:
  struct caption_set_t {
    caption_rows rows;
    std::weak_ptr<const void> owner;
  };

  bool drop_dead_back();
  void rebuild();
  void place_row(const std::vector<caption_entry>& row, float y);

  std::shared_ptr<panel_root_t> node_;
  std::shared_ptr<widget::gradation_box_t> background_;
  std::vector<std::shared_ptr<widget::font_text_t>> widgets_;
  std::vector<caption_set_t> stack_;  // oldest first
  std::int32_t row_count_ = 0;
  float top_ = 0.0f;
};

std::shared_ptr<captions_t> make_captions(system_t& owner);
// The live strip still attached to its camp system, else a new one for the current camp
// system, else empty.
std::shared_ptr<captions_i> get_captions();
// The strip made last (empty once it is gone).
std::weak_ptr<captions_t>& current_captions();
// Hands the camp bridge's captions to the strip (called once at start-up).
void install_caption_strip();

}  // namespace tovrane::camp
