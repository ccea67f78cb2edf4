// The operation guide's table: its metrics, background, lines and texts, its fade, and the
// process-wide list of guides the scripts show.
#include "battle/hud/operation_guide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/shell_state.h"
#include "battle/hud/key_texts.h"
#include "core/graphic/saved_states.h"
#include "core/input/held_keys.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/base/draw_scopes.h"
#include "tlib/rounding.h"
#include "tlib/sys/clock.h"

namespace tovrane::Interface {
namespace {

constexpr int guide_rows = 14;
constexpr int guide_key_columns = 3;
constexpr float default_guide_ratio = 0.55f;
constexpr double fade_threshold = 1.0 / 60.0;
constexpr double fast_forward_factor = 5.0;
constexpr std::uint32_t squeezed_column_flag = 0x4000000;  // added while a DirectInput cell is drawn
constexpr D3DCOLOR header_colour = 0xB300000E, label_colour = 0xB3113172, keys_colour = 0xB3222121;
constexpr int last_guide_command = 331, skipped_guide_command = 326;

// An empty function means no override, and guide_now then reads the high-resolution clock.
std::function<double()>& guide_clock_override() {
  static std::function<double()> clock;
  return clock;
}

double guide_now() {
  const std::function<double()>& clock = guide_clock_override();
  return clock ? clock() : GetHighResolutionTime();
}

// Each size is rounded to a whole pixel before sizes are added up, so the rows and columns built
// from them also fall on whole pixels.
float scaled_metric(const double scale, const double pixels) {
  return static_cast<float>(round_even_double(pixels * scale));
}

// Odd widths: 3 and 1 pixels at scale 1.
float line_width(const double scale, const int weight) {
  // Twice a whole number plus one is always odd. At scale 2, weight 3 gives floor(3.75) = 3 and so
  // 7 pixels, and weight 1 gives floor(1.25) = 1 and so 3.
  return static_cast<float>(2.0 * std::floor(scale * weight * 125.0 / 100.0 * 0.5) + 1.0);
}

std::int32_t whole_pixel(const double value) {
  // Converting an out-of-range double to an integer is undefined, so such values saturate. NaN
  // fails both comparisons and becomes the minimum.
  if (!(value > -2147483648.0 && value < 2147483647.0)) return value > 0.0 ? 2147483647 : -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

// The caller owns the returned reference. Null is a valid result: drawing, the reset callback and
// the destructor all skip a null line.
ID3DXLine* make_guide_line(const float width) {
  IDirect3DDevice9* const device = GetD3DDevice();
  ID3DXLine* line = nullptr;
  if (device == nullptr || FAILED(D3DXCreateLine(device, &line)) || line == nullptr) return nullptr;
  line->SetAntialias(TRUE);
  line->SetWidth(width);
  return line;
}

menu2::font_ptr make_guide_font(const double scale, const bool header) {
  // Truncates to a whole size: 20 at scale 1, 30 at scale 1.5.
  const auto size = static_cast<std::int32_t>(scale * 16.0 * 125.0 / 100.0);
  menu2::font_ptr font;
  menu2::get_shared_font(font, {size, 9, static_cast<std::uint8_t>(header ? 1 : 0), 1, 0, 0});
  return font;
}

D3DCOLOR white_with(const double opacity) {
  // Expects an opacity from 0 to 1. The alpha is truncated, so 0.5 gives 127 and the colour
  // 0x7FFFFFFF.
  return static_cast<D3DCOLOR>(static_cast<std::uint32_t>(opacity * 255.0)) << 24 | 0x00FFFFFFu;
}

void draw_polyline(ID3DXLine* const line, const std::vector<D3DXVECTOR2>& points, const D3DCOLOR colour) {
  if (line == nullptr || points.size() < 2) return;
  line->Begin();
  line->Draw(points.data(), static_cast<DWORD>(points.size()), colour);
  line->End();
}

}  // namespace

// Lays the table out once from the screen scale and viewport of that moment; later steps change
// only the opacity. At scale 1 the table is 200 + 3 * 312 = 1136 by 14 * 40 = 560 pixels, so a
// 1280 x 720 viewport at ratio 0.55 puts its corner at (72, 88).
manual_draw_t::manual_draw_t(const float ratio, double fade_time)
    : last_time(std::numeric_limits<double>::quiet_NaN()) {
  const double scale = ShellState().screen_scale;
  label_width = scaled_metric(scale, 200.0);
  key_width = scaled_metric(scale, 312.0);
  row_height = scaled_metric(scale, 40.0);
  table_width = label_width + guide_key_columns * key_width;
  table_height = guide_rows * row_height;
  const RECT& viewport = ShellGlobals().ScreenRect;
  // An infinite ratio falls back to the default as well as NaN.
  const float place = std::isfinite(ratio) ? ratio : default_guide_ratio;
  left = static_cast<float>(round_even_double(
      (static_cast<double>(viewport.right - viewport.left) - table_width) * 0.5 + viewport.left));
  top = static_cast<float>(round_even_double(
      (static_cast<double>(viewport.bottom - viewport.top) - table_height) * place + viewport.top));
  right = left + table_width;
  bottom = top + table_height;
  // Rounds inwards, left and top up, right and bottom down, so the integer rectangle never reaches
  // outside the table.
  whole_left = whole_pixel(std::ceil(left));
  whole_top = whole_pixel(std::ceil(top));
  whole_right = whole_pixel(std::floor(right));
  whole_bottom = whole_pixel(std::floor(bottom));

  thick_width = line_width(scale, 3);
  thin_width = line_width(scale, 1);
  thick_line = make_guide_line(thick_width);
  thin_line = make_guide_line(thin_width);
  header_font = make_guide_font(scale, true);
  body_font = make_guide_font(scale, false);

  if (!std::isfinite(fade_time)) fade_time = 0.0;  // a fade that would never end is none
  moving = fade_time > fade_threshold;
  speed = moving ? 1.0 / fade_time : std::numeric_limits<double>::max();
  opacity = moving ? 0.0 : 1.0;
  // The callback keeps a raw pointer to this guide, so the guide must stay at its address and
  // unregister before it dies.
  D3DApplication::AddResetCallback(&manual_draw_t::on_device_reset, this);

  build_background();
  border = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  build_grids();
  // Must follow build_background, which fills the vertices and base colours that this reads.
  apply_opacity();
}

manual_draw_t::~manual_draw_t() {
  // Unregistered before the lines are released, so that a device reset cannot reach them
  // afterwards.
  D3DApplication::RemoveResetCallback(&manual_draw_t::on_device_reset, this);
  if (thick_line != nullptr) thick_line->Release();
  if (thin_line != nullptr) thin_line->Release();
}

void manual_draw_t::on_device_reset(const int phase, int /*succeeded*/, void* const user) {
  auto* const guide = static_cast<manual_draw_t*>(user);
  for (ID3DXLine* const line : {guide->thick_line, guide->thin_line}) {
    if (line == nullptr) continue;
    // Phase 0 comes before the reset: a D3DX line has to give up its video memory then, or the
    // device's Reset fails. Any other phase lets the line take its resources again.
    if (phase == 0) {
      line->OnLostDevice();
    } else {
      line->OnResetDevice();
    }
  }
}

// Makes three quads of four vertices, 18 indices in all. The base colours go into a parallel array
// with one entry per vertex, because apply_opacity overwrites the vertex colours.
void manual_draw_t::build_background() {
  const float body_top = top + row_height;
  const float label_right = left + label_width;
  const struct {
    float l, t, r, b;
    D3DCOLOR colour;
  } quads[] = {{left, top, right, body_top, header_colour},
               {left, body_top, label_right, bottom, label_colour},
               {label_right, body_top, right, bottom, keys_colour}};
  for (const auto& q : quads) {
    const auto first = static_cast<std::uint16_t>(vertices.size());
    for (const auto& [x, y] : {std::pair{q.l, q.t}, std::pair{q.r, q.t}, std::pair{q.r, q.b}, std::pair{q.l, q.b}}) {
      vertices.push_back({x, y, 0.0f, 1.0f, q.colour});
      base_colours.push_back(q.colour);
    }
    // Splits the quad into two triangles sharing the diagonal from corner 0 to corner 2; the
    // second quad, whose first vertex is 4, gets 4, 5, 6, 4, 6, 7.
    for (const int corner : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(first + corner));
  }
}

// Each separator runs the other way from the one before, so one polyline draws them all.
void manual_draw_t::build_grids() {
  bool downwards = true;
  for (int i = 0;; ++i) {
    const float x = left + label_width + static_cast<float>(i) * key_width;
    // With the table's left at 72 and scale 1, separators stand at 272, 584 and 896; the next
    // would be 1208, the right edge, which belongs to the border.
    if (!(x < right)) break;
    // The polyline also joins the end of one separator to the start of the next. These joins run
    // along the table's edge, where the border is drawn over them.
    vertical_grid.emplace_back(x, downwards ? top : bottom);
    vertical_grid.emplace_back(x, downwards ? bottom : top);
    downwards = !downwards;
  }
  bool rightwards = true;
  for (int i = 1;; ++i) {
    const float y = top + static_cast<float>(i) * row_height;
    // Row 14 would fall on the bottom edge, so 13 lines are made at scale 1. The count limit ends
    // the loop whatever rounding does to y.
    if (!(y < bottom) || i > guide_rows) break;
    horizontal_grid.emplace_back(rightwards ? left : right, y);
    horizontal_grid.emplace_back(rightwards ? right : left, y);
    rightwards = !rightwards;
  }
}

void manual_draw_t::apply_opacity() {
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Starts from the base alpha each time, so truncation does not build up over a fade. The
    // header's 0xB3 is 179, which at opacity 0.5 becomes 89.
    const auto alpha = static_cast<std::uint32_t>(static_cast<double>(base_colours[i] >> 24) * opacity);
    vertices[i].color = alpha << 24 | (base_colours[i] & 0x00FFFFFFu);
  }
  line_colour = white_with(opacity);
  text_colour = white_with(opacity);
}

bool manual_draw_t::step() {
  const double now = guide_now();
  // The first step after construction or hide() starts its clock here, so time that passed before
  // it does not count towards the fade. The previous double leaves a tiny positive elapsed time
  // instead of zero.
  if (std::isnan(last_time)) last_time = std::nextafter(now, -std::numeric_limits<double>::infinity());
  const double elapsed = (now - last_time) * (input_info::hold_key_down() ? fast_forward_factor : 1.0);
  last_time = now;
  // A clock that stands still or runs backwards leaves the opacity alone, though last_time still
  // follows it.
  if (moving && elapsed > 0.0) {
    const double change = elapsed * speed;
    if (showing) {
      opacity = opacity + change;
      if (!(opacity < 1.0)) opacity = 1.0, moving = false;
    } else {
      opacity = opacity - change;
      if (!(opacity > 0.0)) opacity = 0.0, moving = false;
    }
  }
  apply_opacity();
  // A guide that is fading out is still drawn; it reports itself finished only once its opacity
  // has reached 0, and that last step draws nothing.
  if (!showing && !moving) return true;
  draw_table();
  return false;
}

void manual_draw_t::hide(double fade_time) {
  if (!std::isfinite(fade_time)) fade_time = 0.0;
  showing = false;
  moving = fade_time > fade_threshold;
  if (moving) {
    speed = 1.0 / fade_time;
  } else {
    speed = std::numeric_limits<double>::max();
    opacity = 0.0;
  }
  // Restarts the clock, so the time since the last step is not charged to the fade out.
  last_time = std::numeric_limits<double>::quiet_NaN();
}

void manual_draw_t::draw_table() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device == nullptr) return;
  const menu2::draw_2d_scope_t scope(false);
  D3DMATRIX world{};
  // The world transform is put back at the end only if this read succeeded; otherwise the zeroed
  // matrix would be set in its place.
  const bool world_read = SUCCEEDED(device->GetTransform(D3DTS_WORLD, &world));
  // With no texture bound, the background quads take their colour from the vertices alone.
  device->SetTexture(0, nullptr);
  device->SetFVF(widget::kPlainFvf);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                 static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                 vertices.data(), sizeof(widget::plain_vertex_t));
  draw_polyline(thin_line, vertical_grid, line_colour);
  draw_polyline(thin_line, horizontal_grid, line_colour);
  // The border comes after both grids so that it covers their ends and the joins between
  // separators.
  draw_polyline(thick_line, border, line_colour);
  draw_row(guide_header_command, top, header_font);
  float y = top;
  for (int command = guide_header_command + 1; command <= last_guide_command; ++command) {
    // Skips before y moves on, so command 327 takes the row directly below 325 and no gap is left.
    if (command == skipped_guide_command) continue;
    y += row_height;
    draw_row(command, y, body_font);
  }
  if (world_read) device->SetTransform(D3DTS_WORLD, &world);
}

