// The random map generator: a coarse grid of blocks becomes empty blocks, junctions and
// rectangular rooms (SplitRect), passages are decided between neighbouring blocks (SetPass),
// and the blocks are sized in cells and painted into the floor's cell map (SetTip). Every draw
// comes from the global random state, in a fixed order: the layout is a function of the seed
// and the layout numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/rogue/map_cell.h"

namespace tovrane {
class D3DTexture;
}
struct ID3DXLine;

namespace ROGUE {

// Sides in stored order: west (x - 1), north (y - 1), east (x + 1), south (y + 1).
enum side : int { side_west = 0, side_north = 1, side_east = 2, side_south = 3 };
inline constexpr int opposite_side(int s) { return (s + 2) % 4; }

// Block kinds and pass values.
inline constexpr std::int32_t block_undecided = 0, block_empty = 1, block_junction = 2, block_room = 3;
inline constexpr std::int32_t pass_unset = 0, pass_wall = 9, pass_forced = 10;

struct SPoint {
  std::int32_t x = -1, y = -1;
  friend bool operator==(const SPoint&, const SPoint&) = default;
};

struct SBlock {
  std::int32_t kind = block_undecided;
  std::int32_t room = 0;  // 0 undecided, -1 no room, n >= 1 room number
  std::int32_t mark = 0;  // work field of the searches
  std::int32_t pass[4] = {0, 0, 0, 0};
  SPoint exit[4] = {};
};
static_assert(sizeof(SBlock) == 15 * 4, "fifteen words");

struct SRect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const SRect&, const SRect&) = default;
};

struct track_sizes;  // the cell sizes of block columns or rows while SetTip runs

// Bounds on what layout numbers from the data may ask for, far above every real floor: the
// blocks of a grid, the blocks SplitRect decides over all its start-overs (about a second of
// work: millions of start-overs of a small grid, where a layout that builds at all needs
// thousands), and the cells of a cell map (generated or one room), which also keeps every cell
// index and count within 32 bits.
inline constexpr std::int64_t max_blocks = 64 * 64;
inline constexpr std::int64_t max_split_block_draws = std::int64_t{1} << 26;
inline constexpr std::int64_t max_tip_cells = 2048 * 2048;

class CRogueMap {
 public:
  CRogueMap() = default;
  CRogueMap(const CRogueMap&) = delete;
  CRogueMap& operator=(const CRogueMap&) = delete;
  // Releases the radar textures and deviceObject and stops listening to device resets.
  ~CRogueMap();

  // Room sizes in blocks; the floor generator passes one drawn count as both counts.
  bool SplitRect(std::int32_t count, std::int32_t maxCount, std::int32_t W, std::int32_t H, std::int32_t minW,
                 std::int32_t minH, std::int32_t maxW, std::int32_t maxH);
  bool SetPass();
  // Sizes in cells.
  bool SetTip(std::int32_t minCol, std::int32_t minRow, std::int32_t maxCol, std::int32_t maxRow,
              std::int32_t minRoomW, std::int32_t minRoomH);
  // Appends the exit points of room `room` (1-based); true when `out` is not empty afterwards.
  bool GetRoomExit(std::int32_t room, std::vector<SPoint>& out) const;
  // Inclusive bounds of the cells whose room number is `room`; false (and 2147483647,
  // 2147483647, -1, -1) when no cell carries it.
  bool GetRoomBounds(std::int32_t room, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2, std::int32_t& y2) const;

  // The block picture of the log, one string a line.
  std::vector<std::string> dump_lines();
  // Writes the picture to the log while the log switch is on and there are blocks.
  void dump();

  // The number of linked groups of non-empty blocks (1 when there is none); marks each group.
  std::int32_t CountLink();
  // How many passes of the room's blocks hold `value`; -1 for no such room.
  std::int32_t CountRoomSide(std::int32_t room, std::int32_t value) const;
  bool IsDeadRoom(std::int32_t room) const;
  bool IsDeadBlock(const SBlock& block) const;
  // False outside the grid; else the block's dead-end test.
  bool IsDeadEnd(std::int32_t x, std::int32_t y) const;
  // Steps from one block to another through open sides; 2147483647 when unreachable.
  std::int32_t Distance(std::int32_t from, std::int32_t to);

