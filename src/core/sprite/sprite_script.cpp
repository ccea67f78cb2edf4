// The animation-script compiler. The text comes from the file, so every number is clamped
// before it becomes an integer, and the output is bounded by the caller's word limit (a range
// item alone could otherwise ask for 65,000 words).
#include "core/sprite/sprite_script.h"

#include <cmath>
#include <cstring>

namespace tovrane {
namespace {

// Translates a script in one pass from left to right. Run reads a command letter and hands over to
// FrameTime, Pattern or Move, which move the shared position at_ past their own arguments. Output
// goes through Emit, so the word limit is tested in one place, and a false from it travels back up
// to the caller. The frame time is state too: it starts at this default and holds for the cells
// that follow until the next "s" command.
constexpr std::uint32_t kScriptDefaultFrameMs = 20;

class ScriptCompiler {
 public:
  ScriptCompiler(std::string_view text, bool is_3d, std::vector<std::uint16_t>& out, std::size_t word_limit,
                 SpriteAnimation& animation, const SpriteSoundLoader& load_sound)
      : text_(text), is_3d_(is_3d), out_(out), limit_(word_limit), animation_(animation), load_sound_(load_sound) {}

  bool Run() {
    const std::size_t start = out_.size();
    while (at_ < text_.size()) {
      const unsigned char c = Peek();
      if (c <= 0x20 || c == ',') {
        ++at_;
        continue;
      }
      ++at_;
      bool accepted = true;
      switch (Lower(c)) {
        case 's':
          accepted = FrameTime();
          break;
        case 'p':
          accepted = Pattern();
          break;
        case 'm':
          accepted = Move();
          break;
        default:
          // Only words from start on are removed, so what out_ held before this script stays.
          out_.resize(start);  // an unknown command drops the animation's commands
          return true;
      }
      if (!accepted) return false;  // past a limit: the file is refused
    }
    return true;
  }

 private:
  static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
  static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
  unsigned char Peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : 0; }

  bool Emit(std::uint16_t word) {
    if (out_.size() >= limit_) return false;
    out_.push_back(word);
    return true;
  }

