// The registry file's text form:
//   [Software\Maker\Product\section]
//   "name"=dword:0000002a
//   "name"=hex:01,02,ff          (REG_BINARY)
//   "name"=hex(7):41,00,00,00    (any other type, bytes as stored)
//   "name"=sz:"text"             (REG_SZ holding one terminated text)
// Names and texts are UTF-8 in double quotes; \\, \" and \uXXXX are the escapes.
#include "platform/kernel/registry_store.h"

#include <charconv>
#include <cstring>

#include "platform/kernel/format.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"

namespace platform {

// Folds unit by unit, so the length and the backslashes stay as they are and the folded form of a
// parent path is a prefix of its sub-keys' folded paths. The registry calls rely on this when they
// look for children.
std::u16string FoldKeyName(std::u16string_view name) {
  std::u16string result(name);
  for (char16_t& c : result) c = FoldCase(c);
  return result;
}

namespace {
bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::string quote(std::u16string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool paired = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (c == u'\\') out += "\\\\";
    else if (c == u'"') out += "\\\"";
    else if (c < 0x20 || c == 0x7F || (is_surrogate(c) && !paired)) out += Format("\\u%04x", static_cast<unsigned>(c));
    else if (paired) out += Utf16ToUtf8(text.substr(i++, 2));
    else out += Utf16ToUtf8(text.substr(i, 1));
  }
  return out + "\"";
}

// Reads a quoted text at text[pos]; moves pos past it. False when it is not well formed.
bool unquote(std::string_view text, std::size_t& pos, std::u16string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  std::string utf8;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      out += Utf8ToUtf16(utf8);
      ++pos;
      return true;
    }
    if (c != '\\') {
      utf8.push_back(c);
      continue;
    }
    if (++pos >= text.size()) return false;
    if (text[pos] == '\\' || text[pos] == '"') {
      utf8.push_back(text[pos]);
    } else if (text[pos] == 'u' && pos + 4 < text.size()) {
      unsigned value = 0;
      const auto [end, error] = std::from_chars(text.data() + pos + 1, text.data() + pos + 5, value, 16);
      if (error != std::errc() || end != text.data() + pos + 5) return false;
      out += Utf8ToUtf16(utf8);
      utf8.clear();
      out.push_back(static_cast<char16_t>(value));
      pos += 4;
    } else {
      return false;
    }
  }
  return false;
}

// A REG_SZ whose bytes are one terminated text without control characters is written as sz.
bool plain_text(const RegistryValue& value, std::u16string& text) {
  if (value.type != REG_SZ || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
  const std::size_t units = value.data.size() / 2;
  text.clear();
  for (std::size_t i = 0; i < units; ++i) {
    // Units are stored low byte first: 41 00 00 00 gives the unit 0x41 and then the closing zero,
    // so the text is "A".
    const char16_t c = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
    if (i + 1 == units) return c == 0;
    if (c == 0) return false;
    text.push_back(c);
  }
  return false;
}

// Picks the most readable form that keeps the bytes exactly; whatever does not fit dword or sz
// goes out as hex. A REG_DWORD of other than four bytes becomes hex(4), so its length survives.
std::string value_text(const RegistryValue& value) {
  std::u16string text;
  if (value.type == REG_DWORD && value.data.size() == 4) {
    // The first byte is the lowest, so 2a 00 00 00 prints as 0000002a. The top byte is widened to
    // DWORD first because shifting it as an int could reach the sign bit.
    const DWORD v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (static_cast<DWORD>(value.data[3]) << 24);
    return Format("dword:%08x", v);
  }
  if (plain_text(value, text)) return "sz:" + quote(text);
  std::string out = value.type == REG_BINARY ? "hex:" : Format("hex(%x):", value.type);
  for (std::size_t i = 0; i < value.data.size(); ++i) out += Format(i ? ",%02x" : "%02x", value.data[i]);
  return out;
}

// Reads pairs of hex digits parted by single commas. The end check refuses a lone digit, and the
// last test a trailing comma: "01,02" gives two bytes, "01," fails. Empty text is a value with no
// bytes and succeeds.
bool parse_hex_bytes(std::string_view text, std::vector<BYTE>& out) {
  out.clear();
  std::size_t pos = 0;
  while (pos < text.size()) {
    unsigned byte = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + std::min(pos + 2, text.size()), byte, 16);
    if (error != std::errc() || end != text.data() + pos + 2) return false;
    out.push_back(static_cast<BYTE>(byte));
    pos += 2;
    if (pos < text.size() && text[pos++] != ',') return false;
    if (pos == text.size() && text.back() == ',') return false;
  }
  return true;
}

bool parse_value(std::string_view line, RegistryValue& value) {
  std::size_t pos = 0;
  if (!unquote(line, pos, value.name) || pos >= line.size() || line[pos] != '=') return false;
  const std::string_view data = line.substr(pos + 1);
  if (data.starts_with("dword:")) {
    const std::string_view digits = data.substr(6);
    DWORD v = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // Fewer than eight digits are accepted, so dword:2a is 42.
    if (digits.empty() || digits.size() > 8 || error != std::errc() || end != digits.data() + digits.size()) return false;
    value.type = REG_DWORD;
    value.data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
    return true;
  }
  if (data.starts_with("sz:")) {
    std::u16string text;
    std::size_t at = 3;
    if (!unquote(data, at, text) || at != data.size()) return false;
    value.type = REG_SZ;
    value.data.clear();
    for (const char16_t c : text) value.data.push_back(static_cast<BYTE>(c)), value.data.push_back(static_cast<BYTE>(c >> 8));
    // The terminator is not in the text form; it is put back so that the bytes match what was
    // stored.
    value.data.push_back(0), value.data.push_back(0);
    return true;
  }
  if (data.starts_with("hex:")) {
    value.type = REG_BINARY;
    return parse_hex_bytes(data.substr(4), value.data);
  }
  if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos) return false;
    const auto [end, error] = std::from_chars(data.data() + 4, data.data() + close, value.type, 16);
    if (error != std::errc() || end != data.data() + close) return false;
    return parse_hex_bytes(data.substr(close + 2), value.data);
  }
  return false;
}
}  // namespace

RegistryKeys ParseRegistryText(std::string_view text) {
  RegistryKeys keys;
  // Points at the section the value lines go to, and stays valid as keys grows, since inserting
  // into a std::map does not move its elements.
  RegistryKey* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // After a heading that cannot be read, the values below it are dropped instead of landing in
      // the section before.
      current = nullptr;
      if (line.back() != ']' || line.size() < 3) continue;
      const std::u16string path = Utf8ToUtf16(line.substr(1, line.size() - 2));
      auto& key = keys[FoldKeyName(path)];
      if (key.path.empty()) key.path = path;
      current = &key;
      continue;
    }
    RegistryValue value;
    // For a value name that appears twice in a section, the later line wins.
    if (current && parse_value(line, value)) current->values[FoldKeyName(value.name)] = std::move(value);
  }
  return keys;
}

// The map's order makes the output the same for the same contents. The text is built from keys
// alone, so comments or unreadable lines in the earlier file are not carried over.
std::string RegistryText(const RegistryKeys& keys) {
  std::string out = "; The current user's settings of zerin, one section per key.\n";
  for (const auto& [folded, key] : keys) {
    if (folded.empty()) continue;
    out += "\n[" + Utf16ToUtf8(key.path) + "]\n";
    for (const auto& [name, value] : key.values) out += quote(value.name) + "=" + value_text(value) + "\n";
  }
  return out;
}

}  // namespace platform
