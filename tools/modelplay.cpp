// modelplay: checks character-model files and shows what a motion does to a model.
//   modelplay --check FILE...
//   modelplay --motion FILE --model MESH --at T1,T2,...
//   modelplay MODEL [--seed N] [--play GROUP[:MODE]] [--seconds S] [--trace ID,...]
//   modelplay MODEL [--seed N] [--play GROUP[:MODE]] --png DIR --at T1,T2,...
// --check reads each mesh ("*.mesh.json"), motion ("*.anim.json") or expression ("*.expr.json")
// file and prints its summary, or "refused: " and the rule the file breaks.
// --motion plays the motion on the model from its start, fades included, and prints the value
// of every model parameter at each of the ascending times (seconds).
// MODEL loads a settings file ("*.model3.json") as the program does, plays the group (mode 2
// unless given: 1 queued, 3 random) and steps it at 1/60 s through the model manager for S
// seconds (5 unless given), with the run-time library's generator seeded with N (1 unless
// given); each step prints the time and the traced parameters, and every motion start and
// motion event is printed as it happens.
// --png draws the model instead, on the software device (1280 x 720, through the shared offscreen
// picture), centred at 0.6 of its size, at each of the ascending times (seconds, stepped in
// frames of 1/60 s): DIR/frame_N.png for the N-th time (from 0), each written line naming one.
// Exit codes: 0 done, 1 a file was refused or could not be read, 2 bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/d3d/d3d_application.h"
#include "platform/d3dx/d3dx9.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_texture_manager.h"
#include "script/model/lapp_view.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/runtime/expression.h"
#include "script/model/runtime/file_rules.h"
#include "script/model/runtime/model.h"
#include "script/model/runtime/motion.h"
#include "script/model/runtime/motion_manager.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/random.h"
#include "software_device.h"

namespace {

using namespace tovrane::charmodel;

constexpr const char* kUsage =
    "usage: modelplay --check FILE...\n"
    "       modelplay --motion FILE --model MESH --at T1,T2,...\n"
    "       modelplay MODEL [--seed N] [--play GROUP[:MODE]] [--seconds S] [--trace ID,...]\n"
    "       modelplay MODEL [--seed N] [--play GROUP[:MODE]] --png DIR --at T1,T2,...\n";

// Gives nullopt only when the file cannot be opened. An empty file comes back as an empty string,
// and judging it is left to the reader it is passed to.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  // A short last chunk makes read() fail although it delivered bytes, so gcount() keeps the loop
  // going for it: 70000 bytes arrive as 65536, then 4464, then 0, which ends the loop.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (bytes.size() > kLargestFile) break;  // the readers refuse it by its size
  }
  return bytes;
}

// The length test must come first: for a text shorter than the ending the unsigned subtraction
// would wrap round and substr would throw.
bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

const char* blend_name(BlendMode blend) {
  switch (blend) {
    case BlendMode::Additive: return "Additive";
    case BlendMode::Multiply: return "Multiply";
    // Normal leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case BlendMode::Normal: break;
  }
  return "Normal";
}

void print_mesh(const ModelData& mesh) {
  std::printf("canvas %g x %g\n", mesh.canvas_width, mesh.canvas_height);
  std::printf("parameters %zu\n", mesh.parameters.size());
  for (const ParameterInfo& parameter : mesh.parameters)
    std::printf("  %s %g .. %g (default %g)\n", parameter.id->name().c_str(), parameter.minimum, parameter.maximum,
                parameter.default_value);
  std::printf("parts %zu\n", mesh.parts.size());
  for (const PartInfo& part : mesh.parts) std::printf("  %s opacity %g\n", part.id->name().c_str(), part.opacity);
  std::printf("drawables %zu\n", mesh.drawables.size());
  for (const DrawableInfo& drawable : mesh.drawables) {
    // A negative part index means the drawable belongs to no part and prints as "-"; the test
    // keeps it from being used as an index. Indices are counted in threes, so 12 of them print as
    // 4 triangles.
    std::printf("  %s part %s texture %d order %d opacity %g blend %s vertices %zu triangles %zu keys %zu\n",
                drawable.id->name().c_str(), drawable.part < 0 ? "-" : mesh.parts[drawable.part].id->name().c_str(),
                drawable.texture, drawable.order, drawable.opacity, blend_name(drawable.blend), drawable.vertex_count(),
                drawable.indices.size() / 3, drawable.keys.size());
    // A key names its parameter by index into mesh.parameters. The range shown is the first and
    // last value as stored, not a searched minimum and maximum, and needs at least one value.
    for (const KeyInfo& key : drawable.keys)
      std::printf("    key %s values %zu (%g .. %g)\n", mesh.parameters[key.parameter].id->name().c_str(), key.values.size(),
                  key.values.front(), key.values.back());
  }
}

