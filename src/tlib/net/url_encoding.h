// The text encoders of web requests: Base64 (optionally with "+" and "/" percent-escaped for a
// query), percent-encoding of text in the system's code page, and its decoding. Without a
// destination each answers a new text; with one it writes there within the stated bound.
#pragma once

#include <cstddef>
#include <string>

// Base64 of the bytes: 6-bit groups from the most significant bit of the first byte, the
// standard alphabet. With url_escape "+" and "/" are written "%2b" and "%2f". After every
// character written (an escape counting as three), CR LF follows when the output's length,
// line breaks included, is a multiple of 76. Then "=" until the Base64 characters written (an
// escape counting as one, line breaks not at all) are a multiple of 4.
std::string Base64Encode(const void* bytes, std::size_t length, bool url_escape);
// The same, cut to capacity - 1 characters and terminated (nothing written for capacity 0).
char* Base64Encode(const void* bytes, std::size_t length, char* destination, std::size_t capacity, bool url_escape);

// Percent-encoding, character by character of the system's code page: the marks
// ;/?:@&=+,$#%<> and the double quote as "%XX"; any other single-byte character copied when
// its code as a signed byte is at least 33 ("!"), else escaped (a space is "%20"); a
// double-byte character as two escapes. maximum limits the characters (0: none); an escape
// that would pass it is left out whole. Null text counts as empty.
std::string UrlEncode(const char* text, std::size_t maximum = 0);
// The same into destination, which holds maximum + 1 bytes; returns destination.
char* UrlEncode(const char* text, char* destination, std::size_t maximum);

// "%" and two hexadecimal digits become that byte; everything else, a "%" without two digits
// and "+" among it, is copied.
std::string UrlDecode(const char* text);
// The same into destination, which holds kUrlDecodeCapacity bytes (cut to fit, terminated).
inline constexpr std::size_t kUrlDecodeCapacity = 1024;
char* UrlDecode(const char* text, char* destination);
