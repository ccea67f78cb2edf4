// MultiByteToWideChar, WideCharToMultiByte and the code-page queries over ICU converters.
// Each thread keeps its own open converters (an ICU converter is not thread-safe); the
// whole text is converted into a scratch string first, then measured against the target.
#include "platform/kernel/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/kernel/locale.h"

namespace {

// Both conversions check their arguments, resolve alias code pages to real ones, check the flags,
// borrow the thread's converter and let Deliver apply the target size. A cached converter keeps
// its state and settings between calls, so each user sets what it depends on before converting.
// The queries use the same cache: IsValidCodePage asks whether a converter opens, and GetCPInfoExW
// probes one byte at a time. Zero in ansi_code_page means none was set, and GetACP then derives
// the page from the user's language.
std::atomic<UINT> ansi_code_page{0};

// Owns the thread's converters by resolved code page and closes them when the thread ends. A null
// entry records a page that could not be opened.
struct ConverterCache {
  std::unordered_map<UINT, UConverter*> open;
  ~ConverterCache() {
    for (auto& [cp, converter] : open)
      if (converter) ucnv_close(converter);
  }
};

// ConverterFor refuses these pages without asking ICU, so both conversions and IsValidCodePage
// treat them as unsupported.
bool IsUnicodeOnlyCodePage(UINT cp) { return cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001; }

// Converter of a resolved code page for this thread, or null when ICU has none.
UConverter* ConverterFor(UINT cp) {
  thread_local ConverterCache cache;
  const auto found = cache.open.find(cp);
  if (found != cache.open.end()) return found->second;
  UConverter* converter = nullptr;
  if (!IsUnicodeOnlyCodePage(cp) && cp != 0) {
    std::string name;
    if (cp == CP_UTF7) name = "UTF-7";
    else if (cp == CP_UTF8) name = "UTF-8";
    else name = "windows-" + std::to_string(cp);
    UErrorCode error = U_ZERO_ERROR;
    // Numbered pages are tried under two names: 850 is asked for as "windows-850", then as
    // "ibm-850".
    converter = ucnv_open(name.c_str(), &error);
    if (U_FAILURE(error)) {
      converter = nullptr;
      // ICU calls return at once when handed a failing error code, so it must be cleared before
      // the second attempt.
      error = U_ZERO_ERROR;
      converter = ucnv_open(("ibm-" + std::to_string(cp)).c_str(), &error);
      if (U_FAILURE(error)) converter = nullptr;
    }
  }
  // A failed lookup is stored as null too, so later calls for that page do not search ICU again.
  cache.open.emplace(cp, converter);
  return converter;
}

// Turns the alias values into a real page number, so that the cache and the flag rules see only
// real pages. Other values pass through unchanged.
UINT ResolveAlias(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_MACCP: return 10000;
    default: return cp;
  }
}

// Pages whose conversions accept no flag except the one for invalid characters, and no
// default-character arguments.
bool IsUtf8Like(UINT cp) { return cp == CP_UTF8 || cp == 54936; }
bool TakesNoFlags(UINT cp) {
  return cp == CP_UTF7 || cp == CP_SYMBOL || (cp >= 50220 && cp <= 50229) || cp == 52936 ||
         (cp >= 57002 && cp <= 57011);
}

int FailCodePage(DWORD error) {
  SetLastError(error);
  return 0;
}

