// The current language's document for the text tables and the product strings: read once
// from "<program folder><lang folder>.bin"; a failure is logged and leaves no document.
#include <atomic>
#include <variant>

#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"

namespace {

std::atomic<bool> overridden{false};
std::atomic<const nlohmann::json*> override_document{nullptr};

bool HasExtension(const std::u16string& name) {
  const std::size_t dot = name.find_last_of(u'.');
  return dot != std::u16string::npos && name.find_first_of(u"\\/", dot) == std::u16string::npos;
}

const nlohmann::json* LoadUIDocument() {
  static const std::optional<nlohmann::json> document = [] {
    const std::u16string& folder = get_localize_info().folder;
    std::u16string path = std::u16string(GetProgramFolder()) + folder;
    if (!HasExtension(folder)) path += u".bin";
    return LoadUIDocumentFile(path, folder);
  }();
  return document ? &*document : nullptr;
}

}  // namespace

std::optional<nlohmann::json> LoadUIDocumentFile(const std::u16string& path, const std::u16string& folder) {
  auto read = INTERNATIONAL::ReadDocumentFile(path);
  if (const auto* message = std::get_if<std::string>(&read)) {
    if (message->empty()) LogPrintfW(u"Error: %s.bin: Unknown error.", folder.c_str());
    else LogPrintfW(u"Error: %s.bin: %S", folder.c_str(), message->c_str());
    return std::nullopt;
  }
  nlohmann::json& root = std::get<nlohmann::json>(read);
  if (!root.is_object()) {
    LogPrintfW(u"Error: %s.bin: Root was not a JSON object.", folder.c_str());
    return std::nullopt;
  }
  return std::move(root);
}

const nlohmann::json* GetUIDocument() {
  if (overridden.load(std::memory_order_acquire)) return override_document.load(std::memory_order_acquire);
  return LoadUIDocument();
}

namespace INTERNATIONAL::test {
void OverrideUIDocument(const nlohmann::json* document) {
  override_document.store(document, std::memory_order_release);
  overridden.store(true, std::memory_order_release);
}
void RestoreUIDocument() {
  overridden.store(false, std::memory_order_release);
  override_document.store(nullptr, std::memory_order_release);
}
}  // namespace INTERNATIONAL::test
