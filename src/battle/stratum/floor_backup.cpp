// Writing and reading the floor map's backup bytes.
#include "battle/stratum/floor_backup.h"

#include <cstring>
#include <optional>

#include "battle/stratum/floor.h"
#include "tlib/sys/log.h"

namespace tovrane::stratum {
namespace {

// Turns a floor's map into a flat run of bytes and back. Serialize appends the fields through
// put32 and put_rects; restore_map takes them back through a reader into local lists and hands
// them to the map only once all sizes agree. The bytes carry no field names, so both sides must
// keep the same order and the same widths. The reader remembers a failure, which lets the code
// read a whole record and ask once at the end.
void put32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put_rects(std::vector<std::uint8_t>& bytes, const std::vector<ROGUE::SRect>& rects) {
  // The count goes first and each rectangle takes 16 bytes, the size read_rects expects; two
  // rectangles take 4 + 32 = 36 bytes.
  put32(bytes, static_cast<std::uint32_t>(rects.size()));
  for (const ROGUE::SRect& r : rects) {
    for (const std::int32_t v : {r.x, r.y, r.w, r.h}) put32(bytes, static_cast<std::uint32_t>(v));
  }
}

// Reads little-endian words; a read past the end leaves it failed for good.
class reader {
 public:
  reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  std::int32_t word() {
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + 4 could.
    if (size_ - at_ < 4) {
      failed_ = true;
      // Moving to the end makes each later read fail too, so leftover bytes are not taken for a
      // field.
      at_ = size_;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return static_cast<std::int32_t>(v);
  }
  std::uint8_t byte() {
    if (at_ >= size_) {
      failed_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  // A count of records of `record_bytes` each that the remaining bytes can hold.
  std::optional<std::size_t> count(std::size_t record_bytes) {
    const std::int32_t n = word();
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    // Dividing the remaining bytes avoids an overflowing product and bounds the resize that
    // follows: with 100 bytes left and records of 16, a count above 6 is refused.
    if (failed_ || n < 0 || static_cast<std::size_t>(n) > (size_ - at_) / record_bytes) {
      failed_ = true;
      return std::nullopt;
    }
    return static_cast<std::size_t>(n);
  }
  bool failed() const { return failed_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_, at_ = 0;
  bool failed_ = false;
};

bool read_rects(reader& in, std::vector<ROGUE::SRect>& rects) {
  const std::optional<std::size_t> n = in.count(16);
  if (!n) return false;
  rects.resize(*n);
  // Braces evaluate their items from left to right, so the words land in the order x, y, w, h in
  // which put_rects wrote them.
  for (ROGUE::SRect& r : rects) r = {in.word(), in.word(), in.word(), in.word()};
  return !in.failed();
}

bool read_blocks(reader& in, std::vector<ROGUE::SBlock>& blocks) {
  // The size in memory stands in for the size in the backup, which works while SBlock holds just
  // the 32-bit fields read below. A field added to the struct must also be added to Serialize and
  // to this loop.
  const std::optional<std::size_t> n = in.count(sizeof(ROGUE::SBlock));
  if (!n) return false;
  blocks.resize(*n);
  for (ROGUE::SBlock& b : blocks) {
    b.kind = in.word();
    b.room = in.word();
    b.mark = in.word();
    for (std::int32_t& pass : b.pass) pass = in.word();
    for (ROGUE::SPoint& exit : b.exit) exit = {in.word(), in.word()};
  }
  return !in.failed();
}

bool read_cells(reader& in, std::vector<cell_t>& cells) {
  // The 17 bytes of a cell are three words, one flag byte and the radar word: 12 + 1 + 4.
  const std::optional<std::size_t> n = in.count(backup_cell_bytes);
  if (!n) return false;
  cells.resize(*n);
  for (cell_t& c : cells) {
    c.block = in.word();
    c.kind = in.word();
    c.room = in.word();
    c.flag = in.byte();
    c.radar = static_cast<std::uint32_t>(in.word());
    c.spare[0] = c.spare[1] = 0;
    // These two words are the 8 zero bytes Serialize puts after each cell. They are read and
    // dropped so that the next cell starts at its own first byte.
    in.word();
    in.word();
  }
  return !in.failed();
}

}  // namespace

// Bytes already in the list stay in front, while restore_map expects the version word at the very
// start of what it is given. A cell map of 25 x 20 adds 500 x 25 = 12500 bytes for its cells
// alone.
bool Serialize(const ROGUE::CRogueMap& map, std::vector<std::uint8_t>& bytes) {
  const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  put32(bytes, 1);
  put32(bytes, u(map.W));
  put32(bytes, u(map.H));
  put32(bytes, static_cast<std::uint32_t>(map.blocks.size()));
  for (const ROGUE::SBlock& b : map.blocks) {
    for (const std::int32_t v : {b.kind, b.room, b.mark}) put32(bytes, u(v));
    for (const std::int32_t pass : b.pass) put32(bytes, u(pass));
    for (const ROGUE::SPoint& exit : b.exit) {
      put32(bytes, u(exit.x));
      put32(bytes, u(exit.y));
    }
  }
  put_rects(bytes, map.rooms);
  put32(bytes, u(map.tipW));
  put32(bytes, u(map.tipH));
  put32(bytes, static_cast<std::uint32_t>(map.tips.size()));
  for (const cell_t& c : map.tips) {
    for (const std::int32_t v : {c.block, c.kind, c.room}) put32(bytes, u(v));
    bytes.push_back(c.flag);
    put32(bytes, c.radar);
    bytes.insert(bytes.end(), 8, 0);
  }
  put_rects(bytes, map.tipRooms);
  return true;
}

bool restore_map(floor_t& floor, const std::uint8_t* bytes, std::size_t size) {
  if (floor.mapRef == nullptr) return false;
  ROGUE::CRogueMap& map = *floor.mapRef;
  reader in(bytes, size);
  in.word();  // the version is not looked at
  const std::int32_t W = in.word(), H = in.word();
  std::vector<ROGUE::SBlock> blocks;
  std::vector<ROGUE::SRect> rooms, tip_rooms;
  std::vector<cell_t> cells;
  const bool read = !in.failed() && read_blocks(in, blocks) && read_rects(in, rooms);
  // The two words are read in this order, width then height, and only when the parts before them
  // were complete.
  const std::int32_t tipW = read ? in.word() : 0, tipH = read ? in.word() : 0;
  const bool complete = read && !in.failed() && read_cells(in, cells) && read_rects(in, tip_rooms);
  // The block picture and every cell lookup index with the sizes: they must match the records.
  const bool consistent = complete && W >= 0 && H >= 0 && std::int64_t{W} * H == std::ssize(blocks) &&
                          tipW >= 0 && tipH >= 0 && std::int64_t{tipW} * tipH == std::ssize(cells) &&
                          cells.size() == map.tips.size();
  // So far only local lists were filled, so refusing costs the floor nothing. The sizes are
  // multiplied in 64 bits because 65536 x 65536 does not fit in 32 bits and could pass for 0, the
  // size of an empty list.
  if (!consistent) {
    LogPrintfA("floor backup refused: %s\n", complete ? "its sizes do not match the floor" : "it is cut short");
    return false;
  }
  map.W = W;
  map.H = H;
  map.blocks = std::move(blocks);
  map.rooms = std::move(rooms);
  map.tipW = tipW;
  map.tipH = tipH;
  map.tips = std::move(cells);
  map.tipRooms = std::move(tip_rooms);
  // The map, the floor and the grid globals must agree, since cell_at takes its index from
  // grid_index and its limit from cellCount. The product below fits in 32 bits: it was found equal
  // to the number of cells read.
  grid_width = floor.tipW = tipW;
  grid_height = floor.tipH = tipH;
  grid_cell_count = floor.cellCount = tipW * tipH;
  // Redrawn last, so that the picture is made from the restored radar words.
  map.RedrawOpenMap();
  return true;
}

}  // namespace tovrane::stratum
