// Slot thumbnails on the software device: written from a texture, read back into one, refused
// when their block does not hold, retagged; the block's layout and the title's mark-up.
#include "script/save/slot_thumbnail.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/d3dx/d3dx9_effect.h"
#include "script/save/save_title.h"
#include "script/save/slot_description.h"
#include "script/save/slot_fixture.h"
#include "tlib/language/localize.h"

namespace save_test {
namespace {

// Creates a small software Direct3D device, then writes thumbnails from textures or from
// hand-built bytes and loads them back. A thumbnail is a bitmap with a 132-byte block between its
// headers and its pixels; the block carries version, slot, flags, title and a CRC, and loading or
// retagging succeeds only if it holds. Tests that receive a texture own it and release it before
// TearDown destroys the device. The last tests cover slot descriptions and the title mark-up, the
// latter without device or files.
class SlotThumbnail : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 320;
    p.BackBufferHeight = 180;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = tovrane::ShellGlobals().MainWindow;
    p.Windowed = TRUE;
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
  }
  void TearDown() override {
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    // Ends the code page override of the version 2 test, which would otherwise reach later tests.
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    SlotTest::TearDown();
  }

  // A render target (as a screen capture is) in four coloured quarters with a stripe across.
  static tovrane::D3DTexture* Pattern(UINT width, UINT height) {
    tovrane::D3DTexture* texture = nullptr;
    EXPECT_EQ(tovrane::D3D_CreateTexture(&texture, width, height, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                         D3DPOOL_DEFAULT),
              D3D_OK);
    const LONG w = static_cast<LONG>(width), h = static_cast<LONG>(height);
    // Neighbouring quarters share the same halved edge, so odd sizes leave no gap: a height of 9
    // splits into rows 0 to 3 and 4 to 8.
    const RECT quarters[] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
    const D3DCOLOR colours[] = {0xFFC02010, 0xFF10C020, 0xFF2010C0, 0xFFF0F0F0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texture->ColorFill(&quarters[i], colours[i]), D3D_OK);
    // One pixel high, a third of the way down and short of both sides, so a flipped or shifted
    // picture cannot compare equal. At 256 x 144 it lies in row 48.
    const RECT stripe{1, h / 3, w - 1, h / 3 + 1};
    EXPECT_EQ(texture->ColorFill(&stripe, 0xFF000000), D3D_OK);
    // The caller owns the texture and must release it.
    return texture;
  }
  // The texture's top level as bitmap bytes, to compare pixels.
  static std::string Encoded(tovrane::D3DTexture* texture) {
    ID3DXBuffer* buffer = nullptr;
    // BMP keeps these pixels without loss, so equal bytes mean equal pictures.
    if (FAILED(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, texture->texture, nullptr))) return "<failed>";
    std::string bytes(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
    buffer->Release();
    return bytes;
  }
  // Loads the slot's thumbnail; true when one came back (its texture released).
  static bool Loads(int slot, slot_thumbnail_t* kept = nullptr) {
    slot_thumbnail_t thumbnail;
    const int result = load_slot_thumbnail(slot, thumbnail);
    if (result != 0) return false;
    // With `kept` the texture passes to the caller, who must release it.
    if (kept) *kept = thumbnail;
    else thumbnail.texture->Release();
    return true;
  }
};

TEST_F(SlotThumbnail, ATextureRoundTripsWithItsTitleAndFlag) {
  tovrane::D3DTexture* const texture = Pattern(256, 144);
  // Stripping keeps the ruby's base text "Night" and the space, and drops the reading, the colour
  // tag and the line end, which leaves "Night falls".
  ASSERT_EQ(save_slot_thumbnail(12, texture, u"{Night/yoru} [#f00]falls\r\n", true), 0);
  const std::string file = Read(slot_thumbnail_path(12));
  EXPECT_EQ(file.substr(0, 2), "BM");
  slot_thumbnail_t thumbnail;
  ASSERT_TRUE(Loads(12, &thumbnail));
  EXPECT_EQ(thumbnail.title, u"Night falls");
  EXPECT_TRUE(thumbnail.flag);
  EXPECT_EQ(thumbnail.size.width, 256u);
  EXPECT_EQ(thumbnail.size.height, 144u);
  EXPECT_EQ(Encoded(thumbnail.texture), Encoded(texture));
  thumbnail.texture->Release();
  texture->Release();
}

