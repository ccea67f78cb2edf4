// Page animations, pages and patches of layers, and the marker file around texture updates.
#include "script/scene/objects/page_animation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "app/settings/settings_values.h"
#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "device/d3d/texture.h"
#include "platform/files/files.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_hooks.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/sys/log.h"

namespace tovrane::script {

namespace {

// Turns frame-list text into page animations and writes pictures into layer textures, as patches
// read from a file or as pages loaded beforehand. The timelines live in the layer; starting one
// only rewinds the layer's play state and draws the waits anew. A page has to be preloaded first,
// because the index that preloading returns is what showing it needs. Both kinds of write run
// under the marker file, and a write into a staging texture is then marked for the scene draw to
// upload.
constexpr int kAnimationPictureFileKind = 17;
constexpr double kStartInterval = 0.1;  // seconds per page until "s" sets another
constexpr double kStartFrameDuration = 0.1;

// Reads a frame list left to right.
class FrameListReader {
 public:
  // Only a reference to the text is kept, so the string must outlive the reader.
  explicit FrameListReader(const std::string& text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
  // Has no bounds check: callers test done() first. The cast to unsigned char is needed because
  // tolower is undefined for negative values.
  char next() { return static_cast<char>(std::tolower(static_cast<unsigned char>(text_[at_++]))); }
  bool take(const char wanted) {
    if (done() || text_[at_] != wanted) return false;
    ++at_;
    return true;
  }
  bool at_digit() const { return !done() && text_[at_] >= '0' && text_[at_] <= '9'; }
  // A run of digits, held at 2147483647 (a run may be empty: 0).
  std::int64_t number() {
    // The clamp runs after every digit, so the product stays far inside 64 bits however long the
    // run is: "99999999999" reads as 2147483647.
    std::int64_t value = 0;
    while (at_digit()) value = std::min<std::int64_t>(value * 10 + (text_[at_++] - '0'), INT32_MAX);
    return value;
  }
  // The names of "[a,b]" up to the closing bracket (or the end of the text).
  std::vector<std::string> names() {
    std::vector<std::string> list;
    std::string name;
    while (!done() && text_[at_] != ']') {
      const char c = text_[at_++];
      if (c == ',') {
        list.push_back(std::move(name));
        // A moved-from string has an unspecified value, so it is cleared before the next name is
        // gathered.
        name.clear();
      } else {
        name += c;
      }
    }
    take(']');
    // Pushed even when empty: "[]" gives one empty name, so the returned list always has an entry.
    list.push_back(std::move(name));
    return list;
  }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
};

// The first page goes in before a range is looked for, so "p5" and "p5-" both add one frame.
void AddPages(LayerTimeline& frames, const std::int64_t first, const double interval, FrameListReader& reader) {
  frames.push_back({kPageFrameShow, interval, static_cast<std::int32_t>(first), 0.0, 0.0, {}});
  if (!reader.take('-') || !reader.at_digit()) return;
  const std::int64_t last = reader.number();
  const std::int64_t step = last > first ? 1 : -1;
  // For "p3-1" the step is -1 and the distance 2, which adds pages 2 and 1 after page 3. Equal
  // ends give a distance of 0 and add nothing more.
  const std::int64_t wanted = last > first ? last - first : first - last;
  if (wanted > kMostRangeFrames)
    LogPrintfA("page range %lld-%lld cut to %lld pages", static_cast<long long>(first), static_cast<long long>(last),
               static_cast<long long>(kMostRangeFrames));
  const std::int64_t count = std::min(wanted, kMostRangeFrames);
  for (std::int64_t i = 1; i <= count; ++i)
    frames.push_back({kPageFrameShow, interval, static_cast<std::int32_t>(first + i * step), 0.0, 0.0, {}});
}

// True when the animation had more frames than it may hold and was cut.
bool CutToLimit(LayerTimeline& frames) {
  if (frames.size() <= kMostAnimationFrames) return false;
  frames.resize(kMostAnimationFrames);
  LogPrintfA("page animation cut to %u frames", static_cast<unsigned>(kMostAnimationFrames));
  return true;
}

// The layer's patch texture (its staging texture) when it has one, else its own.
D3DTexture* PageTexture(CLayer& layer) { return layer.staging ? layer.staging : layer.texture; }

// After a load into the patch texture: the scene draw uploads the changed rectangle (all of the
// texture for none).
void MarkPatched(CLayer& layer, const RECT* changed) {
  // Needs a staging texture; callers make sure by comparing it with the texture just written.
  if (IDirect3DTexture9* const plain = layer.staging->Plain()) plain->AddDirtyRect(changed);
  layer.staging_pending = 1;
}

CLayer* NamedLayer(const std::u16string& name) {
  SceneObject* const entry = find_layer(name.empty() ? current_object_name() : name);
  return entry ? entry->layer : nullptr;
}

bool Limited(const LONG x, const LONG y) {
  // Only the upper left corner is compared, not the picture's extent: 511 passes, and 512 on
  // either axis is refused.
  return Settings().LimitDifferenceCG && (x >= kLimitedPatchPosition || y >= kLimitedPatchPosition);
}

// The marker file on the disk while `load` writes into a texture; the managed resources are
// evicted first and the thread yields once after.
template <class Load>
HRESULT GuardedTextureUpdate(Load load) {
  // The marker is written before the load and deleted after it, so it stays on the disk if the
  // process dies in between. Without a path the load still runs, just unmarked.
  const LPCWSTR built = CreateUserFileName(UserFileNames, 0, kTextureUpdateMarker);
  const std::u16string marker = built ? built : u"";
  if (!marker.empty()) SaveBufferToFile(marker.c_str(), "\1\0\0\0", 4, true);
  if (IDirect3DDevice9Ex* const device = GetD3DDevice()) device->EvictManagedResources();
  const HRESULT hr = load();
  Sleep(0);
  // Reached after a failed load too; the result is passed on only once the marker is gone.
  if (!marker.empty()) DeleteFileW(marker.c_str());
  return hr;
}

// The resolved path of a picture file, empty when it cannot be built.
std::u16string ResolvedPicture(const std::u16string& file) {
  const std::u16string path = picture_path(file);
  const LPCWSTR built = CreateFileName(ResourceFileNames, kAnimationPictureFileKind, path.c_str());
  return built ? built : u"";
}

}  // namespace

std::u16string picture_path(const std::u16string& file) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "..\bg\a.png" becomes "bg\a.png"; one prefix is taken off, not several.
  if (file.rfind(u"..\\", 0) == 0) return file.substr(3);
  return u"visual\\" + file;
}

void add_page_frames(LayerTimeline& frames, const std::string& frame_list) {
  FrameListReader reader(frame_list);
  // Local to the call: a later list for the same animation starts at 0.1 s again.
  double interval = kStartInterval;
  while (!reader.done()) {
    // Tested before each letter, so one command can overshoot the limit by no more than its own
    // frames before the cut.
    if (CutToLimit(frames)) return;
    switch (reader.next()) {
      case 's':
        // Each page frame copies the interval, so "s250" affects only the pages that follow it.
        if (reader.at_digit()) interval = static_cast<double>(reader.number()) / 1000.0;
        break;
      case 'p':
        if (reader.at_digit()) AddPages(frames, reader.number(), interval, reader);
        break;
      case 'w': {
        if (!reader.at_digit()) break;
        const double low = static_cast<double>(reader.number()) / 1000.0;
        const double high = reader.take('-') && reader.at_digit() ? static_cast<double>(reader.number()) / 1000.0 : low;
        // "w100-300" stores the bounds 0.1 and 0.3 with their middle, 0.2, as the duration until a
        // start of the animation draws one. "w100" has equal bounds.
        frames.push_back({1, (low + high) / 2.0, 0, low, high, {}});
        break;
      }
      case 'a': {
        if (!reader.take('[')) break;
        std::vector<std::string> names = reader.names();
        // Neighbouring lists join: "a[x]a[y]" is one frame choosing between x and y, while
        // "a[x]p1a[y]" makes two start frames. Since frames are appended, the joining also works
        // across calls.
        if (!frames.empty() && !frames.back().names.empty()) {
          for (std::string& name : names) frames.back().names.push_back(std::move(name));
        } else {
          frames.push_back({kPageFrameStart, kStartFrameDuration, 0, 0.0, 0.0, std::move(names)});
        }
        break;
      }
      default: break;
    }
  }
  // The last command may have gone over the limit after the loop's final test.
  CutToLimit(frames);
}

void set_layer_animation(const std::u16string& layer, const std::string& animation,
                         const std::string& frame_list) {
  SceneObject* const entry = find_layer(layer);
  if (!entry || !entry->layer) return;
  // A missing animation is created here, and a repeated call extends the existing one instead of
  // replacing it.
  add_page_frames(entry->layer->timelines[animation], frame_list);
}

void play_layer_animation(CLayer& layer, const std::string& name) {
  layer.timeline_name = name;
  // -1 stands before the first frame, whose index is 0.
  layer.timeline_frame = -1;
  layer.timeline_time = 0.0;
  // The drawn durations are stored in the timeline itself and come from the bounds each time, so a
  // restart does not build on the previous draw.
  for (PageFrame& frame : layer.timelines[name])
    if (frame.kind == 1) frame.duration = core::effect_random_between(frame.wait_min, frame.wait_max);
}

void play_layer_animation(const std::u16string& layer, const std::string& name) {
  SceneObject* const entry = find_layer(layer);
  if (entry && entry->layer) play_layer_animation(*entry->layer, name);
}

std::int32_t preload_page(const std::u16string& file, const std::u16string& layer, const std::int32_t x,
                          const std::int32_t y) {
  CLayer* const target = NamedLayer(layer);
  D3DTexture* const texture = target ? PageTexture(*target) : nullptr;
  if (!texture) return -1;
  const std::u16string path = ResolvedPicture(file);
  if (path.empty() || FAILED(texture->AddPendingImage(path.c_str(), x, y))) return -1;
  // The index counts within the texture PageTexture picks now. apply_page picks again, so an index
  // is good only while the layer keeps using the same texture.
  return static_cast<std::int32_t>(texture->pending_images.size()) - 1;
}

void apply_page(CLayer& layer, const std::int32_t index) {
  D3DTexture* const texture = PageTexture(layer);
  // Also catches the -1 that preload_page returns on failure.
  if (!texture || index < 0 || static_cast<std::size_t>(index) >= texture->pending_images.size()) return;
  // A reference into the texture's page list, which must not change until the load and the marking
  // are done.
  const PendingImage& page = texture->pending_images[static_cast<std::size_t>(index)];
  // The limit is tested when the page is shown, not when it is preloaded, so a page beyond it
  // still gets an index.
  if (Limited(page.rect.left, page.rect.top)) return;
  const HRESULT hr = GuardedTextureUpdate([&] {
    // Taken inside the callback, so the lock covers the load but not the marker's file work.
    const DeviceLockScope lock;
    return texture->Load(page.bytes.data(), page.byte_count, &page.rect);
  });
  if (SUCCEEDED(hr) && texture == layer.staging) MarkPatched(layer, &page.rect);
}

void apply_page(const std::int32_t index, const std::u16string& layer) {
  SceneObject* const entry = find_layer(layer.empty() ? current_object_name() : layer);
  if (entry && entry->layer) apply_page(*entry->layer, index);
}

void patch_layer(const std::u16string& file, const std::u16string& layer, const std::int32_t x,
                 const std::int32_t y) {
  // Comes before every test, so the flag call is made even when the patch is then refused or the
  // layer is not found.
  set_me_flag(platform::Utf16ToUtf8(file));
  if (Limited(x, y)) return;
  CLayer* const target = NamedLayer(layer);
  D3DTexture* const texture = target ? PageTexture(*target) : nullptr;
  if (!texture) return;
  const std::u16string path = ResolvedPicture(file);
  if (path.empty()) return;
  const HRESULT hr = GuardedTextureUpdate([&] { return texture->LoadImageAt(path.c_str(), x, y); });
  // Only the corner of the picture is known here, not its size, so the whole texture is marked as
  // changed.
  if (SUCCEEDED(hr) && texture == target->staging) MarkPatched(*target, nullptr);
}

}  // namespace tovrane::script
