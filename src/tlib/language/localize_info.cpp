// Building the current language's settings: merge every document's languages, list the
// selectable ones, choose one (saved choice, user default, English, Japanese, first) and
// apply it; any failure leaves the English defaults and its message in errors.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/files/files.h"
#include "platform/kernel/locale.h"
#include "tlib/language/language_errors.h"
#include "tlib/language/language_saved_choice.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace INTERNATIONAL {
namespace {

using json = nlohmann::json;

std::string AsciiName(const std::u16string& name) { return TRANS_CODE::WstringToCodePageString(name, 20127, false); }

// The first document to bring a key keeps it, and a later duplicate only adds a warning. A
// document that could not be read also costs just a warning, so the others still count. The values
// are copied, so the table does not depend on the documents afterwards.
json MergeDocuments(const std::vector<LanguageDocument>& documents, LocalizeInfoEx& info) {
  json table = json::object();
  for (const LanguageDocument& document : documents) {
    const std::string name = AsciiName(document.file_name);
    if (!document.settings) {
      info.warnings.push_back(name + ":" + (document.message.empty() ? FormatErrorText(E_FAIL) : document.message));
      continue;
    }
    for (const auto& [key, value] : document.settings->items()) {
      if (table.contains(key)) info.warnings.push_back(name + ":Language IDs must be unique.");
      else table[key] = value;
    }
  }
  return table;
}

// Whether the folder holds an entry of that name of the wanted kind.
bool FolderHolds(const std::u16string& folder, const std::string& name, bool directory) {
  // The name is appended as it is, so folder must end with a separator. The test for
  // INVALID_FILE_ATTRIBUTES is needed because that value has every bit set, and a missing path
  // would otherwise pass as a directory.
  const DWORD attributes = GetFileAttributesW((folder + TRANS_CODE::Utf8StringToWstring(name)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory;
}

// Lists the languages a user can pick: those with a caption, a tag and a langid whose files are
// present, for tag "en-US" a folder "lang_en-US" or a file "game_en-US.pak". Alias entries are not
// objects and are passed over, so a language is not listed again under its alias.
std::vector<LanguageChoice> ListLanguages(const json& table, const std::u16string& folder) {
  std::vector<LanguageChoice> languages;
  for (const auto& [key, value] : table.items()) {
    if (!value.is_object()) continue;
    const auto langid = value.find("langid");
    // 0xFFFF marks a langid that is missing or not a number, so an entry that really uses 65535 is
    // left out as well.
    const std::uint16_t id = langid == value.end() || !langid->is_number()
                                 ? 0xFFFF
                                 : static_cast<std::uint16_t>(static_cast<long long>(langid->get<double>()));
    const std::string caption = value.contains("caption") && value["caption"].is_string() ? value["caption"].get<std::string>() : "";
    const std::string tag = value.contains("tag") && value["tag"].is_string() ? value["tag"].get<std::string>() : "";
    if (id == 0xFFFF || caption.empty() || tag.empty()) continue;
    if (!FolderHolds(folder, "lang_" + tag, true) && !FolderHolds(folder, "game_" + tag + ".pak", false)) continue;
    languages.push_back({TRANS_CODE::Utf8StringToWstring(caption), id});
  }
  // Captions are compared by UTF-16 code unit and not by the language's own rules, so capital "Z"
  // sorts before small "a".
  std::sort(languages.begin(), languages.end(),
            [](const LanguageChoice& a, const LanguageChoice& b) { return a.caption < b.caption; });
  return languages;
}

// Returns a reference into table, which must outlive its use. Unlike ListLanguages it does not
// look for the language's files, so the chosen language may be absent from the list.
const json& ChooseEntry(const json& table) {
  if (table.empty()) throw std::runtime_error("Localaize data not found.");
  std::vector<std::uint32_t> candidates;
  // Language ids have 16 bits, so a saved 0 or a value above 0xFFFF is ignored and the user
  // default is tried first.
  if (const std::optional<DWORD> saved = ReadSavedLanguage(); saved && *saved >= 1 && *saved <= 0xFFFF)
    candidates.push_back(*saved);
  candidates.push_back(GetUserDefaultLangID());
  candidates.push_back(0x0409);
  candidates.push_back(0x0411);
  for (const std::uint32_t id : candidates)
    if (const json* entry = FindLanguageEntry(table, id)) return *entry;
  // The table is ordered by its keys as text, so "first" means "1031" before "1033", but also
  // "1041" before "9".
  return table.begin().value();
}

// Has to run after the last change to errors and warnings, since the wide lists are rebuilt from
// them and do not follow later additions.
void KeepWideCopies(LocalizeInfoEx& info) {
  info.errors_w.clear();
  info.warnings_w.clear();
  for (const std::string& text : info.errors) info.errors_w.push_back(TRANS_CODE::Utf8StringToWstring(text));
  for (const std::string& text : info.warnings) info.warnings_w.push_back(TRANS_CODE::Utf8StringToWstring(text));
}

}  // namespace

void BuildLocalizeInfo(LocalizeInfoEx& info, const std::u16string& folder) {
  info = LocalizeInfoEx{};
  try {
    const json table = MergeDocuments(ScanLanguageDocuments(folder), info);
    if (table.empty()) {
      // With no entry at all, the warnings are the reasons for the failure, so they become the
      // errors. The clear afterwards is needed because a moved-from vector has no guaranteed
      // content.
      info.errors = std::move(info.warnings);
      info.warnings.clear();
      if (info.errors.empty()) info.errors.push_back(FormatErrorText(E_FAIL));
      ApplyDefaultLanguage(info);
      KeepWideCopies(info);
      return;
    }
    info.languages = ListLanguages(table, folder);
    const json& chosen = ChooseEntry(table);
    if (!chosen.is_object()) throw std::runtime_error("Localaize data is not object.");
    ApplyLanguageSettings(info, chosen);
  } catch (...) {
    // Fetching or storing the message can itself throw, for instance when memory runs out. That is
    // swallowed so that the defaults below are still applied. The call must stay inside the
    // handler, where the current exception exists.
    try {
      info.errors.push_back(MessageOfCurrentException());
    } catch (...) {
    }
    if (info.errors.empty()) info.errors.push_back(FormatErrorText(E_FAIL));
    ApplyDefaultLanguage(info);
  }
  KeepWideCopies(info);
}

std::u16string ProgramFolder() { return GetProgramFolder(); }

}  // namespace INTERNATIONAL

namespace {
std::atomic<const INTERNATIONAL::LocalizeInfoEx*> served_override{nullptr};
std::atomic<std::uint32_t> served_generation{0};
}  // namespace

void INTERNATIONAL::test::OverrideLocalizeInfo(const LocalizeInfoEx* info) {
  // The pointer is stored before the counter is raised, so a thread that sees the new generation
  // also sees the new settings.
  served_override.store(info, std::memory_order_release);
  served_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::uint32_t INTERNATIONAL::LocalizeInfoGeneration() { return served_generation.load(std::memory_order_acquire); }

// The override is looked at before the thread's cached pointer, so a test's settings reach threads
// that have already cached the built ones.
const INTERNATIONAL::LocalizeInfoEx& get_localize_info() {
  if (const INTERNATIONAL::LocalizeInfoEx* served = served_override.load(std::memory_order_acquire)) return *served;
  thread_local const INTERNATIONAL::LocalizeInfoEx* cached = nullptr;
  if (cached == nullptr) {
    // Runs once, while other threads wait for it. Nothing called from BuildLocalizeInfo may call
    // get_localize_info, because entering the initialisation of a static again from within itself
    // is undefined.
    static const INTERNATIONAL::LocalizeInfoEx info = [] {
      INTERNATIONAL::LocalizeInfoEx built;
      INTERNATIONAL::BuildLocalizeInfo(built, INTERNATIONAL::ProgramFolder());
      return built;
    }();
    cached = &info;
  }
  return *cached;
}

const WCHAR* GetFallbackLanguageFolder() {
  // Decided on the first call and kept, so a later override of the settings does not change the
  // answer.
  static const WCHAR* const fallback = [] {
    const std::u16string& folder = get_localize_info().folder;
    const std::u16string english = u"lang_en-US";
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter name. Case is folded for ASCII letters only, so "lang_EN-us" counts as the same
    // folder.
    const bool same = folder.size() == english.size() &&
                      std::equal(folder.begin(), folder.end(), english.begin(), [](char16_t a, char16_t b) {
                        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
                        return lower(a) == lower(b);
                      });
    return same ? nullptr : u"lang_en-US";
  }();
  return fallback;
}

UINT ResolveLanguageCodePage(UINT code_page) { return code_page != 0 ? code_page : get_localize_info().codepage; }