void print_motion(const MotionData& motion) {
  // Indexed by the numeric value of the curve's target, so the order must follow that enumeration;
  // its values 2 and 3 both print as "Model".
  static const char* const kTargets[] = {"Parameter", "PartOpacity", "Model", "Model"};
  std::printf("duration %g loop %s fade-in %g fade-out %g\n", motion.duration, motion.loop ? "yes" : "no",
              motion.fade_in_time, motion.fade_out_time);
  std::printf("curves %zu\n", motion.curves.size());
  // Each curve needs at least one key here, because the printed span is the time of its first and
  // last key.
  for (const MotionCurve& curve : motion.curves)
    std::printf("  %s %s keys %zu (%g .. %g s)\n", kTargets[static_cast<int>(curve.target)], curve.id->name().c_str(),
                curve.keys.size(), curve.keys.front().time, curve.keys.back().time);
  std::printf("events %zu\n", motion.events.size());
  for (const MotionEvent& event : motion.events) std::printf("  %g \"%s\"\n", event.time, event.text.c_str());
}

void print_expression(const ExpressionData& expression) {
  // Indexed by the numeric value of the blend, so a change to that enumeration's order must be
  // repeated here.
  static const char* const kBlends[] = {"Add", "Multiply", "Overwrite"};
  std::printf("fade-in %g fade-out %g\n", expression.fade_in_time, expression.fade_out_time);
  std::printf("parameters %zu\n", expression.parameters.size());
  for (const ExpressionParameter& parameter : expression.parameters)
    std::printf("  %s %s %g\n", parameter.id->name().c_str(), kBlends[static_cast<int>(parameter.blend)], parameter.value);
}

// One file's summary; false when it was refused or unreadable.
bool check(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the name.
  const std::string name = std::string(path.substr(path.find_last_of('/') + 1));
  const std::optional<std::string> bytes = read_file(path);
  if (!bytes) {
    std::printf("%s: cannot be read\n", name.c_str());
    return false;
  }
  try {
    // The ending alone picks the reader, and its case counts. Each branch reads before it prints
    // its heading, so a refused file yields just the refusal line and no half summary.
    if (ends_with(path, ".mesh.json")) {
      const auto mesh = read_model_file(bytes->data(), bytes->size());
      std::printf("mesh %s\n", name.c_str());
      print_mesh(*mesh);
    } else if (ends_with(path, ".anim.json")) {
      const auto motion = read_motion_file(bytes->data(), bytes->size());
      std::printf("motion %s\n", name.c_str());
      print_motion(*motion);
    } else if (ends_with(path, ".expr.json")) {
      const auto expression = read_expression_file(bytes->data(), bytes->size());
      std::printf("expression %s\n", name.c_str());
      print_expression(*expression);
    } else {
      std::printf("%s: not a .mesh.json, .anim.json or .expr.json file\n", name.c_str());
      return false;
    }
  } catch (const FileRefused& refusal) {
    std::printf("%s refused: %s\n", name.c_str(), refusal.what());
    return false;
  }
  return true;
}

// Splits at commas and gives nullopt on the first bad field. The result is never an empty list,
// since an empty text counts as one empty field and is refused; main relies on this to tell
// whether --at was given.
std::optional<std::vector<float>> parse_times(const std::string& text) {
  std::vector<float> times;
  std::size_t at = 0;
  // The test is <= so that a trailing comma still yields a last, empty field: for "1," the second
  // round starts at 2, the size of the text, and refuses it. After a good last field, at is one
  // past the size and the loop ends.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string field = text.substr(at, end - at);
    char* stop = nullptr;
    const float time = std::strtof(field.c_str(), &stop);
    // Written as !(time >= 0) so that NaN is refused too, while the upper bound catches infinity.
    // Equal neighbours pass: "0.5,0.5,2" is accepted, "2,1" is not.
    if (field.empty() || *stop != '\0' || !(time >= 0.0f) || time > 1.0e6f || (!times.empty() && time < times.back()))
      return std::nullopt;
    times.push_back(time);
    at = end + 1;
  }
  return times;
}

