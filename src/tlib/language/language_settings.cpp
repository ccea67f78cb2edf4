// Copying a language entry into the settings: member reading rules (a member of the wrong
// type counts as absent), the built-in English defaults and the completion of font roles.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/text/trans_code.h"

namespace INTERNATIONAL {
namespace {

using json = nlohmann::json;

// Lives for the whole run, so ReadObject can hand out a reference to it when a member is missing
// and the caller can read it like any other object.
const json& EmptyObject() {
  static const json empty = json::object();
  return empty;
}

// The result points into object, so it is good only while that document lives unchanged. A member
// whose value is JSON null still gives a non-null pointer: it counts as present, and the type
// checks in the readers then reject it.
const json* Member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Integers as they are, floating values truncated toward zero; anything else is absent.
std::optional<long long> NumberOf(const json* value) {
  // The unsigned test has to come first, because nlohmann's is_number_integer is true for unsigned
  // values too.
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) return static_cast<long long>(value->get<std::uint64_t>());
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    const double d = std::trunc(value->get<double>());
    // The test is written as a negated range so that NaN, which fails both comparisons, also ends
    // here. Such a value gives 0 and not an absent number, so a caller's value_or default does not
    // apply. Casting it to an integer would be undefined.
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return static_cast<long long>(d);
  }
  return std::nullopt;
}

std::optional<long long> ReadNumber(const json& object, const char* key) { return NumberOf(Member(object, key)); }

std::optional<float> ReadFloat(const json& object, const char* key) {
  const json* value = Member(object, key);
  // Integers are accepted as well as floating values, so "scale": 1 and "scale": 1.0 read alike.
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return static_cast<float>(value->get<double>());
}

