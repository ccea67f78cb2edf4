/*
 * Builds small text tables and shows them as custom balloons. A layout is sized for the window
 * scale, given its font and icons, filled with lines, measured, and then handed to a `CBalloon`,
 * whose messages draw it and finally free it. The order matters: the font must be loaded before
 * measuring or every width is 0, and a layout that was never measured has no content height and
 * yields no balloon. Both kinds of balloon, youkon levels and rank skills, go through these same
 * steps and differ only in their lines and anchor.
 */
#include "camp/panels/level_balloons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "app/shell_state.h"
#include "camp/describe/line_list.h"
#include "camp/describe/youriki_gains.h"
#include "data/config/bt_config.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/progress/youkon.h"
#include "data/progress/youriki.h"
#include "data/text/bt_text.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/user_icon.h"
#include "device/ui/balloon.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/resources/shared_font.h"
#include "tlib/files/file_names.h"

namespace tovrane::camp {

namespace {

constexpr std::uint32_t kLevelBalloonStyle = 0x4010000;
constexpr std::uint32_t kLevelBalloonFontFlags = 0x10c00;
constexpr std::int32_t kLevelBalloonIconSize = 20;
// A level's text key keeps the level in its lowest byte.
constexpr std::int32_t kMostBalloonLevels = 255;
constexpr std::int32_t kYoukonLevelEntry = 188;

// Takes the same text id and variant as `youkon_level_text`; keep the two in step, since the line
// builders use this test to skip levels that have no text.
bool youkon_text_exists(std::int32_t category, std::int32_t level) {
  return find_bt_text_variant(1, data::youkon_grant_id(category, level), 1) != nullptr;
}

wstring_t youkon_level_text(std::int32_t category, std::int32_t level) {
  return category_variant(1, data::youkon_grant_id(category, level), 1);
}

// Categories 1 to 3 take messages 294 to 296, which are passed into message 156.
wstring_t youkon_header_text(std::int32_t category) {
  return message_with_text(156, message_text(293 + category));
}

// A missing config entry counts as no levels, so the one-category balloon then shows its header
// alone.
std::int32_t youkon_level_count() {
  const btconfig_entry* entry = btconfig_find(kYoukonLevelEntry);
  if (!entry) return 0;
  return std::clamp(btconfig_as_int(*entry, 0), 0, kMostBalloonLevels);
}

// Measures with the layout's own icon sheet, the same one `draw_balloon_lines` sets on the font,
// so marked-up icons are measured and drawn from one source.
std::int32_t segment_width(const balloon_layout& layout, const wstring_t& text) {
  const std::u16string_view view = text_view(text);
  if (view.empty() || !layout.font || !layout.font->Shared()) return 0;
  SIZE size{};
  D3DFont::MeasureSegments(*layout.font->Shared(), &size, view.data(), view.data() + view.size(),
                           layout.font->DrawFlags(), nullptr, layout.icons);
  return size.cx;
}

// The font is shared with other users, so its icons and default colour are put back at the end. At
// scale 2 the line height is 40 and the margin 9: the first line starts 17 right of and 5 below
// the origin, and a gap is 10 wide.
void draw_balloon_lines(const balloon_layout& layout, const POINT& origin) {
  if (!layout.font) return;
  D3DFont& font = *layout.font;
  const double scale = ShellState().screen_scale;
  const std::int32_t gap = std::max(1, layout.line_height / 4);
  const auto kept_icons = font.user_icon;
  const auto kept_colour = font.default_colour;
  font.user_icon = layout.icons;
  std::int32_t y = origin.y - static_cast<std::int32_t>(2.0 * scale) + layout.margin;
  for (const balloon_line& line : layout.lines) {
    font.default_colour = line.colour;
    font.pending_colour = 0;
    std::int32_t x = origin.x + layout.margin + static_cast<std::int32_t>(4.0 * scale);
    // Columns exist only after `finish_balloon_layout`; the smaller count keeps the index in
    // range, and an unmeasured layout draws nothing.
    const std::size_t count = std::min(line.segments.size(), layout.columns.size());
    for (std::size_t i = 0; i < count; ++i) {
      const balloon_segment& segment = line.segments[i];
      const std::int32_t column_end = x + layout.columns[i];
      std::int32_t start = x;
      // In a column of 60, a segment 20 wide starts 20 in when centred and 40 in when
      // right-aligned. The next column starts from the column's end, not the text's, which keeps
      // the rows lined up.
      if (segment.align == 0) start = x + (layout.columns[i] - segment.width) / 2;
      if (segment.align == 1) start = column_end - segment.width;
      const std::u16string_view view = text_view(segment.text);
      if (!view.empty()) font.Draw(start, y, view.data(), view.data() + view.size());
      x = column_end + (segment.gap_after == 1 ? gap : 0);
    }
    y += line.height;
  }
  font.user_icon = kept_icons;
  font.default_colour = kept_colour;
}

// `user` is the layout passed to `CreateCustom`. Message 3 frees it, so from a successful creation
// on, the balloon is its only owner.
std::int32_t level_balloon_message(CBalloon* balloon, int message, const POINT* point, void* user) {
  auto* layout = static_cast<balloon_layout*>(user);
  if (message == 0) {
    balloon->tail_hidden = 1;
  } else if (message == 2 && point) {
    draw_balloon_lines(*layout, *point);
  } else if (message == 3) {
    delete layout;
  }
  return 0;
}

// One category of the youkon balloon: its levels reached up to the current points.
void add_one_youkon_category(balloon_layout& layout, std::int32_t valet, std::int32_t index,
                             const youkon_pending* pending, std::int32_t step) {
  // The header is a quarter taller than a row: a row of 24 gives 30. `pending` may be null, and
  // the points are summed in 64 bits so that the addition cannot overflow.
  layout.lines.push_back(header_line(layout.row_height * 5 / 4, youkon_header_text(index)));
  const std::int64_t current =
      static_cast<std::int64_t>(data::valet_youkon(valet, index)) + (pending ? (*pending)[index] : 0);
  const wstring_t prefix = message_text(150);
  // Kept as an index because adding lines may move the vector's storage; iterators are taken only
  // after the loop. It also keeps the header out of the colour searches below.
  const std::size_t first_level = layout.lines.size();
  const std::int32_t levels = youkon_level_count();
  for (std::int32_t i = 1; i <= levels; ++i) {
    if (!youkon_text_exists(index, i)) continue;
    layout.lines.push_back(level_line(layout.row_height, i <= current ? kBalloonBlack : kBalloonGrey, prefix,
                                      youkon_level_text(index, i), i));
  }
  const auto levels_begin = layout.lines.begin() + static_cast<std::ptrdiff_t>(first_level);
  // Marks a single level, whatever the size of the step. With 3 points now and levels 1 to 5
  // listed, a step up turns level 3 blue as the one just gained, and a step down turns level 4 red
  // as the one just lost. If no line has the colour sought, nothing changes.
  if (step > 0) {
    const auto last_black = std::find_if(layout.lines.rbegin(), std::make_reverse_iterator(levels_begin),
                                         [](const balloon_line& line) { return line.colour == kBalloonBlack; });
    if (last_black != std::make_reverse_iterator(levels_begin)) last_black->colour = kBalloonBlue;
  } else if (step < 0) {
    const auto first_grey = std::find_if(levels_begin, layout.lines.end(),
                                         [](const balloon_line& line) { return line.colour == kBalloonGrey; });
    if (first_grey != layout.lines.end()) first_grey->colour = kBalloonRed;
  }
}

// Every category, with what the pending points gain (blue) or lose (red).
void add_every_youkon_category(balloon_layout& layout, std::int32_t valet, const youkon_pending* pending) {
  const wstring_t prefix = message_text(150);
  for (std::int32_t c = 1; c <= 3; ++c) {
    const std::int64_t cur = data::valet_youkon(valet, c);
    const std::int64_t p = pending ? (*pending)[c] : 0;
    const std::int64_t total = cur + p;
    // A loss still lists up to the current points so that the lost levels can be seen. With 3
    // points, a pending -1 shows levels 1 and 2 black and 3 red; a pending +2 shows 1 to 3 black
    // and 4 and 5 blue.
    const std::int64_t last = std::min<std::int64_t>(p >= 0 ? total : cur, kMostBalloonLevels);
    bool listed = false;
    for (std::int32_t i = 1; i <= last; ++i) {
      if (!youkon_text_exists(c, i)) continue;
      // The header waits for the first level that has a text, so a category with nothing to show
      // leaves no trace. The space between categories is added to the height of the line above: 9
      // for a row of 24.
      if (!listed) {
        if (!layout.lines.empty()) layout.lines.back().height += layout.row_height * 2 / 5;
        layout.lines.push_back(header_line(layout.row_height * 5 / 4, youkon_header_text(c)));
        listed = true;
      }
      const std::uint32_t colour = i > cur ? kBalloonBlue : i > total ? kBalloonRed : kBalloonBlack;
      layout.lines.push_back(level_line(layout.row_height, colour, prefix, youkon_level_text(c, i), i));
    }
  }
}

// "[rrggbb]": the mark-up that colours the rest of a text.
wstring_t colour_tag(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Eight characters and the terminator fit the buffer: 0x3f, 0x7f, 0xff gives "[3f7fff]". All are
  // ASCII, so widening them one by one is exact.
  char tag[16];
  std::snprintf(tag, sizeof tag, "[%02x%02x%02x]", r, g, b);
  const std::string narrow(tag);
  return to_text(std::u16string(narrow.begin(), narrow.end()));
}

wstring_t joined_text(const wstring_t& first, const wstring_t& second) {
  std::u16string text(text_view(first));
  text += text_view(second);
  return to_text(text);
}

// A valet's skill taught by youriki rank, with the rank (1-9) it needs.
bool rank_skill(const youriki_gain_t& entry) {
  return entry.row.by_rank() && entry.row.rank >= 1 && entry.row.rank <= 9;
}

// The rank requirement of a rank: config entry 197 + 2 x rank, within entry 198's ranks.
balloon_segment rank_requirement_segment(std::int32_t rank) {
  // Rank 1 reads entry 199 and rank 3 entry 203. A missing entry, a rank beyond the limit or a
  // value of 0 gives an empty segment, which leaves the number column blank on that line.
  const btconfig_entry* const ranks = btconfig_find(198);
  if (ranks && rank <= btconfig_as_int(*ranks, 0)) {
    if (const btconfig_entry* const need = btconfig_find(197 + 2 * rank)) {
      const std::int32_t value = btconfig_as_int(*need, 0);
      if (value != 0) return number_segment(value);
    }
  }
  return {};
}

}  // namespace

balloon_layout balloon_sizes(const double scale) {
  balloon_layout layout;
  layout.line_height = static_cast<std::int32_t>(scale * 20.0);
  layout.row_height = layout.line_height * 120 / 100;
  layout.content_width = 12 * layout.line_height;
  layout.margin = static_cast<std::int32_t>(((scale - 1.0) / 0.875) * 8.0);
  return layout;
}

// `line_height` must be set beforehand, since the font is requested at that height. The layout
// then holds both font and icons for as long as the balloon draws from it.
bool load_balloon_fonts(balloon_layout& layout) {
  menu2::get_shared_font(layout.font,
                         {layout.line_height, menu2::kInterfaceTextFontRole, 0, 1, 0, kLevelBalloonFontFlags});
  if (!layout.font) return false;
  // The picture "battle\\bt_icons16" of the picture files, as every other icon sheet.
  const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, u"battle\\bt_icons16");
  // The sheet object is made even when no path comes back; only a missing font makes the load
  // fail.
  layout.icons = std::make_shared<D3DFont_UserIcon>(path ? path : u"", kLevelBalloonIconSize);
  return true;
}

