// Sets the ANSI code page (the language's) for a scope and puts the previous one back; the
// thread's code page is resolved again on both sides.
#pragma once

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code.h"

namespace test_support {

class AnsiCodePage {
 public:
  explicit AnsiCodePage(UINT code_page) : saved_(GetACP()) {
    ok_ = platform::SetAnsiCodePage(code_page) != FALSE;
    TRANS_CODE::ClearThreadCodePage();
  }
  ~AnsiCodePage() {
    platform::SetAnsiCodePage(saved_);
    TRANS_CODE::ClearThreadCodePage();
  }
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;
  bool ok() const { return ok_; }

 private:
  UINT saved_;
  bool ok_ = false;
};

}  // namespace test_support