std::optional<bool> ReadBool(const json& object, const char* key) {
  const json* value = Member(object, key);
  // Only a JSON true or false counts. A 0 or 1 is absent here, and the caller's default is used.
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string> ReadString(const json& object, const char* key) {
  const json* value = Member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

const json& ReadObject(const json& object, const char* key) {
  const json* value = Member(object, key);
  // The reference is either into the document or to the shared empty object. With the empty one
  // each later read finds nothing, so an entry without "font" simply gets the defaults.
  return value != nullptr && value->is_object() ? *value : EmptyObject();
}

FontRole OneFace(const char* face) { return {FontFace{face, 400, 1.0f}}; }

// Reads info.codepage, which must therefore be set before this call. With "ENU_USA" and 1252 the
// names become "ENU_USA.1252" and "ENU_USA.UTF8".
void ApplyLocaleNames(LocalizeInfoEx& info, const std::string& clocale) {
  info.locale_name = clocale + "." + std::to_string(info.codepage);
  info.locale_name_utf8 = clocale + ".UTF8";
  info.locale_name_w = TRANS_CODE::Utf8StringToWstring(info.locale_name);
}

void ApplyFontSettings(LocalizeInfoEx& info, const json& font) {
  info.monomessage = ReadBool(font, "monomessage").value_or(false);
  info.monointerfacem = ReadBool(font, "monointerfacem").value_or(false);
  info.condensedinterfacep = ReadBool(font, "condensedinterfacep").value_or(true);
  // Only the low eight bits are kept: 128 stays 128, while 256 would become 0. The value matters
  // beyond this field, as CompleteFontRoles supplies its built-in faces only for charset 0.
  info.charset = static_cast<std::uint8_t>(ReadNumber(font, "charset").value_or(0));
  info.consolesize = static_cast<std::int32_t>(ReadNumber(font, "consolesize").value_or(14));
  // A role the document leaves out becomes an empty list, which is what CompleteFontRoles looks
  // for when it decides what to fill.
  const auto role = [&](const char* key) {
    const json* value = Member(font, key);
    return value != nullptr ? ReadFontRole(*value) : FontRole{};
  };
  info.proportional = role("proportional");
  info.dialogbox = role("dialogbox");
  info.condensed = role("condensed");
  info.traditional = role("traditional");
  info.monospace = role("monospace");
  info.monospace_wo_anti = role("monospace_wo_anti");
  info.console = role("console");
  info.monostep = role("monostep");
}

}  // namespace

// Faces keep the order of the array, and an unusable element is skipped without dropping the rest.
// For example, ["Georgia", {"face": "Consolas", "weight": 700}, 5] gives Georgia at 400 and
// Consolas at 700, both at scale 1. A value that is not an array, even a plain string, gives an
// empty role.
FontRole ReadFontRole(const json& value) {
  FontRole faces;
  if (!value.is_array()) return faces;
  for (const json& element : value) {
    if (element.is_string()) {
      faces.push_back({element.get<std::string>(), 400, 1.0f});
    } else if (element.is_object()) {
      const std::optional<std::string> face = ReadString(element, "face");
      if (!face) continue;
      faces.push_back({*face, static_cast<std::int32_t>(ReadNumber(element, "weight").value_or(400)),
                       ReadFloat(element, "scale").value_or(1.0f)});
    }
  }
  return faces;
}

// Keys are decimal text, so id 0x0409 is looked up as "1033". An entry may be an alias, a string
// or number naming another key, and is followed one step only: with "2057": 1033, id 2057 gives
// the entry "1033". The target is returned whatever its type, so the caller has to check that it
// is an object. The pointer is into table.
const json* FindLanguageEntry(const json& table, std::uint32_t id) {
  const auto found = table.find(std::to_string(id));
  if (found == table.end()) return nullptr;
  if (found->is_string()) {
    const auto target = table.find(found->get<std::string>());
    return target == table.end() ? nullptr : &*target;
  }
  if (found->is_number()) {
    const auto alias = NumberOf(&*found);
    // The alias is cut to 16 bits like a language id, so 66569 (65536 + 1033) also leads to
    // "1033".
    const auto target = table.find(std::to_string(static_cast<std::uint16_t>(alias.value_or(0))));
    return target == table.end() ? nullptr : &*target;
  }
  return &*found;
}

// Each setting gets either the entry's value or a default, so a partial entry still gives complete
// settings. The order matters in three places: the tag before the folder, the code page before the
// locale names, and the font section, with its charset, before the roles are completed.
void ApplyLanguageSettings(LocalizeInfoEx& info, const json& entry) {
  info.caption = TRANS_CODE::Utf8StringToWstring(ReadString(entry, "caption").value_or("English"));
  info.tag = TRANS_CODE::Utf8StringToWstring(ReadString(entry, "tag").value_or("en-US"));
  info.folder = u"lang_" + info.tag;
  info.codepage = static_cast<std::uint16_t>(ReadNumber(entry, "codepage").value_or(1252));
  info.langid = static_cast<std::uint16_t>(ReadNumber(entry, "langid").value_or(1033));
  info.lcid = info.langid;
  info.wrap[0] = info.wrap[1] = 1;
  info.wrap_given = 0;
  if (const json* wrap = Member(entry, "wrap")) {
    // Set as soon as the member exists, even if its value is unusable. In that case wrap keeps the
    // 1, 1 from above.
    info.wrap_given = 1;
    if (wrap->is_boolean()) {
      // One boolean sets both switches, and an array needs booleans in its first two places:
      // [true, false] gives 1, 0, while [true] leaves 1, 1.
      info.wrap[0] = info.wrap[1] = wrap->get<bool>() ? 1 : 0;
    } else if (wrap->is_array() && wrap->size() >= 2 && (*wrap)[0].is_boolean() && (*wrap)[1].is_boolean()) {
      info.wrap[0] = (*wrap)[0].get<bool>() ? 1 : 0;
      info.wrap[1] = (*wrap)[1].get<bool>() ? 1 : 0;
    }
  }
  info.worddivider = ReadBool(entry, "worddivider").value_or(true);
  info.halfwidth = ReadBool(entry, "halfwidth").value_or(false);
  info.punctuation = ReadBool(entry, "punctuation").value_or(false);
  info.density = static_cast<std::int32_t>(ReadNumber(entry, "density").value_or(50));
  info.space = ReadFloat(entry, "space").value_or(1.0f / 6.0f);
  ApplyLocaleNames(info, ReadString(entry, "clocale").value_or("ENU_USA"));
  ApplyFontSettings(info, ReadObject(entry, "font"));
  CompleteFontRoles(info);
}

// Assigns each field that ApplyLanguageSettings can set, so it also cleans up after an entry that
// was applied only in part. A new setting must be added in both functions. Errors, warnings and
// the language list are left alone, as BuildLocalizeInfo still needs them.
void ApplyDefaultLanguage(LocalizeInfoEx& info) {
  info.caption = u"English";
  info.tag = u"en-US";
  info.folder = u"lang_en-US";
  info.codepage = 1252;
  info.langid = 1033;
  info.lcid = 1033;
  info.wrap[0] = info.wrap[1] = 1;
  info.wrap_given = 0;
  ApplyLocaleNames(info, "ENU_USA");
  info.worddivider = 1;
  info.halfwidth = 0;
  info.punctuation = 0;
  info.monomessage = 0;
  info.monointerfacem = 0;
  info.condensedinterfacep = 1;
  info.density = 50;
  info.charset = 0;
  info.consolesize = 14;
  info.space = 1.0f / 6.0f;
  info.condensed = OneFace("Segoe UI");
  info.dialogbox = OneFace("Segoe UI");
  info.proportional = OneFace("Trebuchet MS");
  info.traditional = OneFace("Georgia");
  info.monospace = OneFace("Lucida Console");
  // This face comes only from here: a document entry without a console role gets its monospace
  // faces instead.
  info.console = OneFace("Consolas");
  info.monospace_wo_anti.clear();
  info.monostep.clear();
  CompleteFontRoles(info);
}

// Fills empty roles only, so faces from the document are never replaced. The roles
// monospace_wo_anti and monostep may stay empty, and so may monospace when charset is not 0.
void CompleteFontRoles(LocalizeInfoEx& info) {
  if (info.charset == 0) {
    if (info.dialogbox.empty()) info.dialogbox = OneFace("Segoe UI");
    if (info.condensed.empty()) info.condensed = OneFace("Segoe UI");
    if (info.proportional.empty()) info.proportional = OneFace("Trebuchet MS");
    if (info.traditional.empty()) info.traditional = OneFace("Georgia");
    if (info.monospace.empty()) info.monospace = OneFace("Lucida Console");
  }
  const auto fill = [](FontRole& target, const FontRole& source) {
    if (target.empty()) target = source;
  };
  // The order decides the result. Proportional and condensed first borrow from each other, then
  // from monospace, and only after that do traditional and dialogbox copy them. With charset 128
  // and only monospace given, the first two calls change nothing, the next two copy monospace, and
  // the last three pass it on to traditional, dialogbox and console.
  fill(info.proportional, info.condensed);
  fill(info.condensed, info.proportional);
  fill(info.proportional, info.monospace);
  fill(info.condensed, info.monospace);
  fill(info.traditional, info.proportional);
  fill(info.dialogbox, info.condensed);
  fill(info.console, info.monospace_wo_anti.empty() ? info.monospace : info.monospace_wo_anti);
}

}  // namespace INTERNATIONAL
