// effectview: plays one effect id of the effect factory on the software device and prints, frame
// by frame, what the effects did; optionally saves pictures of chosen frames.
//   effectview ID [--seed A,B,C,D] [--frames N] [--dt S] [--pos X,Y,Z] [--target X,Y,Z] [--param X]
//              [--scale S] [--variant N] [--value F | --value-int N] [--extra F] [--start S]
//              [--camera EYE;AT] [--data DIR] [--png DIR --at F1,F2,...]
// See README.md for the log's lines. Exit codes: 0 done, 1 a file could not be written or the
// device not made, 2 bad arguments or an id outside 1 to 733.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "effect/factory/effect_factory.h"
#include "effect/lights/effect_light.h"
#include "effect/runtime/effect_runtime_service.h"
#include "effect/runtime/effect_table.h"
#include "effect/view/effect_view.h"
#include "effectview/probe.h"
#include "effectview/view_frame.h"
#include "number_arguments.h"
#include "software_device.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/product.h"
#include "tlib/sys/random.h"

namespace {

using number_arguments::parse_list;
using number_arguments::parse_number;
using number_arguments::parse_seed;

constexpr const char* kUsage =
    "usage: effectview ID [--seed A,B,C,D] [--frames N] [--dt S] [--pos X,Y,Z] [--target X,Y,Z] [--param X]\n"
    "                  [--scale S] [--variant N] [--value F | --value-int N] [--extra F] [--start S]\n"
    "                  [--camera EYE;AT] [--data DIR] [--png DIR --at F1,F2,...]\n";

// The project's fixed test seed.
constexpr xorshift128_t kDefaultSeed{123456789u, 362436069u, 521288629u, 88675123u};
constexpr std::int32_t kWidth = 1280;
constexpr std::int32_t kHeight = 720;
// Upper limit for --frames. ParseArguments refuses a larger count, and also one below 1.
constexpr std::int32_t kMostFrames = 1000000;

// One run's settings. The member defaults hold for every option left out; request.id has no
// default here because ParseArguments demands an id first.
struct Options {
  tovrane::EffectRequest request;
  xorshift128_t seed = kDefaultSeed;
  std::int32_t frames = 300;
  double dt = 1.0 / 60.0;
  D3DXVECTOR3 eye{0.0f, 20.0f, -60.0f};
  D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
  std::string data;
  std::string png_folder;
  std::set<std::int32_t> png_frames;
};

// Answers the exit code 2, so a parser can complain and leave in one statement.
int Bad(const std::string& why) {
  std::fprintf(stderr, "effectview: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Request values are bounded, so that sizes and positions built from them stay finite.
constexpr double kLargestValue = 1.0e6;

// False for NaN and the infinities as well as for magnitudes above kLargestValue: 1000000 passes,
// 1000001 does not.
bool Finite(const double value) { return std::isfinite(value) && std::fabs(value) <= kLargestValue; }

// The short-circuit order matters: the three elements are read only once parse_list has succeeded.
// `out` stays untouched on failure.
bool ParseVector(std::string_view text, D3DXVECTOR3& out) {
  std::vector<float> values;
  if (!parse_list(text, values, 3) || !Finite(values[0]) || !Finite(values[1]) || !Finite(values[2])) return false;
  out = D3DXVECTOR3(values[0], values[1], values[2]);
  return true;
}

// On a false answer `out` may already hold the refused number, as with 2000000, so a caller must
// drop the result.
bool ParseFloat(std::string_view text, float& out) { return parse_number(text, out) && Finite(out); }

// Splits at the first semicolon: "0,20,-60;0,0,0" gives the eye 0,20,-60 and the point looked at
// 0,0,0. The eye is already replaced when the second half turns out bad.
bool ParseCamera(std::string_view text, Options& options) {
  const std::size_t semicolon = text.find(';');
  return semicolon != std::string_view::npos && ParseVector(text.substr(0, semicolon), options.eye) &&
         ParseVector(text.substr(semicolon + 1), options.at);
}

// Ascending frame numbers, at least one.
bool ParseFrames(std::string_view text, std::set<std::int32_t>& frames) {
  // A repeated --at replaces the earlier list rather than adding to it.
  frames.clear();
  // Starting at -1 lets 0 through as the first number and refuses negative ones.
  std::int32_t last = -1;
  while (true) {
    const std::size_t comma = text.find(',');
    std::int32_t frame = 0;
    // Without a comma, substr takes the whole rest, which is the last number. Each number must
    // exceed the one before: "10,20" is read, "10,10" and "20,10" are refused.
    if (!parse_number(text.substr(0, comma), frame) || frame <= last) return false;
    frames.insert(frame);
    last = frame;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// 0 when read, else the exit code of the complaint already printed.
int ParseArguments(const std::vector<std::string>& arguments, Options& options) {
  if (arguments.empty()) return Bad("an effect id is needed");
  if (!parse_number(std::string_view(arguments[0]), options.request.id)) return Bad("bad id \"" + arguments[0] + "\"");
  if (options.request.id < 1 || options.request.id > tovrane::EffectIdCount)
    return Bad("the id " + arguments[0] + " is outside 1 to 733");
  bool value_given = false;
  bool at_given = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Each option takes exactly one value, so the index moves on twice per round. The next
    // argument is taken as the value even when it looks like an option.
    if (i + 1 >= arguments.size()) return Bad(option + " needs a value");
    const std::string_view value = arguments[++i];
    tovrane::EffectRequest& request = options.request;
    bool read = false;
    if (option == "--seed") {
      read = parse_seed(value, options.seed);
    } else if (option == "--frames") {
      read = parse_number(value, options.frames) && options.frames >= 1 && options.frames <= kMostFrames;
    } else if (option == "--dt") {
      read = parse_number(value, options.dt) && options.dt > 0.0 && options.dt <= 1.0;
    } else if (option == "--pos") {
      read = ParseVector(value, request.position);
    } else if (option == "--target") {
      read = ParseVector(value, request.target);
    } else if (option == "--param") {
      read = ParseFloat(value, request.param.x);
    } else if (option == "--scale") {
      read = ParseFloat(value, request.scale);
    } else if (option == "--variant") {
      read = parse_number(value, request.variant);
    } else if (option == "--value" || option == "--value-int") {
      // The flag is shared by both spellings, so giving the same one twice is refused too.
      if (value_given) return Bad("--value and --value-int go alone");
      value_given = true;
      float real = 0.0f;
      std::int32_t integer = 0;
      read = option == "--value" ? ParseFloat(value, real) : parse_number(value, integer);
      // The variable's type picks the SetValue overload, float here and integer below. This runs
      // even after a failed read, but the check behind the chain then ends parsing with an error.
      if (option == "--value") request.SetValue(real);
      if (option == "--value-int") request.SetValue(integer);
    } else if (option == "--extra") {
      read = ParseFloat(value, request.extra);
    } else if (option == "--start") {
      read = parse_number(value, request.start) && Finite(request.start);
    } else if (option == "--camera") {
      read = ParseCamera(value, options);
    } else if (option == "--data") {
      options.data = value;
      // An empty folder is refused because Run takes an empty string to mean that --data was not
      // given.
      read = !value.empty();
    } else if (option == "--png") {
      options.png_folder = value;
      read = !value.empty();
    } else if (option == "--at") {
      at_given = true;
      read = ParseFrames(value, options.png_frames);
    } else {
      return Bad("unknown argument \"" + option + "\"");
    }
    if (!read) return Bad("bad value \"" + std::string(value) + "\" for " + option);
  }
  // Compares "no folder" with "no frames": both given or both absent makes the sides equal and
  // passes, while one alone makes them differ.
  if (options.png_folder.empty() != !at_given) return Bad("--png and --at go together");
  return 0;
}


bool TableEmpty() {
  for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
    if (effect != nullptr) return false;
  }
  return true;
}

// The effect handed back by the factory, kept as its requester keeps it: registered as owned
// elsewhere, so the table updates and draws it and only lets go of it when it answers false;
// then it is deleted here.
class HandedBack {
 public:
  // A null effect is accepted and leaves the holder empty. The ownership flag is set before
  // registering, so the table never holds the effect without it.
  explicit HandedBack(tovrane::CEffect* effect) : effect_(effect) {
    if (effect_ == nullptr) return;
    effect_->flags |= tovrane::EffectOwnedElsewhere;
    tovrane::RegisterEffect(effect_, 1);
  }
  // Frees an effect still alive when the frames run out; after Step has released it, the pointer
  // is null and the delete does nothing.
  ~HandedBack() { delete effect_; }
  HandedBack(const HandedBack&) = delete;
  HandedBack& operator=(const HandedBack&) = delete;

  bool empty() const { return effect_ == nullptr; }
  // After the table's pass.
  void Step() {
    // A cleared registered flag means the table has let go, so deleting leaves no stale entry
    // there. Nulling the pointer makes empty() true and prevents a second delete.
    if (effect_ != nullptr && (effect_->flags & tovrane::EffectRegistered) == 0) {
      delete effect_;
      effect_ = nullptr;
    }
  }

 private:
  tovrane::CEffect* effect_;
};

int Run(const Options& options) {
  if (!options.data.empty()) {
    // The path is made absolute, so it no longer depends on the working directory.
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(std::filesystem::absolute(options.data).string()) +
                                           u"/");
  }
  // The resource names the effects load by ("bmp\effect\<name>.png"), as the game builds them.
  InitFileSystem(platform::Format(u"%s\\%s", MakerFolder, ProductIdentifier).c_str(), u"");
  // Seeded before the effect is created, so that random draws made during creation follow --seed
  // as well.
  global_xorshift128() = options.seed;
  IDirect3DDevice9Ex* const device = tools_device::open_software_device(kWidth, kHeight, true);
  if (device == nullptr) {
    std::printf("the software device cannot be made\n");
    return 1;
  }
  if (!options.png_folder.empty()) {
    // The error_code overload reports failure without throwing. The code is not examined here;
    // SaveFrame's answer decides the exit code.
    std::error_code error;
    std::filesystem::create_directories(options.png_folder, error);
  }
  tovrane::efEffect::InstallEffectRuntime();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  // The cast keeps the division in floating point: 1280 / 720 is about 1.78, where integers would
  // give 1.
  tovrane::D3D_SetPerspective(D3DX_PI / 4.0f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
  tovrane::D3D_SetCamera(&options.eye, &options.at, &up);
  int result = 0;
  {
    // The block ends the recorder's and the holder's lives before the runtime and the device go.
    // The holder is declared later, so it is destroyed first, while the recorder still exists.
    effectview::EffectProbeRecorder recorder;
    tovrane::EffectView::Update();
    HandedBack handed_back(tovrane::CreateEffectById(options.request));
    // Logs what creation alone did, before the first update.
    std::printf("%s", effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects()).c_str());
    for (std::int32_t frame = 1; frame <= options.frames && result == 0; ++frame) {
      // Time is a product, not a running sum, so rounding errors do not pile up: frame 30 at 1/60
      // is 0.5 seconds.
      recorder.BeginFrame(frame, frame * options.dt);
      tovrane::EffectView::Update();
      tovrane::ApplyLights();
      tovrane::UpdateAllEffects(options.dt);
      // Must follow UpdateAllEffects, where the table may let go of the effect; called earlier, it
      // would release it a frame late.
      handed_back.Step();
      std::printf("%s", effectview::FormatFrame(recorder.LastFrame(), effectview::LiveEffects()).c_str());
      if (options.png_frames.contains(frame)) {
        effectview::DrawEffectFrame(device);
        const std::string path = options.png_folder + "/frame_" + std::to_string(frame) + ".png";
        if (!effectview::SaveFrame(device, path)) {
          std::printf("%s: cannot be written\n", path.c_str());
          // Ends the loop through its condition, yet the cleanup below still runs before the code
          // is returned.
          result = 1;
        } else {
          std::printf("picture %s\n", path.c_str());
        }
      }
      // Stops early once nothing is left to play, so pictures asked for later frames are not made.
      // Both checks are needed, as the holder's effect is owned outside the table.
      if (TableEmpty() && handed_back.empty()) break;
    }
  }
  tovrane::efEffect::RemoveEffectRuntime();
  tovrane::D3DApplication::Destroy();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Help is recognised only as the first argument; further on, these words are handled like any
  // other option.
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::printf("%s", kUsage);
    return 0;
  }
  Options options;
  if (const int bad = ParseArguments(arguments, options); bad != 0) return bad;
  return Run(options);
}
