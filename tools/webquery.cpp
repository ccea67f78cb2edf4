// webquery: shows the query the game sends to its information server, and asks a server.
//   webquery [--account TEXT] [--encoding NAME|on|off]
//            [--root URL [--path PATH] [--query QUERY] [--post NAME=VALUE]... [--file NAME=PATH]...]
// --account is the account text as the game stores it packed ("username=...&password=...").
// Prints "query: " and the server query with the account; with --root, "url: " and the URL of
// the request (the account masked), then "reply:" and the server's reply on the lines after.
// With --post or --file the form is posted to the upload page instead of a GET of the path.
// A plain http root on the loopback address is allowed here, so a local test server (such as
// python3 -m http.server --bind 127.0.0.1) shows the whole path; the game itself asks https only.
// Exit codes: 0 done, 1 the request was not sent or failed, 2 bad arguments (named, then usage).
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/local_memory.h"
#include "platform/net/wininet.h"
#include "shell/settings/account_store.h"
#include "shell/web/info_server.h"
#include "shell/web/server_roots.h"
#include "shell/web/web_query.h"
#include "tlib/files/zip.h"

namespace {

using tovrane::shell::QueryEncoding;

struct Arguments {
  std::string account, encoding, root, path, query;
  bool has_path = false;
  HttpForm form;
};

constexpr const char* kUsage =
    "usage: webquery [--account TEXT] [--encoding NAME|on|off] [--root URL [--path PATH] [--query QUERY]\n"
    "                [--post NAME=VALUE]... [--file NAME=PATH]...]\n";

enum class Parsed { ok, help, bad };

bool SplitField(const std::string& text, std::string& name, std::string& value) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  name = text.substr(0, equals);
  value = text.substr(equals + 1);
  return true;
}

Parsed ParseArguments(const int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") return Parsed::help;
    const bool known = option == "--account" || option == "--encoding" || option == "--root" || option == "--path" ||
                       option == "--query" || option == "--post" || option == "--file";
    if (!known) {
      std::fprintf(stderr, "unknown argument \"%s\"\n", argv[i]);
      return Parsed::bad;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", argv[i]);
      return Parsed::bad;
    }
    const std::string value = argv[++i];
    std::string name, field;
    if (option == "--account") args.account = value;
    if (option == "--encoding") args.encoding = value;
    if (option == "--root") args.root = value;
    if (option == "--path") {
      args.path = value;
      args.has_path = true;
    }
    if (option == "--query") args.query = value;
    if (option == "--post" || option == "--file") {
      if (!SplitField(value, name, field)) {
        std::fprintf(stderr, "bad value \"%s\" for %s (NAME=VALUE)\n", value.c_str(), argv[i - 1]);
        return Parsed::bad;
      }
      if (option == "--post") args.form.AddText(name, field);
      if (option == "--file") args.form.AddFile(name, std::filesystem::absolute(field).string());
    }
  }
  return Parsed::ok;
}

QueryEncoding EncodingOf(const std::string& text) {
  if (text == "on") return QueryEncoding::Switch(true);
  if (text == "off" || text.empty()) return QueryEncoding::Switch(false);
  return QueryEncoding::Text(text.c_str());
}

// Packs the account text as the game stores it.
bool StoreAccount(const std::string& text) {
  DWORD total = 0;
  BYTE* const packed = ByteToZip(9, text.data(), static_cast<DWORD>(text.size()), &total);
  if (!packed) return false;
  tovrane::shell::AccountBytes().assign(packed, packed + total);
  LocalFree(packed);
  return true;
}

int Ask(const Arguments& args, const QueryEncoding& encoding) {
  const bool posting = !args.form.texts.empty() || !args.form.files.empty();
  const std::optional<std::string> url =
      tovrane::shell::InfoServerUrl(args.root, posting ? "../ss_upload.php" : (args.has_path ? args.path.c_str() : nullptr),
                                    posting ? nullptr : args.query.c_str(), encoding);
  if (!url) {
    std::fprintf(stderr, "the URL does not fit its 2,084 bytes: nothing is sent\n");
    return 1;
  }
  std::printf("url: %s\n", tovrane::shell::MaskAccount(*url).c_str());
  if (tovrane::shell::AccountBytes().empty()) {
    std::fprintf(stderr, "no account: the information server is not asked\n");
    return 1;
  }
  char reply[tovrane::shell::kInfoReplyBufferSize];
  const int answered =
      posting ? tovrane::shell::PostToInfoServerAt(args.root, args.form, reply, encoding)
              : tovrane::shell::RequestInfoServerAt(args.root, args.has_path ? args.path.c_str() : nullptr,
                                                    args.query.c_str(), reply, encoding);
  if (!answered) {
    std::fprintf(stderr, "the request failed (error %u)\n", static_cast<unsigned>(GetLastError()));
    return 1;
  }
  std::printf("reply:\n%s\n", reply);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  const Parsed parsed = ParseArguments(argc, argv, args);
  if (parsed != Parsed::ok) {
    std::fputs(kUsage, parsed == Parsed::help ? stdout : stderr);
    return parsed == Parsed::help ? 0 : 2;
  }
  if (!args.account.empty() && !StoreAccount(args.account)) {
    std::fprintf(stderr, "the account could not be packed\n");
    return 1;
  }
  const QueryEncoding encoding = EncodingOf(args.encoding);
  char query[tovrane::shell::kQueryBufferSize];
  const char* built = tovrane::shell::BuildServerQuery(query, true, encoding);
  std::printf("query: %s\n", built ? built : "(does not fit)");
  if (args.root.empty()) return built ? 0 : 1;

  platform::test::AllowLoopbackHttp(true);  // a tool's run against a local server
  if (!tovrane::shell::UsableServerRoot(args.root)) {
    std::fprintf(stderr, "\"%s\" is no server root (https://host/... ending in \"/\")\n", args.root.c_str());
    return 1;
  }
  return Ask(args, encoding);
}
