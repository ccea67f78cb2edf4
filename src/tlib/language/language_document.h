// Reading the language documents: their decoded JSON, the entry of a language and the settings
// it gives (localize.h holds the settings themselves).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tlib/language/localize.h"

namespace INTERNATIONAL {

struct LanguageDocument {
  std::u16string file_name;                 // name only
  std::optional<nlohmann::json> settings;   // the document's "settings" object, or
  std::string message;                      // why the document is unusable
};

// The decoded document, or the message of why it could not be read.
std::variant<nlohmann::json, std::string> ReadDocumentFile(const std::u16string& path);

// folder ends with a separator.
std::vector<LanguageDocument> ScanLanguageDocuments(const std::u16string& folder);
// The entry for a language id, following one alias; null when there is none.
const nlohmann::json* FindLanguageEntry(const nlohmann::json& table, std::uint32_t id);
void ApplyLanguageSettings(LocalizeInfoEx& info, const nlohmann::json& entry);
FontRole ReadFontRole(const nlohmann::json& value);

}  // namespace INTERNATIONAL
