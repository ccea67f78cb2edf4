// The stage files of a floor: which piece each cell takes (wall table, passage-side walls,
// background pieces), its variant letter, and the border bands and water tiles.
#include "battle/stratum/stage_files.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "data/engine_strings.h"
#include "data/random/xorshift128_draws.h"
#include "data/random/xorshift_draws.h"
#include "data/stratum/room_records.h"
#include "tlib/files/file_load.h"

namespace tovrane::stratum {
namespace {

// Chooses and places the models that dress a floor. `stage_files` builds a dresser for one call of
// `run()`, which loads the settings, counts the variant files of each piece, then walks the inner
// cells, the border and the water. The neighbourhood of a cell gives a piece number, and `variant`
// adds a letter drawn from the dresser's own random state. That state advances with the draws, so
// the order of placement decides the letters. A failure clears one shared result flag and the walk
// goes on.
constexpr int piece_count = 15, plain_floor = 5, full_wall = 14;
constexpr int stage_file_kind = 21;

// A null path becomes an empty string, which `piece_exists` reads as a missing file.
std::u16string resolve(const std::string& name) {
  const LPCWSTR path = data::create_file_name_for_kind(stage_file_kind, name.c_str());
  return path ? std::u16string(path) : std::u16string();
}

struct background_t {
  int piece;
  char letter;
};

// The neighbourhood of an inner cell.
struct around_t {
  const floor_t& floor;
  std::int32_t x, y;
  // Read from the floor's own map (not the grid globals); outside it, `outside_cell`.
  const cell_t& at(int dx, int dy) const {
    const std::int32_t cx = x + dx, cy = y + dy;
    if (cx < 0 || cy < 0 || cx >= floor.tipW || cy >= floor.tipH) return outside_cell;
    return floor.mapRef->tips[static_cast<std::size_t>(cy) * static_cast<std::size_t>(floor.tipW) +
                              static_cast<std::size_t>(cx)];
  }
  bool on(int dx, int dy) const { return at(dx, dy).flag == 1; }
  bool passage(int dx, int dy) const { return at(dx, dy).kind != cell_wall && at(dx, dy).room <= 0; }
  // Side A and diagonal D both on the floor, A a passage and D not.
  bool pair(int ax, int ay, int dx, int dy) const {
    return on(ax, ay) && on(dx, dy) && passage(ax, ay) && !passage(dx, dy);
  }
};

// The number of sides on the floor decides first; the diagonals matter only when it is 0. Floor to
// the east alone gives 4, floor to the south-east alone gives 1. With several diagonals, the first
// match in the order below wins.
int wall_piece(const around_t& c) {
  const bool n = c.on(0, -1), e = c.on(1, 0), s = c.on(0, 1), w = c.on(-1, 0);
  const int sides = n + e + s + w;
  if (sides == 1) return n ? 8 : e ? 4 : s ? 2 : 6;
  if (sides == 2) {
    if (n && e) return 12;
    if (e && s) return 10;
    if (s && w) return 11;
    if (w && n) return 13;
    return full_wall;  // opposite sides
  }
  if (sides > 2) return full_wall;
  if (c.on(1, 1)) return 1;
  if (c.on(-1, 1)) return 3;
  if (c.on(1, -1)) return 7;
  if (c.on(-1, -1)) return 9;
  return full_wall;
}

// Picks an edge piece only where a passage meets other floor along the wall. With the west cell on
// the floor, a passage on the floor to the south and a floor cell that is no passage to the
// south-west, the result is 6. All else gets the full wall, even where `wall_piece` would choose
// an edge.
int passage_side_piece(const around_t& c) {
  if (c.on(-1, 0) && (c.pair(0, 1, -1, 1) || c.pair(0, -1, -1, -1))) return 6;
  if (c.on(1, 0) && (c.pair(0, 1, 1, 1) || c.pair(0, -1, 1, -1))) return 4;
  if (c.on(0, -1) && (c.pair(1, 0, 1, -1) || c.pair(-1, 0, -1, -1))) return 8;
  if (c.on(0, 1) && (c.pair(1, 0, 1, 1) || c.pair(-1, 0, -1, 1))) return 2;
  return full_wall;
}

background_t background_piece(const around_t& c, bool shapes) {
  if (!shapes) return {5, 'a'};
  const bool n = c.on(0, -1), e = c.on(1, 0), s = c.on(0, 1), w = c.on(-1, 0);
  if (n && e && s && w) return {5, 'a'};
  if (n && e && s) return {4, 'b'};
  if (n && e && w) return {4, 'd'};
  if (n && s && w) return {4, 'a'};
  if (e && s && w) return {4, 'c'};
  // The three-sided cases have returned above, so from here a test of two sides means exactly
  // those two.
  if (n && e) return {3, 'c'};
  if (n && w) return {3, 'd'};
  if (e && s) return {3, 'a'};
  if (s && w) return {3, 'b'};
  if (n && s) {
    // The letter is 'a' when both ends are alike, 'b' when only the south end is a passage and 'c'
    // when only the north end is.
    const bool pn = c.passage(0, -1), ps = c.passage(0, 1);
    return {2, pn == ps ? 'a' : ps ? 'b' : 'c'};
  }
  if (e && w) {
    const bool pe = c.passage(1, 0), pw = c.passage(-1, 0);
    return {1, pe == pw ? 'a' : pe ? 'b' : 'c'};
  }
  return {5, 'a'};
}

class dresser {
 public:
  dresser(floor_t& floor, stage_scene_t& scene, const xorshift128_t& seed, std::int32_t mode, stage_path_t path)
      : floor_(floor), scene_(scene), state_(seed), mode_(mode), path_(std::move(path)) {}