int play(const std::string& motion_path, const std::string& mesh_path, const std::vector<float>& times) {
  const std::optional<std::string> motion_bytes = read_file(motion_path), mesh_bytes = read_file(mesh_path);
  if (!motion_bytes || !mesh_bytes) {
    // When neither file can be read, the motion file is the one named.
    std::printf("%s: cannot be read\n", (motion_bytes ? mesh_path : motion_path).c_str());
    return 1;
  }
  try {
    Model model(read_model_file(mesh_bytes->data(), mesh_bytes->size()));
    auto motion = std::make_shared<Motion>(read_motion_file(motion_bytes->data(), motion_bytes->size()));
    MotionManager manager;
    manager.start(motion, true, 1);
    // Saved before the first update, while the parameters still hold the model's own values. Each
    // sample below loads them again before the motion is applied, so that one sample does not
    // build on the result of the last.
    model.save_parameters();
    manager.update(model, 0.0f);
    float now = 0.0f;
    for (const float time : times) {
      model.load_parameters();
      // The manager takes the time passed since the last update, not the time itself: 0.5 and 2
      // become steps of 0.5 and 1.5. A repeated time is a step of 0.
      manager.update(model, time - now);
      now = time;
      std::printf("t=%g", time);
      for (std::int32_t i = 0; i < model.parameter_count(); ++i)
        std::printf(" %s=%.4f", model.parameter_info(i).id->name().c_str(),
                    model.parameter_value(i) + 0.0f);  // no "-0.0000"
      std::printf("\n");
    }
  } catch (const FileRefused& refusal) {
    std::printf("refused: %s\n", refusal.what());
    return 1;
  }
  return 0;
}

// What the MODEL form was asked for. An empty png_folder selects play_model, which uses seconds
// and trace; otherwise draw_model_frames uses the folder and png_times, and main makes sure that
// both are set.
struct PlayOptions {
  std::string model;
  std::uint32_t seed = 1;
  std::string group;
  std::int32_t mode = tovrane::script::kMotionChained;
  double seconds = 5.0;
  std::vector<std::string> trace;
  std::string png_folder;
  std::vector<float> png_times;
};

std::vector<std::string> split_ids(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    // Empty fields are dropped rather than refused, unlike in parse_times: "A,,B," gives A and B,
    // and an empty text gives no ids.
    if (end > at) ids.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return ids;
}

// Prints the runtime's log lines (motion events among them) as they come.
void print_log_line(const char* line) { std::printf("log: %s", line); }

// The software device the game opens, 1280 x 720, on a stand-in window; null when it cannot be made.
IDirect3DDevice9Ex* open_device() { return tools_device::open_software_device(1280, 720, false); }

