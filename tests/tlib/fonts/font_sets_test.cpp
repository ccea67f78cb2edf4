// Font roles to font sets: face choice among installed and missing faces, the four records of
// a set, and the monostep name set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tlib/fonts/font_sets.h"

namespace {

// The string is built up to the first NUL of lfFaceName, so whatever follows the name in the fixed
// array plays no part in a comparison.
std::u16string Face(const FontDescription& d) { return std::u16string(d.logfont.lfFaceName); }

// has_face is set here, so the builders use the given name; the tests pass ChosenFace{} where they
// need a choice without a face.
ChosenFace Chosen(std::u16string face, int weight, float scale) { return {true, std::move(face), weight, scale}; }

// Marks a family as missing for the length of a scope. The mark is state shared by the whole
// process, so the destructor clears it even when a failed assertion leaves the test early;
// otherwise later tests would not find the family.
class MissingFamily {
 public:
  explicit MissingFamily(std::u16string name) : name_(std::move(name)) {
    platform::test::SetFontFamilyMissing(name_, true);
  }
  ~MissingFamily() { platform::test::SetFontFamilyMissing(name_, false); }

 private:
  std::u16string name_;
};

// With no candidates the result still has usable values, weight 400 and scale 1, and FaceText
// gives an empty name, so callers need no special case.
TEST(ChooseFace, EmptyListGivesNoFaceAtNormalWeight) {
  const ChosenFace c = ChooseFace({});
  EXPECT_FALSE(c.has_face);
  EXPECT_EQ(c.weight, 400);
  EXPECT_EQ(c.scale, 1.0f);
  EXPECT_EQ(FaceText(c), u"");
}

// The first entry is not installed, so its 300 and 1.5 are dropped together with its name. The
// second is taken with its own 500 and 1.25, and the third is not considered although it comes
// with a normal weight. The host must have DejaVu Sans for this to hold.
TEST(ChooseFace, FirstInstalledFaceWinsAndCarriesItsWeightAndScale) {
  const std::vector<ConvertedFace> faces = {
      {1.5f, 300, u"No Such Face Anywhere"}, {1.25f, 500, u"DejaVu Sans"}, {1.0f, 400, u"DejaVu Serif"}};
  const ChosenFace c = ChooseFace(faces);
  EXPECT_EQ(c.face, u"DejaVu Sans");
  EXPECT_EQ(c.weight, 500);
  EXPECT_EQ(c.scale, 1.25f);
}

// When no earlier entry is installed, the last one is taken unchecked, so a list with entries
// still yields a name that the system can substitute.
TEST(ChooseFace, MissingFacesFallToTheLastWithoutATest) {
  const MissingFamily missing(u"DejaVu Sans");
  const std::vector<ConvertedFace> faces = {{1.0f, 400, u"DejaVu Sans"}, {1.0f, 400, u"Not Installed Either"}};
  EXPECT_EQ(ChooseFace(faces).face, u"Not Installed Either");
}

// A single entry is also the last one, so the same rule applies and its name is not looked up.
TEST(ChooseFace, OneElementIsTakenAsItIs) {
  EXPECT_EQ(ChooseFace({{1.0f, 400, u"Not Installed"}}).face, u"Not Installed");
}

TEST(ConvertRoleFaces, ConvertsUtf8NamesInOrder) {
  // The escaped bytes are two three-byte UTF-8 sequences: EF BC AD gives U+FF2D and EF BC B3 gives
  // U+FF33, so six bytes become two UTF-16 units.
  const INTERNATIONAL::FontRole role = {{"IPAGothic", 400, 1.0f}, {"\xEF\xBC\xAD\xEF\xBC\xB3", 700, 0.5f}};
  const std::vector<ConvertedFace> faces = ConvertRoleFaces(role);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].face, u"IPAGothic");
  EXPECT_EQ(faces[1].face, u"\uFF2D\uFF33");
  EXPECT_EQ(faces[1].weight, 700);
  EXPECT_EQ(faces[1].scale, 0.5f);
}

// Empty names are dropped, so two of the four entries remain. The pointer list ends with a null
// pointer, which makes it one longer than the names: 2 + 1 = 3.
TEST(MonostepFaces, FacesThatConvertToNothingAreSkipped) {
  const INTERNATIONAL::FontRole role = {{"", 400, 1.0f}, {"IPAGothic", 400, 1.0f}, {"", 700, 1.0f}, {"MS Gothic", 400, 1.0f}};
  const MonostepFaces faces = MakeMonostepFaces(role);
  ASSERT_EQ(faces.names, (std::vector<std::u16string>{u"IPAGothic", u"MS Gothic"}));
  ASSERT_EQ(faces.pointers.size(), 3u);
  EXPECT_EQ(std::u16string(faces.pointers[1]), u"MS Gothic");
  EXPECT_EQ(faces.pointers[2], nullptr);
  // With no name left the list still holds its terminator, so code that walks it until null stops
  // at once.
  EXPECT_EQ(MakeMonostepFaces({{"", 400, 1.0f}}).pointers, (std::vector<const WCHAR*>{nullptr}));
}