  bool run();

 private:
  // A pattern must take folder, name, number and letter in this order; one that stops early, like
  // the settings name, ignores the rest. Folder f, name s, number 5 and letter a give f\s_05a with
  // the numbered pattern.
  std::string file(const char* pattern, int number, char letter) const {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, path_.folder.c_str(), path_.name.c_str(), number, letter);
    return buffer;
  }
  bool place(const std::string& name, float x, float y, float height) {
    return scene_.place_model(resolve(name).c_str(), D3DXVECTOR3{x, height, y});
  }
  D3DXVECTOR3 cell_position(std::int32_t x, std::int32_t y) const {
    return {grid_axis_to_world(static_cast<float>(x), floor_.tipW, false), -0.05f,
            grid_axis_to_world(static_cast<float>(y), floor_.tipH, true)};
  }
  // A piece's variant letter on the local state; none (and a false result) without variants.
  std::optional<std::pair<int, char>> variant(int piece);
  void place_piece(int piece, std::int32_t x, std::int32_t y);
  void place_background(const background_t& piece, std::int32_t x, std::int32_t y);
  void dress_cell(std::int32_t x, std::int32_t y);
  std::array<std::int32_t, 4> margins() const;
  void place_border();
  void place_water();

  floor_t& floor_;
  stage_scene_t& scene_;
  xorshift128_t state_;
  std::int32_t mode_;
  stage_path_t path_;
  bool result_ = true;
  std::array<int, piece_count> counts_{};
  std::array<int, piece_count> last_{};
  bool bg_walls_ = false, bg_shapes_ = false, water_ = false;
};

std::optional<std::pair<int, char>> dresser::variant(int piece) {
  int n = counts_[static_cast<std::size_t>(piece)];
  // A piece without files borrows the full wall, and from here the count and the last letter are
  // those of the full wall.
  if (n == 0) {
    piece = full_wall;
    n = counts_[full_wall];
  }
  if (n == 0) {
    result_ = false;
    return std::nullopt;
  }
  int v = 0;
  if (mode_ < 2) {
    v = random_between_on(0, n, state_);
    if (mode_ == 1 && n >= 2) {
      int& last = last_[static_cast<std::size_t>(piece)];
      // `last` starts at 0, so even the first draw for a piece is repeated when it gives 'a'.
      // After three redraws a repeat is accepted.
      for (int redraw = 0; redraw < 3 && v == last; ++redraw) v = random_between_on(0, n, state_);
      last = v;
    }
  } else if (n > 1) {
    // Two separate steps keep the order of the draws fixed; as arguments of one call their order
    // would be unspecified.
    const std::uint32_t r1 = xorshift128_step(state_), r2 = xorshift128_step(state_);
    if (Xorshift::xorshift_canonical_of(r1, r2, 32) >= 0.5) v = n == 2 ? 1 : random_between_on(1, n, state_);
  }
  return std::pair{piece, static_cast<char>('a' + v)};
}

void dresser::place_piece(int piece, std::int32_t x, std::int32_t y) {
  const auto chosen = variant(piece);
  if (!chosen) return;
  const D3DXVECTOR3 at = cell_position(x, y);
  if (!scene_.place_model(resolve(file("%s\\%s_%02d%c", chosen->first, chosen->second)).c_str(), at)) result_ = false;
}

void dresser::place_background(const background_t& piece, std::int32_t x, std::int32_t y) {
  const D3DXVECTOR3 at = cell_position(x, y);
  if (scene_.place_model(resolve(file("%s\\%s_bg%02d%c", piece.piece, piece.letter)).c_str(), at)) return;
  // The result stays false even when the plain background piece below loads in its place.
  result_ = false;
  if (!scene_.place_model(resolve(file("%s\\%s_bg%02d%c", 5, 'a')).c_str(), at)) result_ = false;
}

void dresser::dress_cell(std::int32_t x, std::int32_t y) {
  const around_t c{floor_, x, y};
  if (c.on(0, 0)) {
    if (c.passage(0, 0) && bg_walls_) {
      place_background(background_piece(c, bg_shapes_), x, y);
    } else {
      place_piece(plain_floor, x, y);
    }
    return;
  }
  bool next_to_passage = false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) next_to_passage |= (dx != 0 || dy != 0) && c.passage(dx, dy);
  }
  place_piece(bg_walls_ && next_to_passage ? passage_side_piece(c) : wall_piece(c), x, y);
}

