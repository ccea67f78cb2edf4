// The auxiliary buttons, their traits and the picture cache.
#include "gui/widget/menu/aux_button.h"

#include <cmath>
#include <limits>

#include "core/input/input_cursor.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "device/input/input_state.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/base/screen.h"
#include "gui/widget/image_box.h"
#include "tlib/rounding.h"
#include "tlib/sys/clock.h"

namespace tovrane::widget::menu {
namespace {

// Runs small push buttons beside a menu in two passes: draw() picks the picture for the state,
// places it from the items rectangle and sets the hit area; input() tests the pointer against that
// area, moves the state and fires the action. A shown draw has to come first, since input() does
// nothing while no picture is current. The states are 0 idle, 1 hovered, 2 pressed inside and 3
// pressed with the pointer outside. A traits object gives the place and decides when a press
// fires; the repeatable kind keeps its state in one shared storage, so a press can outlive its
// button.
constexpr core::CSRTYPE kPointingShape = 2;
constexpr double kNever = std::numeric_limits<double>::infinity();

double repeat_delay() {
  const DIApplication* const input = DIApplication::Instance();
  return input ? input->repeat_delay : 0.5;
}

double repeat_interval() {
  const DIApplication* const input = DIApplication::Instance();
  return input ? input->repeat_interval : 0.04;
}

bool usable(const menu_t::aux_button_t::picture_t& picture) { return picture.record && picture.texture; }

}  // namespace

using aux_button_t = menu_t::aux_button_t;

// ---- Repeatable traits ---------------------------------------------------------------------------

aux_button_t::repeatable_traits_t::repeatable_traits_t() {
  // The static pointer is weak, so the storage lasts only as long as some traits object or outside
  // owner holds it; after that the next button starts with fresh values.
  static std::weak_ptr<storage_t> holder;
  storage_ = holder.lock();
  if (!storage_) {
    storage_ = std::make_shared<storage_t>();
    holder = storage_;
  }
}

bool aux_button_t::repeatable_traits_t::press() {
  storage_->repeating = 0;
  // A press only sets the deadline. With a delay of 0.5, a press at 10.0 first fires in hold()
  // just after 10.5, or in release() up to 10.5.
  storage_->next_time = GetHighResolutionTime() + repeat_delay();
  return false;
}

std::pair<bool, bool> aux_button_t::repeatable_traits_t::hold(const bool inside) {
  const double now = GetHighResolutionTime();
  if (!inside) {
    // Leaving the button counts as repeating: coming back waits a whole delay again, the next fire
    // is reported as repeated, and release() no longer takes the press for a click.
    storage_->repeating = 1;
    storage_->next_time = now + repeat_delay();
    return {false, false};
  }
  // Strictly later here and "not later" in release(), so the exact deadline belongs to the click
  // and one press cannot fire by both ways.
  if (!(now > storage_->next_time)) return {false, false};
  const bool repeated = storage_->repeating != 0;
  storage_->repeating = 1;
  // Counted from now and not from the old deadline, so a long frame gives one fire instead of a
  // burst to catch up.
  storage_->next_time = now + repeat_interval();
  return {true, repeated};
}

bool aux_button_t::repeatable_traits_t::release(const bool inside) {
  // Must be worked out before the next two lines: with next_time already at infinity and repeating
  // cleared, every release inside would pass.
  const bool fire = inside && !storage_->repeating && GetHighResolutionTime() <= storage_->next_time;
  storage_->next_time = kNever;
  storage_->repeating = 0;
  return fire;
}

void aux_button_t::repeatable_traits_t::reset() {
  // -1 means that there is no press to resume; the button's constructor tests for it.
  storage_->stored = -1;
  storage_->next_time = kNever;
  storage_->repeating = 0;
}

// ---- Placement -------------------------------------------------------------------------------------

D3DXVECTOR2 close_traits_t::position(menu2::CMenu2& control, const menu2::rect_f& items) {
  float y = items.top;
  // The caption is row -1 of the column; its top is used only where it lies above the items, so
  // the button never moves down because of it.
  if (control.HasCaptions()) {
    const float caption_top = control.GetCellRect({control.GetCursor().x, -1}).top;
    if (caption_top < y) y = caption_top;
  }
  return {items.right, y};
}

namespace {
float middle(const menu2::rect_f& items) {
  return round_even_float(items.top == items.bottom ? items.top : items.top + (items.bottom - items.top) * 0.5f);
}
}  // namespace

D3DXVECTOR2 left_traits_t::position(menu2::CMenu2&, const menu2::rect_f& items) {
  return {round_even_float(items.left), middle(items)};
}

D3DXVECTOR2 right_traits_t::position(menu2::CMenu2&, const menu2::rect_f& items) {
  return {round_even_float(items.right), middle(items)};
}

// ---- The button ------------------------------------------------------------------------------------

aux_button_t::aux_button_t(const picture_t& normal, const picture_t& hover, const picture_t& pressed, any::CAny payload,
                           inputter::container_t* inputs, std::weak_ptr<inputter::node_t> capture,
                           std::unique_ptr<traits_t> traits, std::unique_ptr<extra_area_t> extra)
    : traits_(std::move(traits)),
      payload_(std::move(payload)),
      pictures_{normal, hover, pressed, normal},
      extra_(std::move(extra)),
      inputs_(inputs),
      capture_(std::move(capture)) {
  // Later code changes only x, y, u and v; the other values set here stay for the button's life.
  for (textured_vertex_t& v : vertices_) v = {0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f};
  const std::shared_ptr<inputter::node_t> node = capture_.lock();
  // Traits without storage always report -1 and so start idle. Resuming needs a live node as well,
  // because the focus has to point at it.
  if (inputs_ && node && traits_->stored() != -1) {
    // A press that began before the buttons were made again keeps its capture.
    state_ = traits_->stored();
    if (state_ == 2 || state_ == 3) inputs_->focus = node;
  } else {
    traits_->reset();
  }
}

void aux_button_t::clear_state() {
  state_ = 0;
  // Stores 0 and not -1, so a button made later from the same storage takes up state 0 and leaves
  // the repeat times alone.
  traits_->store(0);
}

void aux_button_t::input(const inputter::state_t& s, const action_t& action) {
  if (!current_) return;
  D3DXVECTOR2 pointer;
  if (s.cursor) {
    // The pass's cursor value has to be updated before it is read; without a cursor in the pass
    // the position is asked for directly.
    s.cursor->cursor.update();
    pointer = s.cursor->cursor.value.first;
  } else {
    const core::cursor_position_t at = core::cursor_position();
    pointer = {at.x, at.y};
  }
  const DIApplication* const device = DIApplication::Instance();
  const BYTE now = device ? device->mouse_state.buttons[0] : 0;
  const BYTE before = device ? device->previous_mouse.buttons[0] : 0;
  const bool held = (now & 0x80) != 0;
  // The high bit is set while the button is down, so a press is a change of that bit: 0x00 then
  // 0x80 counts, 0x80 twice does not. Dragging a held button onto the picture therefore starts
  // nothing.
  const bool pressed = held && ((before ^ now) & 0x80) != 0;
  // The area is NaN when a press was resumed before any idle draw; while the button is held, the
  // pointer then counts as inside, so the press goes on.
  bool inside = (std::isnan(hit_.left) && held) || menu2::RectContains(hit_, pointer.x, pointer.y);
  if (!inside && extra_) {
    inside = menu2::RectContains(extra_->screen, pointer.x, pointer.y);
  }
  bool fire = false, repeated = false;
  if (state_ == 0 || state_ == 1) {
    // Mere hovering leaves the input to others; only a fresh press inside goes on to consume it.
    if (!inside || !pressed) {
      state_ = inside ? 1 : 0;
      traits_->store(state_);
      return;
    }
    consume(s);
    if (inputs_) inputs_->focus = s.receiving_node;
    state_ = 2;
    traits_->store(2);
    fire = traits_->press();
  } else if (held) {
    state_ = inside ? 2 : 3;
    traits_->store(state_);
    std::tie(fire, repeated) = traits_->hold(inside);
  } else {
    // The focus is given up only if it is still this menu's. The expired() test is needed because
    // two dead pointers both lock to null and would compare equal.
    if (inputs_ && !capture_.expired() && inputs_->focus.lock() == capture_.lock()) inputs_->focus.reset();
    consume(s);
    state_ = inside ? 1 : 0;
    traits_->store(state_);
    fire = traits_->release(inside);
  }
  // Runs last, when state, focus and storage are settled; no member is read after the call.
  if (fire && action) action(s, nullptr, &payload_, repeated, true);
}

bool aux_button_t::pick_picture() {
  // Pictures to try for each state, best first: a pressed button without its own picture shows the
  // hover one, then the normal one. Trailing zeros only fill the row.
  static constexpr int kFallback[4][3] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
  current_ = nullptr;
  for (const int index : kFallback[std::clamp(state_, 0, 3)]) {
    if (usable(pictures_[index])) {
      current_ = &pictures_[index];
      break;
    }
  }
  if (!current_) return false;
  const image_quad_t q = record_quad(current_->record, current_->texture);
  // usable() sees only the holder; the texture inside can still be null. Then current_ goes back
  // to null, as draw() and input() take any other value as ready.
  if (!current_->texture->texture) {
    current_ = nullptr;
    return false;
  }
  quad_ = q.quad;
  const float u[4] = {q.u0, q.u1, q.u1, q.u0}, v[4] = {q.v0, q.v0, q.v1, q.v1};
  for (int i = 0; i < 4; ++i) {
    vertices_[i].u = u[i];
    vertices_[i].v = v[i];
  }
  // No real position equals FLT_MAX, so the next draw must rebuild the corners from the new quad.
  cached_position_[0] = cached_position_[1] = FLT_MAX;
  return true;
}

void aux_button_t::draw(menu2::CMenu2& control, const std::int32_t font_size, const bool shown) {
  if (!shown) {
    // Hiding is done once. The -1 matches no state, so the first draw after showing picks the
    // picture and asks for the cursor shape again.
    if (shown_state_ != -1) {
      shown_state_ = -1;
      current_ = nullptr;
      cached_position_[0] = cached_position_[1] = FLT_MAX;
      hit_.left = NAN;
      quad_.left = NAN;
      if (extra_) extra_->screen.left = NAN;
      cursor_request_.reset();
    }
    return;
  }
  if (state_ != shown_state_) {
    shown_state_ = state_;
    pick_picture();
    if (state_ == 1 || state_ == 2) {
      if (!cursor_request_) cursor_request_ = core::request_cursor(kPointingShape);
    } else {
      cursor_request_.reset();
    }
  }
  if (!current_) return;
  // The layout has to be up to date before the items rectangle is read, or the button would sit
  // beside the old one.
  control.MeasureAndLayout();
  const menu2::rect_f items = control.GetItemsRect();
  const D3DXVECTOR2 at = traits_->position(control, items);
  if (at.x != cached_position_[0] || at.y != cached_position_[1]) {
    cached_position_[0] = at.x;
    cached_position_[1] = at.y;
    const auto s = static_cast<float>(menu2::ScreenScale());
    const float xs[4] = {quad_.left, quad_.right, quad_.right, quad_.left};
    const float ys[4] = {quad_.top, quad_.top, quad_.bottom, quad_.bottom};
    for (int i = 0; i < 4; ++i) {
      // Half a pixel is taken off to line texels up with pixels in Direct3D 9. With at.x 400,
      // scale 1.5 and a left edge of -8 this gives 400 - 12 - 0.5 = 387.5.
      vertices_[i].x = at.x + s * xs[i] - 0.5f;
      vertices_[i].y = at.y + s * ys[i] - 0.5f;
    }
    // Only the idle picture sets the area, so hover or pressed pictures of another size cannot
    // move the edge under the pointer and make the state flicker.
    if (state_ == 0) {
      hit_ = {vertices_[0].x, vertices_[0].y, vertices_[2].x, vertices_[2].y};
      if (extra_) {
        const float bx = extra_->use_right_edge ? items.right : items.left;
        const float by = extra_->use_bottom_edge ? items.bottom : items.top;
        // With scale 1.5 and font size 24 one unit across is 1.5 * 24 * 0.5 = 18 pixels by rows,
        // otherwise 1.5. The cell height below is used without the scale.
        const float ux = extra_->scale_by_rows ? s * static_cast<float>(font_size) * 0.5f : s;
        const float uy = extra_->scale_by_rows ? control.explicit_cell_size[1] : s;
        extra_->screen = {bx + ux * extra_->left - 0.5f, by + uy * extra_->top - 0.5f, bx + ux * extra_->right - 0.5f,
                          by + uy * extra_->bottom - 0.5f};
      }
    }
  }
  // A named local, so that the filter setting lasts until the fan is drawn.
  const menu2::texture_filter_holder_t linear(D3DTEXF_LINEAR);
  draw_textured_fan(vertices_, 4, current_->texture);
}

// ---- Picture cache and installation ---------------------------------------------------------------

const aux_button_t::picture_t& aux_picture_cache_t::get(const std::int32_t image_id) {
  static const aux_button_t::picture_t none;
  // The last entry added, not the last one asked for: ids 5, 6, 0 give the third picture that of
  // 6. On an empty cache the result has no record and is never drawn.
  if (image_id == 0) return entries_.empty() ? none : entries_.back();
  for (const auto& entry : entries_)
    if (entry.image_id == image_id) return entry;
  aux_button_t::picture_t made;
  made.image_id = image_id;
  made.record = find_image_inf(image_id);
  made.texture = record_texture(made.record);
  entries_.push_back(std::move(made));
  return entries_.back();
}

std::shared_ptr<menu2::CVirtual> make_aux_button(menu_t& menu, std::unique_ptr<aux_button_t>& destination,
                                                 const std::int32_t normal_id, const std::int32_t hover_id,
                                                 const std::int32_t pressed_id,
                                                 std::unique_ptr<aux_button_t::extra_area_t> extra, any::CAny payload,
                                                 inputter::container_t* inputs,
                                                 std::unique_ptr<aux_button_t::traits_t> traits) {
  aux_picture_cache_t cache;
  // Copies: the cache's vector may move its entries while it grows.
  const aux_button_t::picture_t normal = cache.get(normal_id);
  // The order of these calls matters, since id 0 repeats whatever was added before it.
  const aux_button_t::picture_t hover = cache.get(hover_id);
  const aux_button_t::picture_t pressed = cache.get(pressed_id);
  // Null while no shared pointer owns the menu yet; the button then cannot resume a press.
  const std::shared_ptr<inputter::node_t> capture = menu.weak_from_this().lock();
  // Has to be read before the traits are moved into the button.
  std::shared_ptr<menu2::CVirtual> storage = traits->storage();
  destination = std::make_unique<aux_button_t>(normal, hover, pressed, std::move(payload), inputs, capture,
                                               std::move(traits), std::move(extra));
  return storage;
}

void menu_t::draw_buttons(bool) {
  menu2::CMenu2& c = *control_;
  const bool shown = c.IsGroupTop() && c.IsFocused();
  for (aux_button_t* button : {left_button.get(), right_button.get(), close_button.get()}) {
    // Called even when not shown, because that call is what drops the picture, the hit area and
    // the cursor request.
    if (button) button->draw(c, font_size, shown);
  }
}

void menu_t::reset_buttons() {
  for (aux_button_t* button : {close_button.get(), left_button.get(), right_button.get()}) {
    if (button) button->clear_state();
  }
}

}  // namespace tovrane::widget::menu
