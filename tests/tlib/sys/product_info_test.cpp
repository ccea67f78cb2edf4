// Version and product texts: their order of preference, the version line and the version
// block compiled into the program.
#include "tlib/sys/product_info.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/version_info.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/system_helpers.h"

namespace {

using json = nlohmann::json;

platform::VersionResource Resource(WORD language, std::vector<platform::VersionString> strings) {
  return platform::VersionResource{{1, 2, 3, 0}, {{language, 0x04B0, std::move(strings)}}};
}

class ProductTexts : public testing::Test {
 protected:
  void TearDown() override {
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    platform::test::RestoreVersionResource();
  }
  void Use(const std::optional<json>& document) {
    document_ = document;
    INTERNATIONAL::test::OverrideUIDocument(document_ ? &*document_ : nullptr);
    INTERNATIONAL::test::ResetTextTables();
  }
  static void UseResource(const platform::VersionResource* resource) {
    platform::test::SetVersionResource(resource);
  }

  std::optional<json> document_;
};

TEST_F(ProductTexts, TitleAndEditionComeFromTheDocument) {
  Use(json{{"product", {{"title", "Tale"}, {"edition", "Gold"}, {"brand", "Maker"}}}});
  EXPECT_EQ(BuildProductInfoString(), u"Tale Gold");
  EXPECT_EQ(BuildProductBrand(), u"Maker");
  Use(json{{"product", {{"title", "Tale"}, {"edition", ""}}}});
  EXPECT_EQ(BuildProductInfoString(), u"Tale");
}

TEST_F(ProductTexts, AnEditionAloneJoinsTheVersionBlocksProductName) {
  const auto resource = Resource(0x0409, {{u"ProductName", u"Block"}});
  UseResource(&resource);
  Use(json{{"product", {{"edition", "Gold"}}}});
  EXPECT_EQ(BuildProductInfoString(), u"Block Gold");
}

TEST_F(ProductTexts, WithoutDocumentTheFileDescriptionTakesTheSuffixText) {
  const auto resource = Resource(0x0409, {{u"FileDescription", u"Desc"}});
  UseResource(&resource);
  Use(std::nullopt);
  EXPECT_EQ(BuildProductInfoString(), u"Desc");
  Use(json{{"system", {{"148", "Deluxe"}}}});
  EXPECT_EQ(BuildProductInfoString(), u"Desc Deluxe");
}

TEST_F(ProductTexts, WithNeitherSourceTheBuiltInValuesServe) {
  UseResource(nullptr);
  Use(std::nullopt);
  EXPECT_EQ(BuildProductTitle(), u"test_tlib");
  EXPECT_EQ(BuildProductBrand(), u"HalvicorWorks");
  const VersionInfo info = GetVersionInfo();
  EXPECT_EQ(info.copyright, u"");
  EXPECT_EQ(info.major + info.minor + info.revision, 0);
  // The cached product string keeps its first value; the line is built from the one given.
  EXPECT_EQ(BuildVersionText(info), GetProductInfoString() + u" Ver.0.00\r\n");
}

TEST_F(ProductTexts, VersionOneTwoThreeReadsVerOneZeroTwoC) {
  Use(std::nullopt);
  const VersionInfo info = GetVersionInfo();  // the compiled-in block
  EXPECT_EQ(info.major, 1);
  EXPECT_EQ(info.minor, 2);
  EXPECT_EQ(info.revision, 3);
  EXPECT_EQ(info.copyright, u"Copyright (C) 2026 " + GetProductBrand());
  EXPECT_EQ(BuildVersionText(info), GetProductInfoString() + u" Ver.1.02c\r\n" + info.copyright);
}

// A translation whose pattern reads more or other arguments than the caller passes would
// read past them: the built-in pattern serves instead, and the mismatch is logged once.
TEST_F(ProductTexts, PatternsThatDoNotFitTheirArgumentsAreReplacedByTheBuiltInOnes) {
  Use(std::nullopt);
  const VersionInfo info = GetVersionInfo();
  const std::u16string expected = BuildVersionText(info);
  const std::u16string copyright = info.copyright;
  platform::test::DebugOutputCapture debugger;
  Use(json{{"system", {{"53", "%s %s %s %s %s %s %s %s %s"}, {"250", "%d (C) %s %s"}}}});
  EXPECT_EQ(BuildVersionText(info), expected);
  EXPECT_EQ(BuildVersionText(info), expected);
  EXPECT_EQ(GetVersionInfo().copyright, copyright);
  const std::u16string log = debugger.Text();
  const auto count = [&log](std::u16string_view line) {
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::u16string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(u"Text 53 of \"system\" does not fit its arguments"), 1u) << std::string(log.begin(), log.end());
  EXPECT_EQ(count(u"Text 250 of \"system\" does not fit its arguments"), 1u);
}

TEST_F(ProductTexts, TranslatedPatternsThatFitTheirArgumentsAreUsed) {
  Use(json{{"system", {{"53", "%s Version %d.%d"}}}});
  EXPECT_EQ(BuildVersionText(VersionInfo{}), GetProductInfoString() + u" Version 0.0");
}

TEST_F(ProductTexts, TheLegalCopyrightServesWithoutACopyrightYear) {
  const auto resource = Resource(0x0409, {{u"LegalCopyright", u"(C) Someone"}});
  UseResource(&resource);
  EXPECT_EQ(GetVersionInfo().copyright, u"(C) Someone");
}

TEST_F(ProductTexts, StringsOfAnotherLanguageAreFoundThroughTheTranslationList) {
  const auto resource = Resource(0x0411, {{u"ProductName", u"Japanese"}});
  UseResource(&resource);
  Use(std::nullopt);
  EXPECT_EQ(ReadVersionString(u"ProductName"), u"Japanese");
  EXPECT_EQ(ReadVersionString(u"CompanyName"), u"");
}

TEST(VersionBlock, TheProgramCarriesTheProjectVersion) {
  const VS_FIXEDFILEINFO* fixed = GetFileVersionInfoCached();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00030000u);
  EXPECT_EQ(GetVersionSuffix(), u"");
}

}  // namespace