// Right-aligned so that the units of 9 and 10 stand under each other, with a gap before the text
// that follows. The width stays 0 until the layout is finished.
balloon_segment number_segment(const std::int32_t n) {
  const std::string digits = std::to_string(n);
  return {to_text(std::u16string(digits.begin(), digits.end())), 0, 1, 1};
}

// Not measured, so a long title does not widen the first column and push the rows' text to the
// right; it simply runs on over the second column, whose segment is empty.
balloon_line header_line(const std::int32_t height, const wstring_t& text) {
  return {{{text, 0, -1, 1}, {wstring_t(), 0, -1, 0}}, kBalloonHeaderColour, height, false};
}

balloon_line value_line(const std::int32_t height, const std::uint32_t colour, const wstring_t& text,
                        balloon_segment first) {
  return {{std::move(first), {text, 0, -1, 1}}, colour, height, true};
}

// Three columns: prefix, number, text. The prefix asks for no gap, so the number's column follows
// it directly.
balloon_line level_line(const std::int32_t height, const std::uint32_t colour, const wstring_t& prefix,
                        const wstring_t& text, const std::int32_t n) {
  return {{{prefix, 0, -1, 0}, number_segment(n), {text, 0, -1, 1}}, colour, height, true};
}

// Call it after the last line is added. Headers are measured too, because drawing aligns by
// segment width, but only measured lines widen a column: numbers 10 and 20 wide give a column of
// 20. The height starts again from 0 on each call, while columns keep their earlier widths and can
// only grow.
void finish_balloon_layout(balloon_layout& layout) {
  std::size_t longest = layout.columns.size();
  for (const balloon_line& line : layout.lines) longest = std::max(longest, line.segments.size());
  layout.columns.resize(longest, 0);
  layout.content_height = 0;
  for (balloon_line& line : layout.lines) {
    for (std::size_t i = 0; i < line.segments.size(); ++i) {
      balloon_segment& segment = line.segments[i];
      segment.width = segment_width(layout, segment.text);
      if (line.measured) layout.columns[i] = std::max(layout.columns[i], segment.width);
    }
    layout.content_height += line.height;
  }
}

