// Version and product texts: the product's title, maker and edition and the version line,
// preferring the current language document's "product" member, then the program's version
// block, then built-in values. The cached forms are built once per process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

struct VersionInfo {
  std::u16string copyright;
  std::uint16_t major = 0, minor = 0, revision = 0;
};

// Text of "\StringFileInfo\<language><code page>\<name>" in a version block; empty when absent.
std::u16string QueryVersionString(const void* block, WORD language, WORD code_page, const WCHAR* name);
// The language's {langid, 1200}, then {0, 1200}, then the block's translations in order.
std::u16string FindVersionString(const void* block, const WCHAR* name);
// From the program's version block; empty without one.
std::u16string ReadVersionString(const WCHAR* name);
// "product".key of the current language document; empty when absent.
std::u16string ReadProductString(const char* key);

const std::u16string& GetProductTitle();
const std::u16string& GetProductBrand();
const std::u16string& GetProductInfoString();
// The version suffix of the version block ("VersionSuffix"), empty by default.
const std::u16string& GetVersionSuffix();
// Read afresh on every call.
VersionInfo GetVersionInfo();
// The version line of the information dialog, built from "system" text 53.
std::u16string GetVersionText();

// The uncached constructions behind the functions above.
std::u16string BuildProductTitle();
std::u16string BuildProductBrand();
std::u16string BuildProductInfoString();
std::u16string BuildVersionText(const VersionInfo& info);