  // Digits with at most one "." and fraction digits: the digits as one integer over 10^fraction.
  double Number() {
    double digits = 0.0;
    // -1 means no point seen yet. "12.50" collects 1250 with fraction 2 and gives 12.5; in "1.2.3"
    // the second point ends the number at 1.2.
    int fraction = -1;
    for (;;) {
      const unsigned char c = Peek();
      if (IsDigit(c)) {
        digits = digits * 10.0 + (c - '0');
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
      ++at_;
    }
    return fraction > 0 ? digits / std::pow(10.0, fraction) : digits;
  }

  double SignedNumber() {
    const bool negative = Peek() == '-';
    if (negative) ++at_;
    const double value = Number();
    return negative ? -value : value;
  }

  // Towards zero to a whole number, clamped so that the conversion is defined (NaN is 0).
  static std::int64_t Whole(double value) {
    // Hundreds of digits can take both the digits and the power of ten to infinity, and their
    // quotient is then NaN.
    if (!(value == value)) return 0;
    return static_cast<std::int64_t>(std::fmax(-1e15, std::fmin(1e15, std::trunc(value))));
  }

  bool FrameTime() {
    // The low 16 bits are kept, so 65536 becomes 0. frame_ms_ takes the same value as the emitted
    // word, which keeps total_ms in step with the output.
    const std::uint16_t ms = static_cast<std::uint16_t>(Whole(SignedNumber()));
    frame_ms_ = ms;
    return Emit(kSpriteFrameTime) && Emit(ms);
  }

  bool Cell(std::int64_t cell) {
    // Cells and control words share one stream, so a cell number in the control range would be
    // read as a command.
    if (cell >= kSpriteFirstControl) return false;
    ++animation_.frame_count;
    animation_.total_ms += frame_ms_;
    return Emit(static_cast<std::uint16_t>(cell));
  }

  bool Pattern() {
    if (!Emit(kSpritePattern)) return false;
    std::int64_t previous = 0;
    // Only spaces and commas are skipped between items. A line break therefore ends the pattern,
    // and digits after it reach Run as an unknown command.
    for (;;) {
      while (Peek() == ' ' || Peek() == ',') ++at_;
      if (at_ >= text_.size()) break;
      const unsigned char c = Peek();
      const unsigned char lower = Lower(c);
      if (IsDigit(c)) {
        const std::uint16_t cell = static_cast<std::uint16_t>(Whole(Number()));
        if (!Cell(cell)) return false;
        previous = cell;
      } else if (c == '-') {
        ++at_;
        const std::int64_t last = Whole(SignedNumber());
        // In "3-6" the digit branch has already written 3, so the loop adds 4, 5 and 6. An end at
        // or below the previous cell adds nothing. A huge end still stops early, because Cell
        // fails at the control words or at the word limit.
        for (std::int64_t cell = previous + 1; cell <= last; ++cell)
          if (!Cell(cell)) return false;
      } else if (c == '(') {
        if (!Sound()) return false;
      } else if (lower >= 'a' && lower <= 'z' && lower != 'm' && lower != 'n' && lower != 'p' && lower != 's') {
        ++at_;
        // Events are numbered from a = 0, so "c" writes 2. The letters m, p and s are kept out
        // because they start the next command.
        if (!Emit(kSpriteEventItem) || !Emit(static_cast<std::uint16_t>(lower - 'a'))) return false;
      } else {
        break;
      }
    }
    return Emit(kSpritePatternEnd);
  }

  // "(" name ")": without its ")" the name runs to the end of the script.
  bool Sound() {
    // Pattern calls this with at_ on the "(", so begin is at most the text's length, which substr
    // accepts.
    const std::size_t begin = at_ + 1;
    const std::size_t close = text_.find(')', begin);
    const std::size_t end = close == std::string_view::npos ? text_.size() : close;
    at_ = close == std::string_view::npos ? text_.size() : close + 1;
    const int slot = load_sound_ ? load_sound_(std::string(text_.substr(begin, end - begin))) : -1;
    // A sound that cannot be loaded is left out and the pattern goes on.
    if (slot < 0) return true;
    return Emit(kSpriteSoundItem) && Emit(static_cast<std::uint16_t>(slot));
  }

  double MoveValue() {
    while (Peek() == ' ' || Peek() == ',') ++at_;
    return SignedNumber();
  }

  bool Move() {
    if (!Emit(kSpriteMove)) return false;
    const double x = MoveValue();
    const double y = MoveValue();
    if (!is_3d_) {
      // Negative values are stored as 16-bit two's complement: -5 becomes 65531.
      return Emit(static_cast<std::uint16_t>(Whole(x))) && Emit(static_cast<std::uint16_t>(Whole(y)));
    }
    const std::size_t before = at_;
    while (Peek() == ' ' || Peek() == ',') ++at_;
    // The third value may be left out: "m1,2" moves with z = 0, and whatever follows is left to
    // Run.
    double z = 0.0;
    if (IsDigit(Peek()) || Peek() == '-' || Peek() == '.') {
      z = SignedNumber();
    } else {
      at_ = before;
    }
    for (const double value : {x, y, z}) {
      // Finite values past the float range are clamped; NaN and infinities convert as they are.
      const float f = static_cast<float>(std::isfinite(value) ? std::fmax(-3.4e38, std::fmin(3.4e38, value)) : value);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      // Each float takes two words, low half first: 1.0 is 0x3F800000 and is written as 0x0000,
      // then 0x3F80.
      if (!Emit(static_cast<std::uint16_t>(bits)) || !Emit(static_cast<std::uint16_t>(bits >> 16))) return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool is_3d_;
  std::vector<std::uint16_t>& out_;
  std::size_t limit_;
  SpriteAnimation& animation_;
  const SpriteSoundLoader& load_sound_;
  std::uint32_t frame_ms_ = kScriptDefaultFrameMs;
};

}  // namespace

bool CompileSpriteScript(std::string_view script, bool is_3d, std::vector<std::uint16_t>& out, std::size_t word_limit,
                         SpriteAnimation& animation, const SpriteSoundLoader& load_sound) {
  // The compiler holds references to the arguments, so it must not outlive this call.
  return ScriptCompiler(script, is_3d, out, word_limit, animation, load_sound).Run();
}

}  // namespace tovrane
