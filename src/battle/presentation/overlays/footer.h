// The footer under a battle figure's feet: a text (the unit's footer value) or an HP gauge,
// possibly with the HP figure, placed every frame under the figure and taking its opacity.
// Markers 6 to 13 always show the gauge; the others show their details only while the setting
// "BtlTextVisible" is on, the fast-forward key is held or a reveal token lives. Marker 2 shows
// only while bit 5 of the presentation's mode word is set. While a token of the suppression list
// lives, the footers of markers 12 and 13 hide their gauge. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/presentation/overlays/rolling_value.h"
#include "core/node/advancer.h"
#include "core/node/bone.h"
#include "core/node/inputter.h"
#include "platform/d3d9/d3d9.h"
#include "tlib/text/basic_string.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::widget {
class font_text_t;
class image_box_t;
class image_gauge_t;
}  // namespace tovrane::widget

namespace tovrane::Interface {

class actor_t;

// The tokens that hide the gauges of markers 12 and 13; expired ones are dropped from the end.
std::vector<std::weak_ptr<const void>>& suppression_tokens();
// The tokens while which every footer shows its details; expired ones are dropped from the end.
std::vector<std::weak_ptr<const void>>& reveal_tokens();

// The footers' draw priority (one more for an actor whose footer is drawn on top).
inline constexpr std::int32_t footer_priority = 0x7FFF8001;
inline constexpr D3DCOLOR footer_white = 0xFFFFFFFF;
inline constexpr D3DCOLOR footer_alt_colour = 0xFFFF952B;

class footer_t : public draw::has_children_t {
 public:
  // One part of the footer: its text or its gauge, which makes and drops its widgets.
  class drawer_t {
   public:
    virtual ~drawer_t() = default;
    virtual bool visible() const = 0;
    virtual void clear() = 0;
    // Makes or drops the widgets for `kind` (0: none); true when widgets were made.
    virtual bool update(footer_t& footer, std::int32_t kind) = 0;

    bool dirty = true;
  };

  class text_t final : public drawer_t {
   public:
    text_t(wstring_t text, bool small, D3DCOLOR colour) : text(std::move(text)), colour(colour), small(small) {}
    bool visible() const override { return widget != nullptr; }
    void clear() override { widget.reset(); }
    bool update(footer_t& footer, std::int32_t kind) override;

    std::shared_ptr<widget::font_text_t> widget;
    wstring_t text;
    D3DCOLOR colour = footer_white;
    bool small = false;
  };

  class hp_t final : public drawer_t, public advancer::node_t {
   public:
    explicit hp_t(bool alt) : advancer::node_t(0), alt(alt) {}
    ~hp_t() override = default;
    bool visible() const override { return gauge != nullptr; }
    void clear() override;
    bool update(footer_t& footer, std::int32_t kind) override;
    // On running frames the value rolls; a changed whole part makes the drawer dirty.
    void advance(const advancer::state_t& state) override;

    rolling_value_t value;
    bool alt = false;  // the second picture set
    std::shared_ptr<widget::image_box_t> back;
    std::shared_ptr<widget::image_gauge_t> gauge;
  };

  // The switch every footer of a scene shares: whether the details show.
  class input_t final : public inputter::node_t {
   public:
    explicit input_t(core::core_t* core) : inputter::node_t(1), core(core) {}
    void input(const inputter::state_t& state) override;

    bool flag = false;
    core::core_t* core;
  };

  struct part_t {
    bool shown = false;
    input_t* switch_ = nullptr;  // null: the part never switches
    bool bit5 = false;
  };

  footer_t(const std::weak_ptr<footer_t>& self, const std::shared_ptr<actor_t>& actor, std::int32_t kind);

  // Refreshes both parts, places the footer under its figure, then draws the widgets.
  void draw(const draw::state_t& state) override;

  // Makes the text drawer, or stores changed values in it and marks it dirty.
  void set_text(wstring_t text, bool small, D3DCOLOR colour);
  // Shows `hp` of `max_hp` as a percentage (mode 1: the second picture set) and, for markers 6 to
  // 11, the HP figure; nothing for an actor whose record shows its footer as text (flags bit 4).
  void set_hp(std::int32_t mode, double hp, double max_hp);
  // Drops the HP drawer and its widgets.
  void drop_hp() { hp.reset(); }

  // Keeps the footers' details shown while `token` lives.
  static void reveal(const std::shared_ptr<const void>& token);
  // Hides the gauge until the suppression list has no live token left.
  void suppress();
  // Drops expired tokens from the end of the suppression list; once none is left, a suppressed
  // footer shows its gauge again.
  void update();

  std::weak_ptr<actor_t> actor;
  const std::uint32_t* mode_word = nullptr;
  std::int32_t kind;
  bool always_hp;
  bool show_number;
  bool gated;
  std::int32_t last_x = 0, last_y = 0;
  std::shared_ptr<input_t> input;
  part_t text_part;
  std::shared_ptr<text_t> text;
  part_t hp_part;
  std::shared_ptr<hp_t> hp;
  bool suppressed = false;
  core::core_t* core = nullptr;

 private:
  bool bit5() const { return mode_word != nullptr && (*mode_word & 0x20u) != 0; }
  // Follows the part's switch and the gate, updates a dirty drawer; whether the drawer shows.
  bool refresh(part_t& part, drawer_t* drawer, bool suppressible);
  // Other nodes first, then image gauges, then font texts; gone entries last.
  void sort_children();
  void place(const actor_t& actor);

  bool widgets_made_ = false;  // during this draw
};

// The shared switch of `core`'s footers: the last one made when it belongs to the core, else a
// new one in the core's input list.
std::shared_ptr<footer_t::input_t> footer_input(core::core_t* core);

// The back picture and the gauge picture of a footer of `kind` (`alt`: the second set).
std::pair<std::int32_t, std::int32_t> footer_pictures(std::int32_t kind, bool alt);

}  // namespace tovrane::Interface
