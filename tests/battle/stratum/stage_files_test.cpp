// The stage files of a floor over a program folder of empty marker files and a scene that
// records what it is asked to load: the cell rules, the variant draws, border bands and water,
// and the environment's defaults.
#include "battle/stratum/stage_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"
#include "support/fld_writer.h"
#include "support/program_folder.h"

namespace stage_files_test {

using namespace tovrane::stratum;

namespace {

using test_support::HandMap;

// One accepted `place_model` call. Refused placements leave no entry, so the list shows what the
// scene really took.
struct placed_t {
  std::string file;  // the name after "mesh\map\st\st_", without ".x"
  D3DXVECTOR3 at;
};

// Stands in for the engine's scene. Tests steer it through `settings_load` and `failing`, then
// read back paths and placements in the order the calls came.
class recording_scene : public stage_scene_t {
 public:
  // The path is noted before the outcome is decided, so a failed load still leaves its path. On
  // failure `settings` stays untouched, which means defaults found there afterwards were written
  // by the caller.
  bool load_settings(const char16_t* path) override {
    settings_paths.emplace_back(path);
    if (settings_load) settings.fog = 7;
    return settings_load;
  }
  // The name runs from behind the last "st_" to the next dot: "mesh\map\st\st_05a.x" becomes
  // "05a". Characters are narrowed one by one, which is enough for these ASCII file names.
  bool place_model(const char16_t* path, const D3DXVECTOR3& translation) override {
    const std::u16string wide(path);
    const std::size_t at = wide.rfind(u"st_");
    std::string name;
    for (std::size_t i = at + 3; i < wide.size() && wide[i] != u'.'; ++i) name += static_cast<char>(wide[i]);
    // Refusal comes before recording, so a piece in `failing` is missing from `placed` while its
    // fallback can still appear there.
    if (failing.contains(name)) return false;
    placed.push_back({name, translation});
    return true;
  }
  bool settings_load = true;
  std::set<std::string> failing;
  std::vector<std::u16string> settings_paths;
  std::vector<placed_t> placed;
};

class StageFiles : public test_support::ProgramFolderTest {
 protected:
  // The field table and the field default are process-wide, so both are reset before a test
  // starts; otherwise a record read by an earlier test could change this one's margins.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    tovrane::master_table<fieldinf_t>().reset();
    reset_field_default();
  }
  // The state is reset while the program folder still exists, in the reverse order of `SetUp`.
  void TearDown() override {
    tovrane::master_table<fieldinf_t>().reset();
    reset_field_default();
    ProgramFolderTest::TearDown();
  }
  // The files are empty because their presence alone drives these tests. The folder and prefix
  // match the stage path "st\st" that `Dress` passes.
  void Marker(const std::string& file) const { WriteLoose("mesh/map/st/st_" + file + ".x", ""); }
  // Every piece 01-14 with the letters 'a' .. 'a' + count - 1.
  void Pieces(int count = 1) const {
    // With a count of 2 this writes 28 files, 01a, 01b up to 14a, 14b. The cast to `char` matters:
    // 'a' + v is an int, which cannot be appended as a letter.
    for (int piece = 1; piece <= 14; ++piece) {
      for (int v = 0; v < count; ++v) Marker((piece < 10 ? "0" : "") + std::to_string(piece) + char('a' + v));
    }
  }
  // The returned reference points into `holder_`, so it is good as long as the holder keeps this
  // floor.
  floor_t& Build(const rogue_generator& generator) {
    EXPECT_TRUE(build_stratum(holder_, nullptr, nullptr, generator));
    return *holder_.floor;
  }
  // The seed is taken by value and the copy's address is passed on. Two calls with the same
  // arguments therefore start from the same random state, whatever the first one drew.
  bool Dress(floor_t& floor, std::int32_t mode = 0, xorshift128_t seed = {1, 2, 3, 4}) {
    return stage_files(floor, scene_, &seed, mode, "st\\st");
  }
  // What was placed at the cell, in order.
  std::vector<std::string> At(const floor_t& floor, std::int32_t x, std::int32_t y) const {
    // Cells are 5 units wide and the floor is centred on the origin. On a 5 x 5 floor, cell (2, 2)
    // gives x = (2 - 2.5) * 5 = -2.5 and z = (2 - 1.5) * -5 = -2.5.
    const float wx = (static_cast<float>(x) - static_cast<float>(floor.tipW) * 0.5f) * 5.0f;
    const float wz = (static_cast<float>(y) - (static_cast<float>(floor.tipH) * 0.5f - 1.0f)) * -5.0f;
    std::vector<std::string> files;
    for (const placed_t& p : scene_.placed) {
      // Exact comparison works because the coordinates are small multiples of 2.5, which floats
      // hold exactly. The height test leaves out models placed at another level.
      if (p.at.x == wx && p.at.z == wz && p.at.y == -0.05f) files.push_back(p.file);
    }
    return files;
  }
  // The letters of one piece in placing order.
  std::string Letters(const std::string& piece) const {
    // The prefix must stand at the start and the name must have three characters, so "05" collects
    // "05a" but neither "bg05a" nor "water01a".
    std::string letters;
    for (const placed_t& p : scene_.placed) {
      if (p.file.rfind(piece, 0) == 0 && p.file.size() == 3) letters += p.file[2];
    }
    return letters;
  }

