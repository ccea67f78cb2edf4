// logic_draws: prints what the battle logic draws from one generator and seed, each draw with the
// number of outputs it took, so that a floor, a choice or a saved battle can be checked by hand.
//   logic_draws --gen 32|64|128 --seed S [--outputs N] [--canonicals N] [--range LO,HI]
//               [--weights W1,W2,...] [--shuffle N]
// The seed is one number for the 32-bit and 64-bit generators and X,Y,Z,W for the four-word one;
// numbers are decimal or 0x hexadecimal. Every line after the first starts again from the seed,
// except the outputs and the canonical doubles, which follow one another.
//   32:  outputs, canonical doubles, random_int_between, weighted_pick, the 32-bit shuffle;
//   64:  outputs, canonical doubles, random_int64_between, weighted_pick_x64, shuffle_ids;
//   128: outputs, random_range_on (rng_get_bits / rng_draw), a shuffle by rng_draw; it has no
//        canonical double and no weighted pick.
// Defaults: 4 outputs, 2 canonical doubles, range 0,6, weights 1,1,2, a shuffle of 0 .. 9. The
// outputs a draw took are counted from the states before and after it (not on the zero state).
// Exit codes: 0 printed (or --help), 2 bad arguments (the bad one is named, then the usage).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "number_arguments.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "data/random/uniform_shuffle.h"