// Records 0 and 1 come from the first family with quality 4, records 2 and 3 from the second with
// quality 3. The second record of a pair is the bold one: its weights fit adding 300 and limiting
// the sum to 100..900, so 400 gives 700, and 700 gives 1000, cut to 900.
TEST(BuildFontSet, FourRecordsRegularBoldAntiAliasedThenPlain) {
  const FontSet set = BuildFontSet(128, 0x22, 3, Chosen(u"A Face", 400, 1.5f), Chosen(u"B Face", 700, 2.0f));
  const struct {
    const char16_t* face;
    int weight;
    int quality;
    float scale;
  } expected[4] = {{u"A Face", 400, 4, 1.5f}, {u"A Face", 700, 4, 1.5f}, {u"B Face", 700, 3, 2.0f},
                   {u"B Face", 900, 3, 2.0f}};
  // The index is streamed into the checks so that a failure tells which record is wrong. The
  // height must stay 0, because a set fixes the face and not the size.
  for (int i = 0; i < 4; ++i) {
    const FontDescription& d = set.fonts[i];
    EXPECT_EQ(Face(d), expected[i].face) << i;
    EXPECT_EQ(d.logfont.lfWeight, expected[i].weight) << i;
    EXPECT_EQ(d.logfont.lfQuality, expected[i].quality) << i;
    EXPECT_EQ(d.scale, expected[i].scale) << i;
    EXPECT_EQ(d.logfont.lfCharSet, 128) << i;
    EXPECT_EQ(d.logfont.lfPitchAndFamily, 0x22) << i;
    EXPECT_EQ(d.flags, 3u) << i;
    EXPECT_EQ(d.logfont.lfHeight, 0) << i;
    EXPECT_EQ(d.logfont.lfItalic, 0) << i;
  }
}

// This covers the lower limit of the bold weight: -250 + 300 = 50, which is raised to 100.
TEST(BuildFontSet, BoldWeightIsClampedAndNoFaceLeavesTheNameEmpty) {
  const FontSet light = BuildSingleFamilyFontSet(0, 0, 0, Chosen(u"X", -250, 1.0f));
  EXPECT_EQ(light.fonts[1].logfont.lfWeight, 100);
  const FontSet none = BuildSingleFamilyFontSet(0, 0, 0, ChosenFace{});
  EXPECT_EQ(Face(none.fonts[0]), u"");
  EXPECT_EQ(none.fonts[0].logfont.lfWeight, 400);
}

// The builder supplies pitch and family 0x30 and flags 0 itself. A second family without a face
// must not leave records 2 and 3 nameless, so they take over the first family's name.
TEST(BuildTwoFamilyFontSet, SecondFamilyWithoutFaceUsesTheFirst) {
  const FontSet set = BuildTwoFamilyFontSet(1, Chosen(u"Mono", 400, 1.0f), ChosenFace{});
  EXPECT_EQ(Face(set.fonts[2]), u"Mono");
  EXPECT_EQ(set.fonts[2].logfont.lfPitchAndFamily, 0x30);
  EXPECT_EQ(set.fonts[2].flags, 0u);
}

// The same settings object is used twice. At first monospace_wo_anti is empty and record 3 falls
// back to the monospace role; after it is filled, records 0 and 2 come from different roles.
TEST(BuildMonospaceFontSet, PlainFamilyComesFromTheSecondRoleWhenGiven) {
  INTERNATIONAL::LocalizeInfoEx info;
  info.charset = 128;
  info.monospace = {{"DejaVu Sans Mono", 400, 1.0f}};
  EXPECT_EQ(Face(BuildMonospaceFontSet(info).fonts[3]), u"DejaVu Sans Mono");
  info.monospace_wo_anti = {{"IPAGothic", 400, 1.0f}};
  const FontSet two = BuildMonospaceFontSet(info);
  EXPECT_EQ(Face(two.fonts[0]), u"DejaVu Sans Mono");
  EXPECT_EQ(Face(two.fonts[2]), u"IPAGothic");
  EXPECT_EQ(two.fonts[2].logfont.lfCharSet, 128);
}

