// Base64, percent-encoding and decoding.
#include "tlib/net/url_encoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace {

// Turns bytes and text into forms fit for web requests, and back. The work is done on std::string:
// WriteBase64, UrlEncode and UrlDecode each build a whole text, and the variants with a
// destination pass that text to CopyOut, which cuts and terminates it. The encoders also take a
// limit, so that they stop early instead of building text that would be cut off.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLineLength = 76;
constexpr std::string_view kMarks = ";/?:@&=+,$#%<>\"";
constexpr char kHex[] = "0123456789ABCDEF";

// Writes the encoding until it is done or `limit` characters are out.
void WriteBase64(const unsigned char* bytes, const std::size_t length, const bool url_escape, const std::size_t limit,
                 std::string& out) {
  const auto put = [&out, limit](const char c) {
    if (out.size() >= limit) return false;
    out += c;
    // The line break can carry the text one character past the limit (limit 77, length 76 becomes
    // 78); CopyOut cuts that off.
    if (out.size() % kLineLength == 0 && out.size() < limit) out += "\r\n";
    return true;
  };
  // Rounds the bits up to whole 6-bit groups: 1 byte gives 2 groups, 2 bytes 3, 3 bytes 4.
  const std::size_t groups = (length * 8 + 5) / 6;
  std::size_t written = 0;
  for (std::size_t group = 0; group < groups; ++group) {
    const std::size_t bit = group * 6, byte = bit / 8, shift = bit % 8;
    // A group can straddle two bytes, so both are put into a 16-bit window and the group is
    // shifted down; past the end the second byte counts as zero. For the single byte 0x4D the
    // groups are 19 and 16, "TQ", and the padding makes it "TQ==".
    unsigned value = static_cast<unsigned>(bytes[byte]) << 8;
    if (byte + 1 < length) value |= bytes[byte + 1];
    const char c = kAlphabet[(value >> (10 - shift)) & 0x3F];
    if (url_escape && (c == '+' || c == '/')) {
      for (const char e : std::string_view(c == '+' ? "%2b" : "%2f"))
        if (!put(e)) return;
    } else if (!put(c)) {
      return;
    }
    ++written;
  }
  for (; written % 4 != 0 && out.size() < limit; ++written) out += '=';
}

void WriteEscape(std::string& out, const unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

int HexDigit(const char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char* CopyOut(const std::string& text, char* const destination, const std::size_t capacity) {
  if (capacity == 0) return destination;
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
  return destination;
}

}  // namespace

std::string Base64Encode(const void* const bytes, const std::size_t length, const bool url_escape) {
  std::string out;
  WriteBase64(static_cast<const unsigned char*>(bytes), bytes ? length : 0, url_escape, static_cast<std::size_t>(-1),
              out);
  return out;
}

char* Base64Encode(const void* const bytes, const std::size_t length, char* const destination,
                   const std::size_t capacity, const bool url_escape) {
  if (capacity == 0) return destination;
  std::string out;
  WriteBase64(static_cast<const unsigned char*>(bytes), bytes ? length : 0, url_escape, capacity - 1, out);
  return CopyOut(out, destination, capacity);
}

std::string UrlEncode(const char* const text, const std::size_t maximum) {
  const std::size_t limit = maximum == 0 ? static_cast<std::size_t>(-1) : maximum;
  std::string out;
  for (const char* at = text ? text : ""; *at;) {
    // Stepping by whole characters keeps the second byte of a double-byte character from being
    // taken for a mark or a character of its own.
    const char* const next = CharNextExA(CP_ACP, at, 0);
    const auto byte = static_cast<unsigned char>(*at);
    std::string piece;
    if (next - at == 2) {
      WriteEscape(piece, byte);
      // The signed comparison also catches single bytes from 0x80 up, which are negative: 0xB1
      // becomes "%B1".
      WriteEscape(piece, static_cast<unsigned char>(at[1]));
    } else if (kMarks.find(static_cast<char>(byte)) != std::string_view::npos || static_cast<signed char>(byte) < 33) {
      WriteEscape(piece, byte);
    } else {
      piece += static_cast<char>(byte);
    }
    // Stops at the first piece that does not fit, even if a later one would: "ab c" with a limit
    // of 4 gives "ab", as "%20" would make 5.
    if (out.size() + piece.size() > limit) break;
    out += piece;
    at = next;
  }
  return out;
}

char* UrlEncode(const char* const text, char* const destination, const std::size_t maximum) {
  // For the other overload 0 means no limit, but here the destination holds just one byte, so this
  // case is answered apart.
  if (maximum == 0) {
    destination[0] = 0;
    return destination;
  }
  return CopyOut(UrlEncode(text, maximum), destination, maximum + 1);
}

std::string UrlDecode(const char* const text) {
  std::string out;
  for (const char* at = text ? text : ""; *at; ++at) {
    const int high = at[0] == '%' ? HexDigit(at[1]) : -1;
    // The second digit is read only when the first was valid, so a "%" at the end of the text
    // never leads past the terminator. "%41" gives 4 * 16 + 1 = 65, "A".
    const int low = high >= 0 ? HexDigit(at[2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      at += 2;
    } else {
      out += *at;
    }
  }
  return out;
}

char* UrlDecode(const char* const text, char* const destination) {
  return CopyOut(UrlDecode(text), destination, kUrlDecodeCapacity);
}
