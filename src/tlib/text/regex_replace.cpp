// Regular-expression replacement over the platform's UTF-16 expressions.
#include "tlib/text/regex_replace.h"

namespace tovrane {

std::u16string wregex_replace(const std::u16string_view text, const platform::WideRegex& expression,
                              const std::u16string_view format) {
  return expression.ReplaceAll(text, format);
}

}  // namespace tovrane
