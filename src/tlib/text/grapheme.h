// Grapheme segments: text split into user-perceived characters by ICU's character break
// iterator (the installed ICU common library, bound at run time), or by a small built-in rule
// when ICU is not there. `SplitGraphemes` adds line ends and bracketed spans on top.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/types.h"

namespace GRAPHEME {

// A segment [start, end) in code units (UTF-16 units, or bytes for UTF-8 text).
struct SSEGMENT {
  std::int32_t start;
  std::int32_t end;
};

// A segment with the start of the one before it and the end of the one after it.
struct SGRAPHEMEEX : SSEGMENT {
  std::int32_t previous_start;
  std::int32_t next_end;
};

using SegmentCallback = std::function<bool(const SSEGMENT&)>;
using SpanCallback = std::function<bool(int, const SSEGMENT&)>;
using Selector = std::function<int(int)>;

// Results of the walks besides the failure codes.
constexpr int kWalkComplete = 0;
constexpr int kWalkStopped = 100;
constexpr int kSpanUnclosed = 1;

int CountGraphemes(const WCHAR* text, int length, const SegmentCallback& callback);
int CountGraphemesUtf8(const char* first, const char* last, const SegmentCallback& callback);
int SplitGraphemes(const WCHAR* text, int length, SegmentCallback segment, SegmentCallback line_break,
                   const Selector* selector, SpanCallback span);

struct CodePointResult {
  std::int32_t code_point;
  HRESULT status;
};
CodePointResult GetSegmentCodePoint(const WCHAR* segment, int length);

// The built-in rule: the end of the segment that starts at p (p itself at a NUL).
const WCHAR* FindGraphemeEnd(const WCHAR* p);

// A segment callback that appends the printable segments of `text` to `output` (white space
// becomes one blank, other graphemes are dropped).
SegmentCallback AppendPrintableSegment(const WCHAR* text, std::u16string& output);

// Character classes (ICU's when it is there, else a small built-in answer).
bool IsPrintable(std::int32_t code_point);
bool IsSpace(std::int32_t code_point);

// Opaque ICU entry points, resolved once; each table is null unless all its names resolved.
struct IcuLocale;
struct IcuCharClasses;
struct IcuText;
struct IcuBreak;
HMODULE GetIcuModule();
const IcuLocale* GetIcuLocale();
const IcuCharClasses* GetIcuCharClasses();
const IcuText* GetIcuText();
const IcuBreak* GetIcuBreak();

namespace test {
// While set, every walk and class test behaves as without ICU.
void ForceIcuAbsent(bool absent);
// How many texts this thread has split into graphemes (each CountGraphemes walk, including the
// one under every SplitGraphemes).
std::uint64_t WalksOnThisThread();
}  // namespace test

}  // namespace GRAPHEME