namespace {

using number_arguments::parse_number;
using number_arguments::parse_seed;

namespace logic = tovrane::battle::logic;
using generator32 = tovrane::Xorshift::xorshift_t<32>;
using generator64 = tovrane::Xorshift::xorshift_t<64>;

constexpr const char* usage =
    "usage: logic_draws --gen 32|64|128 --seed S [--outputs N] [--canonicals N] [--range LO,HI]\n"
    "                   [--weights W1,W2,...] [--shuffle N]\n";

// Bounds that keep a mistyped count from running for ever.
constexpr std::uint32_t max_outputs = 100000;
constexpr std::uint32_t max_shuffle = 1000000;
constexpr std::size_t max_weights = 10000;

struct arguments {
  int gen = 0;
  std::uint64_t seed = 0;
  xorshift128_t seed128{};
  std::uint32_t outputs = 4;
  std::uint32_t canonicals = 2;
  std::int64_t lo = 0;
  std::int64_t hi = 6;
  std::vector<double> weights{1.0, 1.0, 2.0};
  std::uint32_t shuffle = 10;
};

// Comma-separated items, each parsed by `parse_item`; at most `limit` of them.
template <class Item, class Parse>
bool parse_list(std::string_view text, std::vector<Item>& items, const std::size_t limit, Parse&& parse_item) {
  items.clear();
  while (true) {
    const std::size_t comma = text.find(',');
    Item item{};
    if (items.size() == limit || !parse_item(text.substr(0, comma), item)) return false;
    items.push_back(item);
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

bool parse_generator_seed(const std::string_view text, arguments& args) {
  if (args.gen == 128) return parse_seed(text, args.seed128);
  return parse_number(text, args.seed) && (args.gen == 64 || args.seed <= 0xFFFFFFFFu);
}

bool parse_range(const std::string_view text, arguments& args) {
  std::vector<std::int64_t> ends;
  if (!parse_list(text, ends, 2, [](std::string_view item, std::int64_t& end) { return parse_number(item, end); }) ||
      ends.size() != 2)
    return false;
  args.lo = ends[0];
  args.hi = ends[1];
  const bool fits32 = args.lo >= INT32_MIN && args.lo <= INT32_MAX && args.hi >= INT32_MIN && args.hi <= INT32_MAX;
  return args.gen == 64 || fits32;
}

bool parse_option(const std::string_view option, const std::string_view value, arguments& args) {
  if (option == "--outputs") return parse_number(value, args.outputs) && args.outputs <= max_outputs;
  if (option == "--canonicals") return parse_number(value, args.canonicals) && args.canonicals <= max_outputs;
  if (option == "--range") return parse_range(value, args);
  if (option == "--shuffle") return parse_number(value, args.shuffle) && args.shuffle <= max_shuffle;
  if (option == "--weights") return parse_list(value, args.weights, max_weights, parse_number<double>);
  return false;
}

enum class parsed { ok, help, bad };

// --gen comes first in meaning (the seed's form depends on it), so it is read before the rest.
parsed parse_arguments(const int argc, char** argv, arguments& args) {
  std::string_view seed;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") return parsed::help;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "logic_draws: %s needs a value\n", argv[i]);
      return parsed::bad;
    }
    const std::string_view value = argv[++i];
    bool good = true;
    if (option == "--gen") {
      good = parse_number(value, args.gen) && (args.gen == 32 || args.gen == 64 || args.gen == 128);
    } else if (option == "--seed") {
      seed = value;
    } else if (option == "--outputs" || option == "--canonicals" || option == "--range" || option == "--shuffle" ||
               option == "--weights") {
      continue;  // read once the generator kind is known
    } else {
      std::fprintf(stderr, "logic_draws: unknown argument \"%s\"\n", argv[i - 1]);
      return parsed::bad;
    }
    if (!good) {
      std::fprintf(stderr, "logic_draws: bad value \"%s\" for %s\n", argv[i], argv[i - 1]);
      return parsed::bad;
    }
  }
  if (args.gen == 0 || seed.empty()) {
    std::fprintf(stderr, "logic_draws: --gen and --seed are needed\n");
    return parsed::bad;
  }
  if (!parse_generator_seed(seed, args)) {
    std::fprintf(stderr, "logic_draws: bad value \"%.*s\" for --seed\n", static_cast<int>(seed.size()), seed.data());
    return parsed::bad;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--gen" || option == "--seed") continue;
    if (!parse_option(option, argv[i + 1], args)) {
      std::fprintf(stderr, "logic_draws: bad value \"%s\" for %s\n", argv[i + 1], argv[i]);
      return parsed::bad;
    }
  }
  return parsed::ok;
}

bool same_state(const xorshift128_t& a, const xorshift128_t& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
template <class Generator>
bool same_state(const Generator& a, const Generator& b) {
  return a == b;
}
void step_once(xorshift128_t& state) { xorshift128_step(state); }
template <class Generator>
void step_once(Generator& generator) {
  generator.next();
}

bool zero_state(const xorshift128_t& state) { return (state.x | state.y | state.z | state.w) == 0; }
template <class Generator>
bool zero_state(const Generator& generator) {
  return generator.state() == 0;
}

// The outputs a draw took: the steps from the state before it to the state after it. The zero
// state never moves, so there they cannot be counted.
template <class Generator>
std::string outputs_taken(Generator before, const Generator& after) {
  if (zero_state(before)) return "outputs not counted on the zero state";
  for (std::uint64_t steps = 0; steps <= 4ull * max_shuffle + 64; ++steps) {
    if (same_state(before, after)) return std::to_string(steps) + (steps == 1 ? " output" : " outputs");
    step_once(before);
  }
  return "more outputs than counted";
}

// The shortest text that reads back as the same double.
std::string double_text(const double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::uint32_t next_output(generator32& generator) { return generator.next(); }
std::uint32_t next_output(generator64& generator) { return generator.next(); }
std::uint32_t next_output(xorshift128_t& state) { return xorshift128_step(state); }

template <class Generator>
void print_outputs(const Generator& seeded, const std::uint32_t count) {
  Generator generator = seeded;
  for (std::uint32_t i = 1; i <= count; ++i) {
    const std::uint32_t output = next_output(generator);
    std::printf("output %u: %u 0x%08x\n", i, output, output);
  }
}

template <class Generator, class Canonical>
void print_canonicals(const Generator& seeded, const std::uint32_t count, Canonical&& canonical) {
  Generator generator = seeded;
  for (std::uint32_t i = 1; i <= count; ++i) {
    const Generator before = generator;
    const double value = canonical(generator);
    std::printf("canonical %u: %s (%s)\n", i, double_text(value).c_str(), outputs_taken(before, generator).c_str());
  }
}

template <class Generator, class Shuffle>
void print_shuffle(const Generator& seeded, const std::uint32_t count, const char* name, Shuffle&& shuffle) {
  std::vector<std::uint32_t> values(count);
  for (std::uint32_t i = 0; i < count; ++i) values[i] = i;
  Generator generator = seeded;
  shuffle(values, generator);
  if (count == 0) {
    std::printf("%s of no values: (%s)\n", name, outputs_taken(seeded, generator).c_str());
    return;
  }
  std::printf("%s 0..%u:", name, count - 1);
  for (const std::uint32_t value : values) std::printf(" %u", value);
  std::printf(" (%s)\n", outputs_taken(seeded, generator).c_str());
}

std::string weights_text(const std::vector<double>& weights) {
  std::string text;
  for (const double weight : weights) text += (text.empty() ? "" : ",") + double_text(weight);
  return text;
}

// The weighted pick's answer: the 1-based entry, or "none" for no pick.
template <class Generator, class Pick>
void print_weighted(const Generator& seeded, const std::vector<double>& weights, const char* name, Pick&& pick) {
  logic::weighted_list_t<std::uint32_t> list;
  for (std::size_t i = 0; i < weights.size(); ++i) list.add(weights[i], static_cast<std::uint32_t>(i + 1));
  Generator generator = seeded;
  const std::uint32_t* const picked = pick(generator, list);
  std::printf("%s [%s]: %s (%s)\n", name, weights_text(weights).c_str(),
              picked ? ("entry " + std::to_string(*picked)).c_str() : "none",
              outputs_taken(seeded, generator).c_str());
}

void print_gen32(const arguments& args) {
  const generator32 seeded(static_cast<std::uint32_t>(args.seed));
  std::printf("generator 32 seed %u\n", seeded.state());
  print_outputs(seeded, args.outputs);
  print_canonicals(seeded, args.canonicals, tovrane::Xorshift::xorshift32_canonical);
  generator32 generator = seeded;
  const tovrane::Xorshift::int_range_t range{static_cast<std::int32_t>(args.lo), static_cast<std::int32_t>(args.hi)};
  const std::int32_t value = logic::random_int_between(range, generator);
  std::printf("random_int_between [%d, %d]: %d (%s)\n", range.lo, range.hi, value,
              outputs_taken(seeded, generator).c_str());
  print_weighted(seeded, args.weights, "weighted_pick",
                 [](generator32& g, const auto& list) { return logic::weighted_pick(g, list); });
  print_shuffle(seeded, args.shuffle, "shuffle_cells",
                [](auto& values, generator32& g) { logic::shuffle_cells(values, g); });
}

void print_gen64(const arguments& args) {
  const generator64 seeded(args.seed);
  std::printf("generator 64 seed %llu\n", static_cast<unsigned long long>(seeded.state()));
  print_outputs(seeded, args.outputs);
  print_canonicals(seeded, args.canonicals, tovrane::Xorshift::xorshift64_canonical);
  generator64 generator = seeded;
  const logic::int64_range_t range{static_cast<std::uint64_t>(args.lo), static_cast<std::uint64_t>(args.hi)};
  const std::uint64_t value = logic::random_int64_between(generator, range);
  std::printf("random_int64_between [%llu, %llu]: %llu (%s)\n", static_cast<unsigned long long>(range.lo),
              static_cast<unsigned long long>(range.hi), static_cast<unsigned long long>(value),
              outputs_taken(seeded, generator).c_str());
  print_weighted(seeded, args.weights, "weighted_pick_x64",
                 [](generator64& g, const auto& list) { return logic::weighted_pick_x64(g, list); });
  print_shuffle(seeded, args.shuffle, "shuffle_ids", [](auto& values, generator64& g) { logic::shuffle_ids(values, g); });
}

void print_gen128(const arguments& args) {
  const xorshift128_t seeded = args.seed128;
  std::printf("generator 128 seed %u,%u,%u,%u\n", seeded.x, seeded.y, seeded.z, seeded.w);
  print_outputs(seeded, args.outputs);
  xorshift128_t state = seeded;
  const std::int32_t lo = static_cast<std::int32_t>(args.lo);
  const std::int32_t hi = static_cast<std::int32_t>(args.hi);
  const std::int32_t value = tovrane::random_range_on(lo, hi, state);
  std::printf("random_range_on [%d, %d]: %d (%s)\n", lo, hi, value, outputs_taken(seeded, state).c_str());
  print_shuffle(seeded, args.shuffle, "shuffle by rng_draw", [](auto& values, xorshift128_t& s) {
    tovrane::Xorshift::uniform_shuffle_by(values, [&](std::uint32_t n) { return tovrane::rng_draw(s, n); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  arguments args;
  switch (parse_arguments(argc, argv, args)) {
    case parsed::help:
      std::printf("%s", usage);
      return 0;
    case parsed::bad:
      std::fprintf(stderr, "%s", usage);
      return 2;
    case parsed::ok:
      break;
  }
  if (args.gen == 32) print_gen32(args);
  if (args.gen == 64) print_gen64(args);
  if (args.gen == 128) print_gen128(args);
  return 0;
}
