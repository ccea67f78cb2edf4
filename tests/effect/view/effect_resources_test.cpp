// Effect textures and models by short name in a temporary program folder, the size divisor
// around their loads, the resource list, and the effect texture format.
#include "effect/view/effect_resources.h"
#include "fieldbase/size_divisor.h"

#include "effect/effect_device_fixture.h"
#include "effect/view/resource_list.h"
#include "tlib/files/file_names.h"

namespace {

using tovrane::D3DObject;
using tovrane::D3DTexture;

class EffectTextureTest : public EffectDeviceTest {};

TEST_F(EffectTextureTest, ShortNameLoadsFromTheEffectPictures) {
  // The picture goes into the folder that the short name must resolve to, and the fixture's
  // program folder stands in for the real one.
  WritePng("bmp/effect/ball_03.png", 4, 4);
  D3DTexture* texture = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectTexture(&texture, u"ball_03"));
  ASSERT_NE(texture, nullptr);
  const std::u16string expected = CreateFileName(ResourceFileNames, 19, u"ball_03");
  EXPECT_TRUE(expected.ends_with(u"bmp\\effect\\ball_03.png"));
  // The loaded texture is found again under its full path, which shows that the short name was
  // expanded before the load and not kept as the key.
  EXPECT_EQ(tovrane::D3D_FindTexture(expected.c_str(), 0, D3DFMT_UNKNOWN), texture);
  EXPECT_EQ(texture->image_width, 4u);
  texture->Release();
}

TEST_F(EffectTextureTest, RootedAndDriveNamesAreUsedAsGiven) {
  for (const char16_t* name : {u"\\bmp\\x.png", u"c:x.png"}) {
    // The pointer starts as a non-null dummy, so a null afterwards proves that the failed load
    // wrote it. The dummy itself must never be followed.
    D3DTexture* texture = reinterpret_cast<D3DTexture*>(1);
    EXPECT_FALSE(tovrane::LoadEffectTexture(&texture, name));
    EXPECT_EQ(texture, nullptr);
    // The failure line names the file exactly as given.
    EXPECT_NE(Log().find(std::u16string(u"\"") + name + u"\""), std::u16string::npos);
  }
  // A name with a leading backslash or a drive must not be tried in the effect folder either, so
  // that folder may not appear anywhere in the log.
  EXPECT_EQ(Log().find(u"bmp\\effect"), std::u16string::npos);
}

TEST_F(EffectTextureTest, SecondLoadSharesTheTextureWithTwoReferences) {
  WritePng("bmp/effect/ring.png", 4, 4);
  D3DTexture* first = nullptr;
  D3DTexture* second = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectTexture(&first, u"ring"));
  ASSERT_TRUE(tovrane::LoadEffectTexture(&second, u"ring"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->reference_count, 2);
  // Release returns the references that remain, so each successful load needs its own Release,
  // even when both gave the same pointer.
  EXPECT_EQ(second->Release(), 1);
  first->Release();
}

TEST_F(EffectTextureTest, FieldReduceDividesDuringTheLoadOnly) {
  WritePng("bmp/effect/small.png", 4, 4);
  // A setting of 2 gives a divisor of 4, so the picture of 4 by 4 ends up using 1 by 1.
  tovrane::Settings().FieldReduce = 2;
  EXPECT_EQ(tovrane::FieldSizeDivisor(), 4u);
  D3DTexture* texture = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectTexture(&texture, u"small"));
  EXPECT_EQ(texture->used_width, 1u);
  EXPECT_EQ(texture->used_height, 1u);
  // The divisor is a global that other loads read as well, so it must be back at 1 once the effect
  // load is done.
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 1u);
  texture->Release();
  // The divisor is set to 3 beforehand to show two things: a failed load resets it too, and it
  // goes to 1 and not back to the earlier value.
  tovrane::SetTextureSizeDivisor(3);
  EXPECT_FALSE(tovrane::LoadEffectTexture(&texture, u"missing"));
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 1u);
}

TEST_F(EffectTextureTest, DivisorIsAtLeastOne) {
  // Zero and negative settings give 1, so the divisor can neither divide by zero nor turn a size
  // negative.
  tovrane::Settings().FieldReduce = 0;
  EXPECT_EQ(tovrane::FieldSizeDivisor(), 1u);
  tovrane::Settings().FieldReduce = -3;
  EXPECT_EQ(tovrane::FieldSizeDivisor(), 1u);
}