TEST_F(SlotThumbnail, TheFileHoldsTheBlockBeforeThePixels) {
  tovrane::D3DTexture* const texture = Pattern(16, 9);
  const std::string plain = Encoded(texture);
  ASSERT_EQ(save_slot_thumbnail(3, texture, u"Title", false), 0);
  texture->Release();
  const std::string file = Read(slot_thumbnail_path(3));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  // Offset 10 of a bitmap's header holds the position of its pixels. In the plain file that is
  // where the block must be inserted.
  const std::uint32_t place = stored::GetU32(reinterpret_cast<const std::uint8_t*>(plain.data()) + 10);
  ASSERT_EQ(file.size(), plain.size() + 132);
  EXPECT_EQ(stored::GetU32(bytes + 10), place + 132);
  // The block's layout: the magic at 0, its size at 4, version at 8, slot at 12, flags at 16,
  // title from 20 and the CRC at 128. Version and slot are both 3 here.
  EXPECT_EQ(file.substr(place, 4), "MKSP");
  EXPECT_EQ(stored::GetU32(bytes + place + 4), 132u);
  EXPECT_EQ(stored::GetU32(bytes + place + 8), 3u);
  EXPECT_EQ(stored::GetU32(bytes + place + 12), 3u);
  EXPECT_EQ(stored::GetU32(bytes + place + 16), 0u);
  EXPECT_EQ(stored::GetU16(bytes + place + 20), u'T');
  EXPECT_EQ(stored::GetU32(bytes + place + 128), crc32_block128(bytes + place));
  // Past the block, the pixels must be the plain bitmap's, byte for byte.
  EXPECT_EQ(file.substr(place + 132), plain.substr(place));
}

TEST_F(SlotThumbnail, NoTextureDeletesTheThumbnail) {
  WriteThumbnail(4, u"old");
  // The result is 2, not 0, when there is no texture and the old file is removed.
  EXPECT_EQ(save_slot_thumbnail(4, nullptr, u"new", false), 2);
  EXPECT_FALSE(Exists(slot_thumbnail_path(4)));
}

TEST_F(SlotThumbnail, TitlesAreCutTo52Characters) {
  thumbnail_block_t block;
  block.title = std::u16string(80, u'x');
  const auto bytes = encode_thumbnail_block(block);
  // 52 two-byte characters from offset 20 end at 124, ahead of the CRC at 128.
  EXPECT_EQ(decode_thumbnail_block(bytes.data(), 0)->title, std::u16string(52, u'x'));
  static_assert(kThumbnailBlockSize == 132);
}

TEST_F(SlotThumbnail, TheAspectIsThatOfTheScreen) {
  const thumbnail_size_t square = fit_thumbnail_aspect(256, 256);
  // The result is the largest 16:9 size within the given one. 256 wide needs a height of 256 * 9 /
  // 16 = 144, and 100 wide needs 56.25, which becomes 56.
  EXPECT_EQ(square.width, 256u);
  EXPECT_EQ(square.height, 144u);
  const thumbnail_size_t tall = fit_thumbnail_aspect(100, 720);
  EXPECT_EQ(tall.width, 100u);
  EXPECT_EQ(tall.height, 56u);
  // 1280 wide would need a height of 720, but only 360 is there, so the height decides: 360 * 16 /
  // 9 = 640.
  const thumbnail_size_t wide = fit_thumbnail_aspect(1280, 360);
  EXPECT_EQ(wide.width, 640u);
  EXPECT_EQ(wide.height, 360u);
}

struct BrokenCase {
  const char* name;
  std::size_t at;     // offset into the file
  std::uint32_t put;  // written there as a u32
};

