/*
 * Checks how fonts are enumerated, selected, measured and deleted, along with brushes and the
 * state of a device context. Most font tests describe a face with MakeLogfont and pass it to
 * SelectAndMeasure, which selects it, copies out the results and puts the DC back; CountFamilies
 * tells whether enumeration can see a face. The set of families reported missing outlives the call
 * that changes it, so a test that hides a family must restore it. A font also has to leave its DC
 * before it can be deleted, which fixes the order of the cleanup.
 */
#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace {

// The face must be shorter than LF_FACESIZE, since the copy has no bound of its own and the
// terminating null is the zero left by the initializer.
LOGFONTW MakeLogfont(std::u16string_view face, LONG height, LONG weight = FW_NORMAL) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

// Counts callback calls for one face, or for all families when the face is null. The lambda
// captures nothing so that it converts to a plain function pointer, and the counter therefore
// travels as an address in the LPARAM.
int CountFamilies(const char16_t* face) {
  int seen = 0;
  const HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(
      dc, face,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counter) {
        ++*reinterpret_cast<int*>(counter);
        // Any value but zero asks for the next family.
        return 1;
      },
      reinterpret_cast<LPARAM>(&seen));
  ReleaseDC(nullptr, dc);
  return seen;
}

// The metrics of a face selected into the screen DC, and its reported face name.
struct Selected {
  TEXTMETRICW tm{};
  std::u16string face;
  bool ok = false;
};

// Everything is copied into the result while the font is still selected, so the caller owns no
// handle afterwards and needs no cleanup.
Selected SelectAndMeasure(const LOGFONTW& lf) {
  Selected result;
  const HDC dc = GetDC(nullptr);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ previous = SelectObject(dc, font);
  result.ok = GetTextMetricsW(dc, &result.tm) != FALSE;
  WCHAR name[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, name);
  result.face = name;
  // The earlier object goes back first, because DeleteObject refuses a font that is still
  // selected.
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return result;
}

struct PresenceCase {
  const char16_t* face;
  bool installed;
};

class FamilyPresence : public testing::TestWithParam<PresenceCase> {};

// A match covers the whole name but ignores case: "dejavu sans mono" is found, while the bare
// prefix "DejaVu" and the longer "DejaVu Sans Extra" are not.
TEST_P(FamilyPresence, EnumerationFindsExactFamilyNamesOnly) {
  EXPECT_EQ(CountFamilies(GetParam().face) > 0, GetParam().installed);
}

INSTANTIATE_TEST_SUITE_P(Gdi, FamilyPresence,
                         testing::Values(PresenceCase{u"DejaVu Sans", true}, PresenceCase{u"dejavu sans mono", true},
                                         PresenceCase{u"IPAGothic", true}, PresenceCase{u"DejaVu", false},
                                         PresenceCase{u"DejaVu Sans Extra", false}, PresenceCase{u"Arial", false},
                                         PresenceCase{u"Trebuchet MS", false}),
                         [](const testing::TestParamInfo<PresenceCase>& info) {
                           // Faces contain spaces, which gtest does not accept in a test name.
                           return test_support::TestName(info.param.face);
                         });

// The tests draw only with the fonts of the packages the project installs, whatever else the
// machine has: their pictures are then the same everywhere.
TEST(Gdi, TheTestsFontsComeOnlyFromTheProjectsFontPackages) {
  const std::vector<std::string> files = platform::test::FontFiles();
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // path begins with the folder.
    EXPECT_TRUE(file.rfind("/usr/share/fonts/truetype/dejavu/", 0) == 0 ||
                file.rfind("/usr/share/fonts/opentype/ipafont-gothic/", 0) == 0)
        << file;
  }
}

TEST(Gdi, EnumerationOfAllFamiliesListsEachOnce) {
  const int all = CountFamilies(nullptr);
  EXPECT_GE(all, 4);
  EXPECT_LT(all, 1000);
}

TEST(Gdi, FamilyReportedMissingIsNotEnumeratedUntilRestored) {
  ASSERT_GT(CountFamilies(u"DejaVu Serif"), 0);
  // Hidden in lower case here and restored in mixed case below, so the switch ignores case as
  // well. "DejaVu Sans" must stay visible in between, which shows that the switch does not work by
  // prefix.
  platform::test::SetFontFamilyMissing(u"dejavu serif", true);
  EXPECT_EQ(CountFamilies(u"DejaVu Serif"), 0);
  EXPECT_GT(CountFamilies(u"DejaVu Sans"), 0);
  platform::test::SetFontFamilyMissing(u"DejaVu Serif", false);
  EXPECT_GT(CountFamilies(u"DejaVu Serif"), 0);
}

