// range_dump: prints what the range table makes of one range, for range authors.
//   range_dump ID SIZE [--file FILE] [--floor X,Y,Z,W --at X,Y [--key K] [--facing F] [--mode M]]
// Prints the entry that a unit of SIZE gets for the range ID (the size fallback and the
// active-valet rule apply; no passives), then its offsets for facings 0-8 in modes 0 and 1. The
// table is data\btRange.dat beside the program, as the game reads it, or FILE. With --floor the
// floor of that seed (and room key K, default 1) is built as the game builds it and the range
// cells of a unit of SIZE standing at --at are drawn on it for facing F and mode M (default 0):
// '@' the unit, '*' a range cell, '#' a wall, ' ' off the floor, '.' a passage, a room's index
// (its last digit) for a room cell. Exit codes: 0 printed, 1 the floor could not be built, 2 bad
// arguments.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/range_offsets.h"
#include "battle/logic/range/range_table.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_generator.h"
#include "tlib/sys/random.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "number_arguments.h"

namespace {

using namespace tovrane::battle::logic;

struct arguments {
  std::int32_t id = 0, size = 1;
  std::string file;
  std::optional<xorshift128_t> seed;
  std::optional<tovrane::horizontal_t<int>> at;
  std::int32_t key = 1, facing = 0, mode = 0;
};

using number_arguments::parse_list;
using number_arguments::parse_number;

bool parse_option(std::string_view option, std::string_view value, arguments& args) {
  if (option == "--file") return !(args.file = value).empty();
  if (option == "--key") return parse_number(value, args.key);
  if (option == "--facing") return parse_number(value, args.facing);
  if (option == "--mode") return parse_number(value, args.mode);
  if (option == "--floor") {
    std::vector<std::uint32_t> words;
    if (!parse_list(value, words, 4)) return false;
    args.seed = xorshift128_t{words[0], words[1], words[2], words[3]};
    return true;
  }
  if (option == "--at") {
    std::vector<std::int32_t> cell;
    if (!parse_list(value, cell, 2)) return false;
    args.at = tovrane::horizontal_t<int>{cell[0], cell[1]};
    return true;
  }
  std::fprintf(stderr, "range_dump: unknown argument \"%.*s\"\n", static_cast<int>(option.size()), option.data());
  return false;
}

constexpr const char* usage =
    "usage: range_dump ID SIZE [--file FILE] [--floor X,Y,Z,W --at X,Y [--key K] [--facing F] [--mode M]]\n";

bool parse_arguments(int argc, char** argv, arguments& args) {
  if (argc < 3 || !parse_number(std::string_view(argv[1]), args.id) || !parse_number(std::string_view(argv[2]), args.size)) {
    return false;
  }
  for (int i = 3; i < argc; i += 2) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "range_dump: %s needs a value\n", argv[i]);
      return false;
    }
    if (!parse_option(argv[i], argv[i + 1], args)) {
      std::fprintf(stderr, "range_dump: bad value \"%s\" for %s\n", argv[i + 1], argv[i]);
      return false;
    }
  }
  if (args.seed.has_value() != args.at.has_value()) {
    std::fprintf(stderr, "range_dump: --floor and --at go together\n");
    return false;
  }
  return true;
}

bool use_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  test::use_range_table(read_range_table(bytes));
  return true;
}

std::string offsets_text(const offset_list& offsets) {
  std::string text;
  for (const range_offset& o : offsets) text += " (" + std::to_string(o.x) + "," + std::to_string(o.y) + ")";
  return offsets.empty() ? " none" : text;
}

void print_offsets(const arguments& args) {
  const rangeinf_t* entry = find_range(args.id, args.size);
  if (entry == nullptr) {
    std::printf("range %d size %d: no entry\n", args.id, args.size);
    return;
  }
  std::printf("range %d size %d: entry %d size %d flags 0x%X\n", args.id, args.size, entry->range_id, entry->size,
              entry->flags);
  for (std::int32_t mode = 0; mode < 2; ++mode) {
    for (std::int32_t facing = 0; facing <= 8; ++facing) {
      const offset_list offsets = find_range_offsets(args.id, args.size, mode, facing);
      std::printf("mode %d facing %d:%s\n", mode, facing, offsets_text(offsets).c_str());
    }
  }
}

char map_mark(const tovrane::stratum::cell_t& cell) {
  if (cell.kind == tovrane::stratum::cell_wall) return '#';
  if (cell.flag == 0) return ' ';
  if (cell.room > 0) return static_cast<char>('0' + (cell.room - 1) % 10);
  return '.';
}

bool print_floor(const arguments& args) {
  tovrane::stratum::floor_holder_t holder;
  xorshift128_t seed = *args.seed;
  if (!tovrane::stratum::make_rogue_generator(holder, &seed, nullptr, nullptr, 0, args.key, nullptr)) return false;
  const tovrane::stratum::floor_t& floor = *holder.floor;
  const tovrane::h_rect_t<int> unit = {args.at->x, args.at->y, args.at->x + args.size, args.at->y + args.size};
  const range_cell_list cells =
      range_cells_on_floor(find_range_offsets(args.id, args.size, args.mode, args.facing),
                           find_range(args.id, args.size), &floor, unit, std::nullopt, 0);
  std::printf("cells of facing %d mode %d at (%d,%d) on floor key %d seed %u,%u,%u,%u: %zu\n", args.facing, args.mode,
              args.at->x, args.at->y, args.key, args.seed->x, args.seed->y, args.seed->z, args.seed->w, cells.size());
  std::vector<std::string> rows(static_cast<std::size_t>(floor.tipH));
  for (std::int32_t y = 0; y < floor.tipH; ++y) {
    for (std::int32_t x = 0; x < floor.tipW; ++x) rows[static_cast<std::size_t>(y)] += map_mark(tovrane::stratum::cell_at(floor, {x, y}));
  }
  const auto mark = [&rows, &floor](std::int32_t x, std::int32_t y, char c) {
    if (x >= 0 && y >= 0 && x < floor.tipW && y < floor.tipH) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
  };
  for (const tovrane::horizontal_t<int>& cell : cells) mark(cell.x, cell.y, '*');
  for (std::int32_t y = unit.top; y < unit.bottom; ++y) {
    for (std::int32_t x = unit.left; x < unit.right; ++x) mark(x, y, '@');
  }
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  arguments args;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::printf("%s", usage);
    return 0;
  }
  if (!parse_arguments(argc, argv, args)) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  SetLogSwitch(0);  // nothing goes to a log
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  if (!args.file.empty() && !use_file(args.file)) {
    std::fprintf(stderr, "range_dump: cannot read \"%s\"\n", args.file.c_str());
    return 2;
  }
  print_offsets(args);
  if (args.seed && !print_floor(args)) {
    std::fprintf(stderr, "rouge map error.\n");
    return 1;
  }
  return 0;
}
