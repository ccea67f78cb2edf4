// The edition's script functions. Main thread only (the script step).
#include "script/bindings/edition_commands.h"

#include <string>

#include "app/maker_pages.h"
#include "platform/kernel/strings.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/window.h"
#include "tlib/rounding.h"
#include "tlib/sys/product_info.h"
#include "tlib/text/trans_code.h"

namespace {

// The "open" verb leaves the choice of program to the desktop's own association for the target.
void OpenWithTheDesktop(const char16_t* target) {
  ShellExecuteW(nullptr, u"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

bool edition_cmd_IsDebug() { return false; }
bool edition_cmd_IsCapture() { return false; }
bool edition_cmd_IsLeague() { return false; }
bool edition_cmd_IsStreaming() { return false; }
bool edition_cmd_IsSteam() { return false; }
bool edition_cmd_IsSkipBattle() { return false; }
bool edition_cmd_IsSkipTrain() { return false; }
bool edition_cmd_IsEntryRanking() { return false; }
// The mode is not stored: the getter below answers 0 whatever was set here.
void edition_cmd_set_btlskipmode_id(double) {}
double edition_cmd_get_btlskipmode_id() { return 0; }
const char* edition_cmd_get_btlskipmode_text(double) { return ""; }

double edition_cmd_GetQuarnest() { return 0; }
double edition_cmd_GetBelthor() { return 0; }
double edition_cmd_GetDrumwick() { return 0; }
double edition_cmd_GetFelsparow() { return 0; }
double edition_cmd_GetGlimcrow() { return 0; }
double edition_cmd_GetZerin() { return 1; }

void edition_cmd_ShowWebSite(const double page, const char* const file) {
  const std::int32_t number = tovrane::truncate_to_int32(page);
  // The number is cut before the test, so 0.9 also counts as page 0. This branch returns even
  // without a file, so page 0 is not looked up among the maker's pages.
  if (number == 0) {
    if (file && *file) OpenWithTheDesktop(TRANS_CODE::utf8_to_wide(file));
    return;
  }
  const char16_t* const address = tovrane::maker_page_address(number);
  // A number without a page may give a null or an empty address; both are tested so that neither
  // reaches the desktop.
  if (address && *address) OpenWithTheDesktop(address);
}

// Returns bare pointers, so the text must outlive the call: the three names are held in static
// strings and the default is a literal.
const char* edition_cmd_QueryName(const double which) {
  switch (tovrane::truncate_to_int32(which)) {
    case 1: {
      // Built at the first request for this number and kept from then on, so a later change of the
      // product text would not show. The same holds for the two cases below.
      static const std::string info = platform::Utf16ToUtf8(GetProductInfoString());
      return info.c_str();
    }
    case 2: {
      static const std::string title = platform::Utf16ToUtf8(GetProductTitle());
      return title.c_str();
    }
    case 3: {
      static const std::string brand = platform::Utf16ToUtf8(GetProductBrand());
      return brand.c_str();
    }
    default:
      return "";
  }
}