TEST_F(EffectTextureTest, MissingNameGivesFalseAndNull) {
  D3DTexture* texture = reinterpret_cast<D3DTexture*>(1);
  EXPECT_FALSE(tovrane::LoadEffectTexture(&texture, u"nothing_here"));
  EXPECT_EQ(texture, nullptr);
}

class EffectModelTest : public EffectDeviceTest {};

TEST_F(EffectModelTest, CachedNameIsTakenWithoutReading) {
  WriteModel("mesh/obj/tri.x");
  D3DObject* first = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectModel(&first, u"tri", u"tri_cache"));
  // With the file gone, the second load can succeed only through the cached name.
  std::filesystem::remove(program() / "mesh" / "obj" / "tri.x");
  D3DObject* second = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectModel(&second, u"tri", u"tri_cache"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->reference_count.load(), 2u);
  // The helper drops one reference and sets the caller's pointer to null, while the other holder's
  // pointer stays valid.
  tovrane::ReleaseEffectModel(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first->reference_count.load(), 1u);
  tovrane::ReleaseEffectModel(&first);
  // The last release also removes the cache entry, so a later search does not find a model that is
  // gone.
  EXPECT_EQ(D3DObject::Find(u"tri_cache"), nullptr);
}

TEST_F(EffectModelTest, EnemyFolderServesWhenNoObjectFileExists) {
  // Only the enemy folder gets the file, so the object folder has to fail first. The path kept in
  // the model tells which folder served.
  WriteModel("mesh/enemy/foe.x");
  D3DObject* model = nullptr;
  ASSERT_TRUE(tovrane::LoadEffectModel(&model, u"foe", u"foe_cache"));
  EXPECT_NE(model->path.find(u"enemy"), std::u16string::npos);
  // The cached name is found without regard to case.
  EXPECT_EQ(D3DObject::Find(u"FOE_CACHE"), model);
  tovrane::ReleaseEffectModel(&model);
}

TEST_F(EffectModelTest, MissingFileGivesFalseAndNull) {
  D3DObject* model = reinterpret_cast<D3DObject*>(1);
  EXPECT_FALSE(tovrane::LoadEffectModel(&model, u"nowhere", u"nowhere_cache"));
  EXPECT_EQ(model, nullptr);
  // The failure path must leave the texture divisor at 1 as well, or later texture loads would
  // shrink.
  EXPECT_EQ(tovrane::GetTextureSizeDivisor(), 1u);
}

TEST_F(EffectModelTest, ResourceListClearDropsOneReferenceOfEach) {
  WritePng("bmp/effect/glow.png", 4, 4);
  WriteModel("mesh/obj/tri.x");
  D3DTexture* texture = nullptr;
  D3DObject* model = nullptr;
  // The test holds one reference of its own to each resource. They stay alive when the list lets
  // go, and their counts can still be read.
  ASSERT_TRUE(tovrane::LoadEffectTexture(&texture, u"glow"));
  ASSERT_TRUE(tovrane::LoadEffectModel(&model, u"tri", u"tri_cache"));
  {
    tovrane::efEffect::ResourceList list;
    EXPECT_EQ(list.LoadTexture(u"glow"), texture);
    EXPECT_EQ(list.LoadModel(u"tri", u"tri_cache"), model);
    // A failed load returns null and is not added, so the list still holds one texture and Clear
    // has no null entry to release.
    EXPECT_EQ(list.LoadTexture(u"absent"), nullptr);
    EXPECT_EQ(list.textures.size(), 1u);
    EXPECT_EQ(texture->reference_count, 2);
    EXPECT_EQ(model->reference_count.load(), 2u);
    list.Clear();
    EXPECT_TRUE(list.textures.empty());
    EXPECT_TRUE(list.models.empty());
    EXPECT_EQ(texture->reference_count, 1);
    EXPECT_EQ(model->reference_count.load(), 1u);
    // The list is filled again so that its destructor has a reference to drop. The count of 1
    // after the block shows that it did.
    list.LoadTexture(u"glow");
  }  // the destructor clears too
  EXPECT_EQ(texture->reference_count, 1);
  texture->Release();
  model->Release();
}

struct FormatCase {
  const char* name;
  D3DFORMAT back_buffer;
  D3DFORMAT image;
  D3DFORMAT expected;
};

// The format depends only on the two arguments, so these cases need neither a device nor a program
// folder.
class EffectTextureFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EffectTextureFormatTest, FollowsTheBackBuffer) {
  EXPECT_EQ(tovrane::EffectTextureFormatFor(GetParam().back_buffer, GetParam().image), GetParam().expected);
}