void manual_draw_t::draw_row(const int command, const float y, const menu2::font_ptr& font) {
  draw_cell(font, command, label_column, left, label_width, y);
  for (int kind = keyboard_column; kind <= xinput_column; ++kind)
    draw_cell(font, command, kind, left + label_width + static_cast<float>(kind - 1) * key_width, key_width, y);
}

// Looks up and measures each text once per font, command and column; later calls return the stored
// entry without asking for the key text again. The returned reference stays valid while more texts
// are added, since std::map does not move its elements.
const manual_draw_t::measured_text_t& manual_draw_t::measured(const menu2::font_ptr& font, const int command,
                                                              const int kind) {
  const text_key_t key{font.get(), command, kind};
  const auto found = text_cache.find(key);
  if (found != text_cache.end()) return found->second;
  measured_text_t made;
  made.text = kind == label_column ? guide_key_text(command, label_column, false)
                                   : input_key_text(command, kind, 1, false);
  // Without a usable font or text the size stays 0, which draw_cell takes as nothing to draw. That
  // empty result is cached too.
  if (font && font->Shared() && !made.text.empty()) {
    const std::uint32_t flags = text_flags | (kind == dinput_column ? squeezed_column_flag : 0u);
    const SIZE size = D3DFont::MeasureSegments(*font->Shared(), nullptr, made.text.data(),
                                               made.text.data() + made.text.size(), flags, nullptr, font->user_icon);
    made.width = static_cast<float>(size.cx);
    made.height = static_cast<float>(size.cy);
  }
  return text_cache.emplace(key, std::move(made)).first->second;
}

