// Text casts among narrow text in the thread's code page (char), UTF-16 (WCHAR) and UTF-8
// (char8_t), in all six directions, over the code-page layer.
#pragma once

#include <cstddef>

#include "platform/kernel/types.h"

namespace tovrane {

template <typename To, typename From>
class string_cast_t {
 public:
  // A null pointer reads as the empty text.
  string_cast_t(const From* text, std::size_t length) : text_(text), length_(text ? length : 0) {}

  // Converts into target (size units, terminator included), or measures when target is null.
  // Returns the units produced or needed, -1 when the conversion fails. A source or size
  // above the largest int raises std::length_error before anything is converted.
  int work(To* target, std::size_t size) const;

 private:
  const From* text_;
  std::size_t length_;
};

extern template class string_cast_t<WCHAR, char>;
extern template class string_cast_t<char, WCHAR>;
extern template class string_cast_t<WCHAR, char8_t>;
extern template class string_cast_t<char8_t, WCHAR>;
extern template class string_cast_t<char8_t, char>;
extern template class string_cast_t<char, char8_t>;

}  // namespace tovrane
