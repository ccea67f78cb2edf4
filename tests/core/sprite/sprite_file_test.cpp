// Sprite files read back: a file of every magic made by the packer's writer with its fields, the
// sprite-data cache and its sharing, and every refused file (limits, out-of-file offsets, a file
// cut short at any byte) leaving nothing loaded behind.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/sprite/sprite.h"
#include "core/sprite/sprite_fixture.h"
#include "tlib/files/stored_fields.h"

namespace {

using sprite_pack::PackPoint;
using tovrane::ISprite;
using tovrane::SpriteData;

// Feeds sprite files to ISprite::create and checks either the SpriteData it builds or the null it
// returns. A test writes the pictures and a file, usually described by a sprite_pack::SpriteFile,
// then creates a sprite by the file's name; the refusal tests damage the bytes before writing
// them. Data is shared by name while a sprite lives, so a test that rewrites a file under the same
// name first deletes the sprite made from it. Sprites must also be gone before TearDown, which
// checks that no sprite, cache entry or texture is left.
constexpr std::uint16_t P = tovrane::kSpritePattern, E = tovrane::kSpritePatternEnd;

// Frees the sprite at the end of a test.
struct Held {
  // May be null when the file was refused: deleting null does nothing, but operator-> needs a
  // sprite, so tests assert on this pointer first. The destructor also runs when an assertion
  // returns early. Keep one Held per sprite, since a copy would delete the same pointer again.
  ISprite* sprite;
  ~Held() { delete sprite; }
  ISprite* operator->() const { return sprite; }
};

TEST_F(SpriteTest, Generation2WithTwoTexturesReadsBack) {
  Picture("a.png");
  Picture("b.png");
  sprite_pack::SpriteFile s;
  s.magic = "SPA2";
  s.textures = {{"a.png", 1}, {"b.png", 2}};
  // The fields are texture, cell, left, top, width, height and the two offsets. The file stores a
  // size and SpritePart an edge: the second part starts at (1, 0) and is 1 x 2, so its source
  // rectangle ends at right 2 and bottom 2.
  s.parts = {{0, 3, 0, 1, 2, 1, -4, -5}, {1, 7, 1, 0, 1, 2, 6, 7}};
  s.animations = {{"walk", "s50p3,7-9"}};
  Write("gen2", s);
  const Held sprite{ISprite::create(u"gen2", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const SpriteData& data = *sprite->data;
  EXPECT_EQ(data.name, u"gen2");
  EXPECT_EQ(data.texture_count, 2);
  EXPECT_EQ(data.part_count, 2);
  EXPECT_EQ(data.anchor_count, 0);
  EXPECT_EQ(data.animation_count, 1);
  EXPECT_EQ(data.is_3d, 0u);
  EXPECT_EQ(data.anchors, nullptr);
  ASSERT_NE(data.textures[0], nullptr);
  ASSERT_NE(data.textures[1], nullptr);
  // Slots past texture_count stay null.
  EXPECT_EQ(data.textures[2], nullptr);
  EXPECT_EQ(data.texture_modes[0], 1);
  EXPECT_EQ(data.texture_modes[1], 2);
  EXPECT_EQ(data.textures[1]->image_width, 2u);
  const tovrane::SpritePart& part = data.parts[1];
  EXPECT_EQ(part.cell, 7);
  EXPECT_EQ(part.texture, 1);
  EXPECT_EQ(part.offset_x, 6);
  EXPECT_EQ(part.offset_y, 7);
  EXPECT_EQ(part.source.left, 1);
  EXPECT_EQ(part.source.top, 0);
  EXPECT_EQ(part.source.right, 2);
  EXPECT_EQ(part.source.bottom, 2);
  // This generation carries no transforms, so a part must come out with scale 1 and rotation 0.
  EXPECT_EQ(part.scale[0], 1.0f);
  EXPECT_EQ(part.rotation[2], 0.0f);
  ASSERT_EQ(data.animations.size(), 1u);
  EXPECT_STREQ(data.animations[0].name, "walk");
  // The range 7-9 is expanded into single cells, so the pattern between P and E holds 3, 7, 8 and
  // 9: four frames of 50 ms, 200 ms in total.
  EXPECT_EQ(Commands(data.animations[0]),
            (std::vector<std::uint16_t>{tovrane::kSpriteFrameTime, 50, P, 3, 7, 8, 9, E}));
  EXPECT_EQ(data.animations[0].frame_count, 4u);
  EXPECT_EQ(data.animations[0].total_ms, 200u);
  EXPECT_EQ(sprite->sound_count, 0);
}

TEST_F(SpriteTest, Generation3AnchorsEndAtTheMissingPoint) {
  Picture("a.png");
  sprite_pack::SpriteFile s = Animated("SPA3", {{"a", "p1"}});
  // One list for each cell number from 0, of no, one and two points, so a reader that misses the
  // end of a list gives a wrong count.
  s.anchors = {{}, {PackPoint(-3, 4)}, {PackPoint(1, 2), PackPoint(5, -6)}};
  Write("gen3", s);
  const Held sprite{ISprite::create(u"gen3", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const SpriteData& data = *sprite->data;
  ASSERT_EQ(data.anchor_count, 3);
  EXPECT_EQ(data.anchors[0].count, 0);
  EXPECT_EQ(data.anchors[1].count, 1);
  EXPECT_EQ(data.anchors[1].points[0], PackPoint(-3, 4));
  EXPECT_EQ(data.anchors[2].count, 2);
  EXPECT_EQ(data.anchors[2].points[1], PackPoint(5, -6));
  // A point packs x into the low 16 bits and y into the high 16; the cast brings back the sign of
  // y.
  EXPECT_EQ(static_cast<std::int16_t>(data.anchors[2].points[1] >> 16), -6);
  // The cell number itself is the index: cell 1 has one point, while list 0 is empty, so an index
  // off by one would show here.
  sprite->cell = 1;
  ASSERT_NE(sprite->shown_anchors(), nullptr);
  EXPECT_EQ(sprite->shown_anchors()->count, 1);
  // Three lists cover cells 0 to 2; cell 3 is the first one past them and gets null, not an empty
  // list.
  sprite->cell = 3;
  EXPECT_EQ(sprite->shown_anchors(), nullptr);
}

TEST_F(SpriteTest, Generation4CountedAnchorListsKeepANullEmptyList) {
  Picture("a.png");
  sprite_pack::SpriteFile s = Animated("SPX4", {{"a", "p1"}});
  s.anchors = {{}, {PackPoint(1, 1), PackPoint(2, 2), PackPoint(3, 3)}, {PackPoint(-1, -1)}};
  Write("gen4", s);
  const Held sprite{ISprite::create(u"gen4", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const SpriteData& data = *sprite->data;
  EXPECT_EQ(data.is_3d, 1u);
  ASSERT_EQ(data.anchor_count, 3);
  EXPECT_EQ(data.anchors[0].count, 0);
  // An empty counted list has no storage, so code that walks the points must go by the count and
  // not by the pointer.
  EXPECT_EQ(data.anchors[0].points, nullptr);
  ASSERT_EQ(data.anchors[1].count, 3);
  EXPECT_EQ(data.anchors[1].points[2], PackPoint(3, 3));
  ASSERT_EQ(data.anchors[2].count, 1);
  EXPECT_EQ(data.anchors[2].points[0], PackPoint(-1, -1));
  // Animated numbers its parts by cell from 1, so index 8 is cell 9. Anchor lists of the wrong
  // length would shift the parts read after them.
  EXPECT_EQ(data.parts[8].cell, 9);  // the parts follow the anchor lists
}

TEST_F(SpriteTest, Generation5TransformAppliesOnlyWithinItsCell) {
  Picture("a.png");
  sprite_pack::SpriteFile s = Animated("SPA5", {{"a", "p1"}});
  // The insertion gives the cells 1, 2, 2, 3 and so on at indexes 0, 1, 2 and 3.
  s.parts.insert(s.parts.begin() + 2, {0, 2, 1, 1, 1, 1, 0, 0});  // cell 2 has two parts: 1 and 2
  s.anchors = {{PackPoint(7, 8)}};
  // A transform names a cell and a part counted from 0 within that cell: {2, 1} is index 2 of the
  // whole table. {1, 1} would land on index 1, the first part of cell 2, if the reader did not
  // stop at the end of cell 1.
  s.transforms = {{2, 1, {0.5f, 0.25f, 0.125f}, {2.0f, 3.0f, 4.0f}},  // the second part of cell 2
                  {1, 1, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}}};    // cell 1 has one part: ignored
  Write("gen5", s);
  const Held sprite{ISprite::create(u"gen5", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const SpriteData& data = *sprite->data;
  ASSERT_EQ(data.part_count, 10);
  EXPECT_EQ(data.parts[2].rotation[1], 0.25f);
  EXPECT_EQ(data.parts[2].scale[2], 4.0f);
  // Would be 9 if the transform of cell 1 had run over into cell 2.
  EXPECT_EQ(data.parts[1].scale[0], 1.0f);
  for (const int untouched : {0, 1, 3}) EXPECT_EQ(data.parts[untouched].rotation[0], 0.0f) << "part " << untouched;
  EXPECT_EQ(data.anchors[0].points[0], PackPoint(7, 8));
}

TEST_F(SpriteTest, SpxMoveIsThreeFloats) {
  Picture("a.png");
  Write("spx", Animated("SPX0", {{"go", "m-10,4"}}));
  const Held sprite{ISprite::create(u"spx", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const auto words = Commands(sprite->data->animations[0]);
  // One command word and three floats of two words each; the script gives two numbers and the
  // third float is filled with 0.
  ASSERT_EQ(words.size(), 7u);
  EXPECT_EQ(words[0], tovrane::kSpriteMove);
  // Joins two words into a float, low word first: -10 is 0xC1200000, stored as 0x0000 and then
  // 0xC120. The floats start at words 1, 3 and 5.
  auto f = [&words](int at) {
    return std::bit_cast<float>(words[at] | static_cast<std::uint32_t>(words[at + 1]) << 16);
  };
  EXPECT_EQ(f(1), -10.0f);
  EXPECT_EQ(f(3), 4.0f);
  EXPECT_EQ(f(5), 0.0f);
}

TEST_F(SpriteTest, NamesDifferingInCaseFindTheFirst) {
  const Held sprite{Make("SPA2", {{"Walk", "p1"}, {"WALK", "p2"}, {"run", "p3"}})};
  ASSERT_NE(sprite.sprite, nullptr);
  // The second argument is the number of characters to compare, and -1 compares whole names.
  EXPECT_EQ(sprite->find_animation("walk", -1), 0);
  // Index 0 although the entry at index 1 has exactly this spelling: case is ignored and the
  // earlier entry wins.
  EXPECT_EQ(sprite->find_animation("WALK", -1), 0);
  // Only the first three characters count, so "RUN" matches "run".
  EXPECT_EQ(sprite->find_animation("RUNNING", 3), 2);
  EXPECT_EQ(sprite->find_animation("jump", -1), -1);
  EXPECT_EQ(sprite->find_animation(nullptr, -1), -1);
  EXPECT_EQ(sprite->find_animation_record(std::string("Run")), &sprite->data->animations[2]);
  // An overlong name must simply find nothing.
  EXPECT_EQ(sprite->find_animation(std::string(256, 'a').c_str(), -1), -1);
}

TEST_F(SpriteTest, MipLevelsFollowTheSettingAndAreRestored) {
  Picture("a.png", 4, 4);
  Write("mip", Animated("SPA2", {}));
  // A value that loading this sprite has no use for, so the check below shows that create puts the
  // global level count back.
  tovrane::SetTextureMipLevels(5);
  tovrane::ShellGlobals().MipMapSetting = 1;
  ISprite* const mipped = ISprite::create(u"mip", 3);
  ASSERT_NE(mipped, nullptr);
  EXPECT_EQ(tovrane::GetTextureMipLevels(), 5u);
  // A 4 x 4 picture has three levels: 4, 2 and 1 pixels wide.
  EXPECT_EQ(mipped->data->textures[0]->Plain()->GetLevelCount(), 3u);
  // Dropping the last sprite empties the cache entry; otherwise the next create would share these
  // mipped textures and never see the changed setting.
  delete mipped;
  tovrane::ShellGlobals().MipMapSetting = 0;
  const Held plain{ISprite::create(u"mip", 3)};
  // Set again before the assertions, so that an early return does not leave 0 behind for later
  // tests.
  tovrane::ShellGlobals().MipMapSetting = 1;
  ASSERT_NE(plain.sprite, nullptr);
  EXPECT_EQ(plain->data->textures[0]->Plain()->GetLevelCount(), 1u);
}

TEST_F(SpriteTest, TwoSpritesOfOneNameShareTheirData) {
  // Plain pointers instead of Held, because the counts are checked between the two deletions.
  ISprite* const first = Make("SPA2", {{"a", "p1-4"}});
  ASSERT_NE(first, nullptr);
  // The same file asked for in capitals: the cache must find the entry whatever the case of the
  // name.
  ISprite* const second = ISprite::create(u"ANIM", 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->data, first->data);
  EXPECT_EQ(first->data->ref_count, 2);
  EXPECT_EQ(tovrane::core::test::SpriteDataCacheSize(), 1u);
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(second->id, 2);
  delete first;
  EXPECT_EQ(second->data->ref_count, 1);
  EXPECT_EQ(tovrane::core::test::SpriteDataCacheSize(), 1u);
  // The last reference takes the cache entry and the textures with it.
  delete second;
  EXPECT_EQ(tovrane::core::test::SpriteDataCacheSize(), 0u);
  EXPECT_EQ(tovrane::TextureNameMapSize(), 0u);
}

TEST_F(SpriteTest, AMissingImageLeavesNoCacheEntryAndNoTexture) {
  Picture("a.png");
  sprite_pack::SpriteFile s = Animated("SPA2", {{"a", "p1"}});
  // The first picture exists and the second does not, so a refusal has to release whatever it had
  // already loaded.
  s.textures.push_back({"missing.png", 0});
  Write("broken", s);
  EXPECT_EQ(ISprite::create(u"broken", 1), nullptr);
  EXPECT_EQ(ISprite::create(u"absent", 1), nullptr);
  // TearDown checks that no sprite, cache entry or texture is left.
}

// ---- refused files ----

// A valid generation-5 file with every section, and offsets of its fields.
struct FullFile {
  std::vector<std::uint8_t> bytes;
  static FullFile Make() {
    // The script "s30p1-4m8,0" is 11 characters long, and the CellAmongControlWords case
    // overwrites it in place; change the two together.
    sprite_pack::SpriteFile s = SpriteTest::Animated("SPA5", {{"walk", "s30p1-4m8,0"}, {"wait", "p5a"}});
    s.anchors = {{PackPoint(1, 2)}, {}, {PackPoint(3, 4), PackPoint(5, 6)}};
    s.transforms = {{1, 0, {0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 1.0f}}};
    return {sprite_pack::WriteSpriteFile(s)};
  }
  // The offset table starts at byte 16 with 4 bytes an entry, in the order textures, anchors,
  // parts, transforms, animations. Section(4) therefore reads bytes 32 to 35.
  std::uint32_t Section(int index) const { return stored::GetU32(bytes.data() + 16 + 4 * index); }
  void Set16(std::size_t at, std::uint16_t v) { stored::PutU16(bytes.data() + at, v); }
  void Set32(std::size_t at, std::uint32_t v) { stored::PutU32(bytes.data() + at, v); }
};

// One way to spoil a valid file. The name becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores only.
struct RefusedCase {
  const char* name;
  std::function<void(FullFile&)> damage;
};

class RefusedFileTest : public SpriteTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFileTest, IsRefusedAndLeavesNothingLoaded) {
  Picture("a.png");
  FullFile file = FullFile::Make();
  Write("full", file.bytes);
  // Loading the file undamaged first proves that the later refusal comes from the damage alone.
  ISprite* const valid = ISprite::create(u"full", 1);
  ASSERT_NE(valid, nullptr) << "the undamaged file reads";
  // The damaged file is written under the same name; with this sprite alive, create could hand out
  // the cached data without reading it.
  delete valid;
  GetParam().damage(file);
  Write("full", file.bytes);
  EXPECT_EQ(ISprite::create(u"full", 1), nullptr);
}

// Each case breaks one rule of the layout. Counts are 16-bit fields at byte 4 (textures), 6
// (parts) and 10 (animations), read as signed, so 0xFFFF is -1. HeaderCut keeps 11 bytes and loses
// half of the animation count; OffsetTableCut ends at byte 30, inside the fourth offset.
// PartSectionOutside leaves 8 bytes, too few for one part, whose texture index alone sits at byte
// 16. ScriptOutside changes the high half of the script offset, which starts at byte 32 of an
// animation record.
INSTANTIATE_TEST_SUITE_P(
    Damage, RefusedFileTest,
    ::testing::Values(RefusedCase{"MagicSPA1", [](FullFile& f) { f.bytes[3] = '1'; }},
                      RefusedCase{"MagicSPX2", [](FullFile& f) { f.bytes[2] = 'X', f.bytes[3] = '2'; }},
                      RefusedCase{"MagicLowerCase",
                                  [](FullFile& f) { f.bytes[0] = 's', f.bytes[1] = 'p', f.bytes[2] = 'a'; }},
                      RefusedCase{"HeaderCut", [](FullFile& f) { f.bytes.resize(11); }},
                      RefusedCase{"NegativePartCount", [](FullFile& f) { f.Set16(6, 0xFFFF); }},
                      RefusedCase{"NegativeAnimationCount", [](FullFile& f) { f.Set16(10, 0x8000); }},
                      RefusedCase{"TextureCountAbove256", [](FullFile& f) { f.Set16(4, 257); }},
                      RefusedCase{"OffsetTableCut", [](FullFile& f) { f.bytes.resize(30); }},
                      RefusedCase{"TextureSectionOutside",
                                  [](FullFile& f) { f.Set32(16, static_cast<std::uint32_t>(f.bytes.size())); }},
                      RefusedCase{"NegativeSectionOffset", [](FullFile& f) { f.Set32(24, 0xFFFFFFF0u); }},
                      RefusedCase{"AnchorListOutside", [](FullFile& f) { f.Set32(f.Section(1), 0x10000000u); }},
                      RefusedCase{"NegativeAnchorCount", [](FullFile& f) { f.Set32(f.Section(1), 0xFFFFFFFFu); }},
                      RefusedCase{"PartSectionOutside",
                                  [](FullFile& f) { f.Set32(24, static_cast<std::uint32_t>(f.bytes.size() - 8)); }},
                      RefusedCase{"PartTextureOutsideTable", [](FullFile& f) { f.Set16(f.Section(2) + 16, 1); }},
                      RefusedCase{"TransformTableOutside", [](FullFile& f) { f.Set32(f.Section(3), 1000); }},
                      RefusedCase{"NegativeTransformCount", [](FullFile& f) { f.Set32(f.Section(3), 0x80000000u); }},
                      RefusedCase{"AnimationRecordsOutside", [](FullFile& f) { f.Set16(10, 200); }},
                      RefusedCase{"ScriptOutside", [](FullFile& f) { f.Set16(f.Section(4) + 34, 0xFFF0); }},
                      RefusedCase{"CellAmongControlWords",
                                  [](FullFile& f) {
                                    // "s30p1-4m8,0" becomes "p65280,1m8,0"-like text of the same length.
                                    const std::size_t at = stored::GetU16(f.bytes.data() + f.Section(4) + 32);
                                    const char text[] = "p65280,1m8,";
                                    // Copies 11 characters without the array's closing zero, so
                                    // the script keeps its length and nothing behind it moves.
                                    std::copy(text, text + 11, f.bytes.begin() + static_cast<std::ptrdiff_t>(at));
                                  }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, CompiledCommandsPastTheBufferAreRefused) {
  // Each script compiles to 2 + 30,000 words; two blocks pass the 65,536-byte buffer.
  std::string ranges = "p";
  for (int i = 0; i < 1000; ++i) ranges += "-30,";  // each "-30" after previous cell 0: 30 cells
  Picture("a.png");
  Write("one", Animated("SPA2", {{"r", ranges}}));
  // 30,002 words take 60,004 bytes and fit; two such scripts need 120,008 bytes, although each
  // would fit alone.
  const Held one{ISprite::create(u"one", 1)};
  ASSERT_NE(one.sprite, nullptr);
  EXPECT_EQ(one->data->animations[0].frame_count, 30000u);
  Write("two", Animated("SPA2", {{"r", ranges}, {"s", ranges}}));
  EXPECT_EQ(ISprite::create(u"two", 1), nullptr);
  std::string longer = "p";
  // 33,002 words are 66,004 bytes, so a single script can pass the limit too.
  for (int i = 0; i < 1100; ++i) longer += "-30,";  // 33,000 cells: one block past 65,535 bytes
  Write("long", Animated("SPA2", {{"r", longer}}));
  EXPECT_EQ(ISprite::create(u"long", 1), nullptr);
}

TEST_F(SpriteTest, AFileCutAtAnyByteIsRefused) {
  Picture("a.png");
  const std::vector<std::uint8_t> full = FullFile::Make().bytes;
  // Runs from an empty file to one lacking only its last byte, so it also requires that the writer
  // puts no unneeded bytes at the end.
  for (std::size_t size = 0; size < full.size(); ++size) {
    Write("cut", std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
    ISprite* const sprite = ISprite::create(u"cut", 1);
    EXPECT_EQ(sprite, nullptr) << "cut at " << size;
    // Normally null. Were a cut file accepted, its cached data would otherwise answer for the next
    // length under the same name.
    delete sprite;
  }
}

}  // namespace

namespace {

// Every magic reads with its family and the sections it carries.
struct MagicCase {
  // The third letter decides is_3d (A gives 0, X gives 1) and the digit decides whether there are
  // anchors.
  const char* magic;
  std::uint32_t is_3d;
  bool anchors;
};
class MagicTest : public SpriteTest, public ::testing::WithParamInterface<MagicCase> {};

TEST_P(MagicTest, ReadsWithItsFamilyAndSections) {
  const MagicCase& c = GetParam();
  sprite_pack::SpriteFile s = Animated(c.magic, {{"a", "p1-3"}});
  // Anchors are described only for a magic that stores them; for the others the pointer must stay
  // null.
  if (c.anchors) s.anchors = {{PackPoint(1, 1)}, {}};
  Picture("a.png");
  Write("magic", s);
  const Held sprite{ISprite::create(u"magic", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  EXPECT_EQ(sprite->data->is_3d, c.is_3d);
  EXPECT_EQ(sprite->data->anchors != nullptr, c.anchors);
  // The part table lies at a different place depending on the sections before it, so the count and
  // the script are checked for every magic.
  EXPECT_EQ(sprite->data->part_count, 9);
  EXPECT_EQ(sprite->data->animations[0].frame_count, 3u);
}

INSTANTIATE_TEST_SUITE_P(Magics, MagicTest,
                         ::testing::Values(MagicCase{"SPA2", 0, false}, MagicCase{"SPA3", 0, true},
                                           MagicCase{"SPA4", 0, true}, MagicCase{"SPA5", 0, true},
                                           MagicCase{"SPX0", 1, false}, MagicCase{"SPX3", 1, true},
                                           MagicCase{"SPX4", 1, true}, MagicCase{"SPX5", 1, true}),
                         [](const ::testing::TestParamInfo<MagicCase>& info) { return std::string(info.param.magic); });

// The packer's golden sample (tests/data/sprite) reads back as its description says.
TEST_F(SpriteTest, ThePackedSampleReadsBack) {
  for (const char* file : {"sample.spr", "sample.png"}) {
    // Binary mode keeps the bytes as they are on Windows. A file that cannot be opened is written
    // out empty, and the test then stops at the null check.
    std::ifstream in(std::string(ZERIN_TEST_DATA) + "/sprite/" + file, std::ios::binary);
    WriteLoose(std::string("sprite/") + file, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  const Held sprite{ISprite::create(u"sample", 1)};
  ASSERT_NE(sprite.sprite, nullptr);
  const SpriteData& data = *sprite->data;
  EXPECT_EQ(data.texture_modes[0], 2);
  EXPECT_EQ(data.textures[0]->image_width, 4u);
  EXPECT_EQ(data.anchors[1].points[0], PackPoint(3, -4));
  EXPECT_EQ(data.parts[2].rotation[2], 0.5f);
  EXPECT_EQ(data.parts[2].source.right, 4);
  // The event stands inside the pattern, followed by two words of its own, so 0 and 1 here are not
  // cells.
  EXPECT_EQ(Commands(data.animations[1]), (std::vector<std::uint16_t>{P, 2, tovrane::kSpriteEventItem, 0, 1, E}));
  EXPECT_EQ(data.animations[0].total_ms, 80u);
}

}  // namespace
