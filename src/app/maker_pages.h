// The maker's web pages, product constants beside the support address: empty until the project
// has them, and an empty address opens nothing. In the order of the window's Help menu.
#pragma once

namespace tovrane {

inline constexpr const char16_t* kMakerHomePage = u"";
inline constexpr const char16_t* kProductPage = u"";
inline constexpr const char16_t* kExpansionPage = u"";
inline constexpr const char16_t* kSignUpPage = u"";
inline constexpr const char16_t* kMailOrderPage = u"";
inline constexpr const char16_t* kDownloadShopPage = u"";
inline constexpr const char16_t* kSecondDownloadShopPage = u"";
inline constexpr const char16_t* kGoodsShopPage = u"";

// Page 1 to 9 of the scripts' `_ShowWebSite` (5 and 6 are the same shop); null for any other.
inline const char16_t* maker_page_address(const int page) {
  constexpr const char16_t* kPages[] = {kMakerHomePage, kProductPage,      kExpansionPage,
                                        kSignUpPage,    kMailOrderPage,    kMailOrderPage,
                                        kDownloadShopPage, kSecondDownloadShopPage, kGoodsShopPage};
  return page >= 1 && page <= 9 ? kPages[page - 1] : nullptr;
}

}  // namespace tovrane
