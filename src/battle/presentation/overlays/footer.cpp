// The footer: its parts, drawers, shared switch, token lists and placement.
#include "battle/presentation/overlays/footer.h"

#include <algorithm>
#include <cmath>

#include "app/settings/settings_values.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/screen_point.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/input/held_keys.h"
#include "core/scene/core.h"
#include "gui/widget/font_text.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "tlib/rounding.h"

namespace tovrane::Interface {
namespace {

// Expired tokens below a live one stay, but after trimming a non-empty list ends in a live token,
// so testing for empty is enough to tell whether one lives.
void drop_expired_from_end(std::vector<std::weak_ptr<const void>>& tokens) {
  while (!tokens.empty() && tokens.back().expired()) tokens.pop_back();
}

// Where the drawers' widgets stand below the footer's point: the screen scale moves them so
// that they keep their distance from the figure in device pixels.
float scale_shift() { return static_cast<float>((overlay_screen_scale() - 1.0) * 3.25); }

std::weak_ptr<footer_t::input_t>& last_input() {
  static std::weak_ptr<footer_t::input_t> input;
  return input;
}

// The sort rank of a child: other nodes, image gauges, font texts, then gone entries.
int child_rank(const std::weak_ptr<draw::node_t>& child) {
  const std::shared_ptr<draw::node_t> node = child.lock();
  if (!node) return 3;
  if (dynamic_cast<const widget::font_text_t*>(node.get()) != nullptr) return 2;
  if (dynamic_cast<const widget::image_gauge_t*>(node.get()) != nullptr) return 1;
  return 0;
}

}  // namespace

std::vector<std::weak_ptr<const void>>& suppression_tokens() {
  static std::vector<std::weak_ptr<const void>> tokens;
  return tokens;
}

std::vector<std::weak_ptr<const void>>& reveal_tokens() {
  static std::vector<std::weak_ptr<const void>> tokens;
  return tokens;
}

std::pair<std::int32_t, std::int32_t> footer_pictures(const std::int32_t kind, const bool alt) {
  std::pair<std::int32_t, std::int32_t> ids{1214, 1224};
  // Kind 10 gives 1216 and 1226, or 1221 and 1231 with alt; a kind outside 8 to 13 keeps the
  // default pair.
  if (kind == 8) ids = {1215, 1225};
  else if (kind >= 9 && kind <= 11) ids = {1216, 1226};
  else if (kind == 12) ids = {1213, 1223};
  else if (kind == 13) ids = {1212, 1222};
  if (alt) {
    ids.first += 5;
    ids.second += 5;
  }
  return ids;
}

std::shared_ptr<footer_t::input_t> footer_input(core::core_t* const core) {
  std::weak_ptr<footer_t::input_t>& remembered = last_input();
  // The memory is weak, so it does not keep a switch alive by itself. Footers of another core keep
  // the switch they already hold.
  if (std::shared_ptr<footer_t::input_t> input = remembered.lock(); input && input->core == core) return input;
  auto input = std::make_shared<footer_t::input_t>(core);
  if (core != nullptr) core->input_list().add(input);
  remembered = input;
  return input;
}

// Recomputes the flag on each call; footers notice a change by comparing it with their part's own
// copy during draw. Tokens are looked at only when neither the setting nor the key already
// decides.
void footer_t::input_t::input(const inputter::state_t& /*state*/) {
  if (Settings().BtlTextVisible != 0 || input_info::hold_key_down()) {
    flag = true;
    return;
  }
  std::vector<std::weak_ptr<const void>>& tokens = reveal_tokens();
  drop_expired_from_end(tokens);
  flag = !tokens.empty();
}

// Only zero matters in kind here. The result is true just when a widget was created, which tells
// the footer to sort its children and prepare them.
bool footer_t::text_t::update(footer_t& footer, const std::int32_t kind) {
  if (kind == 0) {
    clear();
    return false;
  }
  bool made = false;
  if (!widget) {
    // At a screen scale of 2 the shift is 3.25, so small text stands at 3.75 - 3.25 = 0.5 and
    // normal text at -3.25.
    const float y = (small ? 3.0f : 0.0f) * 125.0f / 100.0f - scale_shift();
    widget = std::make_shared<widget::font_text_t>(small ? 12u : 15u, D3DXVECTOR2(0.0f, y), footer_white, 1.0);
    widget->set_align(0, -1);  // centred under the feet, hanging down from the point
    footer.add_child(widget);
    made = true;
  }
  widget->set_text(text);
  widget->set_color(colour);
  return made;
}

void footer_t::hp_t::clear() {
  gauge.reset();
  back.reset();
}

bool footer_t::hp_t::update(footer_t& footer, const std::int32_t kind) {
  if (kind == 0) {
    clear();
    return false;
  }
  // Back and gauge are made separately but share one position. Kind 0 has dropped both above, so a
  // later update with a real kind builds them anew.
  const auto [back_id, gauge_id] = footer_pictures(kind, alt);
  const D3DXVECTOR2 at(0.0f, scale_shift());
  bool made = false;
  if (!back) {
    back = std::make_shared<widget::image_box_t>(back_id, at, 1.0, 1.0f);
    footer.add_child(back);
    made = true;
  }
  if (!gauge) {
    gauge = std::make_shared<widget::image_gauge_t>(gauge_id, widget::directional_t::right, at, 1.0f, 1.0);
    gauge->set_range(0.0, 100.0);
    footer.add_child(gauge);
    made = true;
  }
  gauge->set_value(std::trunc(value.shown));
  return made;
}

// Only marks the drawer; the gauge itself gets the new value in the next refresh during draw.
void footer_t::hp_t::advance(const advancer::state_t& state) {
  if (state.running && value.step(state.delta)) dirty = true;
}

// The footer enters the draw list from its own constructor, so self must already be lockable at
// this point. Without a facade there is no core and no mode word, and bit 5 then reads as clear.
footer_t::footer_t(const std::weak_ptr<footer_t>& self, const std::shared_ptr<actor_t>& followed,
                   const std::int32_t kind)
    : actor(followed),
      kind(kind),
      always_hp(kind >= 6 && kind <= 13),
      show_number(kind >= 6 && kind <= 11),
      gated(kind == 2) {
  if (followed && followed->facade != nullptr) {
    mode_word = &followed->facade->mode;
    core = followed->facade->core;
  }
  input = footer_input(core);
  text_part = {always_hp, input.get(), false};
  // With no switch, the gauge of kinds 6 to 13 stays shown for good. Their text also starts shown
  // but follows the shared switch from the first refresh.
  hp_part = {always_hp, always_hp ? nullptr : input.get(), false};
  if (core != nullptr) {
    if (const std::shared_ptr<footer_t> me = self.lock()) core->draw_list().add(me);
  }
}

void footer_t::set_text(wstring_t value, const bool small, const D3DCOLOR colour) {
  if (!text) {
    text = std::make_shared<text_t>(std::move(value), small, colour);
    return;
  }
  // Equal values leave the drawer clean, so callers may repeat the same text without causing a
  // widget update.
  if (text->text == value && text->small == small && text->colour == colour) return;
  if (text->small != small) text->clear();  // the font size changes with it
  text->text = std::move(value);
  text->small = small;
  text->colour = colour;
  text->dirty = true;
}

void footer_t::set_hp(const std::int32_t mode, const double hp_value, const double max_hp) {
  const std::shared_ptr<actor_t> followed = actor.lock();
  if (followed && followed->info != nullptr && (followed->info->flags() & 0x10u) != 0) return;
  const double m = max_hp >= 1.0 ? max_hp : 1.0;  // NaN counts as 1 too
  const double v = hp_value >= 1.0 ? std::min(hp_value, m) : 0.0;
  // HP 45.9 of 60 is 76.5 percent and becomes 76. HP below 1 or NaN gives 0, and HP above the
  // maximum gives 100.
  const auto percent = static_cast<std::int32_t>(std::trunc(v * 100.0 / m));
  const bool alt = mode == 1;
  if (!hp) {
    hp = std::make_shared<hp_t>(alt);
    hp->value.set(percent, true);
    if (core != nullptr) core->advance_list().add(hp);
  } else {
    if (hp->value.target != percent) hp->dirty = true;
    hp->value.set(percent, false);
    // The other set uses different pictures, which are chosen only when the widgets are made, so
    // the old ones must go first.
    if (hp->alt != alt) {
      hp->alt = alt;
      hp->clear();
      hp->dirty = true;
    }
  }
  if (!show_number) return;
  // The figure: 0 below 1, else the whole HP within 1 and the whole maximum.
  double figure = 0.0;
  // HP 250.9 of 200.5 shows 200, and 0.7 shows 0. Because m is at least 1, the clamp's bounds stay
  // in order, and the upper cap keeps the cast within 32 bits.
  if (hp_value >= 1.0) figure = std::min(std::clamp(std::trunc(hp_value), 1.0, std::trunc(m)), 2147483647.0);
  WCHAR buffer[64];
  swprintf64(buffer, u"%I32i%s", static_cast<std::int32_t>(figure), u"");
  // The figure takes the place of the footer's text, so it appears and hides with the text part
  // rather than with the gauge.
  set_text(to_basic_string_t(std::u16string_view(buffer)), true, alt ? footer_alt_colour : footer_white);
}

void footer_t::reveal(const std::shared_ptr<const void>& token) {
  std::vector<std::weak_ptr<const void>>& tokens = reveal_tokens();
  drop_expired_from_end(tokens);
  if (token) tokens.emplace_back(token);
}

// Drops the widgets at once; the flag then keeps refresh from making them again. The text is not
// affected.
void footer_t::suppress() {
  suppressed = true;
  if (hp) hp->clear();
}

void footer_t::update() {
  if (!suppressed) return;
  std::vector<std::weak_ptr<const void>>& tokens = suppression_tokens();
  drop_expired_from_end(tokens);
  if (!tokens.empty()) return;
  suppressed = false;
  // The widgets were dropped on suppression, and refresh rebuilds only a dirty drawer, so without
  // this mark the gauge could stay away.
  if (hp) hp->dirty = true;
}

// The part's state is followed even while it has no drawer; one made later starts dirty and picks
// the state up. Recording bit 5 along with a switch change saves a second update for the same
// frame.
bool footer_t::refresh(part_t& part, drawer_t* const drawer, const bool suppressible) {
  const bool bit = bit5();
  if (part.switch_ != nullptr && part.switch_->flag != part.shown) {
    part.shown = part.switch_->flag;
    part.bit5 = bit;
    if (drawer != nullptr) drawer->dirty = true;
  } else if (gated && bit != part.bit5) {
    part.bit5 = bit;
    if (drawer != nullptr) drawer->dirty = true;
  }
  if (drawer == nullptr) return false;
  if (drawer->dirty) {
    drawer->dirty = false;
    // A suppressed gauge stays hidden whatever changes, until the last token has gone.
    const bool hidden = !part.shown || (gated && !bit) || (suppressible && suppressed);
    // Hiding is done by passing kind 0, which drops the widgets instead of drawing them invisibly.
    if (drawer->update(*this, hidden ? 0 : kind)) {
      sort_children();
      widgets_made_ = true;
    }
  }
  return drawer->visible();
}

void footer_t::sort_children() {
  std::vector<std::weak_ptr<draw::node_t>>& list = children();
  // Being stable, the sort keeps insertion order within a rank. It puts a rebuilt gauge ahead of
  // an older text again.
  std::stable_sort(list.begin(), list.end(), [](const std::weak_ptr<draw::node_t>& a,
                                                const std::weak_ptr<draw::node_t>& b) {
    return child_rank(a) < child_rank(b);
  });
}

void footer_t::draw(const draw::state_t& state) {
  // Must run before the refreshes, so that a gauge whose suppression has just ended is rebuilt in
  // this same draw.
  update();
  widgets_made_ = false;
  const bool gauge_shows = refresh(hp_part, hp.get(), true);
  // Both results are taken before the test below; calling refresh inside the condition would skip
  // the text whenever the gauge shows.
  const bool text_shows = refresh(text_part, text.get(), false);
  if (gauge_shows || text_shows) {
    if (const std::shared_ptr<actor_t> followed = actor.lock()) {
      if (followed->puppet && followed->puppet->get()) place(*followed);
    } else {
      if (text) text->clear();
      if (hp) hp->clear();
    }
  }
  // Widgets made now missed this frame's preparation.
  if (widgets_made_) prepare(state);
  has_children_t::draw(state);
}

void footer_t::place(const actor_t& followed) {
  const puppet::implement_t& figure = *followed.puppet->get();
  const D3DXVECTOR3& p = figure.base_position;
  // Projects a point just above height 0 under the figure, ignoring the figure's own height, so
  // the footer stays on the ground when the figure rises.
  const screen_point_t ground = project_to_screen(D3DXVECTOR3(p.x, 0.05f, p.z));
  if (!ground.on_screen()) {
    alpha = 0.0;
    return;
  }
  // Set on every placement, as depth can change while the rounded pixel stays the same.
  set_priority(ground.pixel.z, footer_priority + (followed.footer_on_top ? 1 : 0));
  const auto x = static_cast<std::int32_t>(round_even_float(ground.pixel.x));
  const auto y = static_cast<std::int32_t>(round_even_float(ground.pixel.y));
  if (x != last_x || y != last_y) {
    last_x = x;
    last_y = y;
    // Added before the conversion to logical units: at y 500 the footer goes to 510 for kinds 6 to
    // 13 and to 496 for the others.
    const float d = always_hp ? 10.0f : -4.0f;
    auto placed = std::make_shared<D3DXMATRIX>();
    D3DXMatrixTranslation(placed.get(), logical_x(static_cast<float>(x)), logical_y(static_cast<float>(y) + d), 0.0f);
    matrix = std::move(placed);
  }
  alpha = figure.opacity();
}

}  // namespace tovrane::Interface