void manual_draw_t::draw_cell(const menu2::font_ptr& font, const int command, const int kind, const float x,
                              const float width, const float y) {
  const measured_text_t& text = measured(font, command, kind);
  // The width test also protects place_guide_text, which divides by the width.
  if (!font || !font->Shared() || text.text.empty() || !(text.width > 0.0f)) return;
  const guide_text_place_t at = place_guide_text(x, width, y, row_height, text.width, text.height);
  static const float plain_offset[1][2] = {{0.0f, 0.0f}};
  std::uint32_t pending = 0, current = text_colour;
  // Must be the same flags as measured() used, or the drawn text would not match the size it was
  // placed by.
  const std::uint32_t flags = text_flags | (kind == dinput_column ? squeezed_column_flag : 0u);
  D3DFont::Draw(*font->Shared(), static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)),
                plain_offset, 1, text.text.data(), text.text.data() + text.text.size(), at.scale_x, at.scale_y,
                flags, text_colour, &pending, &current, font->user_icon);
}

guide_text_place_t place_guide_text(const float cell_x, const float cell_width, const float row_top,
                                    const float row_height, const float width, const float height) {
  const float scale_x = std::min(1.0f, cell_width * 0.97f / width);
  const float scale_y = std::sqrt(scale_x);
  return {cell_x + cell_width * 0.5f - width * 0.5f * scale_x,
          row_top + row_height * 50.0f / 100.0f - height * 0.5f * scale_y, scale_x, scale_y};
}

