// ICU's regular expressions over the UTF-16 text itself. ICU keeps its backtracking state on the
// heap under a stack limit and stops a match after a time limit, so no input can overflow the
// thread's stack the way std::wregex's recursive matcher does on long text.
#include "platform/kernel/wide_regex.h"

#include <unicode/uregex.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {
namespace {

// The backtracking heap a match may use: a floor, plus room for a few frames per character,
// so a long text that the pattern walks once always fits.
constexpr std::int64_t kStackFloor = 8 * 1024 * 1024;
constexpr std::int64_t kStackPerUnit = 256;
constexpr std::int64_t kStackCeiling = 1024 * 1024 * 1024;
// ICU's time units (about a millisecond each): far above a linear walk of any real text.
constexpr std::int32_t kTimeLimit = 60 * 1000;

struct RegexCloser {
  void operator()(URegularExpression* expression) const { uregex_close(expression); }
};
using RegexHandle = std::unique_ptr<URegularExpression, RegexCloser>;

bool IsDigit(const char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Appends group `number` of the current match (nothing when it did not take part).
void AppendGroup(URegularExpression* expression, const std::u16string_view text, const std::int32_t number,
                 std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t start = uregex_start(expression, number, &status);
  const std::int32_t end = uregex_end(expression, number, &status);
  if (U_FAILURE(status) || start < 0 || end < start) return;
  out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

// The ECMAScript replacement format: "$&" the match, "$n" and "$nn" a group, "$`" the text
// before the match, "$'" the text after it, "$$" a dollar sign; any other "$" stays.
void AppendFormatted(URegularExpression* expression, const std::u16string_view text, const std::u16string_view format,
                     std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t groups = uregex_groupCount(expression, &status);
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'$' || i + 1 == format.size()) {
      out.push_back(format[i]);
      continue;
    }
    const char16_t next = format[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
      ++i;
    } else if (next == u'&') {
      AppendGroup(expression, text, 0, out);
      ++i;
    } else if (next == u'`') {
      status = U_ZERO_ERROR;
      const std::int32_t start = uregex_start(expression, 0, &status);
      if (U_SUCCESS(status)) out.append(text.substr(0, static_cast<std::size_t>(start)));
      ++i;
    } else if (next == u'\'') {
      status = U_ZERO_ERROR;
      const std::int32_t end = uregex_end(expression, 0, &status);
      if (U_SUCCESS(status)) out.append(text.substr(static_cast<std::size_t>(end)));
      ++i;
    } else if (IsDigit(next)) {
      std::int32_t number = next - u'0';
      ++i;
      if (i + 1 < format.size() && IsDigit(format[i + 1])) number = number * 10 + (format[++i] - u'0');
      if (number <= groups) AppendGroup(expression, text, number, out);
    } else {
      out.push_back(u'$');
    }
  }
}

// A clone of the compiled expression set on `text` with its limits: a compiled expression holds
// its match state, so each call works on its own clone.
RegexHandle Prepare(const URegularExpression* compiled, const std::u16string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw std::runtime_error("text too long for a regular expression");
  }
  UErrorCode status = U_ZERO_ERROR;
  RegexHandle expression(uregex_clone(compiled, &status));
  if (U_FAILURE(status)) throw std::runtime_error(std::string("regular expression: ") + u_errorName(status));
  const std::int64_t stack = kStackFloor + kStackPerUnit * static_cast<std::int64_t>(text.size());
  uregex_setStackLimit(expression.get(), static_cast<std::int32_t>(std::min(stack, kStackCeiling)), &status);
  uregex_setTimeLimit(expression.get(), kTimeLimit, &status);
  uregex_setText(expression.get(), text.data(), static_cast<std::int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("regular expression: ") + u_errorName(status));
  return expression;
}

}  // namespace

struct WideRegex::Compiled {
  RegexHandle expression;
};

WideRegex::WideRegex(std::u16string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  RegexHandle expression(
      uregex_open(pattern.data(), static_cast<std::int32_t>(pattern.size()), 0, &where, &status));
  if (U_FAILURE(status) || !expression) {
    throw std::invalid_argument(std::string("regular expression does not compile: ") + u_errorName(status));
  }
  compiled_ = std::make_unique<const Compiled>(Compiled{std::move(expression)});
}
WideRegex::WideRegex(WideRegex&&) noexcept = default;
WideRegex& WideRegex::operator=(WideRegex&&) noexcept = default;
WideRegex::~WideRegex() = default;

std::u16string WideRegex::ReplaceAll(std::u16string_view text, std::u16string_view format) const {
  const RegexHandle expression = Prepare(compiled_->expression.get(), text);
  UErrorCode status = U_ZERO_ERROR;
  std::u16string out;
  std::size_t copied = 0;
  while (U_SUCCESS(status) && uregex_findNext(expression.get(), &status)) {
    const std::int32_t start = uregex_start(expression.get(), 0, &status);
    const std::int32_t end = uregex_end(expression.get(), 0, &status);
    if (U_FAILURE(status)) break;
    out.append(text.substr(copied, static_cast<std::size_t>(start) - copied));
    AppendFormatted(expression.get(), text, format, out);
    copied = static_cast<std::size_t>(end);
  }
  if (U_FAILURE(status)) throw std::runtime_error(std::string("regular expression: ") + u_errorName(status));
  out.append(text.substr(copied));
  return out;
}

bool WideRegex::Search(const std::u16string_view text) const {
  const RegexHandle expression = Prepare(compiled_->expression.get(), text);
  UErrorCode status = U_ZERO_ERROR;
  const bool found = uregex_findNext(expression.get(), &status);
  if (U_FAILURE(status)) throw std::runtime_error(std::string("regular expression: ") + u_errorName(status));
  return found;
}

std::vector<WideRegex::Match> WideRegex::FindAll(const std::u16string_view text) const {
  const RegexHandle expression = Prepare(compiled_->expression.get(), text);
  UErrorCode status = U_ZERO_ERROR;
  std::vector<Match> matches;
  while (U_SUCCESS(status) && uregex_findNext(expression.get(), &status)) {
    const std::int32_t start = uregex_start(expression.get(), 0, &status);
    const std::int32_t end = uregex_end(expression.get(), 0, &status);
    if (U_FAILURE(status)) break;
    matches.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
  }
  if (U_FAILURE(status)) throw std::runtime_error(std::string("regular expression: ") + u_errorName(status));
  return matches;
}

}  // namespace platform
