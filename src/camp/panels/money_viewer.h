// The amount panels: what the player pays with in a facility (money, the currency item or the
// script's word count), shown in the caption strip. The static panels post one caption when they
// open; the dynamic panels show three rows (amount, pending change, amount after it) and follow
// the change previews the list menus keep while their cursor moves; the youkon variant adds a
// youkon column. They draw nothing themselves. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/panels/captions.h"
#include "camp/panels/status_viewer.h"
#include "core/node/advancer.h"

namespace tovrane::camp {

// The currency item, counted in the belongings.
inline constexpr std::int32_t currency_item_id = 0x8000001;

class money_viewer_t : public base_status_viewer_t {
 public:
  // 0 money, 1 the currency item, 2 the script's "TMP_KOTODAMA"; any other holds nothing.
  money_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, std::int32_t kind);
  ~money_viewer_t() override = default;

  virtual void set_amount(std::int32_t value) { (void)value; }
  virtual std::shared_ptr<void> preview(std::int32_t delta);
  virtual void refresh() {}

  std::int32_t amount() const;
  std::int32_t kind() const { return kind_; }

 protected:
  void store_amount(std::int32_t value) const;
  // The label of the currency (empty for unknown kinds).
  wstring_t label() const;

  std::int32_t kind_;
};

class static_money_viewer_t final : public money_viewer_t {
 public:
  static_money_viewer_t(const std::weak_ptr<static_money_viewer_t>& self, system_t& owner);
};

class static_youkon_viewer_t final : public money_viewer_t {
 public:
  static_youkon_viewer_t(const std::weak_ptr<static_youkon_viewer_t>& self, system_t& owner);
};

class dynamic_money_viewer_t : public money_viewer_t, public advancer::node_t {
 public:
  struct money_t {
    std::int32_t serial = 0;
    std::int32_t delta = 0;
  };

  dynamic_money_viewer_t(const std::weak_ptr<dynamic_money_viewer_t>& self, system_t& owner, std::int32_t kind,
                         bool refresh_now = true);

  void set_amount(std::int32_t value) override { store_amount(value); }
  std::shared_ptr<void> preview(std::int32_t delta) override;
  void refresh() override;
  virtual void compose();
  void advance(const advancer::state_t& state) override;

  const caption_rows& rows() const { return rows_; }
  std::int32_t shown_serial() const { return shown_serial_; }

 protected:
  // Drops dead previews from the back; true when a refresh is due.
  bool previews_changed();

  caption_rows rows_;
  std::vector<std::shared_ptr<int>> tokens_;
  std::int32_t shown_serial_ = 0;
  std::deque<std::weak_ptr<money_t>> previews_;  // oldest first
};

class dynamic_youkon_viewer_t final : public dynamic_money_viewer_t {
 public:
  using race_id = std::int32_t;
  static constexpr race_id youkon_race = -2;

  struct modify_t {
    std::int32_t delta = 0;
    std::shared_ptr<race_id> race;
  };

  dynamic_youkon_viewer_t(const std::weak_ptr<dynamic_youkon_viewer_t>& self, system_t& owner);

  void compose() override;
  void advance(const advancer::state_t& state) override;
  std::shared_ptr<race_id> push_race(std::shared_ptr<race_id> race, bool redraw);
  std::shared_ptr<modify_t> push_modify(std::shared_ptr<modify_t> modify);
  std::shared_ptr<modify_t> make_youkon_modify(std::int32_t delta);

 private:
  std::deque<std::weak_ptr<modify_t>> modifies_;  // newest first
  std::deque<std::weak_ptr<race_id>> races_;      // newest first
  bool modify_shown_ = false;
  std::weak_ptr<modify_t> shown_modify_;
  bool race_shown_ = false;
  std::weak_ptr<race_id> shown_race_;
};

std::shared_ptr<static_money_viewer_t> make_static_money_viewer(system_t& owner);
std::shared_ptr<static_youkon_viewer_t> make_static_youkon_viewer(system_t& owner);
std::shared_ptr<dynamic_money_viewer_t> make_dynamic_money_viewer(system_t& owner, const std::int32_t& kind);
std::shared_ptr<dynamic_youkon_viewer_t> make_dynamic_youkon_viewer(system_t& owner);

}  // namespace tovrane::camp