// Copies a converted text into the caller's target under the size rules of both calls.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* target, int capacity) {
  const auto size = converted.size();
  // The count is returned as an int, so a longer result has to be refused.
  if (size > 0x7FFFFFFF) return FailCodePage(ERROR_INVALID_PARAMETER);
  // A size query returns before the target is touched, which lets the target be null here.
  if (capacity == 0) return static_cast<int>(size);
  if (size > static_cast<std::size_t>(capacity)) {
    // A target that is too small is still filled: 10 units into room for 4 copies the first 4,
    // then returns 0 with ERROR_INSUFFICIENT_BUFFER. No terminator is added.
    std::memcpy(target, converted.data(), sizeof(Unit) * static_cast<std::size_t>(capacity));
    return FailCodePage(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(target, converted.data(), sizeof(Unit) * size);
  return static_cast<int>(size);
}

// Bytes to UTF-16; false when the text is invalid and strict decoding was asked for.
bool Decode(UConverter* converter, const char* source, std::size_t length, bool strict, std::u16string& out) {
  // Drops whatever an earlier conversion on this cached converter left pending.
  ucnv_reset(converter);
  UErrorCode error = U_ZERO_ERROR;
  // The callback stays on the converter between calls, so both cases set it. GetCPInfoExW, for
  // one, leaves the stopping callback behind.
  if (strict)
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  else
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
  out.clear();
  UChar chunk[512];
  const char* cursor = source;
  const char* const end = source + length;
  for (;;) {
    UChar* write = chunk;
    error = U_ZERO_ERROR;
    // The TRUE flush argument says that no more input follows, so a sequence cut off at the end is
    // handled as invalid instead of being held back.
    ucnv_toUnicode(converter, &write, chunk + 512, &cursor, end, nullptr, TRUE, &error);
    out.append(reinterpret_cast<const char16_t*>(chunk), static_cast<std::size_t>(write - chunk));
    // A full chunk is no failure. ICU has advanced the cursor, and the next pass goes on from
    // there: 1,200 units arrive as 512, 512 and 176.
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    return U_SUCCESS(error);
  }
}

struct EncodeRules {
  bool strict;               // fail on text the code page cannot hold
  std::string default_char;  // written in place of such text otherwise
};

// UTF-16 to bytes; false when strict and a character cannot be written. Unmappable
// characters become the default character and are reported through used_default.
bool Encode(UConverter* converter, const char16_t* source, std::size_t length, const EncodeRules& rules,
            std::string& out, bool& used_default) {
  ucnv_reset(converter);
  UErrorCode error = U_ZERO_ERROR;
  // The stopping callback is used even when not strict. The loop then sees each unmappable
  // character, can insert the caller's own default and can report it.
  ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  out.clear();
  char chunk[1024];
  const UChar* cursor = reinterpret_cast<const UChar*>(source);
  const UChar* const end = cursor + length;
  for (;;) {
    char* write = chunk;
    error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &write, chunk + sizeof chunk, &cursor, end, nullptr, TRUE, &error);
    out.append(chunk, static_cast<std::size_t>(write - chunk));
    if (error == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_SUCCESS(error)) return true;
    // Other errors do not concern a single character, so skipping one would not help and the
    // conversion ends.
    if (error != U_INVALID_CHAR_FOUND && error != U_ILLEGAL_CHAR_FOUND && error != U_TRUNCATED_CHAR_FOUND)
      return false;
    if (rules.strict) return false;
    // ICU stops with the cursor past the rejected character, so the next pass resumes after it.
    // With "?" as default, an unmappable character between "a" and "b" gives "a?b". The default's
    // bytes are appended as they are, not converted.
    out += rules.default_char;
    used_default = true;
    if (cursor == end) return true;
  }
}

}  // namespace

UINT GetACP() {
  const UINT cp = ansi_code_page.load();
  return cp != 0 ? cp : platform::AnsiCodePageOfLanguage(GetUserDefaultLangID());
}

// Pairs the ANSI page with its OEM page, for example 1252 with 437. Pages outside the list, such
// as 932, serve as both.
UINT GetOEMCP() {
  switch (GetACP()) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    case 1252: return 437;
    default: return GetACP();
  }
}

BOOL IsValidCodePage(UINT code_page) {
  // Aliases are not pages themselves. Refusing them also keeps SetAnsiCodePage from storing one,
  // which GetACP would then hand out as a real page.
  if (code_page == CP_ACP || code_page == CP_OEMCP || code_page == CP_MACCP || code_page == CP_THREAD_ACP)
    return FALSE;
  return ConverterFor(code_page) != nullptr ? TRUE : FALSE;
}

