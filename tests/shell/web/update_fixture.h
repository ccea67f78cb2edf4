// The update check's set-up on the web dialogs' fixture: the tests' server is also the update
// server (root "update/"), a signing key pair of the test's own has its public half stored as
// "UpdatePublicKey", and the system's temporary folder (where the update folder lies) is inside
// the test's home. Helpers serve release files and sign replies.
#pragma once

#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/web/update_check.h"
#include "shell/web/update_reply.h"
#include "tlib/files/file_names.h"
#include "tlib/net/url_encoding.h"
#include "shell/web/web_dialog_fixture.h"

namespace update_test {

using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;

// "<status>\n", the lines, and the signature of both by the key.
inline std::string SignedReply(const std::string& lines, const SecretKey& key, const std::string& status = "101") {
  const std::string reply = status + "\n" + lines;
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(reply.data()), reply.size(),
                       key.data());
  std::string encoded = Base64Encode(signature.data(), signature.size(), false);
  std::erase_if(encoded, [](char c) { return c == '\r' || c == '\n'; });
  return reply + "signature=" + encoded + "\n";
}

// Makes a key pair and stores its public half as "UpdatePublicKey"; answers the secret half.
inline SecretKey StoreNewUpdateKey() {
  PublicKey public_key{};
  SecretKey secret_key{};
  crypto_sign_keypair(public_key.data(), secret_key.data());
  web_test::StoreRoot(Base64Encode(public_key.data(), public_key.size(), false), u"UpdatePublicKey");
  return secret_key;
}

class UpdateTest : public web_test::WebDialogTest {
 public:
  void SetUp() override {
    WebDialogTest::SetUp();
    const char* tmp = std::getenv("TMPDIR");
    saved_tmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    std::filesystem::create_directories(home_.path() / "tmp");
    setenv("TMPDIR", (home_.path() / "tmp").string().c_str(), 1);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    web_test::StoreRoot(server_.BaseUrl() + "update/", u"UpdateServerRoot");
    ASSERT_GE(sodium_init(), 0);
    secret_key_ = StoreNewUpdateKey();
    tovrane::shell::UpdateReplyValues().clear();
  }
  void TearDown() override {
    server_.Resume();
    tovrane::shell::UpdateReplyValues().clear();
    if (saved_tmp_) setenv("TMPDIR", saved_tmp_->c_str(), 1);
    else unsetenv("TMPDIR");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    WebDialogTest::TearDown();
  }

  using PublicKey = update_test::PublicKey;
  using SecretKey = update_test::SecretKey;

  // "<status>\n", the lines, and the signature of both by the key (the test's own unless
  // another is given).
  std::string Signed(const std::string& lines, const SecretKey* key = nullptr, const std::string& status = "101") const {
    return SignedReply(lines, key ? *key : secret_key_, status);
  }
  static std::string Sha256(const std::string& bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : digest) text += {kHex[b >> 4], kHex[b & 15]};
    return text;
  }
  // Serves the bytes at "/files/<name>"; answers the release's "file=" and "sha256=" lines.
  std::string ServeFile(const std::string& name, const std::string& bytes,
                        test_support::HttpReply reply = test_support::HttpReply{}) {
    reply.body = bytes;
    server_.SetReply("/files/" + name, reply);
    return "file=" + server_.BaseUrl() + "files/" + name + "\nsha256=" + Sha256(bytes) + "\n";
  }
  void ServeReply(const std::string& reply) { server_.SetReply("/update/", test_support::TextReply(reply)); }
  std::filesystem::path Folder() const { return home_.path() / "tmp" / "zerin_1"; }
  std::string FilesUrl() const { return server_.BaseUrl() + "files/"; }
  // A dialog step that waits until the download ends the dialog (a minute at most).
  static platform::test::DialogStep WaitForTheEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    return platform::test::DialogStep{[deadline](HWND) {
      if (std::chrono::steady_clock::now() < deadline) return false;
      ADD_FAILURE() << "the download did not end";
      return true;
    }};
  }

  SecretKey secret_key_{};
  std::optional<std::string> saved_tmp_;
};

}  // namespace update_test
