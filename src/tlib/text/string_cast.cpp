// The six text casts: which conversion each direction uses and its length messages.
#include "tlib/text/string_cast.h"

#include <limits>
#include <stdexcept>

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code.h"

namespace tovrane {
namespace {

// Converts text among three unit types, the Convert overload being picked by the types of the
// target and source pointers. The work method checks both sizes against the int range, settles the
// null cases, calls Convert and folds its count and HRESULT into one int. CastTraits has no
// general definition, so a pair of types needs its own specialisation before work can compile for
// it.
template <typename To, typename From>
struct CastTraits;

// The adjacent literals join into one message, so the first use below yields
// "string_cast_t<wchar_t,char>::work_t<R> length limit is ...". The type names come as separate
// strings because the messages say wchar_t where the code says WCHAR.
#define ZERIN_CAST_NAMES(to, from, to_name, from_name)                                                           \
  template <>                                                                                                    \
  struct CastTraits<to, from> {                                                                                  \
    static constexpr const char* length_message =                                                                \
        "string_cast_t<" to_name "," from_name ">::work_t<R> length limit is std::numeric_limits<int>::max()."; \
    static constexpr const char* size_message =                                                                  \
        "string_cast_t<" to_name "," from_name ">::work_t<R> size limit is std::numeric_limits<int>::max().";   \
  }
ZERIN_CAST_NAMES(WCHAR, char, "wchar_t", "char");
ZERIN_CAST_NAMES(char, WCHAR, "char", "wchar_t");
ZERIN_CAST_NAMES(WCHAR, char8_t, "wchar_t", "char8_t");
ZERIN_CAST_NAMES(char8_t, WCHAR, "char8_t", "wchar_t");
ZERIN_CAST_NAMES(char8_t, char, "char8_t", "char");
ZERIN_CAST_NAMES(char, char8_t, "char", "char8_t");
#undef ZERIN_CAST_NAMES

// Convert takes int lengths, so this bound keeps the casts in work from changing a value.
constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<int>::max());

TRANS_CODE::Result Convert(WCHAR* target, int size, const char* text, int length) {
  return TRANS_CODE::MultiByteToWide({CP_THREAD_ACP, text, length, 0}, target, size);
}
TRANS_CODE::Result Convert(WCHAR* target, int size, const char8_t* text, int length) {
  return TRANS_CODE::Utf8ToWideConvert({reinterpret_cast<const char*>(text), length, 0}, target, size);
}
// The mode starts at 0 in each call and is dropped afterwards, so no state passes from one
// conversion to the next.
TRANS_CODE::Result Convert(char* target, int size, const WCHAR* text, int length) {
  DWORD mode = 0;
  return TRANS_CODE::EncodeText(TRANS_CODE::MLANG::instance(), &mode, target, size, CP_THREAD_ACP, text, length);
}
TRANS_CODE::Result Convert(char8_t* target, int size, const WCHAR* text, int length) {
  DWORD mode = 0;
  return TRANS_CODE::EncodeText(TRANS_CODE::MLANG::instance(), &mode, reinterpret_cast<char*>(target), size, CP_UTF8,
                                text, length);
}
// Two code pages are named here: the target's stands before the text, the source's after its
// length. The overload below has them the other way round.
TRANS_CODE::Result Convert(char8_t* target, int size, const char* text, int length) {
  DWORD mode = 0;
  return TRANS_CODE::RecodeText(TRANS_CODE::MLANG::instance(), &mode, reinterpret_cast<char*>(target), size, CP_UTF8,
                                text, length, CP_THREAD_ACP);
}
TRANS_CODE::Result Convert(char* target, int size, const char8_t* text, int length) {
  DWORD mode = 0;
  return TRANS_CODE::RecodeText(TRANS_CODE::MLANG::instance(), &mode, target, size, CP_THREAD_ACP,
                                reinterpret_cast<const char*>(text), length, CP_UTF8);
}

}  // namespace

template <typename To, typename From>
int string_cast_t<To, From>::work(To* target, std::size_t size) const {
  if (length_ > kLimit) throw std::length_error(CastTraits<To, From>::length_message);
  if (size > kLimit) throw std::length_error(CastTraits<To, From>::size_message);
  // Gives Convert a pointer that is not null; the constructor has already set the length to 0 for
  // a null text.
  static const From empty[1] = {};
  const From* const text = text_ != nullptr ? text_ : empty;
  const int capacity = target != nullptr ? static_cast<int>(size) : 0;
  // A capacity of 0 is what a measuring call passes, so a real buffer with no room for even the
  // terminator is turned away here.
  if (target != nullptr && capacity == 0) return -1;
  const TRANS_CODE::Result result = Convert(target, capacity, text, static_cast<int>(length_));
  if (FAILED(result.hr)) {
    // Ends the partial output where the conversion stopped: a count of 3 in a buffer of 8 puts the
    // zero at index 3. A count equal to the capacity writes nothing, as that index lies past the
    // end.
    if (target != nullptr && result.count < capacity) target[result.count] = 0;
    return -1;
  }
  return result.count;
}

// The header declares these instantiations extern and work is defined only here, so a new
// direction needs a line in both places.
template class string_cast_t<WCHAR, char>;
template class string_cast_t<char, WCHAR>;
template class string_cast_t<WCHAR, char8_t>;
template class string_cast_t<char8_t, WCHAR>;
template class string_cast_t<char8_t, char>;
template class string_cast_t<char, char8_t>;

}  // namespace tovrane
