// The shapes of the ICU entry points the segmenter binds. ICU's own types stay opaque here:
// texts and iterators are pointers, error codes are ints (above 0 is a failure).
#pragma once

#include <cstdint>

#include "platform/kernel/library.h"

namespace GRAPHEME {

using IcuErrorCode = int;
using ClassTest = std::int8_t (*)(std::int32_t code_point);

struct IcuLocale {
  const char* (*getDefault)();
  void assign(const FARPROC* slots);
};

struct IcuCharClasses {
  enum : int { lower, upper, title, digit, alpha, alnum, xdigit, punct, graph, blank, space, cntrl, print, kCount };
  ClassTest test[kCount];
  void assign(const FARPROC* slots);
};

struct IcuText {
  void* (*close)(void* text);
  void* (*openUTF8)(void* text, const char* bytes, std::int64_t length, IcuErrorCode* status);
  void* (*openUChars)(void* text, const char16_t* units, std::int64_t length, IcuErrorCode* status);
  void assign(const FARPROC* slots);
};

struct IcuBreak {
  void* (*open)(int type, const char* locale, const char16_t* text, std::int32_t length, IcuErrorCode* status);
  void (*close)(void* iterator);
  void (*setUText)(void* iterator, void* text, IcuErrorCode* status);
  std::int32_t (*first)(void* iterator);
  std::int32_t (*next)(void* iterator);
  std::int32_t (*last)(void* iterator);
  std::int32_t (*previous)(void* iterator);
  void assign(const FARPROC* slots);
};

}  // namespace GRAPHEME