  // Declared first, so it is destroyed last, after the floor holder and the scene.
  test_support::GridGlobalsGuard guard_;
  floor_holder_t holder_;
  recording_scene scene_;
};

// The tested cell is the middle of `rows`. `background_shapes` has an effect only together with
// `background_walls`, because the test writes the shape files inside that branch.
struct rule_case {
  const char* name;
  const char* rows[3];  // the 3 x 3 around the cell; '#' wall, '1' room, '.' passage, ':' passage off the floor
  bool background_walls, background_shapes;
  const char* expected;
};
class CellRule : public StageFiles, public ::testing::WithParamInterface<rule_case> {};

TEST_P(CellRule, PicksThePieceOfItsNeighbourhood) {
  const rule_case& c = GetParam();
  Pieces();
  if (c.background_walls) {
    // This one file is what separates the passage rules from the plain wall table; the shapes bg01
    // to bg04 come on top of it when asked for.
    Marker("bg05a");
    for (const char* bg : {"bg01a", "bg01b", "bg01c", "bg02a", "bg02b", "bg02c", "bg03a", "bg03b", "bg03c", "bg03d",
                           "bg04a", "bg04b", "bg04c", "bg04d"}) {
      if (c.background_shapes) Marker(bg);
    }
  }
  // A ring of walls around the 3 x 3 makes a 5 x 5 floor whose middle is cell (2, 2), so the
  // neighbourhood never touches the floor's edge.
  std::vector<std::string> rows{"#####"};
  for (const char* row : c.rows) rows.push_back(std::string("#") + row + "#");
  rows.push_back("#####");
  floor_t& floor = Build(HandMap(rows, {{}}));
  EXPECT_TRUE(Dress(floor));
  // Comparing whole lists also fails when a second model lands on the cell, not just when the
  // piece is wrong.
  EXPECT_EQ(At(floor, 2, 2), std::vector<std::string>{c.expected});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WallTable, CellRule, ::testing::Values(
    rule_case{"OnlyN", {"#1#", "###", "###"}, false, false, "08a"},
    rule_case{"OnlyE", {"###", "##1", "###"}, false, false, "04a"},
    rule_case{"OnlyS", {"###", "###", "#1#"}, false, false, "02a"},
    rule_case{"OnlyW", {"###", "1##", "###"}, false, false, "06a"},
    rule_case{"NE", {"#1#", "##1", "###"}, false, false, "12a"},
    rule_case{"ES", {"###", "##1", "#1#"}, false, false, "10a"},
    rule_case{"SW", {"###", "1##", "#1#"}, false, false, "11a"},
    rule_case{"WN", {"#1#", "1##", "###"}, false, false, "13a"},
    rule_case{"NS", {"#1#", "###", "#1#"}, false, false, "14a"},
    rule_case{"EW", {"###", "1#1", "###"}, false, false, "14a"},
    rule_case{"Three", {"#1#", "1#1", "###"}, false, false, "14a"},
    rule_case{"Four", {"#1#", "1#1", "#1#"}, false, false, "14a"},
    rule_case{"SEFirst", {"1#1", "###", "1#1"}, false, false, "01a"},
    rule_case{"SWNext", {"1#1", "###", "1##"}, false, false, "03a"},
    rule_case{"NENext", {"1#1", "###", "###"}, false, false, "07a"},
    rule_case{"NWLast", {"1##", "###", "###"}, false, false, "09a"},
    rule_case{"NoneOfEight", {"###", "###", "###"}, false, false, "14a"},
    rule_case{"PassageWithoutBackgroundWalls", {"###", "1##", "1.#"}, false, false, "11a"}),
    [](const auto& info) { return std::string(info.param.name); });
// With background walls, a passage next to a wall no longer counts like a room side. Room to the
// west and passage to the south gives 06a, as for a lone west side, where the wall table gives 11a
// for the same rows.
INSTANTIATE_TEST_SUITE_P(PassageSide, CellRule, ::testing::Values(
    rule_case{"WestBySouth", {"###", "1##", "1.#"}, true, false, "06a"},
    rule_case{"WestByNorth", {"1.#", "1##", "###"}, true, false, "06a"},
    rule_case{"EastBySouth", {"###", "##1", "#.1"}, true, false, "04a"},
    rule_case{"EastByNorth", {"#.1", "##1", "###"}, true, false, "04a"},
    rule_case{"NorthByEast", {"#11", "##.", "###"}, true, false, "08a"},
    rule_case{"NorthByWest", {"11#", ".##", "###"}, true, false, "08a"},
    rule_case{"SouthByEast", {"###", "##.", "#11"}, true, false, "02a"},
    rule_case{"SouthByWest", {"###", ".##", "11#"}, true, false, "02a"},
    rule_case{"OtherwiseFullWall", {"###", "##:", "###"}, true, false, "14a"}),
    [](const auto& info) { return std::string(info.param.name); });
// The middle cell is a passage here, except in the last case. Straight pieces take 'a' when both
// or neither of their two ends are passages, 'b' for only south or east, 'c' for only north or
// west. One open side, or missing shapes, falls back to bg05a.
INSTANTIATE_TEST_SUITE_P(Background, CellRule, ::testing::Values(
    rule_case{"AllFour", {"#1#", "1.1", "#1#"}, true, true, "bg05a"},
    rule_case{"AllButW", {"#1#", "#.1", "#1#"}, true, true, "bg04b"},
    rule_case{"AllButS", {"#1#", "1.1", "###"}, true, true, "bg04d"},
    rule_case{"AllButE", {"#1#", "1.#", "#1#"}, true, true, "bg04a"},
    rule_case{"AllButN", {"###", "1.1", "#1#"}, true, true, "bg04c"},
    rule_case{"NE", {"#1#", "#.1", "###"}, true, true, "bg03c"},
    rule_case{"NW", {"#1#", "1.#", "###"}, true, true, "bg03d"},
    rule_case{"ES", {"###", "#.1", "#1#"}, true, true, "bg03a"},
    rule_case{"SW", {"###", "1.#", "#1#"}, true, true, "bg03b"},
    rule_case{"NSNeitherPassage", {"#1#", "#.#", "#1#"}, true, true, "bg02a"},
    rule_case{"NSBothPassages", {"#.#", "#.#", "#.#"}, true, true, "bg02a"},
    rule_case{"NSOnlySPassage", {"#1#", "#.#", "#.#"}, true, true, "bg02b"},
    rule_case{"NSOnlyNPassage", {"#.#", "#.#", "#1#"}, true, true, "bg02c"},
    rule_case{"EWNeitherPassage", {"###", "1.1", "###"}, true, true, "bg01a"},
    rule_case{"EWOnlyEPassage", {"###", "1..", "###"}, true, true, "bg01b"},
    rule_case{"EWOnlyWPassage", {"###", "..1", "###"}, true, true, "bg01c"},
    rule_case{"OneSide", {"#1#", "#.#", "###"}, true, true, "bg05a"},
    rule_case{"NoShapes", {"#1#", "#.1", "#1#"}, true, false, "bg05a"},
    rule_case{"RoomCellTakesTheFloor", {"#1#", "#1.", "#1#"}, true, true, "05a"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(StageFiles, AFailedBackgroundPieceFallsBackToThePlainOne) {
  Pieces();
  for (const char* bg : {"bg05a", "bg01a", "bg03c"}) Marker(bg);
  floor_t& floor = Build(HandMap({"#####", "##1##", "##.1#", "#####", "#####"}, {{}}));
  // The passage at (2, 2) has open sides north and east, so bg03c is its shape. Refusing it forces
  // the fallback, yet the result still reports the failure.
  scene_.failing = {"bg03c"};
  EXPECT_FALSE(Dress(floor));
  EXPECT_EQ(At(floor, 2, 2), std::vector<std::string>{"bg05a"});
  scene_.failing = {"bg03c", "bg05a"};
  // The scene's record grows across calls, so it is emptied before the second dressing is judged.
  scene_.placed.clear();
  EXPECT_FALSE(Dress(floor));
  EXPECT_TRUE(At(floor, 2, 2).empty());
}

TEST_F(StageFiles, VariantCountsRunFromAToTheFirstMissingLetter) {
  Pieces();
  // Together with the "05a" from `Pieces` this makes the full alphabet of 26 variants.
  for (char v = 'b'; v <= 'z'; ++v) Marker(std::string("05") + v);
  std::vector<std::string> rows(22, std::string(22, '1'));
  rows.front() = rows.back() = std::string(22, '#');
  for (std::string& row : rows) row.front() = row.back() = '#';
  floor_t& floor = Build(HandMap(rows, {{}}));
  EXPECT_TRUE(Dress(floor));
  const std::string letters = Letters("05");
  EXPECT_EQ(letters.size(), 400u);
  // The 20 x 20 inner cells give 400 draws, about 15 for each letter, so a letter that never shows
  // up would point to a wrong count.
  EXPECT_EQ(std::set<char>(letters.begin(), letters.end()).size(), 26u);
  EXPECT_EQ(*std::max_element(letters.begin(), letters.end()), 'z');
  // The first letter drawn belongs to cell (1, 1), which pins down where the walk over the floor
  // begins.
  EXPECT_EQ(At(floor, 1, 1), std::vector<std::string>{"05" + std::string(1, letters[0])});
}

// A 32 x 32 floor of room cells: 900 placements of piece 05.
rogue_generator OpenFloor() {
  // The outer ring is wall, leaving 30 x 30 = 900 room cells.
  std::vector<std::string> rows(32, std::string(32, '1'));
  rows.front() = rows.back() = std::string(32, '#');
  for (std::string& row : rows) row.front() = row.back() = '#';
  return HandMap(rows, {{}});
}

TEST_F(StageFiles, AGapInTheLettersEndsTheCount) {
  Pieces();
  Marker("05c");  // 'a' and 'c' without 'b': one variant
  floor_t& floor = Build(OpenFloor());
  EXPECT_TRUE(Dress(floor, 2));
  EXPECT_EQ(Letters("05"), std::string(900, 'a'));
}

// The share of neighbouring pairs with equal letters: "aab" has one such pair out of two, 0.5. It
// divides by the number of pairs, so it takes at least two letters.
double RepeatShare(const std::string& letters) {
  int repeats = 0;
  for (std::size_t i = 1; i < letters.size(); ++i) repeats += letters[i] == letters[i - 1];
  return static_cast<double>(repeats) / static_cast<double>(letters.size() - 1);
}

TEST_F(StageFiles, ModeOneRarelyRepeatsALetterAndModeZeroOften) {
  // Two variants make a plain draw repeat about half the time, which puts the two modes far apart:
  // about 0.06 against 0.5.
  Pieces(2);
  floor_t& floor = Build(OpenFloor());
  EXPECT_TRUE(Dress(floor, 1));
  const double mode1 = RepeatShare(Letters("05"));
  scene_.placed.clear();
  EXPECT_TRUE(Dress(floor, 0));
  const double mode0 = RepeatShare(Letters("05"));
  EXPECT_LT(mode1, 0.12);  // four equal draws in a row: 1/16
  EXPECT_GT(mode1, 0.02);
  EXPECT_GT(mode0, 0.4);
}

TEST_F(StageFiles, ModeTwoPicksTheFirstLetterAboutHalfTheTime) {
  Pieces(3);
  floor_t& floor = Build(OpenFloor());
  // Over 900 draws the tolerance of 0.06 is 54 cells, so 'a' may appear between 396 and 504 times.
  // The fixed seed makes the outcome the same on each run.
  EXPECT_TRUE(Dress(floor, 2, {9, 8, 7, 6}));
  const std::string letters = Letters("05");
  const auto share = [&](char c) { return static_cast<double>(std::count(letters.begin(), letters.end(), c)) / 900.0; };
  EXPECT_NEAR(share('a'), 0.5, 0.06);
  EXPECT_NEAR(share('b'), 0.25, 0.06);
  EXPECT_NEAR(share('c'), 0.25, 0.06);
}

TEST_F(StageFiles, OneSeedGivesTheSameCallsAndLeavesTheGlobalStateAlone) {
  Pieces(3);
  Marker("water01a");
  floor_t& floor = Build(OpenFloor());
  // Recognisable values are put into the global generator; a draw from it instead of from the
  // passed seed would change them.
  global_xorshift128() = {5, 6, 7, 8};
  EXPECT_TRUE(Dress(floor, 1));
  const std::vector<placed_t> first = scene_.placed;
  scene_.placed.clear();
  EXPECT_TRUE(Dress(floor, 1));
  // An assertion rather than an expectation, because the loop below indexes both lists with the
  // length of the first.
  ASSERT_EQ(scene_.placed.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(scene_.placed[i].file, first[i].file);
  const xorshift128_t state = global_xorshift128();
  EXPECT_EQ(state.x, 5u);
  EXPECT_EQ(state.w, 8u);
}

// Water and background files alone are not enough to dress a floor. The return value still follows
// the environment: true when the settings load, false when they do not.
TEST_F(StageFiles, WithoutPieceFilesNothingIsPlaced) {
  Marker("water01a");
  Marker("bg05a");
  floor_t& floor = Build(OpenFloor());
  EXPECT_TRUE(Dress(floor));
  EXPECT_TRUE(scene_.placed.empty());
  scene_.settings_load = false;
  EXPECT_FALSE(Dress(floor));
  EXPECT_TRUE(scene_.placed.empty());
}

TEST_F(StageFiles, AMissingEnvironmentGivesTheDefaultsWithThreeValues) {
  Pieces();
  floor_t& floor = Build(OpenFloor());
  // A value that differs from both the default 0 and the scene's loaded 7 shows that the failed
  // load really overwrote the settings.
  scene_.settings.fog = 3;
  scene_.settings_load = false;
  EXPECT_FALSE(Dress(floor));
  EXPECT_EQ(scene_.settings.fog, 0);
  EXPECT_FLOAT_EQ(scene_.settings.camera.angle, 0.6981317f);
  EXPECT_FLOAT_EQ(scene_.settings.camera.zoom, 70.0f);
  EXPECT_FLOAT_EQ(scene_.settings.perspective.fov, 0.4363323f);
  EXPECT_FALSE(scene_.placed.empty()) << "the rest still runs";
  ASSERT_EQ(scene_.settings_paths.size(), 1u);
  EXPECT_NE(scene_.settings_paths[0].find(u"st_env.txt"), std::u16string::npos);
}

// The four numbers are the cells added beyond the floor on each side for the given field flags.
struct margin_case {
  const char* name;
  std::int32_t flags;
  std::int32_t left, top, right, bottom;
};
class BorderBands : public StageFiles, public ::testing::WithParamInterface<margin_case> {};

TEST_P(BorderBands, CountsFollowTheMargins) {
  const margin_case& c = GetParam();
  test_support::FldRecord field(44);
  // One 44-byte record: the id at 0, the stage key from 4, a double at 20 and the flags at 40. The
  // key is in capitals while `Dress` passes "st\st", so the lookup has to match regardless of
  // case.
  field.Set(0, std::int32_t{1}).Set(20, 1.0).Set(40, c.flags);
  const char* key = "ST\\ST";
  for (std::size_t i = 0; key[i]; ++i) field.Set(4 + i, key[i]);
  WriteLoose("data/btField.dat", test_support::Fld1(44, {field}).Bytes());
  Pieces();
  Marker("water01a");
  floor_t& floor = Build(OpenFloor());  // 32 x 32: 900 inner cells
  EXPECT_TRUE(Dress(floor));
  // For the cases with flags set, this proves the written record was found; the counts below would
  // otherwise test the defaults.
  EXPECT_EQ(floor.field.flags(), c.flags);
  const std::int32_t w = 32, h = 32;
  // For margins 6, 5, 6, 2 the top and bottom bands hold (30 + 12) * 7 = 294 models and the side
  // bands 12 * (28 + 7) = 420, together 714.
  const std::int32_t border = (w - 2 + c.left + c.right) * (c.top + c.bottom) + (c.left + c.right) * (h - 4 + c.top + c.bottom);
  // One water model covers 6 x 6 cells and a started tile counts in full. For the plain margins
  // that is ceil(44 / 6) * ceil(39 / 6) = 8 * 7 = 56.
  const std::int32_t water = static_cast<std::int32_t>(std::ceil((w + c.left + c.right) / 6.0) *
                                                        std::ceil((h + c.top + c.bottom) / 6.0));
  std::int32_t walls = 0, waters = 0;
  for (const placed_t& p : scene_.placed) {
    // The inner cells are all rooms, so a "14a" can come only from the border bands.
    walls += p.file == "14a";
    waters += p.file == "water01a";
  }
  EXPECT_EQ(walls, border);
  EXPECT_EQ(waters, water);
  // The sum leaves no room for other models: 900 + 714 + 56 = 1670 in the plain case.
  EXPECT_EQ(scene_.placed.size(), static_cast<std::size_t>(900 + border + water));
  // The outer ring's corner gets two models (top band and left band).
  EXPECT_EQ(At(floor, 0, 0), (std::vector<std::string>{"14a", "14a"}));
}
// "Flag10" carries 0x04 as well. Compared with "Flag04", the added 0x10 widens each side by one
// cell.
INSTANTIATE_TEST_SUITE_P(Cases, BorderBands,
                         ::testing::Values(margin_case{"Plain", 0, 6, 5, 6, 2}, margin_case{"Flag10", 0x14, 7, 8, 7, 2},
                                           margin_case{"Flag04", 0x04, 6, 7, 6, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StagePath, SplitsAtTheLastSeparator) {
  const stage_path_t a = split_stage_path("cave\\deep\\stage1");
  EXPECT_EQ(a.folder, "cave\\deep");
  EXPECT_EQ(a.name, "stage1");
  EXPECT_EQ(a.key, "cave\\deep\\stage1");
  // Without a separator the whole path serves as both folder and name.
  const stage_path_t b = split_stage_path("stage1");
  EXPECT_EQ(b.folder, "stage1");
  EXPECT_EQ(b.name, "stage1");
  // A folder of 300 characters is cut to 260.
  EXPECT_EQ(split_stage_path(std::string(300, 'f') + "\\n").folder.size(), 260u);
}

}  // namespace

}  // namespace stage_files_test