BOOL platform::SetAnsiCodePage(UINT code_page) {
  if (!IsValidCodePage(code_page)) return FALSE;
  ansi_code_page.store(code_page);
  return TRUE;
}

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source, int source_bytes, LPWSTR target,
                        int target_units) {
  // A zero source length is an error, not an empty conversion; -1 is the one negative length
  // allowed. Source and target may not start at the same address.
  if (source == nullptr || source_bytes == 0 || source_bytes < -1 || target_units < 0 ||
      (target_units > 0 && target == nullptr) ||
      (target != nullptr && static_cast<const void*>(source) == static_cast<const void*>(target)))
    return FailCodePage(ERROR_INVALID_PARAMETER);
  const UINT cp = ResolveAlias(code_page);
  constexpr DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  // Precomposed and composite exclude each other, and some pages accept few flags or none. This
  // test comes before the converter lookup, so a bad flag is reported even for an unknown page.
  if ((flags & ~known) != 0 || (flags & (MB_PRECOMPOSED | MB_COMPOSITE)) == (MB_PRECOMPOSED | MB_COMPOSITE) ||
      (IsUtf8Like(cp) && (flags & ~MB_ERR_INVALID_CHARS) != 0) || (TakesNoFlags(cp) && flags != 0))
    return FailCodePage(ERROR_INVALID_FLAGS);
  UConverter* const converter = ConverterFor(cp);
  if (converter == nullptr) return FailCodePage(ERROR_INVALID_PARAMETER);
  // With -1 the terminator is converted and counted, so "abc" gives 4. An explicit length converts
  // just those bytes and adds no terminator.
  const std::size_t length =
      source_bytes == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(source_bytes);
  std::u16string converted;
  if (!Decode(converter, source, length, (flags & MB_ERR_INVALID_CHARS) != 0, converted))
    return FailCodePage(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(converted, target, target_units);
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR source, int source_units, LPSTR target,
                        int target_bytes, LPCSTR default_char, BOOL* used_default_char) {
  if (source == nullptr || source_units == 0 || source_units < -1 || target_bytes < 0 ||
      (target_bytes > 0 && target == nullptr) ||
      (target != nullptr && static_cast<const void*>(source) == static_cast<const void*>(target)))
    return FailCodePage(ERROR_INVALID_PARAMETER);
  const UINT cp = ResolveAlias(code_page);
  constexpr DWORD known = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS | WC_COMPOSITECHECK |
                          WC_NO_BEST_FIT_CHARS;
  const bool unicode_target = IsUtf8Like(cp) || TakesNoFlags(cp);
  if ((flags & ~known) != 0 || (IsUtf8Like(cp) && (flags & ~WC_ERR_INVALID_CHARS) != 0) ||
      (TakesNoFlags(cp) && flags != 0) || (!IsUtf8Like(cp) && (flags & WC_ERR_INVALID_CHARS) != 0))
    return FailCodePage(ERROR_INVALID_FLAGS);
  // These pages take neither a default character nor a report of its use, so passing either
  // pointer fails the call.
  if (unicode_target && (default_char != nullptr || used_default_char != nullptr))
    return FailCodePage(ERROR_INVALID_PARAMETER);
  UConverter* const converter = ConverterFor(cp);
  if (converter == nullptr) return FailCodePage(ERROR_INVALID_PARAMETER);
  std::size_t length = static_cast<std::size_t>(source_units);
  if (source_units == -1) {
    length = 0;
    while (source[length] != 0) ++length;
    // Counts the terminator as part of the text, as in the other direction.
    ++length;
  }
  EncodeRules rules{(flags & WC_ERR_INVALID_CHARS) != 0, "?"};
  if (IsUtf8Like(cp)) rules.default_char = "\xEF\xBF\xBD";
  else if (default_char != nullptr) rules.default_char = std::string(default_char, std::strlen(default_char) > 1 ? 2 : 1);
  // The fallback setting also stays on the cached converter, so each call sets it both ways.
  // Fallbacks are ICU's approximate, one-way mappings.
  ucnv_setFallback(converter, (flags & WC_NO_BEST_FIT_CHARS) == 0 ? TRUE : FALSE);
  std::string converted;
  bool used_default = false;
  if (!Encode(converter, source, length, rules, converted, used_default))
    return FailCodePage(ERROR_NO_UNICODE_TRANSLATION);
  // Written before Deliver runs, so the caller gets the answer for a size query or a target that
  // is too small as well.
  if (used_default_char != nullptr) *used_default_char = used_default ? TRUE : FALSE;
  return Deliver(converted, target, target_bytes);
}

BOOL GetCPInfoExW(UINT code_page, DWORD flags, CPINFOEXW* info) {
  if (info == nullptr || flags != 0) return FailCodePage(ERROR_INVALID_PARAMETER);
  const UINT cp = ResolveAlias(code_page);
  UConverter* const converter = ConverterFor(cp);
  if (converter == nullptr) return FailCodePage(ERROR_INVALID_PARAMETER);
  *info = CPINFOEXW{};
  info->CodePage = cp;
  info->MaxCharSize = cp == CP_UTF7 ? 5 : cp == CP_UTF8 ? 4 : static_cast<UINT>(ucnv_getMaxCharSize(converter));
  info->DefaultChar[0] = '?';
  info->UnicodeDefaultChar = cp == 932 ? u'\x30FB' : u'?';
  // A lead byte is one that cannot stand alone: decoding it by itself leaves it pending.
  if (info->MaxCharSize == 2) {
    // Probing needs the stopping callback: a substituting one would hide the truncation error that
    // marks a lead byte.
    UErrorCode set_error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &set_error);
    std::size_t range = 0;
    bool inside = false;
    // The loop runs one step past 0xFF so that a range reaching 0xFF is closed. Leads 0x81-0x9F
    // and 0xE0-0xFC are stored as 81 9F E0 FC. At most five pairs are written, which leaves the
    // last two of the 12 entries zero to end the list.
    for (int byte = 0x80; byte <= 0x100 && range < 10; ++byte) {
      bool lead = false;
      if (byte <= 0xFF) {
        const char single = static_cast<char>(byte);
        UChar unit[4];
        UErrorCode error = U_ZERO_ERROR;
        ucnv_reset(converter);
        ucnv_toUChars(converter, unit, 4, &single, 1, &error);
        lead = error == U_TRUNCATED_CHAR_FOUND;
        ucnv_reset(converter);
      }
      if (lead && !inside) info->LeadByte[range] = static_cast<BYTE>(byte);
      if (!lead && inside) info->LeadByte[range + 1] = static_cast<BYTE>(byte - 1), range += 2;
      inside = lead;
    }
  }
  UErrorCode error = U_ZERO_ERROR;
  const char* icu_name = ucnv_getName(converter, &error);
  std::string label = std::to_string(cp) + "  (" + (U_SUCCESS(error) ? icu_name : "") + ")";
  // Stops at 259 so that the last of the 260 characters keeps the zero from the clearing above.
  const std::size_t count = std::min<std::size_t>(label.size(), 259);
  for (std::size_t i = 0; i < count; ++i) info->CodePageName[i] = static_cast<WCHAR>(static_cast<unsigned char>(label[i]));
  return TRUE;
}
