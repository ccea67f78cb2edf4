// Version and product texts: their order of preference, the version line and the version
// block compiled into the program.
#include "tlib/sys/product_info.h"

#include <gtest/gtest.h>

#include <optional>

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