void add_youkon_lines(balloon_layout& layout, const std::int32_t valet, const std::int32_t index,
                      const youkon_pending* pending, const std::int32_t step) {
  // The range test also keeps `index` within the four pending entries. In the form for all
  // categories `step` has no effect; the colours come from the pending points alone.
  if (index >= 1 && index <= 3) {
    add_one_youkon_category(layout, valet, index, pending, step);
  } else {
    add_every_youkon_category(layout, valet, pending);
  }
}

// The window offset is added before rounding. At scale 1.5 with the window at (100, 50), the
// logical point (192, 360) becomes (388, 590).
std::array<std::int32_t, 2> balloon_anchor(const double logical_x, const double logical_y) {
  const double scale = ShellState().screen_scale;
  const RECT& screen = ShellGlobals().ScreenRect;
  return {static_cast<std::int32_t>(std::nearbyint(scale * logical_x + screen.left)),
          static_cast<std::int32_t>(std::nearbyint(scale * logical_y + screen.top))};
}

std::shared_ptr<CBalloon> make_level_balloon(std::unique_ptr<balloon_layout> layout,
                                             const std::array<std::int32_t, 2> at) {
  if (!layout || layout->content_height == 0) return nullptr;
  const std::int32_t width = layout->content_width + 2 * layout->margin;
  const std::int32_t height = layout->content_height + 2 * layout->margin;
  CBalloon* const balloon =
      CBalloon::CreateCustom(at[0], at[1], width, height, level_balloon_message, layout.get(), kLevelBalloonStyle);
  if (!balloon) return nullptr;  // the layout stays ours and goes with the pointer
  layout.release();              // the balloon frees it when it goes
  return std::shared_ptr<CBalloon>(balloon, [](CBalloon* made) { delete made; });
}

