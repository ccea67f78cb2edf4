// The level balloons of the allies menus: text balloons beside the list that show, level by
// level, what a valet gains from its youkon categories and which skills its ranks open. Colours
// show what is reached (black), what a pending change adds (blue) and what it takes away (red).
// A balloon is built once per request and lives while its result is held. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tlib/text/basic_string.h"

class CBalloon;
class D3DFont;
struct D3DFont_UserIcon;

namespace tovrane::camp {

inline constexpr std::uint32_t kBalloonHeaderColour = 0xff3f7f3f;
inline constexpr std::uint32_t kBalloonBlack = 0xff000000;
inline constexpr std::uint32_t kBalloonGrey = 0xffa0a0a0;
inline constexpr std::uint32_t kBalloonBlue = 0xff3f7fff;
inline constexpr std::uint32_t kBalloonRed = 0xffff3f3f;

struct balloon_segment {
  wstring_t text;
  std::int32_t width = 0;     // measured when the layout is finished
  std::int32_t align = -1;    // -1 left, 0 centre, 1 right within its column
  std::int32_t gap_after = 0;  // 1: a gap follows the column
};

struct balloon_line {
  std::vector<balloon_segment> segments;
  std::uint32_t colour = kBalloonBlack;
  std::int32_t height = 0;
  bool measured = false;  // the segments widen the columns
};

// Sizes in window pixels for the window scale s.
struct balloon_layout {
  std::int32_t line_height = 0;
  std::int32_t row_height = 0;
  std::int32_t content_width = 0;
  std::int32_t content_height = 0;
  std::int32_t margin = 0;
  std::shared_ptr<D3DFont> font;
  std::shared_ptr<D3DFont_UserIcon> icons;
  std::vector<balloon_line> lines;
  std::vector<std::int32_t> columns;
};

// The sizes for scale s, without fonts.
balloon_layout balloon_sizes(double scale);
// The sizes with the shared font and the icon sheet; false when the font cannot be had.
bool load_balloon_fonts(balloon_layout& layout);

balloon_segment number_segment(std::int32_t n);
balloon_line header_line(std::int32_t height, const wstring_t& text);
balloon_line value_line(std::int32_t height, std::uint32_t colour, const wstring_t& text, balloon_segment first);
balloon_line level_line(std::int32_t height, std::uint32_t colour, const wstring_t& prefix, const wstring_t& text,
                        std::int32_t n);

// Columns as long as the longest line, widened by measured lines; the content height summed.
// Without a font every width is 0.
void finish_balloon_layout(balloon_layout& layout);

// Pending youkon points per category (indices 1 to 3; 0 unused).
using youkon_pending = std::array<std::int32_t, 4>;

// The lines of the youkon balloon: one category (index 1-3) with the step's highlight, or all
// three (any other index) with gains and losses of the pending points.
void add_youkon_lines(balloon_layout& layout, std::int32_t valet, std::int32_t index, const youkon_pending* pending,
                      std::int32_t step);

// The balloon's anchor in window pixels for a logical point, from the current window layout.
std::array<std::int32_t, 2> balloon_anchor(double logical_x, double logical_y);

// Makes the balloon at the anchor; empty when the layout has no content or no balloon can be made.
std::shared_ptr<CBalloon> make_level_balloon(std::unique_ptr<balloon_layout> layout, std::array<std::int32_t, 2> at);

// The lines of the skill balloon: the valet's rank skills with their rank requirements; with a
// gain, the skills it newly reaches in blue and those still beyond it grey.
void add_skill_lines(balloon_layout& layout, std::int32_t valet, std::int32_t gain);

// The youkon balloon at logical (192, 360); empty without a font or lines.
std::shared_ptr<CBalloon> valet_youkon_balloon(std::int32_t valet, std::int32_t index, const youkon_pending* pending,
                                               std::int32_t step);

// The skill balloon at logical (192, 432); empty for an absent valet or without a font.
std::shared_ptr<CBalloon> valet_skill_balloon(std::int32_t valet, std::int32_t gain);

}  // namespace tovrane::camp
