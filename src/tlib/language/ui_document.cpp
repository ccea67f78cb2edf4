// The current language's document for the text tables and the product strings: read once
// from "<program folder><lang folder>.bin"; a failure is logged and leaves no document.
#include <atomic>
#include <variant>

#include "platform/kernel/format.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace {

// Gives the text tables their source document. GetUIDocument returns the test override while one
// is set, else the document that LoadUIDocument reads on the first call and keeps for the life of
// the process. A failed load is kept too, so it isn't retried; its error line stays in load_error
// for LogUIDocumentErrorAgain.
std::atomic<bool> overridden{false};
std::atomic<const nlohmann::json*> override_document{nullptr};
// The current document's load error line, once it has been loaded (empty when it loaded).
std::atomic<bool> loaded{false};
std::u16string load_error;

// Looks for a separator after the last dot, so a dot in a folder name doesn't count: a.b/lang has
// no extension, a/lang.bin has one.
bool HasExtension(const std::u16string& name) {
  const std::size_t dot = name.find_last_of(u'.');
  return dot != std::u16string::npos && name.find_first_of(u"\\/", dot) == std::u16string::npos;
}

const nlohmann::json* LoadUIDocument() {
  // A static is initialised once, so threads that call during the load wait for it and share its
  // result.
  static const std::optional<nlohmann::json> document = [] {
    const std::u16string& folder = get_localize_info().folder;
    std::u16string path = std::u16string(GetProgramFolder()) + folder;
    if (!HasExtension(folder)) path += u".bin";
    std::optional<nlohmann::json> read = LoadUIDocumentFile(path, folder, &load_error);
    loaded.store(true, std::memory_order_release);
    return read;
  }();
  return document ? &*document : nullptr;
}

}  // namespace

std::optional<nlohmann::json> LoadUIDocumentFile(const std::u16string& path, const std::u16string& folder,
                                                 std::u16string* error_line) {
  auto read = INTERNATIONAL::ReadDocumentFile(path);
  std::u16string error;
  if (const auto* message = std::get_if<std::string>(&read)) {
    error = message->empty() ? platform::Format(u"Error: %s.bin: Unknown error.", folder.c_str())
                             : platform::Format(u"Error: %s.bin: %S", folder.c_str(), message->c_str());
  } else if (!std::get<nlohmann::json>(read).is_object()) {
    error = platform::Format(u"Error: %s.bin: Root was not a JSON object.", folder.c_str());
  }
  if (error_line) *error_line = error;
  if (!error.empty()) {
    LogPrintfW(u"%s", error.c_str());
    return std::nullopt;
  }
  return std::move(std::get<nlohmann::json>(read));
}

void LogUIDocumentErrorAgain() {
  // Sampled before the load; read after it, the flag would be set and a first failure would be
  // logged twice.
  const bool before = loaded.load(std::memory_order_acquire);
  LoadUIDocument();  // a load now writes its own line
  if (before && !load_error.empty()) LogPrintfW(u"%s", load_error.c_str());
}

const nlohmann::json* GetUIDocument() {
  // The flag is separate from the pointer because a null override is valid and means no document.
  if (overridden.load(std::memory_order_acquire)) return override_document.load(std::memory_order_acquire);
  return LoadUIDocument();
}

namespace INTERNATIONAL::test {
void OverrideUIDocument(const nlohmann::json* document) {
  // The pointer goes first, so a reader that sees the flag also sees this document. Tables already
  // decoded keep their texts until ResetTextTables runs.
  override_document.store(document, std::memory_order_release);
  overridden.store(true, std::memory_order_release);
}
void RestoreUIDocument() {
  overridden.store(false, std::memory_order_release);
  override_document.store(nullptr, std::memory_order_release);
}
}  // namespace INTERNATIONAL::test
