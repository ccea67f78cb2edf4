// The message log's text rules: mark-up removal, line splitting, blank tests, trim, join, fold.
#include "script/message/log_text.h"

#include <algorithm>
#include <cstdint>

#include "device/fonts/d3d_font.h"
#include "platform/kernel/wide_regex.h"
#include "tlib/language/text_table.h"

namespace tovrane::script {

namespace {

// Turns a raw message text into the few lines the message log keeps. log_message_lines removes
// icon codes, splits the text and strips line mark-up; log_fold takes such a list and shrinks it,
// using log_line_blank to drop lines, log_plain_text to measure them and log_join to merge
// neighbours, each trimmed by log_trim. The blank tests rest on the localised set from
// log_whitespace_set, widened by Separator where a line's plain text or a trimmed remainder is
// judged.
const platform::WideRegex& IconCodes() {
  static const platform::WideRegex expression(u"\\{[\\da-fA-F]*\\}");
  return expression;
}
const platform::WideRegex& LineBreak() {
  static const platform::WideRegex expression(u"[\\r\\n]");
  return expression;
}
const platform::WideRegex& CarriageReturn() {
  static const platform::WideRegex expression(u"\\r\\n?");
  return expression;
}
const platform::WideRegex& LineText() {
  static const platform::WideRegex expression(u"[^\\n]+");
  return expression;
}
const platform::WideRegex& LineMarkup() {
  static const platform::WideRegex expression(u"^&\\-?\\w|[*@+!]");
  return expression;
}
bool InSet(const char16_t c) { return log_whitespace_set().find(c) != std::u16string_view::npos; }

// The pattern class "\s": tab, line feed, form feed, carriage return and the separators (the
// Unicode categories Zs, Zl and Zp).
bool Separator(const char16_t c) {
  switch (c) {
    case u'\t': case u'\n': case u'\f': case u'\r': case u' ': case u'\u00A0': case u'\u1680': case u'\u2028':
    case u'\u2029': case u'\u202F': case u'\u205F': case u'\u3000':
      return true;
    default:
      // The range ends at U+200A, so the zero-width space U+200B is not a separator; neither is
      // the vertical tab.
      return c >= u'\u2000' && c <= u'\u200A';
  }
}

// A blank of the log's trim and blank tests: a separator or a character of the whitespace set.
bool Blank(const char16_t c) { return Separator(c) || InSet(c); }

}  // namespace

std::u16string_view log_whitespace_set() { return GetLocalizedTextAt(SystemTexts(), 13); }

// Tests the raw characters against the whitespace set alone; log_line_blank is the wider test,
// since it strips mark-up first and also accepts separators.
bool log_only_whitespace(const std::u16string_view line) { return std::all_of(line.begin(), line.end(), InSet); }

std::u16string log_plain_text(const std::u16string_view line) {
  // One element more than the line leaves room for a terminator, and the zero fill lets the length
  // search below stop where the written text ends.
  std::u16string plain(line.size() + 1, u'\0');
  D3DFont::StripMarkup(plain.data(), static_cast<int>(plain.size()), line.data(), line.data() + line.size(), 0);
  plain.resize(std::char_traits<char16_t>::length(plain.c_str()));
  return plain;
}

bool log_line_blank(const std::u16string_view line) {
  const std::u16string plain = log_plain_text(line);
  return std::all_of(plain.begin(), plain.end(), Blank);
}

std::vector<std::u16string> log_message_lines(const std::u16string_view text) {
  if (text.empty()) return {std::u16string()};
  std::u16string cleaned = IconCodes().ReplaceAll(text, u"");
  std::vector<std::u16string> lines;
  if (LineBreak().Search(cleaned)) {
    // With every break turned into one line feed, LineText can take the runs between them:
    // "a\r\n\r\nb" becomes "a\n\nb" and gives "a" and "b". A text of line breaks alone gives an
    // empty list.
    cleaned = CarriageReturn().ReplaceAll(cleaned, u"\n");
    for (const platform::WideRegex::Match& m : LineText().FindAll(cleaned)) {
      lines.push_back(cleaned.substr(m.offset, m.length));
    }
  } else {
    lines.push_back(std::move(cleaned));
  }
  // Has to follow the split, because the "&" rule is anchored to the start of the string it is
  // given: "&aHi*" becomes "Hi".
  for (std::u16string& line : lines) line = LineMarkup().ReplaceAll(line, u"");
  return lines;
}

std::u16string log_trim(const std::u16string_view line) {
  std::size_t begin = 0, end = line.size();
  bool coloured = false;
  std::u16string_view code;
  while (begin < end) {
    if (InSet(line[begin])) {
      ++begin;
      continue;
    }
    // A "[" that is never closed counts as text and ends the skipping. Of several commands in
    // front the last one wins: "[a][b]x" keeps the code "b" and returns "[b]x".
    const std::size_t close = line[begin] == u'[' ? line.find(u']', begin + 1) : std::u16string_view::npos;
    if (close == std::u16string_view::npos || close >= end) break;
    coloured = true;
    code = line.substr(begin + 1, close - begin - 1);
    begin = close + 1;
  }
  while (end > begin) {
    if (InSet(line[end - 1])) {
      --end;
      continue;
    }
    // A lone "]" at begin stops the loop here, so end - 2 cannot fall below begin.
    if (line[end - 1] != u']' || end - 1 == begin) break;
    const std::size_t open = line.rfind(u'[', end - 2);
    if (open == std::u16string_view::npos || open < begin) break;
    end = open;
  }
  const std::u16string_view rest = line.substr(begin, end - begin);
  if (coloured) return u"[" + std::u16string(code) + u"]" + std::u16string(rest);
  // One scan from each end (a pattern with a lazy middle takes quadratic time over long blanks).
  std::size_t first = 0, last = rest.size();
  while (first < last && Blank(rest[first])) ++first;
  while (last > first && Blank(rest[last - 1])) --last;
  return std::u16string(rest.substr(first, last - first));
}

std::u16string log_join(const std::u16string* first, const std::u16string* const last) {
  std::u16string joined;
  for (const std::u16string* line = first; line != last; ++line) {
    if (line != first) joined += u" []";
    joined += log_trim(*line);
  }
  return joined;
}

std::vector<std::u16string> log_fold(std::vector<std::u16string> lines) {
  if (lines.size() > 3) std::erase_if(lines, [](const std::u16string& line) { return log_line_blank(line); });
  if (lines.size() <= 3) return lines;
  std::vector<std::size_t> lengths;
  // Lengths are those of the plain text, so mark-up does not make a line longer; among equal lines
  // max_element picks the first.
  for (const std::u16string& line : lines) lengths.push_back(log_plain_text(line).size());
  const std::size_t longest =
      static_cast<std::size_t>(std::max_element(lengths.begin(), lengths.end()) - lengths.begin());
  const std::u16string* const all = lines.data();
  const std::size_t n = lines.size();
  if (longest == 0) return {lines[0], log_join(all + 1, all + n)};
  if (lengths[n - 1] == lengths[longest]) return {log_join(all, all + n - 1), lines[n - 1]};
  return {log_join(all, all + longest), lines[longest], log_join(all + longest + 1, all + n)};
}

}  // namespace tovrane::script