// Left, top, right, bottom.
std::array<std::int32_t, 4> dresser::margins() const {
  // Bit 0x10 wins when both bits are set. The flags come from the field record, so `run()` must
  // store it before anything asks for the margins.
  const std::int32_t flags = floor_.field.flags();
  if (flags & 0x10) return {7, 8, 7, 2};
  if (flags & 0x04) return {6, 7, 6, 1};
  return {6, 5, 6, 2};
}

void dresser::place_border() {
  const auto [left, top, right, bottom] = margins();
  const std::int32_t w = floor_.tipW, h = floor_.tipH;
  // The ends are exclusive, and the bands include the outermost ring of the grid, which the cell
  // loop in `run()` skips. With w = 20 and left = 6 the left band covers columns -5 to 0.
  const std::array<std::array<std::int32_t, 4>, 4> bands = {{
      {1 - left, w - 1 + right, 1 - top, 1},
      {1 - left, w - 1 + right, h - 1, h - 1 + bottom},
      {1 - left, 1, 2 - top, h - 2 + bottom},
      {w - 1, w - 1 + right, 2 - top, h - 2 + bottom},
  }};
  for (const auto& [x1, x2, y1, y2] : bands) {
    for (std::int32_t y = y1; y < y2; ++y) {
      for (std::int32_t x = x1; x < x2; ++x) place_piece(full_wall, x, y);
    }
  }
}

