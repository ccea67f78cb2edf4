/*
 * Writes small CBOR language documents into a temporary folder, builds the language settings from
 * that folder and checks the result. A build reads the lang_*.bin documents, collects their
 * entries by language id, chooses one entry and fills the gaps with built-in values; problems end
 * up as warnings or errors in the same object. The choice depends on the saved language and the
 * user locale, so tests set both before they build. Some tests skip the documents and apply one
 * entry directly, and the last one reads the document that ships with the program.
 */
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/kernel/locale.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"

namespace {

using INTERNATIONAL::LocalizeInfoEx;
using json = nlohmann::json;

class LanguageDocuments : public testing::Test {
 protected:
  // The user locale is pinned to "C" so that the host's own language cannot decide which entry is
  // chosen. Tests that need a user language set it before Build.
  void SetUp() override { platform::test::SetUserLocaleName("C"); }
  void TearDown() override { platform::test::SetUserLocaleName(nullptr); }

  // Binary mode matters: a translated newline byte would damage the CBOR data. Raw bytes are taken
  // so that tests can also write malformed documents.
  void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder_.path() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void WriteDocument(const std::string& name, const json& document) { WriteBytes(name, json::to_cbor(document)); }
  void WriteSettings(const std::string& name, const json& settings) { WriteDocument(name, {{"settings", settings}}); }

  // The folder is passed as a prefix with its closing slash, which the temporary path lacks. A
  // fresh object is filled on each call, so nothing carries over from an earlier build.
  LocalizeInfoEx Build() {
    LocalizeInfoEx info;
    INTERNATIONAL::BuildLocalizeInfo(info, platform::Utf8ToUtf16(folder_.path().string()) + u"/");
    return info;
  }

