// The web requests' set-up: a private home whose settings name the tests' server as the
// information server, the player's network permission, a stored account whose Base64 holds
// "+" and "/", an English locale name, and sleeps recorded instead of waited.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/version_info.h"
#include "platform/net/wininet.h"
#include "shell/settings/account_store.h"
#include "support/local_http_server.h"
#include "support/temp_home.h"
#include "tlib/language/localize.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace web_test {

// The account's compressed bytes after their 12-byte header: Base64 "+/8A".
inline const std::vector<std::uint8_t> kAccount = {'Z', 'F', 1, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0xFB, 0xFF, 0x00};

inline void StoreRoot(const std::string& root, const WCHAR* name = u"InfoServerRoot") {
  const std::u16string wide = TRANS_CODE::Utf8StringToWstring(root);
  RegWriteValueSized(u"main", name, REG_SZ, wide.c_str(), 0);
}

// "product=zerin_1&type=release&major=…&minor=…&revision=…" of the program's version.
inline std::string VersionQuery() {
  const VS_FIXEDFILEINFO* version = GetFileVersionInfoCached();
  return "product=zerin_1&type=release&major=" + std::to_string(HIWORD(version->dwProductVersionMS)) +
         "&minor=" + std::to_string(LOWORD(version->dwProductVersionMS)) +
         "&revision=" + std::to_string(HIWORD(version->dwProductVersionLS));
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovrane::Settings() = tovrane::SettingsRecord{};
    tovrane::shell::AccountBytes() = kAccount;
    locale_.locale_name_w = u"ENU_USA.1252";
    INTERNATIONAL::test::OverrideLocalizeInfo(&locale_);
    StoreRoot(server_.BaseUrl());
    platform::test::RecordSleeps(true);
  }
  void TearDown() override {
    platform::test::RecordSleeps(false);
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    tovrane::shell::AccountBytes().clear();
    tovrane::Settings() = tovrane::SettingsRecord{};
    EXPECT_EQ(platform::test::OpenInternetHandleCount(), 0);
  }

  test_support::TempHome home_;
  test_support::LocalHttpServer server_;
  INTERNATIONAL::LocalizeInfoEx locale_;
};

}  // namespace web_test