// Draws the model at each time into DIR/frame_N.png.
int draw_model_frames(const PlayOptions& options) {
  using namespace tovrane::script;
  std::error_code error;
  // With the error code passed in, this does not throw; a folder that cannot be made shows when
  // the first picture fails to be written.
  std::filesystem::create_directories(options.png_folder, error);
  IDirect3DDevice9Ex* const device = open_device();
  if (!device) {
    std::printf("the software device cannot be made\n");
    return 1;
  }
  StartModelRuntime(1280.0f, 720.0f);
  // Seeded after the start-up and before the load, so random draws made while loading or playing
  // start from the same state for the same seed.
  crt_srand(options.seed);
  int result = 0;
  auto* model = new LAppModel();
  if (!model->LoadModelFile(platform::Utf8ToUtf16(options.model), 1)) {
    // A model that failed to load is deleted here. The function then goes on to the shutdown at
    // its end instead of returning, because the runtime and the device are already up.
    delete model;
    std::printf("%s: cannot be loaded\n", options.model.c_str());
    result = 1;
  } else {
    // The middle of the 1280 x 720 picture.
    model->placement.x = 640.0f;
    model->placement.y = 360.0f;
    model->placement.scale_x = model->placement.scale_y = 0.6f;
    if (!options.group.empty()) model->PlayMotionGroup(options.group, options.mode);
    double now = 0.0;
    // The clock runs on from picture to picture, so each time costs just the steps since the one
    // before. The first picture that cannot be written ends the loop.
    for (std::size_t i = 0; i < options.png_times.size() && result == 0; ++i) {
      // Frames of 1/60 s, the last one ending at the time.
      while (now < options.png_times[i]) {
        // The last step is cut short to land on the asked time: 0.04 s is reached in steps of
        // about 0.0167, 0.0167 and 0.0067. A time of 0 takes no step, so the model is drawn before
        // any update.
        const double step = std::min(1.0 / 60.0, options.png_times[i] - now);
        LAppModelManager::GetInstance()->UpdateAllModels(step);
        now += step;
      }
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
      device->BeginScene();
      model->DrawFrame();
      device->EndScene();
      const std::string path = options.png_folder + "/frame_" + std::to_string(i) + ".png";
      IDirect3DSurface9* target = nullptr;
      // GetRenderTarget adds a reference to the surface, so it is released after every picture,
      // before the result of the save is looked at, to cover both outcomes.
      device->GetRenderTarget(0, &target);
      const HRESULT saved = D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
      target->Release();
      if (FAILED(saved)) {
        std::printf("%s: cannot be written\n", path.c_str());
        result = 1;
      } else {
        std::printf("t=%g %s\n", options.png_times[i], path.c_str());
      }
    }
  }
  // Reached after success and after a failed load or write alike. The runtime is shut down before
  // the application object, the reverse of the order in which they were brought up.
  ShutdownModelRuntime();
  tovrane::D3DApplication::Destroy();
  return result;
}

// Steps the model without opening a device and prints text only. It starts the runtime piece by
// piece so that it can put in its own log function.
int play_model(const PlayOptions& options) {
  using namespace tovrane::script;
  LAppAllocator& allocator = GetLAppAllocator();
  // A copy, so the allocator's own options stay as they are. The log function and level have to be
  // set before start_up receives them.
  tovrane::charmodel::Options runtime_options = allocator.options;
  runtime_options.log_function = print_log_line;
  runtime_options.log_level = LogLevel::Info;
  start_up(&allocator, runtime_options);
  create_model_timer();
  InitializeModelView(1280.0f, 720.0f, 1280.0f, 720.0f);
  crt_srand(options.seed);
  auto* model = new LAppModel();
  if (!model->LoadModelFile(platform::Utf8ToUtf16(options.model), 1)) {
    delete model;
    std::printf("%s: cannot be loaded\n", options.model.c_str());
    LAppModelManager::ReleaseInstance();
    return 1;
  }
  std::vector<const Id*> traced;
  for (const std::string& id : options.trace) traced.push_back(get_id(id));
  // Reads the group and index at the moment of the call, so it has to be called as soon as a start
  // is noticed, before another motion replaces them.
  const auto show_start = [&](double time) {
    std::printf("%.4f start %s_%d\n", time, model->last_group().c_str(), model->current_index());
  };
  // The handle is kept to recognise later starts. Without a group it is 0, and a handle that is
  // not positive is not reported as a start.
  std::int32_t handle = options.group.empty() ? 0 : model->PlayMotionGroup(options.group, options.mode);
  if (handle > 0) show_start(0.0);
  const double frame = 1.0 / 60.0;
  // Rounded, because the division may fall just under a whole number and cutting it off would lose
  // a frame: 5 s gives 300 frames. 0.01 s gives 0.6 and so one frame.
  const auto frames = static_cast<long>(std::lround(options.seconds / frame));
  for (long i = 1; i <= frames; ++i) {
    LAppModelManager::GetInstance()->UpdateAllModels(frame);
    const auto& entries = model->motion_manager().entries();
    // A handle at the end of the list that differs from the remembered one means the update itself
    // started a motion. It is printed ahead of the values of the same frame. While the list is
    // empty the old handle is kept.
    if (!entries.empty() && entries.back().handle != handle) {
      handle = entries.back().handle;
      show_start(i * frame);
    }
    // The time is multiplied out from the frame number rather than summed, so rounding errors do
    // not pile up over a long run.
    std::printf("%.4f", i * frame);
    for (const Id* id : traced) std::printf(" %s=%.4f", id->name().c_str(), model->model()->parameter_value(id) + 0.0f);
    std::printf("\n");
  }
  LAppModelManager::ReleaseInstance();
  release_model_timer();
  return 0;
}

