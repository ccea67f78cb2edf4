// The run-time binding of ICU's common library: four tables of entry points, each usable only
// when every one of its names resolves under the installed version's suffix.
#include <atomic>
#include <string>

#include "platform/kernel/library.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/grapheme.h"
#include "tlib/text/grapheme_icu.h"

namespace GRAPHEME {
namespace {

// Each getter hands its list of names to resolve, which on the first call loads the module, looks
// the names up and has the table's assign turn the raw addresses into typed pointers. The outcome,
// a table or null, is then kept, so later calls do no lookup. A list's order must match the
// indexes its assign reads, since nothing else ties the two together. The forced_absent flag is
// read after that cached outcome, so ICU can be switched off and on again without binding it
// twice.
std::atomic<bool> forced_absent{false};

// The loaded module, whatever a test forces; freed at exit.
HMODULE icu_module() {
  static const struct holder {
    HMODULE module = load_icu_library();
    ~holder() {
      if (module) FreeLibrary(module);
    }
  } icu;
  return icu.module;
}

// Resolves the names in order into the table's slots; false at the first missing one.
template <std::size_t N>
bool bind(HMODULE module, const char* const (&names)[N], FARPROC (&slots)[N]) {
  if (!module) return false;
  const std::string suffix = platform::IcuSymbolSuffix();
  for (std::size_t i = 0; i < N; ++i) {
    slots[i] = GetProcAddress(module, (std::string(names[i]) + suffix).c_str());
    if (!slots[i]) return false;
  }
  return true;
}

template <class Table, std::size_t N>
const Table* resolve(const char* const (&names)[N]) {
  // One static per table type, initialised once even when several threads call together. A failed
  // bind is kept as null too, so it is not tried again.
  static const Table* const table = [&]() -> const Table* {
    static Table storage;
    FARPROC slots[N];
    if (!bind(icu_module(), names, slots)) return nullptr;
    // The storage is filled only after every name has resolved, so a caller cannot see a table
    // with some pointers missing.
    storage.assign(slots);
    return &storage;
  }();
  return forced_absent.load() ? nullptr : table;
}

template <class F>
F as(FARPROC p) {
  return reinterpret_cast<F>(p);
}

}  // namespace

void IcuLocale::assign(const FARPROC* s) { getDefault = as<decltype(getDefault)>(s[0]); }

void IcuCharClasses::assign(const FARPROC* s) {
  // The enumerators serve as indexes into the name list: print is 12, so test[print] must come
  // from the thirteenth name, "u_isprint".
  for (int i = 0; i < kCount; ++i) test[i] = as<ClassTest>(s[i]);
}

void IcuText::assign(const FARPROC* s) {
  close = as<decltype(close)>(s[0]);
  openUTF8 = as<decltype(openUTF8)>(s[1]);
  openUChars = as<decltype(openUChars)>(s[2]);
}

void IcuBreak::assign(const FARPROC* s) {
  open = as<decltype(open)>(s[0]);
  close = as<decltype(close)>(s[1]);
  setUText = as<decltype(setUText)>(s[2]);
  first = as<decltype(first)>(s[3]);
  next = as<decltype(next)>(s[4]);
  last = as<decltype(last)>(s[5]);
  previous = as<decltype(previous)>(s[6]);
}

HMODULE GetIcuModule() { return forced_absent.load() ? nullptr : icu_module(); }

const IcuLocale* GetIcuLocale() {
  static const char* const names[] = {"uloc_getDefault"};
  return resolve<IcuLocale>(names);
}

const IcuCharClasses* GetIcuCharClasses() {
  static const char* const names[] = {"u_islower", "u_isupper", "u_istitle", "u_isdigit", "u_isalpha",
                                      "u_isalnum", "u_isxdigit", "u_ispunct", "u_isgraph", "u_isblank",
                                      "u_isspace", "u_iscntrl", "u_isprint"};
  return resolve<IcuCharClasses>(names);
}

const IcuText* GetIcuText() {
  static const char* const names[] = {"utext_close", "utext_openUTF8", "utext_openUChars"};
  return resolve<IcuText>(names);
}

const IcuBreak* GetIcuBreak() {
  static const char* const names[] = {"ubrk_open",  "ubrk_close", "ubrk_setUText", "ubrk_first",
                                      "ubrk_next",  "ubrk_last",  "ubrk_previous"};
  return resolve<IcuBreak>(names);
}

namespace test {
void ForceIcuAbsent(bool absent) { forced_absent.store(absent); }
}  // namespace test

}  // namespace GRAPHEME
