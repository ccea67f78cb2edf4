// A small writer of binary .x files for tests and benchmarks: it reads a text .x file and
// writes the same templates and data objects in the binary form (WORD tokens; names, strings,
// GUIDs, integer and float lists as records), with 32- or 64-bit floats. Inside data objects
// the text's separators are dropped and runs of numbers become lists; a number with a '.' or
// an exponent is a float. The text is trusted: this is a fixture maker, not a parser.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Works in one pass: FromText writes the header and hands the rest to Convert, which writes each
// item as it meets it, except numbers in data objects. Those wait in integers_ or floats_ until
// some other token arrives, and FlushList then writes them as one list. Convert lets at most one
// of the two hold values at a time, so records leave in the order of the text.
class XFileBinaryWriter {
 public:
  static std::string FromText(std::string_view text, bool double_floats = false) {
    XFileBinaryWriter writer(double_floats);
    writer.out_ = double_floats ? "xof 0303bin 0064" : "xof 0303bin 0032";
    // The text's own header takes 16 characters and is skipped unread, so the float width comes
    // from double_floats alone. A shorter text makes substr throw.
    writer.Convert(text.substr(16));
    return writer.out_;
  }

 private:
  // Keyword returns 0 for a word it does not know, so no token may have that value.
  enum : std::uint16_t {
    kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
    kOBrace = 10, kCBrace = 11, kOBracket = 14, kCBracket = 15, kDot = 18, kComma = 19, kSemicolon = 20,
    kTemplate = 31, kWord = 40, kDword = 41, kFloat = 42, kDouble = 43, kChar = 44, kUchar = 45, kSword = 46,
    kSdword = 47, kLpstr = 49, kUnicode = 50, kCstring = 51, kArray = 52,
  };

  explicit XFileBinaryWriter(bool double_floats) : double_floats_(double_floats) {}

  // Copies the value in the machine's byte order, which gives a little-endian file on a
  // little-endian machine.
  void Word(std::uint16_t value) { out_.append(reinterpret_cast<const char*>(&value), 2); }
  void Dword(std::uint32_t value) { out_.append(reinterpret_cast<const char*>(&value), 4); }

  // Writes the pending run as token, count and values, and nothing when no run is pending. The
  // integers 3, 1, 2 become WORD 6, DWORD 3 and three DWORDs, 18 bytes in all.
  void FlushList() {
    if (!integers_.empty()) {
      Word(kIntegerList);
      Dword(static_cast<std::uint32_t>(integers_.size()));
      for (std::uint32_t v : integers_) Dword(v);
      integers_.clear();
    }
    if (!floats_.empty()) {
      Word(kFloatList);
      Dword(static_cast<std::uint32_t>(floats_.size()));
      for (double v : floats_) {
        if (double_floats_) {
          out_.append(reinterpret_cast<const char*>(&v), 8);
        } else {
          const float f = static_cast<float>(v);
          out_.append(reinterpret_cast<const char*>(&f), 4);
        }
      }
      floats_.clear();
    }
  }

  static std::uint16_t Keyword(std::string_view name) {
    static const struct { std::string_view text; std::uint16_t token; } kTable[] = {
        {"template", kTemplate}, {"array", kArray}, {"WORD", kWord}, {"DWORD", kDword}, {"FLOAT", kFloat},
        {"DOUBLE", kDouble}, {"CHAR", kChar}, {"UCHAR", kUchar}, {"SWORD", kSword}, {"SDWORD", kSdword},
        {"STRING", kLpstr}, {"LPSTR", kLpstr}, {"UNICODE", kUnicode}, {"CSTRING", kCstring}};
    for (const auto& entry : kTable)
      if (entry.text == name) return entry.token;
    return 0;
  }

  void Name(std::string_view name) {
    Word(kName);
    Dword(static_cast<std::uint32_t>(name.size()));
    out_.append(name);
  }

  static unsigned Hex(std::string_view text) {
    unsigned value = 0;
    // OR with 0x20 folds capitals to small letters: "1F" gives 1, then 1 * 16 + 15 = 31.
    for (char c : text) value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return value;
  }