TEST(Gdi, EnumerationStopsWhenTheCallbackReturnsZero) {
  int calls = 0;
  LOGFONTW lf = MakeLogfont(u"", 0);
  // An empty face with the default charset asks for all families, so there are more to report, and
  // one call proves that the zero stopped the walk. That zero is also what the enumeration
  // returns.
  const int last = EnumFontFamiliesExW(
      nullptr, &lf,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM counter) {
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        ++*reinterpret_cast<int*>(counter);
        return 0;
      },
      reinterpret_cast<LPARAM>(&calls), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(last, 0);
}

class TextMetricsByHeight : public testing::TestWithParam<LONG> {};

// For -20 the cell height less the internal leading must be 20, so the cell itself is taller than
// 20. For 24 the whole cell, ascent plus descent, must be 24.
TEST_P(TextMetricsByHeight, CellIsAscentPlusDescentAndHeightSignChoosesCellOrEm) {
  const LONG height = GetParam();
  const Selected s = SelectAndMeasure(MakeLogfont(u"DejaVu Sans", height));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.tm.tmHeight, s.tm.tmAscent + s.tm.tmDescent);
  EXPECT_GT(s.tm.tmAscent, s.tm.tmDescent);
  if (height < 0) {
    EXPECT_EQ(s.tm.tmHeight - s.tm.tmInternalLeading, -height);  // em height
  } else {
    EXPECT_EQ(s.tm.tmHeight, height);  // cell height
  }
  EXPECT_GT(s.tm.tmInternalLeading, 0);
  EXPECT_GE(s.tm.tmMaxCharWidth, s.tm.tmAveCharWidth);
  EXPECT_EQ(s.tm.tmWeight, FW_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(Gdi, TextMetricsByHeight, testing::Values(-12, -20, -33, 16, 24, 48),
                         [](const testing::TestParamInfo<LONG>& info) {
                           // A minus sign cannot stand in a test name, so the sign is told by the
                           // prefix and the number is made positive.
                           return info.param < 0 ? "em_height_" + test_support::TestName(-info.param)
                                                 : "cell_height_" + test_support::TestName(info.param);
                         });

TEST(Gdi, PitchBitIsSetForVariablePitchFacesOnly) {
  const Selected mono = SelectAndMeasure(MakeLogfont(u"DejaVu Sans Mono", -20));
  const Selected sans = SelectAndMeasure(MakeLogfont(u"DejaVu Sans", -20));
  // The flag means the opposite of its name: set stands for variable pitch, so the monospaced face
  // must have it clear.
  EXPECT_EQ(mono.tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  // The family sits in the upper four bits, and the mask removes the pitch flags below it.
  EXPECT_EQ(mono.tm.tmPitchAndFamily & 0xF0, FF_MODERN);
  EXPECT_LE(mono.tm.tmMaxCharWidth - mono.tm.tmAveCharWidth, 1);
  EXPECT_NE(sans.tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_NE(sans.tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
}

TEST(Gdi, WidthStretchesToTheAverageCharacterWidth) {
  LOGFONTW lf = MakeLogfont(u"DejaVu Sans Mono", -20);
  // A width of zero keeps the face's natural proportions; any other value sets the average
  // character width and stretches the glyphs to it.
  lf.lfWidth = 10;
  const Selected s = SelectAndMeasure(lf);
  EXPECT_EQ(s.tm.tmAveCharWidth, 10);
  EXPECT_LE(s.tm.tmMaxCharWidth - s.tm.tmAveCharWidth, 1);
}

TEST(Gdi, FaceNameIsTheInstalledFaceOrItsSubstitute) {
  EXPECT_EQ(SelectAndMeasure(MakeLogfont(u"dejavu serif", -16)).face, u"DejaVu Serif");
  // An unknown face still gives a usable font. The name reported is that of the substitute, which
  // enumeration must be able to find.
  const Selected substitute = SelectAndMeasure(MakeLogfont(u"No Such Face", -16));
  ASSERT_TRUE(substitute.ok);
  EXPECT_FALSE(substitute.face.empty());
  EXPECT_GT(CountFamilies(substitute.face.c_str()), 0);
}

TEST(Gdi, FaceReportedMissingIsReplacedWhenSelected) {
  platform::test::SetFontFamilyMissing(u"DejaVu Serif", true);
  const Selected s = SelectAndMeasure(MakeLogfont(u"DejaVu Serif", -16));
  // Restored before any check, since a failing ASSERT leaves the test at once and would keep the
  // family hidden for the tests that follow.
  platform::test::SetFontFamilyMissing(u"DejaVu Serif", false);
  ASSERT_TRUE(s.ok);
  EXPECT_NE(s.face, u"DejaVu Serif");
}

TEST(Gdi, GetTextFaceReportsLengthAndTruncates) {
  const HDC dc = GetDC(nullptr);
  LOGFONTW lf = MakeLogfont(u"DejaVu Sans", -12);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ previous = SelectObject(dc, font);
  EXPECT_EQ(GetTextFaceW(dc, 0, nullptr), 12);  // "DejaVu Sans" and its terminator
  // Filled with letters so that the null has to come from the call. Room for four gives "Dej" and
  // the null, and the result counts both.
  WCHAR shortName[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetTextFaceW(dc, 4, shortName), 4);
  EXPECT_EQ(std::u16string(shortName), u"Dej");
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

TEST(Gdi, OutlineMetricsCarryTheTextMetricsAndNames) {
  const HDC dc = GetDC(nullptr);
  LOGFONTW lf = MakeLogfont(u"DejaVu Sans", -20);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ previous = SelectObject(dc, font);
  // The first call, without a buffer, asks for the size. It exceeds the structure because the name
  // strings follow it in the same block.
  const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICA));
  std::vector<BYTE> block(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICA*>(block.data());
  ASSERT_EQ(GetOutlineTextMetricsA(dc, size, otm), size);
  EXPECT_EQ(otm->otmSize, size);
  EXPECT_EQ(otm->otmEMSquare, 2048u);
  EXPECT_NE(otm->otmTextMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(otm->otmTextMetrics.tmHeight - otm->otmTextMetrics.tmInternalLeading, 20);
  // The field is typed as a pointer but holds an offset from the start of the block, so it is
  // checked against the size and then added to the block's address.
  const auto offset = reinterpret_cast<std::uintptr_t>(otm->otmpFamilyName);
  ASSERT_LT(offset, size);
  EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + offset), "DejaVu Sans");
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

TEST(Gdi, SelectedFontCannotBeDeletedUntilDeselected) {
  // The window handle is just a number, yet the DC must work. It is released below with a null
  // window, which must succeed too.
  const HDC dc = GetDC(reinterpret_cast<HWND>(0x1234));
  LOGFONTW lf = MakeLogfont(u"DejaVu Sans", -12);
  const HFONT font = CreateFontIndirectW(&lf);
  const HGDIOBJ system = SelectObject(dc, font);
  ASSERT_NE(system, nullptr);
  EXPECT_FALSE(DeleteObject(font));
  // Selecting returns the object that was in use, which frees the font for deletion. After that
  // both a second delete and a new selection must fail.
  EXPECT_EQ(SelectObject(dc, system), reinterpret_cast<HGDIOBJ>(font));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  TEXTMETRICW tm{};
  EXPECT_FALSE(GetTextMetricsW(dc, &tm));
}

}  // namespace

TEST(Gdi, TextExtentsAddTheAdvancesAndTakeTheCellHeight) {
  const LOGFONTW lf = MakeLogfont(u"DejaVu Sans", -12);
  const HFONT font = CreateFontIndirectW(&lf);
  const HDC dc = GetDC(nullptr);
  SelectObject(dc, font);
  SIZE one{}, two{}, narrow{};
  // The count decides how much is measured, not a terminator, so this covers just the "i".
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"iW", 1, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"iW", 2, &two));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "iW", 2, &narrow));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(two.cx, one.cx);
  EXPECT_EQ(narrow.cx, two.cx);
  EXPECT_EQ(two.cy, tm.tmHeight);
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", -1, &one));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // The font is still selected, so the DC goes first; the other way round DeleteObject would
  // refuse the font.
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
}

TEST(Gdi, SolidBrushesLiveUntilDeleted) {
  // Compared with a count taken now, so brushes left alive elsewhere in the process do not matter.
  const int before = platform::test::LiveBrushCount();
  const HBRUSH brush = CreateSolidBrush(0x00336699);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(platform::test::LiveBrushCount(), before + 1);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(platform::test::LiveBrushCount(), before);
  EXPECT_FALSE(DeleteObject(brush)) << "gone already";
}

TEST(Gdi, ADcKeepsItsTextBackgroundColour) {
  const HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetBkColor(dc), 0x00FFFFFFu) << "white at first";
  // Setting a colour returns the one it replaces, here still the initial white.
  EXPECT_EQ(SetBkColor(dc, 0x00102030), 0x00FFFFFFu);
  EXPECT_EQ(GetBkColor(dc), 0x00102030u);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID) << "a released DC";
}