class BrokenThumbnail : public SlotThumbnail, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenThumbnail, GivesNoThumbnailAndIsNotRetagged) {
  std::string file = ThumbnailFile(6, u"title");
  // The CRC is not recomputed, so a changed title no longer matches it.
  stored::PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + GetParam().at, GetParam().put);
  Write(slot_thumbnail_path(6), file);
  EXPECT_FALSE(Loads(6));
  EXPECT_FALSE(retag_thumbnail(slot_thumbnail_path(6).c_str(), 7, 6));
  // A refused retag must leave the file as it was.
  EXPECT_EQ(Read(slot_thumbnail_path(6)), file);
}

// The block starts at 54, after a 14-byte file header and a 40-byte info header, and the pixels
// start at 54 + 132 = 186. In the last case the info header claims 100 bytes and ends at 114,
// which leaves 72 bytes before the pixels, too few for a block of 132.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BrokenThumbnail,
    testing::Values(BrokenCase{"WrongCrc", 54 + 128, 0x12345678}, BrokenCase{"WrongTitleByte", 54 + 24, 0x41414141},
                    BrokenCase{"WrongMagic", 54, 0x5053424D}, BrokenCase{"InfoSizePastTheEnd", 14, 0x7FFFFFF0},
                    BrokenCase{"InfoSizeLeavingNoRoom", 14, 40 + 60}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(SlotThumbnail, PixelsThatStartInsideTheBlockGiveNoThumbnail) {
  std::string file = ThumbnailFile(6, u"title");
  // Position 60 is six bytes into the block that starts at 54. The block and its CRC stay intact,
  // so only the pixel offset can cause the refusal.
  stored::PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + 10, 60);
  Write(slot_thumbnail_path(6), file);
  EXPECT_FALSE(Loads(6));
}

TEST_F(SlotThumbnail, AnotherSlotsThumbnailIsNotShown) {
  // A valid file whose block names slot 9 lies under slot 8's name; the same bytes load once they
  // are in slot 9's file.
  Write(slot_thumbnail_path(8), ThumbnailFile(9, u"nine"));
  EXPECT_FALSE(Loads(8));
  EXPECT_FALSE(Loads(9)) << "slot 9 has no file";
  Write(slot_thumbnail_path(9), ThumbnailFile(9, u"nine"));
  EXPECT_TRUE(Loads(9));
}

TEST_F(SlotThumbnail, AVersionTwoBlockWithANarrowTitleReads) {
  INTERNATIONAL::LocalizeInfoEx western = get_localize_info();
  // Version 2 titles are single bytes in the local code page; in 1252 the byte E9 is the accented
  // e expected below.
  western.codepage = 1252;
  INTERNATIONAL::test::OverrideLocalizeInfo(&western);
  std::array<std::uint8_t, kThumbnailBlockSize> block{};
  // Put together by hand, because encode_thumbnail_block writes version 3.
  std::memcpy(block.data(), "MKSP", 4);
  stored::PutU32(block.data() + 4, 132);
  stored::PutU32(block.data() + 8, 2);
  stored::PutU32(block.data() + 12, 11);
  stored::PutU32(block.data() + 16, 1);
  std::memcpy(block.data() + 20, "Caf\xE9 [x]", 8);
  // Comes last, since the CRC covers the fields put in above.
  stored::PutU32(block.data() + 128, crc32_block128(block.data()));
  Write(slot_thumbnail_path(11), BitmapAround(std::string(block.begin(), block.end())));
  slot_thumbnail_t thumbnail;
  ASSERT_TRUE(Loads(11, &thumbnail));
  // The bracketed part is dropped as a colour tag, while the space before it stays.
  EXPECT_EQ(thumbnail.title, u"Caf\u00E9 ");
  EXPECT_TRUE(thumbnail.flag);
  EXPECT_EQ(thumbnail.size.width, 2u);
  // The 2 x 2 bitmap is fitted to 16:9: 2 * 9 / 16 is 1.125, which gives a height of 1.
  EXPECT_EQ(thumbnail.size.height, 1u);
  thumbnail.texture->Release();
  EXPECT_FALSE(retag_thumbnail(slot_thumbnail_path(11).c_str(), 12, 11)) << "only version 3 is retagged";
}

