// The data script functions' bodies.
#include "data/state/functions/data_functions.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "tlib/sys/log.h"

namespace tovrane::data {
namespace {

// Carries out the scripts' reads and writes of indexed variables, the player record, the latest
// result and MP. Variable writes pass the index check first, and a refused one is logged and
// leaves the store as it was; reads go to the stores without that check. Text is tested as UTF-8
// on the way in and again on the way out. The latest-result setters each change one field of a
// shared record, so they can run in any order.
bool WritableIndex(const char* function, const std::uint32_t index) {
  if (index <= kLargestVariableIndex) return true;
  LogPrintfA("error: %s: index %u is out of range.", function, index);
  return false;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// beyond U+10FFFF.
bool IsUtf8(const std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, point = lead & 0x07;
    } else {
      // Reached by stray continuation bytes, by C0 and C1, which could only begin overlong forms,
      // and by F5 and above, which would exceed U+10FFFF.
      return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      point = (point << 6) | (next & 0x3F);
    }
    // Two-byte forms need no range test, because the lowest lead, C2, already starts at 0x80.
    if ((extra == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
        (extra == 3 && (point < 0x10000 || point > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

latest_result_t& LatestResultForChange() { return lazy_change(game_tables().latest_result); }

}  // namespace

std::int32_t DAT_GetSigned(const std::uint32_t index) { return get_signed(index); }
// Signed and unsigned access share one store, so a stored -1 reads here as 4294967295.
std::uint32_t DAT_GetUnsigned(const std::uint32_t index) { return static_cast<std::uint32_t>(get_signed(index)); }

void DAT_SetSigned(const std::uint32_t index, const std::int32_t value) {
  if (WritableIndex("DAT_SetSigned", index)) set_ivalue(index, value);
}

void DAT_SetUnsigned(const std::uint32_t index, const std::uint32_t value) {
  if (WritableIndex("DAT_SetUnsigned", index)) set_ivalue(index, static_cast<std::int32_t>(value));
}

double DAT_GetReal(const std::uint32_t index) { return get_real(index); }

void DAT_SetReal(const std::uint32_t index, const double value) {
  if (WritableIndex("DAT_SetReal", index)) set_real(index, value);
}

std::optional<std::string> DAT_GetString(const std::uint32_t index) {
  const std::string& text = get_string_value(index);
  if (!IsUtf8(text)) return std::nullopt;
  return text;
}

void DAT_SetString(const std::uint32_t index, const std::optional<std::string>& text) {
  if (!WritableIndex("DAT_SetString", index)) return;
  set_string_value(index, text && IsUtf8(*text) ? *text : std::string());
}

std::int32_t BTL_GetPlayerLevel() { return player_record().level; }
std::int32_t BTL_GetPlayerBestLevel() { return player_record().best_level; }
std::int32_t BTL_GetPlayerExp() { return player_record().exp; }

bool BTL_SetLatestResult(const std::int32_t result) {
  LatestResultForChange().result = result == 0 ? -1 : result;
  return true;
}

bool BTL_SetLatestValue(const std::int32_t value) {
  LatestResultForChange().value = value;
  return true;
}

bool BTL_SetLatestFlags(const std::uint32_t flags) {
  LatestResultForChange().flags = flags;
  return true;
}

bool BTL_IsSacrifice() { return (latest_result().flags & (1u << 9)) != 0; }

void BTL_OnChangeMP(const std::int32_t n) {
  status_holder* store = find_status_store();
  if (n <= 0 || !store) return;
  player_status_t& status = player_status_for_change(*store);
  // A negative value 14 counts as 0, which keeps the upper bound from falling below the lower one,
  // as std::clamp requires.
  const std::int32_t ceiling = std::max(0, get_signed(14));
  // Only the old MP is held to the ceiling; the gain goes on top. MP 120 with ceiling 100 and n 5
  // gives 105. The sum is 64-bit so that a large n cannot overflow.
  const std::int64_t raised = static_cast<std::int64_t>(std::clamp(status.mp, 0, ceiling)) + n;
  status.mp = static_cast<std::int32_t>(std::min<std::int64_t>(raised, INT32_MAX));
}

}  // namespace tovrane::data