// ---- The process-wide list ---------------------------------------------------------------------

std::deque<std::shared_ptr<manual_draw_t>>& operation_guides() {
  static std::deque<std::shared_ptr<manual_draw_t>> guides;
  return guides;
}

void set_operation_guide(const bool show, const float ratio, const double fade_time) {
  auto& guides = operation_guides();
  std::erase_if(guides, [](const std::shared_ptr<manual_draw_t>& guide) { return !guide; });
  for (const std::shared_ptr<manual_draw_t>& guide : guides) {
    // A guide already on its way out keeps its own fade; hiding it again would change its speed.
    if (guide->showing) guide->hide(fade_time);
  }
  // Added after the others began to hide, so the old and new guides can cross-fade, the new one
  // being stepped and drawn last.
  if (show) guides.push_back(std::make_shared<manual_draw_t>(ratio, fade_time));
}

// The NaN ratio is never used, because no guide is made when show is false.
void clear_operation_guide() { set_operation_guide(false, std::numeric_limits<float>::quiet_NaN(), 0.0); }

// The loop holds a deque iterator across step(), so nothing that a step calls may add guides to
// the list or remove them.
void step_operation_guides() {
  auto& guides = operation_guides();
  for (auto it = guides.begin(); it != guides.end();) {
    const std::shared_ptr<manual_draw_t> guide = *it;  // kept while it steps
    if (!guide || guide->step()) {
      it = guides.erase(it);
    } else {
      ++it;
    }
  }
}

// A guide that is fading out no longer counts, even though it is still being drawn.
bool is_operation_guide_showing() {
  auto& guides = operation_guides();
  for (auto it = guides.begin(); it != guides.end();) {
    if (!*it) {
      it = guides.erase(it);
      continue;
    }
    if ((*it)->showing) return true;
    ++it;
  }
  return false;
}

namespace test {
// A guide that has already stepped holds a last_time from the previous clock, so the clock is best
// replaced before the first step.
void SetGuideClock(std::function<double()> clock) { guide_clock_override() = std::move(clock); }
}  // namespace test

}  // namespace tovrane::Interface