TEST_F(SlotThumbnail, RetagMovesTheThumbnailToItsNewSlot) {
  const std::u16string path = slot_work_path(u".snap.wrk");
  Write(path, ThumbnailFile(4, u"four"));
  EXPECT_FALSE(retag_thumbnail(path.c_str(), 6, 5)) << "the wrong expected slot";
  ASSERT_TRUE(retag_thumbnail(path.c_str(), 6, 4));
  const std::string file = Read(path);
  EXPECT_EQ(SlotOf(file), 6u);
  EXPECT_TRUE(CrcHolds(file));
  // The first 54 + 12 bytes, the bitmap headers and the block's magic, size and version, stay as
  // they were; the slot number begins right after them.
  EXPECT_EQ(file.substr(0, 54 + 12), ThumbnailFile(4, u"four").substr(0, 54 + 12));
  // A missing file counts as success, so that a slot without a thumbnail can still be copied or
  // swapped.
  EXPECT_TRUE(retag_thumbnail(slot_work_path(u".none").c_str(), 1, 2)) << "nothing to retag";
  EXPECT_FALSE(retag_thumbnail(u"", 1, 2));
  // The file ends exactly where the block would begin.
  Write(path, std::string(54, 'B'));
  EXPECT_FALSE(retag_thumbnail(path.c_str(), 1, 2));
}

TEST_F(SlotThumbnail, DescriptionsComeFromTheSlotOrFromTheSaveSourceFolder) {
  SetSaveSourceFolder(u"HalvicorWorks\\earlier");
  // If both paths were the same, the checks below could not tell which folder was read.
  ASSERT_NE(source_slot_thumbnail_path(4), slot_thumbnail_path(4));
  Write(source_slot_thumbnail_path(4), ThumbnailFile(4, u"From before", 1));
  Write(slot_thumbnail_path(5), ThumbnailFile(5, u"[#f00]Our own"));
  slot_description_t description;
  ASSERT_EQ(read_slot_description(4, kSourceSlotDescription, 0, description), 0);
  EXPECT_TRUE(description.texture);
  EXPECT_TRUE(description.point_filter) << "the block's flag bit 0";
  EXPECT_EQ(description.lines[0], u"From before");
  EXPECT_TRUE(description.lines[1].empty());
  // The same description object is used again on purpose: a failed read must clear the texture and
  // text left by the one before.
  EXPECT_EQ(read_slot_description(4, kOwnSlotDescription, 0, description), 1) << "this game has no save 4";
  EXPECT_FALSE(description.texture);
  EXPECT_TRUE(description.lines[0].empty());
  ASSERT_EQ(read_slot_description(5, kOwnSlotDescription, 0, description), 0);
  EXPECT_EQ(description.lines[0], u"Our own");
  EXPECT_FALSE(description.point_filter);
  EXPECT_EQ(read_slot_description(5, 3, 0, description), 1) << "no third source";
  // The folder setting is not part of the fixture's Reset, so the test sets it back itself.
  SetSaveSourceFolder(u"");
}

struct MarkupCase {
  const char* name;
  std::u16string_view text, plain;
};

class TitleMarkup : public testing::TestWithParam<MarkupCase> {};

// Needs neither a device nor save files, so the suite derives from TestWithParam directly.
TEST_P(TitleMarkup, BecomesPlainText) { EXPECT_EQ(strip_save_title_markup(GetParam().text), GetParam().plain); }

// Ruby in the form {base/reading} keeps its base, bracketed tags and line ends vanish, and what
// lacks its closing mark or its slash stays as typed: "{a} [b]c" loses only "[b]".
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleMarkup,
    testing::Values(MarkupCase{"Ruby", u"{Kanji/kanji} read", u"Kanji read"},
                    MarkupCase{"Colour", u"[#ff0000]red[#]", u"red"},
                    MarkupCase{"ColourInsideRuby", u"{[c]A/a}", u"A"},
                    MarkupCase{"LineBreaks", u"one\r\ntwo\nthree", u"onetwothree"},
                    MarkupCase{"UnclosedRuby", u"{open/no close", u"{open/no close"},
                    MarkupCase{"UnclosedColour", u"a[b", u"a[b"},
                    MarkupCase{"BraceWithoutSlash", u"{a} [b]c", u"{a} c"}),
    [](const testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace save_test