  void Guid(std::string_view text) {  // XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX
    Word(kGuid);
    Dword(Hex(text.substr(0, 8)));
    Word(static_cast<std::uint16_t>(Hex(text.substr(9, 4))));
    Word(static_cast<std::uint16_t>(Hex(text.substr(14, 4))));
    // The last eight bytes keep their text order, unlike the integers before them. Pairs start at
    // 19 and 21, then at 24 to 34, which steps over the dash at 23.
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>(Hex(text.substr(i < 2 ? 19 + 2 * i : 20 + 2 * i, 2))));
  }

  void Convert(std::string_view text) {
    // It is -1 between the word "template" and its opening brace, and 0 in data objects.
    int template_depth = 0;  // > 0 inside a template declaration
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') { ++i; continue; }
      if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
        while (i < text.size() && text[i] != '\n') ++i;
        continue;
      }
      // A dot counts as a number only before a digit, so the dots of "[...]" stay punctuation.
      const bool number = (c >= '0' && c <= '9') || c == '-' || (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
      if (number) {
        std::size_t end = i + 1;
        while (end < text.size() && std::strchr("0123456789.eE+-", text[end])) ++end;
        const std::string literal(text.substr(i, end - i));
        const bool real = literal.find_first_of(".eE") != std::string::npos;
        if (template_depth > 0) {
          Word(kInteger);
          // Going through long long accepts both -1, stored as 0xFFFFFFFF, and values up to
          // 4294967295.
          Dword(static_cast<std::uint32_t>(std::stoll(literal)));
        } else if (real) {
          // A change of kind ends the run: "2;0.5;1.5;" gives an integer list of one and a float
          // list of two. A float written as "1" would land among the integers.
          if (!integers_.empty()) FlushList();
          floats_.push_back(std::stod(literal));
        } else {
          if (!floats_.empty()) FlushList();
          integers_.push_back(static_cast<std::uint32_t>(std::stoll(literal)));
        }
        i = end;
        continue;
      }
      // Skipped ahead of the flush below, so a run of numbers continues across separators.
      // Templates keep theirs as tokens.
      if (template_depth == 0 && (c == ',' || c == ';')) { ++i; continue; }
      FlushList();
      if (c == '"') {
        const std::size_t close = text.find('"', i + 1);
        Word(kString);
        Dword(static_cast<std::uint32_t>(close - i - 1));
        out_.append(text.substr(i + 1, close - i - 1));
        // A string record ends with its own separator, a DWORD here and not a WORD; the one in the
        // text is dropped above.
        Dword(kSemicolon);
        i = close + 1;
      } else if (c == '<') {
        const std::size_t close = text.find('>', i);
        Guid(text.substr(i + 1, 36));
        i = close + 1;
      } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
        std::size_t end = i;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' || text[end] == '-')) ++end;
        const std::string_view name = text.substr(i, end - i);
        const std::uint16_t keyword = Keyword(name);
        if (keyword == kTemplate) template_depth = -1;  // counts from its opening brace
        // In data objects a word such as "array" or "STRING" is an ordinary name; "template" is a
        // token wherever it stands.
        if (keyword != 0 && (template_depth != 0 || keyword == kTemplate)) Word(keyword); else Name(name);
        i = end;
      } else {
        // The two tables run in parallel: a character's position in the first picks its token in
        // the second, so they must change together.
        static const std::string_view kPunctuation = "{}[],;.";
        static const std::uint16_t kTokens[] = {kOBrace, kCBrace, kOBracket, kCBracket, kComma, kSemicolon, kDot};
        Word(kTokens[kPunctuation.find(c)]);
        if (c == '{' && template_depth < 0) template_depth = 1;
        else if (c == '{' && template_depth > 0) ++template_depth;
        else if (c == '}' && template_depth > 0) --template_depth;
        ++i;
      }
    }
    // Writes a run that reaches the end of the text with no token after it.
    FlushList();
  }

  bool double_floats_;
  std::string out_;
  std::vector<std::uint32_t> integers_;
  std::vector<double> floats_;
};

}  // namespace test_support
