// Text conversion between code pages, UTF-8 and UTF-16: source records, target writers and
// the operations joining them. No conversion throws (Utf8ToWstringOrThrow aside); each
// reports a count and an HRESULT. Lengths exclude the terminator, capacities include it.
#pragma once

#include <memory>
#include <string>

#include "platform/kernel/types.h"

namespace TRANS_CODE {

struct Result {
  int count;
  HRESULT hr;
};
template <typename T>
struct BufferResult {
  T* pointer;
  int count;
  HRESULT hr;
};
template <typename T>
struct PointerResult {
  T* pointer;
  HRESULT hr;
};
template <typename T>
struct Reservation {
  T* pointer;
  int capacity;
};

// Target of a conversion. Never destroyed through this interface.
template <typename T>
class Writer {
 public:
  virtual Reservation<T> Reserve(int n) = 0;  // empties the target and makes room for n units
  virtual void Commit(int n) = 0;             // keeps the n units written
  virtual void Reset() = 0;                   // empties the target after a failure

 protected:
  ~Writer() = default;
};

template <typename T>
class StringWriter final : public Writer<T> {
 public:
  explicit StringWriter(std::basic_string<T>* target) : target_(target) {}
  Reservation<T> Reserve(int n) override {
    target_->clear();
    target_->resize(static_cast<std::size_t>(n));
    return {target_->data(), n};
  }
  void Commit(int n) override { target_->resize(static_cast<std::size_t>(n)); }
  void Reset() override { target_->clear(); }

 private:
  std::basic_string<T>* target_;
};

// Lets the UTF-8 encoders, which write char, fill a char8_t target.
class Writer8 final : public Writer<char> {
 public:
  explicit Writer8(Writer<char8_t>* target) : target_(target) {}
  Reservation<char> Reserve(int n) override;
  void Commit(int n) override { target_->Commit(n); }
  void Reset() override { target_->Reset(); }

 private:
  Writer<char8_t>* target_;
};

// Fills a new[] wide array that the caller owns (and frees with delete[]).
class WideArrayWriter final : public Writer<WCHAR> {
 public:
  explicit WideArrayWriter(WCHAR** holder) : holder_(holder) {}
  Reservation<WCHAR> Reserve(int n) override;
  void Commit(int n) override { (*holder_)[n] = 0; }
  void Reset() override {
    delete[] *holder_;
    *holder_ = nullptr;
  }

 private:
  WCHAR** holder_;
};

// Source records: plain values on the caller's stack; the text is borrowed.
struct FromCodePage {
  UINT code_page;
  const char* text;
  int length;
  DWORD mode;
};
struct ToCodePage {
  UINT code_page;
  const WCHAR* text;
  int length;
  DWORD mode;
};
struct FromUtf8 {
  const char* text;
  int length;
  DWORD mode;
};
struct ToUtf8 {
  const WCHAR* text;
  int length;
  DWORD mode;
};
struct WideCopy {
  const WCHAR* text;
  int length;
};
struct Recode {
  UINT to_code_page;
  UINT from_code_page;
  const char* text;
  int length;
  DWORD mode;
};

// The MultiLanguage conversion library. It does not exist on this system, so instance()
// always answers null and every conversion takes the Win32 route.
class MLANG {
 public:
  static MLANG* instance();
};

// 0 → GetACP, 1 → GetOEMCP, 2 and 42 → what GetCPInfoExW reports, 3 → this thread's code
// page (resolved once per thread); anything else unchanged.
UINT ResolveCodePage(UINT code_page);
// Forgets this thread's code page so that the next conversion resolves it again.
void ClearThreadCodePage();

Result MultiByteToWide(const FromCodePage& source, WCHAR* buffer, int capacity);
Result ConvertTextToWriter(const FromCodePage& source, Writer<WCHAR>& writer, bool estimate);
Result Utf8ToWideConvert(const FromUtf8& source, WCHAR* buffer, int capacity);
Result Utf8ToWideWriter(const FromUtf8& source, Writer<WCHAR>& writer, bool estimate);
BufferResult<char> WideToMultiByte(const ToCodePage& source);
Result WideToMultiByteWriter(const ToCodePage& source, Writer<char>& writer, bool estimate);
PointerResult<char> WideToUtf8Buffer(const ToUtf8& source);
Result WideToUtf8Writer(const ToUtf8& source, Writer<char8_t>& writer);
BufferResult<WCHAR> WideCopyToBuffer(const WideCopy& source);
Result WideCopyToWriter(const WideCopy& source, Writer<WCHAR>& writer, bool estimate);
PointerResult<char> ConvertTextToBuffer(const Recode& source);
Result RecodeToWriter(const Recode& source, Writer<char>& writer);

Result RecodeText(MLANG* mlang, DWORD* mode, char* buffer, int capacity, UINT to_code_page, const char* text,
                  int length, UINT from_code_page);
Result EncodeText(MLANG* mlang, DWORD* mode, char* buffer, int capacity, UINT code_page, const WCHAR* text,
                  int length);
Result EncodeTextApi(char* buffer, int capacity, UINT code_page, const WCHAR* text, int length);
Result EncodeToWriter(MLANG* mlang, DWORD* mode, bool estimate, Writer<char>& writer, UINT code_page,
                      const WCHAR* text, int length);

// Program-wide wrappers.
const WCHAR* utf8_to_wide(const char* text);  // lives as long as a work buffer; never null
std::string WstringToAnsiString(const std::u16string& text);
std::string WstringToCodePageString(const std::u16string& text, UINT code_page, bool estimate);
WCHAR* NarrowToWideArray(const char* text);  // caller frees with delete[]; null on failure
std::u16string Utf8StringToWstring(const std::string& text);
std::u16string Utf8ToWstringOrThrow(const std::string& text);  // throws the failing HRESULT as long
std::u16string Utf8ToWstringOrThrow(const char* text, int length);

// Leading and trailing white space removed; length -1 means up to the terminator.
std::u16string TrimWhitespace(const WCHAR* text, int length);
// Every CR LF, lone CR and lone LF becomes CR LF.
std::u16string NormalizeNewlines(const WCHAR* text, int length);

}  // namespace TRANS_CODE
