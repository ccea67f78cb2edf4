// CharNextExA: one character forward in multibyte text, lead bytes from GetCPInfoExW.
#include <array>
#include <bitset>

#include "platform/kernel/codepage.h"

namespace {

struct LeadBytes {
  UINT code_page = 0xFFFFFFFF;
  std::bitset<256> lead;
};

// GetCPInfoExW probes every high byte, so the answer is kept per thread for the last code page.
const std::bitset<256>& LeadBytesOf(UINT code_page) {
  thread_local LeadBytes cache;
  const UINT resolved = (code_page == CP_ACP || code_page == CP_THREAD_ACP) ? GetACP() : code_page;
  if (cache.code_page != resolved) {
    cache.lead.reset();
    cache.code_page = resolved;
    CPINFOEXW info{};
    if (GetCPInfoExW(resolved, 0, &info)) {
      for (std::size_t i = 0; i + 1 < sizeof(info.LeadByte) && info.LeadByte[i] != 0; i += 2) {
        for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) cache.lead.set(b);
      }
    }
  }
  return cache.lead;
}

}  // namespace

LPSTR CharNextExA(WORD code_page, LPCSTR current, DWORD /*flags*/) {
  if (current == nullptr) return nullptr;
  LPSTR const at = const_cast<LPSTR>(current);
  if (*at == '\0') return at;
  const unsigned char byte = static_cast<unsigned char>(*at);
  if (byte >= 0x80 && at[1] != '\0' && LeadBytesOf(code_page).test(byte)) return at + 2;
  return at + 1;
}