// The addresses are compared, not the contents: callers may keep the pointer, and a repeated call
// must hand out the same set.
TEST(FontSetAccessors, ArialSetAndUsageSetsAreProcessWide) {
  const FontSet* arial = GetArialFontSet();
  EXPECT_EQ(arial, GetArialFontSet());
  EXPECT_EQ(Face(arial->fonts[0]), u"Arial");
  EXPECT_EQ(arial->fonts[1].logfont.lfWeight, 700);
  EXPECT_EQ(GetMessageFont(), GetMessageFont());
  const FontSet* interface_font = GetInterfaceFont();
  // Which of the two sets serves as the interface font depends on the language settings in force,
  // so either is accepted here.
  EXPECT_TRUE(interface_font == GetMonospaceFontSet() || interface_font == GetCondensedFontSet());
  EXPECT_EQ(GetConsoleFontSet()->fonts[0].logfont.lfPitchAndFamily, 0x31);
  EXPECT_EQ(GetMonostepFaces().pointers.back(), nullptr);
}

// A test that serves other language settings gets sets built from them; the sets handed out
// before stay as they were.
TEST(FontSetAccessors, OtherServedSettingsGetSetsOfTheirOwn) {
  // The overrides are passed by address, so both settings objects are declared before the first
  // override and live until it is removed.
  INTERNATIONAL::LocalizeInfoEx condensed_interface;
  condensed_interface.condensed = {{"DejaVu Sans Condensed", 400, 1.0f}};
  condensed_interface.monostep = {{"DejaVu Sans Mono", 400, 1.0f}};
  // The copy keeps the condensed role, so the change of interface font below comes from
  // monointerfacem and not from a missing role.
  INTERNATIONAL::LocalizeInfoEx monospace_interface = condensed_interface;
  monospace_interface.monointerfacem = 1;
  monospace_interface.monospace = {{"DejaVu Sans Mono", 400, 1.0f}};
  monospace_interface.monostep = {{"IPAGothic", 400, 1.0f}};

  INTERNATIONAL::test::OverrideLocalizeInfo(&condensed_interface);
  const FontSet* const first = GetInterfaceFont();
  EXPECT_EQ(first, GetCondensedFontSet());
  EXPECT_EQ(Face(first->fonts[0]), u"DejaVu Sans Condensed");
  EXPECT_EQ(GetMonostepFaces().names, std::vector<std::u16string>{u"DejaVu Sans Mono"});

  INTERNATIONAL::test::OverrideLocalizeInfo(&monospace_interface);
  EXPECT_EQ(GetInterfaceFont(), GetMonospaceFontSet());
  EXPECT_EQ(Face(GetInterfaceFont()->fonts[0]), u"DejaVu Sans Mono");
  EXPECT_EQ(GetMonostepFontSet().count(u"IPAGothic"), 1u);
  // The name of the earlier settings is gone, which shows that the name set is built anew and not
  // added to.
  EXPECT_EQ(GetMonostepFontSet().count(u"DejaVu Sans Mono"), 0u);
  EXPECT_EQ(Face(first->fonts[0]), u"DejaVu Sans Condensed") << "an earlier set stays";
  // The override must end before the local settings objects do, or later tests would read settings
  // that no longer exist.
  INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
}

// The letter A is the single UTF-16 unit 0x0041, hashed low byte first as 0x41 and then 0x00.
TEST(MonostepFontSet, HashIsFnv1aOverUtf16BytesAndLookupIsByValue) {
  // FNV-1a of the bytes 'A', 0.
  std::uint32_t h = 2166136261u;
  // FNV-1a applies the XOR before the multiplication. The product is meant to wrap modulo 2^32,
  // which unsigned arithmetic guarantees.
  h = (h ^ 'A') * 16777619u;
  // XOR with 0 changes nothing, but the multiplication still does, so a hash that left out the
  // high byte would give another value.
  h = (h ^ 0) * 16777619u;
  EXPECT_EQ(MonostepNameHash{}(u"A"), h);
  const std::vector<std::u16string> names = {u"MS Mincho", u"IPAGothic"};
  const MonostepFontNames set = MakeMonostepFontSet(names);
  // The temporary string has an address of its own, so finding it shows that contents are
  // compared. The name one letter shorter must not match as a prefix.
  EXPECT_EQ(set.count(std::u16string(u"IPAGothic")), 1u);
  EXPECT_EQ(set.count(u"IPAGothi"), 0u);
  EXPECT_LE(set.load_factor(), 1.0f);
}

}  // namespace