  // ASSERT_EQ returns from this helper alone, not from the calling test. If the key cannot be
  // created, no value is written and no handle is left open.
  static void SaveLanguage(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\HalvicorWorks\\zerin_1\\main", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Language", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  static json Entry(int langid, const char* caption, const char* tag) {
    return {{"langid", langid}, {"caption", caption}, {"tag", tag}};
  }

  test_support::TempHome home_;
  test_support::TempDir folder_;
};

// The size assertions guard the [0] accesses after them. A failure there leaves this helper, while
// the calling test goes on.
void ExpectEnglishDefaults(const LocalizeInfoEx& info) {
  EXPECT_EQ(info.caption, u"English");
  EXPECT_EQ(info.tag, u"en-US");
  EXPECT_EQ(info.folder, u"lang_en-US");
  EXPECT_EQ(info.langid, 1033);
  EXPECT_EQ(info.codepage, 1252);
  EXPECT_EQ(info.locale_name, "ENU_USA.1252");
  EXPECT_EQ(info.locale_name_utf8, "ENU_USA.UTF8");
  ASSERT_EQ(info.console.size(), 1u);
  EXPECT_EQ(info.console[0].face, "Consolas");
  ASSERT_EQ(info.proportional.size(), 1u);
  EXPECT_EQ(info.proportional[0].face, "Trebuchet MS");
  EXPECT_TRUE(info.monostep.empty());
}

// A folder without documents is an error, not a warning, yet the settings are still complete.
// errors_w carries the same message in UTF-16.
TEST_F(LanguageDocuments, NoDocumentsGiveTheEnglishDefaults) {
  const LocalizeInfoEx info = Build();
  ASSERT_EQ(info.errors.size(), 1u);
  EXPECT_EQ(info.errors[0], "lang_*.bin:The system cannot find the file specified.");
  EXPECT_TRUE(info.warnings.empty());
  EXPECT_TRUE(info.languages.empty());
  ExpectEnglishDefaults(info);
  EXPECT_EQ(info.errors_w[0], u"lang_*.bin:The system cannot find the file specified.");
}

// Documents are taken in name order, so lang_a.bin comes before lang_b.bin. The later entry with
// the same id is dropped with a warning that names its document.
TEST_F(LanguageDocuments, DuplicateIdsKeepTheFirstDocument) {
  WriteSettings("lang_a.bin", {{"1033", Entry(1033, "First", "en-US")}});
  WriteSettings("lang_b.bin", {{"1033", Entry(1033, "Second", "en-US")}});
  const LocalizeInfoEx info = Build();
  ASSERT_EQ(info.warnings.size(), 1u);
  EXPECT_EQ(info.warnings[0], "lang_b.bin:Language IDs must be unique.");
  EXPECT_EQ(info.caption, u"First");
  EXPECT_TRUE(info.errors.empty());
}

// An entry may be a number, which is then the id of the entry to use: 2057 (en_GB) leads to 1033.
TEST_F(LanguageDocuments, NumericAliasLeadsToItsEntry) {
  platform::test::SetUserLocaleName("en_GB.UTF-8");
  WriteSettings("lang_en-US.bin", {{"1033", Entry(1033, "English", "en-US")}, {"2057", 1033}, {"1041", Entry(1041, "Japanese", "ja-JP")}});
  const LocalizeInfoEx info = Build();
  EXPECT_EQ(info.langid, 1033);
  EXPECT_TRUE(info.errors.empty());
  // The same lookup without documents: here the alias is the text "1033" and is followed too. An
  // id absent from the table gives null.
  const json table = {{"1033", Entry(1033, "English", "en-US")}, {"2057", "1033"}};
  const json* entry = INTERNATIONAL::FindLanguageEntry(table, 2057);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((*entry)["caption"], "English");
  EXPECT_EQ(INTERNATIONAL::FindLanguageEntry(table, 1041), nullptr);
}

// One step is followed and no more: 2057 leads to 3081, whose value is again a number and not an
// object. The build then falls back to the defaults and does not try another candidate, although
// 1041 has a usable entry.
TEST_F(LanguageDocuments, AliasToAnAliasIsAnError) {
  platform::test::SetUserLocaleName("en_GB");
  WriteSettings("lang_x.bin", {{"2057", 3081}, {"3081", 1033}, {"1033", 1041}, {"1041", Entry(1041, "Japanese", "ja-JP")}});
  const LocalizeInfoEx info = Build();
  ASSERT_EQ(info.errors.size(), 1u);
  EXPECT_EQ(info.errors[0], "Localaize data is not object.");
  ExpectEnglishDefaults(info);
}

// Four documents fail in different ways and the fifth is usable, so the failures remain warnings,
// in the order of the names.
TEST_F(LanguageDocuments, UnusableDocumentsAreWarnings) {
  std::vector<std::uint8_t> trailing = json::to_cbor({{"settings", {{"1033", Entry(1033, "English", "en-US")}}}});
  // A single 0 byte is a complete CBOR item of its own, so the document before it is well formed
  // and is refused just for what follows it.
  trailing.push_back(0);
  WriteBytes("lang_1.bin", trailing);
  WriteDocument("lang_2.bin", json::array({1, 2}));
  WriteDocument("lang_3.bin", {{"settings", 5}});
  WriteBytes("lang_4.bin", {0xC1, 0x01});  // a tagged item
  WriteSettings("lang_5.bin", {{"1041", Entry(1041, "Japanese", "ja-JP")}});
  const LocalizeInfoEx info = Build();
  ASSERT_EQ(info.warnings.size(), 4u);
  EXPECT_EQ(info.warnings[0].rfind("lang_1.bin:", 0), 0u);
  EXPECT_NE(info.warnings[0].find("expected end of input"), std::string::npos) << info.warnings[0];
  EXPECT_EQ(info.warnings[1], "lang_2.bin:Language settings not found.");
  EXPECT_EQ(info.warnings[2], "lang_3.bin:Language setting is not object.");
  EXPECT_EQ(info.warnings[3].rfind("lang_4.bin:", 0), 0u);
  EXPECT_EQ(info.langid, 1041);
}

// 100,000 nested one-element arrays: the document is unusable, and the start-up goes on.
// Run in a child so that a stack overflow in the decoder fails the test.
TEST_F(LanguageDocuments, DeeplyNestedDocumentIsAWarning) {
  // 0x81 opens an array of one element and the final 0x00 is the innermost number, so the 100,001
  // bytes are valid CBOR and the depth alone makes them unusable.
  std::vector<std::uint8_t> deep(100000, 0x81);
  deep.push_back(0x00);
  WriteBytes("lang_deep.bin", deep);
  WriteSettings("lang_en.bin", {{"1033", Entry(1033, "English", "en-US")}});
  // Expectations that fail in the child would not reach the parent, so the child folds its checks
  // into its exit code: 0 when all hold, 1 otherwise.
  EXPECT_EXIT(
      {
        const LocalizeInfoEx info = Build();
        const bool warned = info.warnings.size() == 1 && info.warnings[0].rfind("lang_deep.bin:", 0) == 0 &&
                            info.warnings[0].find("nests deeper") != std::string::npos;
        std::exit(warned && info.errors.empty() && info.langid == 1033 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The same document gave a warning beside a usable one. With no usable document left, the message
// moves to the errors and the warnings stay empty.
TEST_F(LanguageDocuments, OnlyUnusableDocumentsBecomeErrors) {
  WriteDocument("lang_2.bin", json::array({1, 2}));
  const LocalizeInfoEx info = Build();
  EXPECT_TRUE(info.warnings.empty());
  ASSERT_EQ(info.errors.size(), 1u);
  EXPECT_EQ(info.errors[0], "lang_2.bin:Language settings not found.");
  ExpectEnglishDefaults(info);
}

// One row of the language choice table: what is saved, what the user locale is and which ids
// exist, with the id that must win.
struct ChoiceCase {
  const char* name;
  DWORD saved;              // 0xFFFFFFFF: nothing saved
  const char* user_locale;
  std::vector<int> entries;
  int expected;
};

class LanguageChoiceOrder : public LanguageDocuments, public testing::WithParamInterface<ChoiceCase> {};

// The candidates are tried in this order: the saved language, the user's language, 1033, 1041 and
// finally the first entry of the table.
TEST_P(LanguageChoiceOrder, TakesTheFirstCandidateFound) {
  const ChoiceCase& c = GetParam();
  platform::test::SetUserLocaleName(c.user_locale);
  // For the marker value nothing is written, so the build meets a missing registry value and not a
  // strange number.
  if (c.saved != 0xFFFFFFFF) SaveLanguage(c.saved);
  json settings = json::object();
  for (const int id : c.entries) settings[std::to_string(id)] = Entry(id, "Language", "xx-XX");
  WriteSettings("lang_all.bin", settings);
  EXPECT_EQ(Build().langid, c.expected);
}

// The rows remove one candidate after another. 0x10000 is one above the largest 16-bit id, so it
// is ignored and de_DE gives 1031. In the last row 1031 wins although 1049 is listed first,
// because a json object keeps its keys sorted. The names become part of the test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceOrder,
    testing::Values(ChoiceCase{"Saved", 1041, "de_DE", {1031, 1033, 1041}, 1041},
                    ChoiceCase{"SavedZeroIgnored", 0, "de_DE", {1031, 1033, 1041}, 1031},
                    ChoiceCase{"SavedTooLargeIgnored", 0x10000, "de_DE", {1031, 1033}, 1031},
                    ChoiceCase{"UserDefault", 0xFFFFFFFF, "de_DE", {1031, 1033, 1041}, 1031},
                    ChoiceCase{"English", 0xFFFFFFFF, "fr_FR", {1031, 1033, 1041}, 1033},
                    ChoiceCase{"Japanese", 0xFFFFFFFF, "fr_FR", {1031, 1041}, 1041},
                    ChoiceCase{"First", 0xFFFFFFFF, "fr_FR", {1049, 1031}, 1031}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Members of an unexpected type are converted or ignored, not reported: 932.7 is cut to 932, the
// text "1041" is no number and leaves langid at 1033, and true counts as 1. The one-element wrap
// list leaves both wrap values at 1.
TEST_F(LanguageDocuments, MemberReadingRules) {
  WriteSettings("lang_x.bin", {{"1033",
                                {{"codepage", 932.7},
                                 {"langid", "1041"},
                                 {"wrap", json::array({false})},
                                 {"clocale", "JPN_JPN"},
                                 {"punctuation", true},
                                 {"font", {{"charset", 128}}}}}});
  const LocalizeInfoEx info = Build();
  EXPECT_EQ(info.codepage, 932);
  EXPECT_EQ(info.langid, 1033);
  EXPECT_EQ(info.wrap[0], 1);
  EXPECT_EQ(info.wrap[1], 1);
  // The locale name in the document has no code page, so the one just read is appended: "JPN_JPN"
  // and 932 give "JPN_JPN.932".
  EXPECT_EQ(info.locale_name, "JPN_JPN.932");
  EXPECT_EQ(info.tag, u"en-US");
  EXPECT_EQ(info.folder, u"lang_en-US");
  EXPECT_EQ(info.punctuation, 1);
  EXPECT_EQ(info.charset, 128);
  EXPECT_TRUE(info.proportional.empty());
  EXPECT_TRUE(info.console.empty());
  EXPECT_TRUE(info.dialogbox.empty());
}

// One boolean sets both wrap values, while a list of two sets them separately.
TEST_F(LanguageDocuments, WrapForms) {
  LocalizeInfoEx info;
  INTERNATIONAL::ApplyLanguageSettings(info, {{"wrap", false}});
  EXPECT_EQ(info.wrap[0] + info.wrap[1], 0);
  INTERNATIONAL::ApplyLanguageSettings(info, {{"wrap", {true, false}}});
  EXPECT_EQ(info.wrap[0], 1);
  EXPECT_EQ(info.wrap[1], 0);
}

// A list element may be a plain name or an object with a face. The number 7 and the object without
// a face are skipped, so two of the four elements remain.
TEST_F(LanguageDocuments, FontRolesAreReadAndCompleted) {
  LocalizeInfoEx info;
  const json mono_bold = {{"face", "Mono Bold"}, {"weight", 700}, {"scale", 0.5}};
  const json faceless = {{"weight", 1}};
  const json font = {{"proportional", "DejaVu Sans"},
                     {"monospace", json::array({"DejaVu Sans Mono", mono_bold, 7, faceless})}};
  INTERNATIONAL::ApplyLanguageSettings(info, {{"font", font}});
  ASSERT_EQ(info.monospace.size(), 2u);
  EXPECT_EQ(info.monospace[1].face, "Mono Bold");
  EXPECT_EQ(info.monospace[1].weight, 700);
  EXPECT_FLOAT_EQ(info.monospace[1].scale, 0.5f);
  // A single string is not a list: the role is empty, then completed by the built-in face.
  ASSERT_EQ(info.proportional.size(), 1u);
  EXPECT_EQ(info.proportional[0].face, "Trebuchet MS");
  // No console role is given, so it takes over the two monospace faces. The monostep role is not
  // completed this way and stays empty.
  ASSERT_EQ(info.console.size(), 2u);
  EXPECT_EQ(info.console[0].face, "DejaVu Sans Mono");
  EXPECT_TRUE(info.monostep.empty());
}

// A language is offered when its folder or its pak file is there. English and Japanese have
// folders and German has a pak file; the French entry has no tag and is left out, which leaves
// three of four.
TEST_F(LanguageDocuments, LanguagesNeedTheirFolder) {
  WriteSettings("lang_x.bin", {{"1033", Entry(1033, "English", "en-US")},
                               {"1041", Entry(1041, "Japanese", "ja-JP")},
                               {"1031", Entry(1031, "Deutsch", "de-DE")},
                               {"1036", {{"langid", 1036}, {"caption", "French"}}}});
  std::filesystem::create_directory(folder_.path() / "lang_en-US");
  std::filesystem::create_directory(folder_.path() / "lang_ja-JP");
  // The temporary stream closes at the end of the statement, so the file exists on disk before the
  // build looks for it.
  std::ofstream(folder_.path() / "game_de-DE.pak") << "x";
  const LocalizeInfoEx info = Build();
  ASSERT_EQ(info.languages.size(), 3u);
  EXPECT_EQ(info.languages[0].caption, u"Deutsch");
  EXPECT_EQ(info.languages[1].caption, u"English");
  EXPECT_EQ(info.languages[2].caption, u"Japanese");
  EXPECT_EQ(info.languages[2].langid, 1041);
}

// The first call may come from either thread, and both must get the same object. The join comes
// before the comparison because the worker writes seen_by_worker.
TEST(LocalizeInfo, OneObjectForEveryThread) {
  const LocalizeInfoEx* seen_by_worker = nullptr;
  std::thread worker([&] { seen_by_worker = &get_localize_info(); });
  const LocalizeInfoEx* seen_here = &get_localize_info();
  worker.join();
  EXPECT_EQ(seen_here, seen_by_worker);
  EXPECT_FALSE(seen_here->folder.empty());
  // Code page 0 stands for the language's own code page; 932 is returned unchanged.
  EXPECT_EQ(ResolveLanguageCodePage(0), seen_here->codepage);
  EXPECT_EQ(ResolveLanguageCodePage(932), 932u);
}

}  // namespace

namespace {

// The document the build ships beside the program.
TEST(ShippedLanguageDocument, EnglishWithDejaVuFonts) {
  const std::filesystem::path program_folder = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  // Without this stop a missing document would show up further down as puzzling default values.
  ASSERT_TRUE(std::filesystem::exists(program_folder / "lang_en-US.bin"));
  LocalizeInfoEx info;
  platform::test::SetUserLocaleName("C");
  INTERNATIONAL::BuildLocalizeInfo(info, platform::Utf8ToUtf16(program_folder.string()) + u"/");
  // This test has no fixture to reset the locale, so it is done right after the build, before a
  // failed assertion could leave the test.
  platform::test::SetUserLocaleName(nullptr);
  EXPECT_TRUE(info.errors.empty());
  EXPECT_TRUE(info.warnings.empty());
  EXPECT_EQ(info.caption, u"English");
  EXPECT_EQ(info.folder, u"lang_en-US");
  EXPECT_EQ(info.codepage, 1252);
  ASSERT_FALSE(info.proportional.empty());
  EXPECT_EQ(info.proportional[0].face, "DejaVu Sans");
  ASSERT_FALSE(info.console.empty());
  EXPECT_EQ(info.console[0].face, "DejaVu Sans Mono");
  // The comparison is exact, so the value must arrive as the same float that 1.0f / 6.0f gives; a
  // value rounded to a few decimals would fail.
  EXPECT_EQ(info.space, 1.0f / 6.0f);
}

}  // namespace