// Returns the exit code for bad arguments so that callers can write "return bad(...)". The text
// goes to stderr and leaves stdout to the results.
int bad(const std::string& text) {
  std::fprintf(stderr, "%s\n%s", text.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return bad("nothing to do");
  if (arguments[0] == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (arguments[0] == "--check") {
    if (arguments.size() < 2) return bad("--check needs a file");
    bool all = true;
    // check stands left of && so that it runs for every file; the other way round, the first
    // refusal would skip the rest.
    for (std::size_t i = 1; i < arguments.size(); ++i) all = check(arguments[i]) && all;
    return all ? 0 : 1;
  }
  // rfind with position 0 is a test for a leading "--". Any other first argument is taken as the
  // model's path.
  if (arguments[0].rfind("--", 0) != 0) {
    PlayOptions options;
    options.model = arguments[0];
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      if (argument != "--seed" && argument != "--play" && argument != "--seconds" && argument != "--trace" &&
          argument != "--png" && argument != "--at")
        return bad("unknown argument \"" + argument + "\"");
      if (i + 1 >= arguments.size()) return bad(argument + " needs a value");
      // Steps over the value, so the loop moves on by pairs. A repeated option overwrites the
      // earlier one.
      const std::string& value = arguments[++i];
      char* stop = nullptr;
      if (argument == "--seed") {
        const unsigned long seed = std::strtoul(value.c_str(), &stop, 10);
        // The range test matters where unsigned long has 64 bits: 4294967296 would otherwise be
        // cut to 0.
        if (value.empty() || *stop != '\0' || seed > 0xFFFFFFFFul) return bad("bad value \"" + value + "\" for --seed");
        options.seed = static_cast<std::uint32_t>(seed);
      } else if (argument == "--play") {
        // Without a colon find gives npos, substr then takes the whole text as the group, and the
        // default mode stays.
        const std::size_t colon = value.find(':');
        options.group = value.substr(0, colon);
        if (colon != std::string::npos) {
          const long mode = std::strtol(value.c_str() + colon + 1, &stop, 10);
          // "Idle:" needs the size test, since strtol reads nothing there and stops at the end of
          // the text, just as after a good number. Mode 0 is accepted and passed on as given.
          if (*stop != '\0' || colon + 1 == value.size() || mode < 0 || mode > 3) return bad("bad value \"" + value + "\" for --play");
          options.mode = static_cast<std::int32_t>(mode);
        }
      } else if (argument == "--seconds") {
        options.seconds = std::strtod(value.c_str(), &stop);
        // NaN fails the >= test and infinity the upper bound, which also limits a run to 216000
        // frames.
        if (value.empty() || *stop != '\0' || !(options.seconds >= 0.0) || options.seconds > 3600.0)
          return bad("bad value \"" + value + "\" for --seconds");
      } else if (argument == "--png") {
        options.png_folder = value;
      } else if (argument == "--at") {
        const std::optional<std::vector<float>> times = parse_times(value);
        if (!times) return bad("bad value \"" + value + "\" for --at");
        options.png_times = *times;
      } else {
        options.trace = split_ids(value);
      }
    }
    // Refuses one without the other. An empty folder name counts as not given.
    if (options.png_folder.empty() != options.png_times.empty()) return bad("--png and --at go together");
    return options.png_folder.empty() ? play_model(options) : draw_model_frames(options);
  }
  std::string motion, mesh;
  std::optional<std::vector<float>> times;
  // Starts at 0, unlike the MODEL form, because the first argument is already an option here; the
  // three may come in any order.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument != "--motion" && argument != "--model" && argument != "--at") return bad("unknown argument \"" + argument + "\"");
    if (i + 1 >= arguments.size()) return bad(argument + " needs a value");
    const std::string& value = arguments[++i];
    if (argument == "--motion") motion = value;
    else if (argument == "--model") mesh = value;
    else if (!(times = parse_times(value))) return bad("bad value \"" + value + "\" for --at");
  }
  if (motion.empty() || mesh.empty() || !times) return bad("--motion, --model and --at go together");
  return play(motion, mesh, *times);
}
