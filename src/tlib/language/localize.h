// The language documents ("lang_*.bin" beside the executable) and the process-wide settings
// of the language chosen at start-up, built once on first use and read-only afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace INTERNATIONAL {

struct FontFace {
  std::string face;  // UTF-8
  std::int32_t weight = 400;
  float scale = 1.0f;
};
using FontRole = std::vector<FontFace>;

struct LanguageChoice {
  std::u16string caption;
  std::uint16_t langid = 0;
};

// Reaches the eight font-role lists by slot: proportional, dialogbox, condensed, traditional,
// monospace, monospace_wo_anti, console, monostep.
struct LocalizeInfo {
  virtual const FontRole& proportional_fonts() const = 0;
  virtual const FontRole& dialogbox_fonts() const = 0;
  virtual const FontRole& condensed_fonts() const = 0;
  virtual const FontRole& traditional_fonts() const = 0;
  virtual const FontRole& monospace_fonts() const = 0;
  virtual const FontRole& monospace_wo_anti_fonts() const = 0;
  virtual const FontRole& console_fonts() const = 0;
  virtual const FontRole& monostep_fonts() const = 0;

 protected:
  ~LocalizeInfo() = default;
};

struct LocalizeInfoEx final : LocalizeInfo {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::vector<LanguageChoice> languages;
  std::u16string caption, tag;
  std::uint16_t langid = 0;
  std::uint32_t lcid = 0;
  std::uint16_t codepage = 0;
  std::string locale_name;       // "ENU_USA.1252"
  std::string locale_name_utf8;  // "ENU_USA.UTF8"
  std::uint8_t wrap[2] = {0, 0};
  std::u16string folder;  // "lang_" + tag
  std::uint8_t worddivider = 0, halfwidth = 0, monomessage = 0, monointerfacem = 0, condensedinterfacep = 0;
  std::int32_t density = 0;  // also the weight of automatic waits, in percent
  std::uint8_t charset = 0;
  std::int32_t consolesize = 0;  // also the console font's height
  float space = 0.0f;
  FontRole proportional, dialogbox, condensed, traditional, monospace, monospace_wo_anti, console, monostep;
  // Beside the document's own members: wide copies for wide loggers and dialogs, whether the
  // entry gave "wrap" itself, and the optional "punctuation" switch of message display.
  std::u16string locale_name_w;
  std::vector<std::u16string> errors_w, warnings_w;
  std::uint8_t wrap_given = 0;
  std::uint8_t punctuation = 0;

  const FontRole& proportional_fonts() const override { return proportional; }
  const FontRole& dialogbox_fonts() const override { return dialogbox; }
  const FontRole& condensed_fonts() const override { return condensed; }
  const FontRole& traditional_fonts() const override { return traditional; }
  const FontRole& monospace_fonts() const override { return monospace; }
  const FontRole& monospace_wo_anti_fonts() const override { return monospace_wo_anti; }
  const FontRole& console_fonts() const override { return console; }
  const FontRole& monostep_fonts() const override { return monostep; }
};

// Text of a Windows error or HRESULT ("Error"/"Success" when the system has none).
std::string FormatErrorText(HRESULT code);

void ApplyDefaultLanguage(LocalizeInfoEx& info);
void CompleteFontRoles(LocalizeInfoEx& info);

// Builds the settings from the documents in folder (the construction of get_localize_info,
// open for tests). The saved choice is the registry's "Language" value.
void BuildLocalizeInfo(LocalizeInfoEx& info, const std::u16string& folder);

// The folder of the running executable, with a trailing separator.
std::u16string ProgramFolder();

}  // namespace INTERNATIONAL

// The current language's settings; the first call from any thread builds them.
const INTERNATIONAL::LocalizeInfoEx& get_localize_info();
namespace INTERNATIONAL {
// Counts the changes of the settings get_localize_info serves: 0 for the whole run of the
// program, one more each time a test serves other settings (what is built from them is built
// again).
std::uint32_t LocalizeInfoGeneration();
}  // namespace INTERNATIONAL
namespace INTERNATIONAL::test {
// Serves `info` from get_localize_info on every thread; null serves the built settings again.
// The caller keeps `info` alive while it is served.
void OverrideLocalizeInfo(const LocalizeInfoEx* info);
}  // namespace INTERNATIONAL::test

// "lang_en-US", or null when that is the current language's folder.
const WCHAR* GetFallbackLanguageFolder();
// code_page, or the current language's code page when it is 0.
UINT ResolveLanguageCodePage(UINT code_page);