std::shared_ptr<CBalloon> valet_youkon_balloon(const std::int32_t valet, const std::int32_t index,
                                               const youkon_pending* pending, const std::int32_t step) {
  auto layout = std::make_unique<balloon_layout>(balloon_sizes(ShellState().screen_scale));
  if (!load_balloon_fonts(*layout)) return nullptr;
  // One category always adds its header, but the form for all three may add no line at all; the
  // height then stays 0 and no balloon is made.
  add_youkon_lines(*layout, valet, index, pending, step);
  finish_balloon_layout(*layout);
  return make_level_balloon(std::move(layout), balloon_anchor(192.0, 360.0));
}

// An absent valet adds nothing, not even the title. A valet without rank skills still gets the
// title line.
void add_skill_lines(balloon_layout& layout, const std::int32_t valet, const std::int32_t gain) {
  const data::valet_record_t* const record = data::valet_record(valet);
  if (!record) return;
  layout.lines.push_back(header_line(layout.row_height * 5 / 4, message_text(61)));
  const wstring_t grey = colour_tag(0xa0, 0xa0, 0xa0);
  const std::int32_t max_level = data::valet_max_level();
  const std::int32_t reachable = data::valet_youriki_rank_limit(valet);
  const std::vector<youriki_gain_t> skills = youriki_gain_list(*record, max_level, reachable, grey);
  std::map<std::int32_t, wstring_t> gained;
  // Summed in 64 bits and clamped only for the call below, so an extreme gain cannot overflow.
  // With rank 3 and a gain of 2 this is 5.
  const std::int64_t gained_rank = static_cast<std::int64_t>(data::valet_youriki_rank(valet)) + gain;
  if (gain != 0) {
    const wstring_t blue = colour_tag(0x3f, 0x7f, 0xff);
    const auto rank = static_cast<std::int32_t>(std::clamp<std::int64_t>(gained_rank, INT32_MIN, INT32_MAX));
    // Collects the texts, built with the blue tag, of the skills reached at the new rank. The loop
    // below looks them up by rank to replace the plain texts.
    for (const youriki_gain_t& entry : youriki_gain_list(*record, max_level, rank, blue))
      if (rank_skill(entry) && entry.reached) gained.insert_or_assign(entry.row.rank, entry.text);
  }
  for (const youriki_gain_t& entry : skills) {
    if (!rank_skill(entry)) continue;
    wstring_t text = entry.text;
    if (gain != 0) {
      const auto found = gained.find(entry.row.rank);
      if (found != gained.end()) {
        // With a new rank of 5, a reached skill of rank 4 takes its text from the second list,
        // while one of rank 7 gets the grey tag put before its own text. Without a gain the first
        // list's texts are shown as they are.
        text = found->second;
      } else if (entry.row.rank > gained_rank) {
        text = joined_text(grey, entry.text);
      }
    }
    layout.lines.push_back(value_line(layout.row_height, kBalloonBlack, text, rank_requirement_segment(entry.row.rank)));
  }
}

std::shared_ptr<CBalloon> valet_skill_balloon(const std::int32_t valet, const std::int32_t gain) {
  // Checked before any font is loaded, because an absent valet would leave a layout without lines.
  if (!data::valet_record(valet)) return nullptr;
  auto layout = std::make_unique<balloon_layout>(balloon_sizes(ShellState().screen_scale));
  if (!load_balloon_fonts(*layout)) return nullptr;
  add_skill_lines(*layout, valet, gain);
  finish_balloon_layout(*layout);
  // The single-precision value next above 432, as the layout has always placed it.
  return make_level_balloon(std::move(layout), balloon_anchor(192.0, 432.0000305));
}

}  // namespace tovrane::camp
