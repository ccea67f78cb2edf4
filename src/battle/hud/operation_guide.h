// The operation guide: a table of the battle's commands (rows 317-331 but 326) with their label
// and their keyboard, DirectInput pad and XInput pad keys, centred in the output viewport and
// scaled by the screen scale. Scripts show and hide it through one process-wide list of guides
// that the story scene's drawing steps (a guide fades in or out, then leaves the list); the
// manual (click_wait.h) draws the same table as a modal node. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui/menu2/resources/shared_font.h"
#include "gui/widget/widget_draw.h"
#include "platform/d3dx/d3dx9_line.h"
#include "tlib/noncopyable.h"

namespace tovrane::Interface {

class manual_draw_t : noncopyable {
 public:
  // The table at vertical position `ratio` (0 top, 1 bottom; NaN 0.55) of the output viewport,
  // fading in over `fade_time` seconds (1/60 or less: shown at once).
  manual_draw_t(float ratio, double fade_time);
  virtual ~manual_draw_t();

  // One step of the fade on the guide clock (five times as fast while the fast-forward key is
  // held); true when the guide is hidden and still (finished), else it draws the table.
  bool step();
  // Starts hiding: fading out over `fade_time`, or gone at the next step.
  void hide(double fade_time);
  // Applies the opacity to the background's vertices, the lines and the texts.
  void apply_opacity();
  void draw_table();

  struct measured_text_t {
    std::u16string text;
    float width = 0.0f, height = 0.0f;
  };
  using text_key_t = std::tuple<const void*, int, int>;  // font, command, column kind

  float label_width, key_width, row_height, table_width, table_height;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  std::int32_t whole_left = 0, whole_top = 0, whole_right = 0, whole_bottom = 0;  // the integer rectangle
  float thick_width = 0.0f, thin_width = 0.0f;
  ID3DXLine* thick_line = nullptr;  // owned references; null when a line could not be made
  ID3DXLine* thin_line = nullptr;
  menu2::font_ptr header_font, body_font;
  std::uint32_t text_flags = 0x10C00;
  std::uint32_t text_colour = 0xFFFFFFFF;
  std::vector<D3DCOLOR> base_colours;
  std::vector<widget::plain_vertex_t> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<D3DXVECTOR2> border;
  std::vector<D3DXVECTOR2> vertical_grid, horizontal_grid;
  std::map<text_key_t, measured_text_t> text_cache;
  bool moving = false;
  bool showing = true;
  double speed = 0.0;    // per second
  double opacity = 0.0;  // 0..1
  double last_time;      // NaN until the first step
  D3DCOLOR line_colour = 0xFFFFFFFF;

 private:
  void build_background();
  void build_grids();
  void draw_row(int command, float y, const menu2::font_ptr& font);
  void draw_cell(const menu2::font_ptr& font, int command, int kind, float x, float width, float y);
  const measured_text_t& measured(const menu2::font_ptr& font, int command, int kind);
  static void on_device_reset(int phase, int succeeded, void* user);
};

// Where a measured text of w x h goes in a cell: centred, squeezed to 97 % of the cell's width
// when wider (sx), and less in height (sy = sqrt(sx)); never stretched.
struct guide_text_place_t {
  float x, y, scale_x, scale_y;
};
guide_text_place_t place_guide_text(float cell_x, float cell_width, float row_top, float row_height, float width,
                                    float height);

// Shows (appends a new guide) or only hides: every guide showing starts fading out over
// `fade_time` (or vanishes at the next step).
void set_operation_guide(bool show, float ratio, double fade_time);
// Hides every guide at once.
void clear_operation_guide();
// The story scene's step of the list: steps and draws each guide, dropping finished ones.
void step_operation_guides();
// Whether some guide of the list is showing.
bool is_operation_guide_showing();
// The process-wide list (empty entries are dropped wherever it is walked).
std::deque<std::shared_ptr<manual_draw_t>>& operation_guides();

namespace test {
// Replaces the guide clock (seconds); an empty function restores the high-resolution clock.
void SetGuideClock(std::function<double()> clock);
}  // namespace test

}  // namespace tovrane::Interface
