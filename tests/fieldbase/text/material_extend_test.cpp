// The material extension text: every key with accepted and refused values, the edge cases of
// sections and lookups, sibling paths and the loader beside a model.
#include "fieldbase/text/material_extend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "device/d3d/texture.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/program_folder.h"

namespace material_extend_test {

using namespace tovrane;

namespace {

// Parses material extension texts with CXFileExtend and checks the records it collects, the error
// lines it writes and how records are looked up, copied and released. The key table wraps each
// body in one section, so a row sees just the record of that section. Further tests cover several
// sections, errors in the middle of a text, odd bytes and a fixture. The last ones join sibling
// paths and load the text that lies beside a model. Captures must start before the parse whose
// output they check.
struct ParsedMaterial {
  bool ok = false;
  CXFileExtend loader;
  std::u16string log;
};

// The text after "@material m" as one section; the log says what failed.
std::unique_ptr<ParsedMaterial> ParseSection(const std::string& body) {
  platform::test::DebugOutputCapture log;
  auto parsed = std::make_unique<ParsedMaterial>();
  const std::string text = "@material m\n" + body;
  parsed->ok = parsed->loader.ParseBuffer(text.data(), text.size());
  parsed->log = log.Text();
  return parsed;
}

// The message part of the one error line.
std::u16string MaterialMessage(const ParsedMaterial& parsed) {
  const std::size_t at = parsed.log.find(u"): ", parsed.log.find(u"line("));
  // An accepted text leaves no "line(" in the log. The first search then gives npos, the second
  // starts there and finds nothing, and the log is returned uncut.
  if (at == std::u16string::npos) return parsed.log;
  // Skips the three characters of "): " and drops the line break at the end, so a row's message
  // must match the rest exactly, including the refused word.
  return parsed.log.substr(at + 3, parsed.log.size() - at - 5);
}

// A row without check expects a refusal. The body leaves out the section header, which
// ParseSection adds.
struct key_case_t {
  std::string name;
  std::string body;
  // Values may be scaled or completed on the way in: "@trans 2.0 51" stores 51 / 255 = 0.2 as
  // min_opacity, and "@trans" alone stores 4.0 and 0.4. "@water 0.1 0" keeps the water flag but
  // not the wave flag, as the second wave is zero.
  std::function<bool(const SMaterialExtendRecord&)> check;  // for an accepted text
  // The refused word is quoted as written, even a number too big to store, such as the twenty
  // nines given to @layer. A missing value is reported as null.
  std::u16string message{};                                 // for a refused one
};

class MaterialKeys : public ::testing::TestWithParam<key_case_t> {};

TEST_P(MaterialKeys, StoreOrRefuse) {
  const key_case_t& c = GetParam();
  const auto parsed = ParseSection(c.body);
  // The record must exist for refused texts too, since a section is added before its keys are
  // read. The assertion ends the test here if the list is empty, which protects the index below.
  ASSERT_EQ(parsed->loader.records.size(), 1u);
  if (c.check) {
    EXPECT_TRUE(parsed->ok) << std::string(parsed->log.begin(), parsed->log.end());
    EXPECT_TRUE(c.check(parsed->loader.records[0]));
  } else {
    // A refused row checks only the result and the message; what the record keeps after an error
    // is covered by RecordsBeforeAnErrorStay.
    EXPECT_FALSE(parsed->ok);
    EXPECT_EQ(MaterialMessage(*parsed), c.message);
  }
}

using R = const SMaterialExtendRecord&;
// Flag expectations are written relative to the default set, so a row shows just what its key
// changes: @poket, @clip and @trans take MATEXT_PLAIN away, while @reflect adds its flag and
// leaves the rest.
constexpr std::uint32_t D = MATEXT_DEFAULT;

// Out-of-range numbers are handled in two ways. @layer accepts 15 and refuses 16 and -1, while
// @zbias clamps to 0 through 16, so 20 and 1e400 both give 16 and -3 gives 0. @anime 3 0.5 makes
// three null frame slots and loads no texture; its count is refused at 2147483648, one above the
// largest 32-bit signed integer. Switches take any nonzero number as on, so @receiver 5 undoes
// @receiver 0. When a key is given twice the later value wins.
INSTANTIATE_TEST_SUITE_P(
    Table, MaterialKeys,
    ::testing::Values(
        key_case_t{"empty_section", "", [](R r) { return r.kind == 2 && r.name == "m" && r.blend == 1 && r.layer == 0 && r.flags == D && r.depth_test == MaterialModeNotGiven; }},
        key_case_t{"blend_sub", "@blend sub", [](R r) { return r.blend == 14; }},
        key_case_t{"blend_copya", "@blend COPYA", [](R r) { return r.blend == 2; }},
        key_case_t{"blend_none", "@blend none", [](R r) { return r.blend == 0; }},
        key_case_t{"blend_then_layer", "@blend @layer 1", nullptr, u"ブレンドの指定が間違ってます。@layer"},
        key_case_t{"blend_at_end", "@blend", nullptr, u"ブレンドの指定が間違ってます。null"},
        key_case_t{"layer_15", "@layer 15", [](R r) { return r.layer == 15; }},
        key_case_t{"layer_16", "@layer 16", nullptr, u"レイヤーの指定が間違ってます。16"},
        key_case_t{"layer_minus_1", "@layer -1", nullptr, u"レイヤーの指定が間違ってます。-1"},
        key_case_t{"layer_huge", "@layer 99999999999999999999", nullptr, u"レイヤーの指定が間違ってます。99999999999999999999"},
        key_case_t{"layer_word", "@layer x", nullptr, u"レイヤーの指定が間違ってます。x"},
        key_case_t{"zenable_usew", "@zenable usew", [](R r) { return r.depth_test == 2; }},
        key_case_t{"zenable_only", "@zenable only", nullptr, u"Ｚバッファチェックの指定が間違ってます。only"},
        key_case_t{"zwrite_only", "@zwrite only", [](R r) { return r.depth_write == 2; }},
        key_case_t{"zwrite_usew", "@zwrite usew", nullptr, u"Ｚバッファ書き込みの指定が間違ってます。usew"},
        key_case_t{"cull_none", "@cull none", [](R r) { return r.cull == 1; }},
        key_case_t{"cull_ccw_cw", "@cull ccw_cw", [](R r) { return r.cull == 13; }},
        key_case_t{"cull_true", "@cull true", nullptr, u"カリングの指定が間違ってます。true"},
        key_case_t{"poket", "@poket", [](R r) { return r.flags == ((D & ~MATEXT_PLAIN) | MATEXT_POKET); }},
        key_case_t{"clip", "@clip", [](R r) { return r.flags == ((D & ~MATEXT_PLAIN) | MATEXT_CLIP); }},
        key_case_t{"trans_alone", "@trans", [](R r) { return r.flags == ((D & ~MATEXT_PLAIN) | MATEXT_TRANS) && r.trans_value == 4.0f && r.min_opacity == 0.4f; }},
        key_case_t{"trans_two", "@trans 2.0 51", [](R r) { return r.trans_value == 2.0f && r.min_opacity == 0.2f && r.trans_mode == 0; }},
        key_case_t{"trans_three", "@trans .5 0 2", [](R r) { return r.trans_value == 0.5f && r.min_opacity == 0.0f && r.trans_mode == 2; }},
        key_case_t{"trans_word", "@trans x", nullptr, u"トランスの指定が間違ってます。x"},
        key_case_t{"trans_fourth_value", "@trans 1 2 3 4", nullptr, u"拡張データの記述が間違ってます。4"},
        key_case_t{"water_alone", "@water", [](R r) { return r.water_wave == 0.06f && r.underwater_wave == 0.02f && (r.flags & (MATEXT_WATER | MATEXT_WATER_WAVE)) == (MATEXT_WATER | MATEXT_WATER_WAVE); }},
        key_case_t{"water_second_zero", "@water 0.1 0", [](R r) { return r.water_wave == 0.1f && r.underwater_wave == 0.0f && (r.flags & MATEXT_WATER) && !(r.flags & MATEXT_WATER_WAVE); }},
        key_case_t{"water_word", "@water y", nullptr, u"水面の指定が間違ってます。y"},
        key_case_t{"reflect", "@reflect", [](R r) { return r.flags == (D | MATEXT_REFLECT); }},
        key_case_t{"reflect_caster_on", "@reflect_caster 1", [](R r) { return r.flags == (D | MATEXT_REFLECTION_ONLY); }},
        key_case_t{"reflect_caster_off", "@reflect_caster 0", [](R r) { return r.flags == (D | MATEXT_NO_REFLECTION); }},
        key_case_t{"reflect_caster_end", "@reflect_caster", nullptr, u"特殊な映り込み対象物の指定が間違ってます。null"},
        key_case_t{"bump", "@bump b.png 7", [](R r) { return r.bump_map_name == u"b.png" && r.bump_value == 7 && (r.flags & MATEXT_BUMP); }},
        key_case_t{"bumpmap_name_only", "@bumpmap \"a b.png\"", [](R r) { return r.bump_map_name == u"a b.png" && r.bump_value == 255; }},
        key_case_t{"bump_keyword_name", "@bump @reflect", nullptr, u"バンプの指定が間違ってます。@reflect"},
        key_case_t{"cubemap", "@cubemap c.dds", [](R r) { return r.cube_map_name == u"c.dds" && (r.flags & MATEXT_CUBEMAP); }},
        key_case_t{"cubemap_end", "@cubemap", nullptr, u"キューブマップの指定が間違ってます。null"},
        key_case_t{"normalmap", "@normalmap n.png 0.05", [](R r) { return r.normal_map_name == u"n.png" && r.parallax_scale == 0.05f && (r.flags & MATEXT_NORMALMAP); }},
        key_case_t{"normalmap_word", "@normalmap n.png q", nullptr, u"法線マップの指定が間違ってます。q"},
        key_case_t{"multi", "@multi l.png 0.5 2", [](R r) { return r.layer2_name == u"l.png" && r.layer2_factors[0] == 0.5f && r.layer2_factors[1] == 2.0f && (r.flags & MATEXT_MULTI); }},
        key_case_t{"multi_end", "@multi", nullptr, u"マルチレイヤ－の指定が間違ってます。null"},
        key_case_t{"scroll", "@scroll 2 1 -2 3", [](R r) { return r.scroll_mode == 2 && r.scroll_values == std::array<float, 3>{1.0f, -2.0f, 3.0f}; }},
        key_case_t{"scroll_3", "@scroll 3", nullptr, u"スクロールの指定が間違ってます。3"},
        key_case_t{"anime", "@anime 3 0.5", [](R r) { return r.anime_frames.size() == 3 && r.anime_frames[0] == nullptr && r.anime_frame_time == 0.5f; }},
        key_case_t{"anime_at_end", "@anime 3", nullptr, u"アニメーションの指定が間違ってます。null"},
        key_case_t{"anime_too_many", "@anime 2147483648 0.5", nullptr, u"アニメーションの指定が間違ってます。2147483648"},
        key_case_t{"anime_negative", "@anime -1 0.5", nullptr, u"アニメーションの指定が間違ってます。-1"},
        key_case_t{"caster_off", "@caster 0", [](R r) { return r.flags == (D & ~MATEXT_CASTER); }},
        key_case_t{"caster_word", "@caster no", nullptr, u"キャスターの指定が間違ってます。no"},
        key_case_t{"receiver_off", "@receiver 0 @receiver 5", [](R r) { return r.flags == D; }},
        key_case_t{"receiver_end", "@receiver", nullptr, u"レシーバーの指定が間違ってます。null"},
        key_case_t{"zbias_20", "@zbias 20", [](R r) { return r.depth_bias == 16.0f; }},
        key_case_t{"zbias_minus_3", "@zbias -3", [](R r) { return r.depth_bias == 0.0f; }},
        key_case_t{"zbias_huge", "@zbias 1e400", [](R r) { return r.depth_bias == 16.0f; }},
        key_case_t{"zbias_word", "@zbias z", nullptr, u"Ｚバイアスの指定が間違ってます。z"},
        key_case_t{"trace", "@trace 1 0 1", [](R r) { return r.flags == (D | MATEXT_TRACE_1 | MATEXT_TRACE_3); }},
        key_case_t{"trace_short", "@trace 1 0", nullptr, u"トレースの指定が間違ってます。null"},
        key_case_t{"effect_only", "@effect_only", [](R r) { return r.flags == (D | MATEXT_EFFECT_ONLY); }},
        key_case_t{"normal_light", "@normal_light", [](R r) { return r.flags == (D | MATEXT_NORMAL_LIGHT); }},
        key_case_t{"fog_disable", "@fog_disable", [](R r) { return r.flags == (D | MATEXT_FOG_DISABLE); }},
        key_case_t{"light_disable", "@light_disable", [](R r) { return r.flags == (D | MATEXT_LIGHT_DISABLE); }},
        key_case_t{"key_given_twice", "@layer 2 @layer 3", [](R r) { return r.layer == 3; }},
        key_case_t{"value_word_as_key", "copy", nullptr, u"拡張データの記述が間違ってます。copy"},
        key_case_t{"field_key", "@fog 1 2 3 4 5", nullptr, u"拡張データの記述が間違ってます。@fog"}),
    [](const auto& info) { return info.param.name; });

TEST(MaterialText, SectionsAndLookups) {
  CXFileExtend loader;
  // Two sections share a name apart from case, and the last one is named like a key. All four must
  // become records of their own, so equal names are not merged.
  const std::string text = "@Material Stone @layer 1\n@texture wall.png\n@material STONE @layer 2\n@material @blend";
  ASSERT_TRUE(loader.ParseBuffer(text.data(), text.size()));
  ASSERT_EQ(loader.records.size(), 4u);
  EXPECT_EQ(loader.records[3].name, "@blend");  // a section's name is taken as it is
  // Kind 2 is a @material section and kind 1 a @texture section. Find ignores case and returns the
  // first match, so the layer is 1 from "Stone" and not 2 from "STONE".
  const SMaterialExtendRecord* const stone = loader.Find(2, "stone");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->layer, 1);
  EXPECT_NE(loader.Find(1, "WALL.PNG"), nullptr);
  // The name exists, but only under the other kind, so both parts of the key must match.
  EXPECT_EQ(loader.Find(1, "stone"), nullptr);
  // The copy must carry the source text along with the records.
  const CXFileExtend copy = loader;
  EXPECT_EQ(copy.records.size(), 4u);
  EXPECT_EQ(copy.text, loader.text);
}

TEST(MaterialText, RecordsBeforeAnErrorStay) {
  platform::test::DebugOutputCapture log;
  CXFileExtend loader;
  // The first section is complete and the second fails at its second key. The first record must
  // stay whole, and the second keeps the depth test read before the error.
  const std::string text = "@material a @layer 3\n@material b @zenable true @layer 40";
  EXPECT_FALSE(loader.ParseBuffer(text.data(), text.size()));
  ASSERT_EQ(loader.records.size(), 2u);
  EXPECT_EQ(loader.records[0].layer, 3);
  EXPECT_EQ(loader.records[1].depth_test, 1);
  EXPECT_EQ(log.Text(), u"CXFileExtend: error: file(*): line(2): レイヤーの指定が間違ってます。40\r\n");
}

TEST(MaterialText, SectionWithoutNameAndTextWithoutSection) {
  const auto no_name = std::make_unique<CXFileExtend>();
  platform::test::DebugOutputCapture log;
  // The length 8 covers the word without its terminator, so the text ends where the name should
  // start. This message carries no refused word at the end.
  EXPECT_FALSE(no_name->ParseBuffer("@texture", 8));
  EXPECT_EQ(log.Text(), u"CXFileExtend: error: file(*): line(1): 名前の指定がありません。\r\n");
  CXFileExtend empty;
  // A text with only a comment is accepted and gives no records; having no section is an error
  // only once a key appears, as in the last check.
  EXPECT_TRUE(empty.ParseBuffer("// nothing\n", 11));
  EXPECT_TRUE(empty.records.empty());
  EXPECT_FALSE(empty.ParseBuffer("@layer 1", 8));
}

TEST(MaterialText, HostileBytesEndWithoutCrash) {
  std::string text = "@material a\n@zbias 1e400 @camera_axis 1e39 0";
  // The explicit length 8 counts two zero bytes and the six characters of @layer; without it the
  // string would end at the first zero. The 1048576 nines follow without a space, so they form one
  // very long word with it.
  text += std::string("\0\0@layer", 8) + std::string(1 << 20, '9');
  CXFileExtend loader;
  EXPECT_FALSE(loader.ParseBuffer(text.data(), text.size()));
  // The section opened before the refused part is still there, as after any other error in these
  // tests.
  EXPECT_EQ(loader.records.size(), 1u);
}

TEST(MaterialText, FixtureReadsWhole) {
  std::ifstream in(ZERIN_TEST_DATA "/fieldbase/model.txt", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  CXFileExtend loader;
  ASSERT_TRUE(loader.ParseBuffer(text.data(), text.size()));
  // The count is asserted first because the lookups below rely on the sections having been read as
  // separate records.
  ASSERT_EQ(loader.records.size(), 3u);
  const SMaterialExtendRecord* const stone = loader.Find(2, "STONE");
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(stone->blend, 9);
  // A name with a space has to be quoted in the text, and the quotes are not part of the stored
  // name.
  EXPECT_EQ(stone->layer2_name, u"moss layer.png");
  EXPECT_EQ(stone->anime_frames.size(), 4u);
  // MATEXT_CASTER belongs to the default flags, so finding it clear shows that the section
  // switched it off.
  EXPECT_EQ(stone->flags & MATEXT_CASTER, 0u);
  const SMaterialExtendRecord* const water = loader.Find(1, "water.png");
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(water->cube_map_name, u"sky.dds");
  EXPECT_NE(loader.Find(2, "Empty"), nullptr);
}

TEST(MaterialRecord, CopiesHoldAndReleaseTheirTextureReferences) {
  // A new texture starts with one reference, which belongs to the test until the Release calls at
  // the end.
  auto* const cube = new D3DTexture();
  auto* const frame = new D3DTexture();
  {
    SMaterialExtendRecord record;
    record.cube_texture = cube;
    record.anime_frames = {frame, nullptr};
    // Assigning a plain pointer to the record does not count, yet the record releases what it
    // holds when it is destroyed. The count is therefore raised by hand, from 1 to 2.
    ++cube->reference_count;  // the record's own
    ++frame->reference_count;
    {
      // Copying adds one reference for the cube map and one for each frame, giving 3, and passes
      // over the null frame. The end of this inner scope must bring the counts back to 2.
      const SMaterialExtendRecord copy = record;
      EXPECT_EQ(cube->reference_count, 3);
      EXPECT_EQ(frame->reference_count, 3);
    }
    EXPECT_EQ(cube->reference_count, 2);
    // Gives up the frame references and empties the list, so the destructor cannot release the
    // same frame a second time.
    record.ReleaseTextureList();
    EXPECT_TRUE(record.anime_frames.empty());
    EXPECT_EQ(frame->reference_count, 1);
  }
  // The record's destructor has dropped its cube reference, and the test's own is the last one
  // left.
  EXPECT_EQ(cube->reference_count, 1);
  cube->Release();
  frame->Release();
}

// The path that gives the folder, the name to place in it and the joined result.
struct sibling_case_t {
  std::string name;
  std::u16string base, file, expected;
};

class SiblingPath : public ::testing::TestWithParam<sibling_case_t> {};

TEST_P(SiblingPath, JoinsBaseFolderWithName) {
  // The capacity passed below must match this size, which also has to hold the terminator.
  char16_t out[512];
  MakeSiblingPath(out, 512, GetParam().base.c_str(), GetParam().file.c_str());
  // The buffer is read up to its terminator, so a failed join must still leave a valid empty
  // string in it.
  EXPECT_EQ(std::u16string(out), GetParam().expected);
}

// The folder is the base up to its last slash or backslash, and the file loses any folder of its
// own: x\bump.dds beside C:\m\tex\a.png becomes C:\m\tex\bump.dds. A base without a folder leaves
// just the file name. A result that does not fit is emptied and not cut short: d/ plus 600
// characters needs more than the 512 available.
INSTANTIATE_TEST_SUITE_P(
    Paths, SiblingPath,
    ::testing::Values(sibling_case_t{"drive_and_folder", u"C:\\m\\tex\\a.png", u"x\\bump.dds", u"C:\\m\\tex\\bump.dds"},
                      sibling_case_t{"slashes", u"data/a.png", u"b", u"data/b"},
                      sibling_case_t{"no_folder", u"a.png", u"dir/b.png", u"b.png"},
                      sibling_case_t{"name_too_long", u"d/a.png", std::u16string(5000, u'n'), u""},
                      sibling_case_t{"result_too_long", u"d/a.png", std::u16string(600, u'n'), u""}),
    [](const auto& info) { return info.param.name; });

class MaterialFile : public test_support::ProgramFolderTest {};

TEST_F(MaterialFile, LoadedBesideTheModelWhenItExists) {
  // The second @layer is out of range on purpose. The loader must still be returned with the
  // record and its layer 4, so an error in the text does not discard what was read before it.
  WriteLoose("model/rock.txt", "@material Rock @layer 4 @layer 99");
  const std::u16string model = ProgramW() + u"model/rock.x";
  const auto loader = load_material_extension(model.c_str());
  ASSERT_NE(loader, nullptr);
  // The extension of the model path is replaced, so rock.x leads to rock.txt in the same folder.
  EXPECT_EQ(loader->path, ProgramW() + u"model/rock.txt");
  ASSERT_EQ(loader->records.size(), 1u);
  EXPECT_EQ(loader->records[0].layer, 4);
  const std::u16string other = ProgramW() + u"model/tree.x";
  // With no text beside the model the result is null, so callers have to test for it before use.
  EXPECT_EQ(load_material_extension(other.c_str()), nullptr);
}

// An empty file differs from a text that holds only a comment: Load returns false here, yet writes
// no error line. A false result alone therefore does not mean that a message was written.
TEST_F(MaterialFile, EmptyFileIsFalseWithoutMessage) {
  WriteLoose("model/empty.txt", "");
  platform::test::DebugOutputCapture log;
  CXFileExtend loader;
  const std::u16string path = ProgramW() + u"model/empty.txt";
  EXPECT_FALSE(loader.Load(path.c_str()));
  EXPECT_EQ(log.Text(), u"");
}

}  // namespace

}  // namespace material_extend_test