// The back buffer picks the rule. With 24 or 32 bit colour, palettes and formats with more than 8
// bits a channel become A8R8G8B8 and the rest stays. With 16 bit colour, plain RGB becomes R5G6B5,
// formats with alpha A4R4G4B4 and a plain palette A1R5G5B5. With other back buffers only palettes
// are converted. A2B10G10R10 thus becomes A8R8G8B8 on X8R8G8B8 but stays as it is on A2R10G10B10.
INSTANTIATE_TEST_SUITE_P(
    Rows, EffectTextureFormatTest,
    ::testing::Values(
        FormatCase{"Deep_TenBitToArgb", D3DFMT_X8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8},
        FormatCase{"Deep_SixteenBitToArgb", D3DFMT_A8B8G8R8, D3DFMT_A16B16G16R16, D3DFMT_A8R8G8B8},
        FormatCase{"Deep_PaletteToArgb", D3DFMT_R8G8B8, D3DFMT_P8, D3DFMT_A8R8G8B8},
        FormatCase{"Deep_AlphaPaletteToArgb", D3DFMT_A8R8G8B8, D3DFMT_A8P8, D3DFMT_A8R8G8B8},
        FormatCase{"Deep_RgbKept", D3DFMT_X8B8G8R8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8},
        FormatCase{"Deep_DxtKept", D3DFMT_X8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT1},
        FormatCase{"Shallow_RgbTo565", D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5},
        FormatCase{"Shallow_Rgb24To565", D3DFMT_X1R5G5B5, D3DFMT_R8G8B8, D3DFMT_R5G6B5},
        FormatCase{"Shallow_BgrTo565", D3DFMT_A1R5G5B5, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5},
        FormatCase{"Shallow_ArgbTo4444", D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4},
        FormatCase{"Shallow_TenBitTo4444", D3DFMT_X4R4G4B4, D3DFMT_A2R10G10B10, D3DFMT_A4R4G4B4},
        FormatCase{"Shallow_AbgrTo4444", D3DFMT_R5G6B5, D3DFMT_A8B8G8R8, D3DFMT_A4R4G4B4},
        FormatCase{"Shallow_AlphaPaletteTo4444", D3DFMT_R5G6B5, D3DFMT_A8P8, D3DFMT_A4R4G4B4},
        FormatCase{"Shallow_PaletteTo1555", D3DFMT_R5G6B5, D3DFMT_P8, D3DFMT_A1R5G5B5},
        FormatCase{"Shallow_LuminanceKept", D3DFMT_R5G6B5, D3DFMT_L8, D3DFMT_L8},
        FormatCase{"Other_PaletteToArgb", D3DFMT_UNKNOWN, D3DFMT_P8, D3DFMT_A8R8G8B8},
        FormatCase{"Other_AlphaPaletteToArgb", D3DFMT_A2R10G10B10, D3DFMT_A8P8, D3DFMT_A8R8G8B8},
        FormatCase{"Other_TenBitKept", D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10, D3DFMT_A2B10G10R10}),
    [](const auto& info) { return std::string(info.param.name); });

class EffectTextureFileFormatTest : public EffectDeviceTest {};

TEST_F(EffectTextureFileFormatTest, HeaderOfALargePictureComesFromItsStart) {
  WritePng("bmp/effect/big.png", 64, 64, true);
  // Guards the test's premise: the file must be longer than 2,048 bytes, or reading only its start
  // would be the same as reading it whole.
  ASSERT_GT(std::filesystem::file_size(program() / "bmp" / "effect" / "big.png"), 2048u);
  EXPECT_EQ(tovrane::GetEffectTextureFormat(CreateFileName(ResourceFileNames, 19, u"big")), D3DFMT_A8R8G8B8);
}

TEST_F(EffectTextureFileFormatTest, UnreadableFileGivesZero) {
  // A missing file and one whose contents are no picture give the same answer, D3DFMT_UNKNOWN,
  // which is 0, so a caller cannot tell them apart by the result.
  EXPECT_EQ(tovrane::GetEffectTextureFormat(CreateFileName(ResourceFileNames, 19, u"absent")), D3DFMT_UNKNOWN);
  WriteLoose("bmp/effect/junk.png", "not a picture");
  EXPECT_EQ(tovrane::GetEffectTextureFormat(CreateFileName(ResourceFileNames, 19, u"junk")), D3DFMT_UNKNOWN);
}

}  // namespace