  SBlock& block_at(std::int32_t x, std::int32_t y) { return blocks[static_cast<std::size_t>(y * W + x)]; }
  const SBlock& block_at(std::int32_t x, std::int32_t y) const { return blocks[static_cast<std::size_t>(y * W + x)]; }
  bool inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < W && y < H; }

  // The radar (rogue_radar.cpp): "RadarMap" with the layout, "OpenMap" with what was explored,
  // both A4R4G4B4 of tipW * cellPixels by tipH * cellPixels. Without a device they stay null and
  // only the cells' radar words change.
  bool BuildRadar(std::int32_t pixels, bool openMapWanted);
  // Draws the radar into the screen rectangle: mode 0 bottom-right corner, 1 centred.
  void DrawRadar(float scale, std::uint8_t mode);
  // Where `DrawRadar` draws the map (`drawMode`, `drawScale`, `drawW`, `drawH`), without drawing.
  void PlaceRadar(float scale, std::uint8_t mode);
  // Redraws OpenMap from the radar words (counted in `openMapRedraws`, also without a device).
  void RedrawOpenMap();
  // Marks the cells of the rectangle (inclusive, clipped to the map) as seen.
  void RevealRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  // Phase 0 before a device reset (the textures go), 1 after it (they are rebuilt); user: the map.
  static void OnDeviceReset(int phase, int result, void* user);
  void ReleaseRadar();

  tovrane::D3DTexture* radarMap = nullptr;
  tovrane::D3DTexture* openMap = nullptr;
  std::int32_t cellPixels = 0;
  std::uint32_t openMapRedraws = 0;  // how often OpenMap was redrawn
  std::uint8_t wantOpenMap = 0;
  std::uint8_t drawMode = 0;
  float drawScale = 0, drawW = 0, drawH = 0;

  std::int32_t W = 0, H = 0;
  std::vector<SBlock> blocks;
  std::vector<SRect> rooms;
  std::int32_t tipW = 0, tipH = 0;
  std::vector<tovrane::stratum::cell_t> tips;
  std::vector<SRect> tipRooms;
  // Told about device loss and reset; owned (released with the map). Set by the grid overlays.
  ID3DXLine* deviceObject = nullptr;

 private:
  bool IsWallCell(std::int32_t x, std::int32_t y) const;
  void DrawWallEdges(std::int32_t x, std::int32_t y, std::int32_t thickness, std::uint32_t color);
  // White squares of touched cells and of walls next to an explored cell, over a clipped rectangle.
  void MarkOpenEdges(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void FillCells(tovrane::D3DTexture* texture, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::uint32_t color);

  using path_t = std::vector<std::int32_t>;

  void InitPass();
  bool ResolveDeadEnd();
  void Flood(std::int32_t x, std::int32_t y, std::int32_t label);
  void FindPath(std::int32_t x, std::int32_t y, std::int32_t steps, bool needDeadEnd, path_t& path,
                std::vector<path_t>& out);
  std::vector<path_t> SearchPaths(std::int32_t x, std::int32_t y, std::int32_t steps, bool needDeadEnd);
  bool BlockIsDeadEnd(const SBlock& block) const;
  bool SameRoom(const SBlock& a, const SBlock& b) const;
  void FillTip(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const tovrane::stratum::cell_t& cell);
  bool PlaceRoom(std::int32_t room, const track_sizes& cols, const track_sizes& rows, std::int32_t room_w,
                 std::int32_t room_h);
  void Paint(const track_sizes& cols, const track_sizes& rows);
  void TryRoom(std::int32_t x, std::int32_t y, std::int32_t minW, std::int32_t minH, std::int32_t maxW,
               std::int32_t maxH);
  bool PickCandidate(std::int32_t& cb, bool& dead);
  std::int32_t FirstUnsetBlock(const SRect& room) const;
  void DecideSide(std::int32_t cb, bool dead);
  void AddShortcuts();
};

}  // namespace ROGUE