void dresser::place_water() {
  const auto [left, top, right, bottom] = margins();
  // A tile spans 6 cells of 5 units, and the count rounds up so that the far margin is covered
  // too. A width of 20 with margins 6 and 6 makes 32 cells, hence 6 tiles, whose x starts at -80
  // and grows by 30.
  const std::int32_t total_w = floor_.tipW + left + right, total_h = floor_.tipH + top + bottom;
  const auto tiles_x = static_cast<std::int32_t>(std::ceil(static_cast<float>(total_w) / 6.0f));
  const auto tiles_y = static_cast<std::int32_t>(std::ceil(static_cast<float>(total_h) / 6.0f));
  const std::u16string water = resolve(file("%s\\%s_water%02d%c", 1, 'a'));
  for (std::int32_t j = 0; j < tiles_y; ++j) {
    for (std::int32_t i = 0; i < tiles_x; ++i) {
      const D3DXVECTOR3 at{(6.0f * static_cast<float>(i) - static_cast<float>(total_w) * 0.5f) * 5.0f, 0.0f,
                           (6.0f * static_cast<float>(j) - (static_cast<float>(total_h) * 0.5f - 1.0f)) * -5.0f};
      scene_.place_model(water.c_str(), at);  // a missing tile does not count
    }
  }
}

bool dresser::run() {
  floor_.field = field_record_for(path_.key);
  if (!scene_.load_settings(resolve(file("%s\\%s_env.txt", 0, 0)).c_str())) {
    // The whole settings object is reset first, so nothing a failed load left in it survives. The
    // dressing goes on with these defaults.
    scene_.settings = SFieldSetting();
    scene_.settings.camera.angle = 0.6981317f;  // 40 degrees
    scene_.settings.camera.zoom = 70.0f;
    scene_.settings.perspective.fov = 0.4363323f;  // 25 degrees
    result_ = false;
  }
  bool any_piece = false;
  for (int piece = 0; piece < piece_count; ++piece) {
    // Counts letters from 'a' up to the first gap: files a, b and d give 2, and d is not used. The
    // cap of 26 ends at 'z'.
    int& n = counts_[static_cast<std::size_t>(piece)];
    while (n < 26 && piece_exists(file("%s\\%s_%02d%c", piece, static_cast<char>('a' + n)))) ++n;
    any_piece |= n > 0;
  }
  bg_walls_ = piece_exists(file("%s\\%s_bg%02d%c", 5, 'a'));
  bg_shapes_ = piece_exists(file("%s\\%s_bg%02d%c", 1, 'a'));
  water_ = piece_exists(file("%s\\%s_water%02d%c", 1, 'a'));
  // Without a single numbered piece nothing is placed, not even backgrounds or water, and the
  // result tells only whether the settings loaded.
  if (!any_piece) return result_;
  for (std::int32_t y = 1; y < floor_.tipH - 1; ++y) {
    for (std::int32_t x = 1; x < floor_.tipW - 1; ++x) dress_cell(x, y);
  }
  if (counts_[full_wall] > 0) place_border();
  if (water_) place_water();
  return result_;
}

}  // namespace

stage_path_t split_stage_path(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  stage_path_t split;
  if (separator == std::string::npos) {
    split.folder = split.name = path;
  } else {
    split.name = path.substr(separator + 1);
    split.folder = path.substr(0, std::min<std::size_t>(separator, 260));
  }
  // The key is joined with a backslash whichever separator the path had: a/b/s gives a/b\s.
  split.key = split.folder + "\\" + split.name;
  return split;
}

bool piece_exists(const std::string& name) {
  const std::u16string path = resolve(name);
  return !path.empty() && FindFileInfo(path.c_str(), nullptr, nullptr);
}

bool stage_files(floor_t& floor, stage_scene_t& scene, const xorshift128_t* seed, std::int32_t variantMode,
                 const std::string& stage_path) {
  return dresser(floor, scene, seed ? *seed : xorshift128_t{}, variantMode, split_stage_path(stage_path)).run();
}

}  // namespace tovrane::stratum
