// The field settings text: its keys, their values and how they fill the record; and
// SFieldSetting::Load, which reads such a file.
#include "fieldbase/text/field_extend.h"

#include <cmath>

#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {

// Reads a field settings text into an SFieldSetting. Load finds the file and hands its bytes to a
// CFieldExtend; Parse takes one key after another, and ParseKey picks one of four group parsers by
// the key's number. The numbers are compared by range, so their order matters, and they must equal
// what FindKeyword returns. Nearly all keys store their values only after the required ones are
// read, so a faulty key leaves its old values, while the keys before it stay applied. Where two
// keys write the same field, the later one wins.
constexpr int KeyTitle = 51, KeyBgImage = 52, KeyBgColor = 53, KeyBgForm = 54, KeyFlat = 55, KeyLandscape = 58,
              KeySky = 59, KeyCamera = 60, KeyCameraPos = 61, KeyCameraAxis = 62, KeyCameraAngle = 63,
              KeyCameraZoom = 64, KeyCameraSpeed = 65, KeyCameraOffset = 66, KeyPerspective = 67, KeyLight = 68,
              KeyLightDiffuse = 69, KeyLightSpecular = 70, KeyLightAmbient = 71, KeyLightDir = 72, KeyAmbient = 73,
              KeySpecular = 74, KeyFog = 75, KeyShadow = 76, KeyShadowMap = 77, KeyGlare = 78;

constexpr const char* BadText = "拡張データの記述が間違ってます。%s";
constexpr float FullTurn = 6.2831855f;

// Each message holds one %s, which ErrorF fills with the token at fault.
const char* MessageOf(int keyword) {
  switch (keyword) {
    case KeyTitle: return "タイトルの指定が間違ってます。%s";
    case KeyBgImage: return "バックグラウンド画像の指定が間違ってます。%s";
    case KeyBgColor: return "バックグラウンド色の指定が間違ってます。%s";
    case KeyBgForm: return "バックグラウンド形状の指定が間違ってます。%s";
    case KeySky: return "空の指定が間違ってます。%s";
    case KeyCamera: return "カメラの指定が間違ってます。%s";
    case KeyCameraPos: return "カメラ位置範囲の指定が間違ってます。%s";
    case KeyCameraAxis: return "カメラ方角範囲の指定が間違ってます。%s";
    case KeyCameraAngle: return "カメラ仰角範囲の指定が間違ってます。%s";
    case KeyCameraZoom: return "カメラズーム範囲の指定が間違ってます。%s";
    case KeyCameraSpeed: return "カメラ速度の指定が間違ってます。%s";
    case KeyCameraOffset: return "カメラオフセットの指定が間違ってます。%s";
    case KeyPerspective: return "パースの指定が間違ってます。%s";
    case KeyLight: return "ライトの指定が間違ってます。%s";
    case KeyLightDiffuse: return "ライトのディフューズの指定が間違ってます。%s";
    case KeyLightSpecular: return "ライトのスペキュラの指定が間違ってます。%s";
    case KeyLightAmbient: return "ライトのアンビエントの指定が間違ってます。%s";
    case KeyLightDir: return "ライトの方向の指定が間違ってます。%s";
    case KeyAmbient: return "アンビエントの指定が間違ってます。%s";
    case KeyFog: return "フォグの指定が間違ってます。%s";
    case KeyShadow: return "影の指定が間違ってます。%s";
    case KeyGlare: return "グレアの指定が間違ってます。%s";
    // Also serves the specular and shadow map keys, whose parsing reports no error.
    default: return BadText;
  }
}

float Radians(float degrees) { return degrees * (3.14159265358979f / 180.0f); }

// Only the low byte of each component counts, so 300 becomes 44 and -1 becomes 255. 255, 128, 0
// gives 0xFFFF8000.
std::uint32_t OpaqueColor(const std::int32_t (&rgb)[3]) {
  return 0xFF000000u + (static_cast<std::uint32_t>(rgb[0]) & 255u) * 65536u +
         (static_cast<std::uint32_t>(rgb[1]) & 255u) * 256u + (static_cast<std::uint32_t>(rgb[2]) & 255u);
}

// Components aren't limited: 510 gives 2.0. The scale leaves alpha alone, which is why the caller
// passes it separately.
D3DCOLORVALUE ColorValue(const std::int32_t (&rgb)[3], float scale, float alpha) {
  return {static_cast<float>(rgb[0]) / 255.0f * scale, static_cast<float>(rgb[1]) / 255.0f * scale,
          static_cast<float>(rgb[2]) / 255.0f * scale, alpha};
}

// The turn runs from +x toward +z and the elevation is measured toward +y: 90 and 0 give (0, 0,
// 1), 0 and -90 give (0, -1, 0), up to rounding.
D3DVECTOR DirectionFrom(float turn_degrees, float elevation_degrees) {
  const float a = Radians(turn_degrees);
  const float b = Radians(elevation_degrees);
  const float x = std::cos(a) * std::cos(b), y = std::sin(b), z = std::sin(a) * std::cos(b);
  const float length = std::sqrt(x * x + y * y + z * z);
  // Written with a negation so that a NaN length also returns before the division.
  if (!(length > 0.0f)) return {x, y, z};
  return {x / length, y / length, z / length};
}

}  // namespace

// The record stays the caller's; it must not be null and must outlive the loader, since the
// parsers write through the pointer.
CFieldExtend::CFieldExtend(SFieldSetting* target) : CTextLoader("CFieldExtend"), setting_(target) {}

CFieldExtend::~CFieldExtend() = default;

bool CFieldExtend::Parse(char* first) {
  for (const char* token = first; token != nullptr; token = NextToken()) {
    const int keyword = FindKeyword(token);
    // The numbers from KeyFlat to KeyLandscape are the words that follow the background form key,
    // so they are errors where a key is due.
    const bool key = keyword >= KeyTitle && !(keyword >= KeyFlat && keyword <= KeyLandscape);
    if (!key) {
      ErrorF(BadText, token);
      return false;
    }
    if (!ParseKey(keyword)) return false;
  }
  return true;
}

bool CFieldExtend::ParseKey(int keyword) {
  // Each test relies on the ones before it, so a new key must be numbered inside its group's
  // range.
  if (keyword <= KeySky) return ParseBackground(keyword);
  if (keyword <= KeyPerspective) return ParseCamera(keyword);
  if (keyword <= KeyAmbient) return ParseLight(keyword);
  return ParseOther(keyword);
}

bool CFieldExtend::ParseBackground(int keyword) {
  const char* const message = MessageOf(keyword);
  SFieldSetting& s = *setting_;
  const char* name = nullptr;
  float values[2] = {};
  switch (keyword) {
    case KeyTitle: {
      // Read and dropped: a name, six integers and up to six more, then one more token.
      std::int32_t number = 0;
      if (!RequireName(message, name)) return false;
      for (int i = 0; i < 6; ++i) {
        if (!RequireInt(message, number)) return false;
      }
      for (int i = 0; i < 6; ++i) {
        const Optional read = OptionalInt(message, number);
        // An absent number ends the title normally and only a malformed one fails. The token after
        // the numbers is taken only when all twelve were read.
        if (read != Optional::Read) return read == Optional::Absent;
      }
      const char* const after = NextToken();
      // A key found here belongs to the next round of Parse and is put back, or it would be
      // swallowed as part of the title.
      if (after != nullptr && IsKeyword(after)) PushBack();
      return true;
    }
    case KeyBgColor: {
      std::int32_t rgb[3] = {};
      for (std::int32_t& c : rgb) {
        if (!RequireInt(message, c)) return false;
      }
      s.bg_color = OpaqueColor(rgb);
      return true;
    }
    case KeyBgForm: {
      const char* const token = NextToken();
      const int word = FindKeyword(token);
      if (word < KeyFlat || word > KeyLandscape) {
        ErrorF(message, token);
        return false;
      }
      // The four words are numbered in the order of the bg_form values, so 55 to 58 become 0 to 3.
      s.bg_form = word - KeyFlat;  // stored before the optional value is read
      if (word != KeyLandscape) return true;
      return OptionalReal(message, s.landscape) != Optional::Failed;
    }
    default: {  // "@bg_image" and "@sky": a name and two values
      if (!RequireName(message, name) || !RequireReal(message, values[0]) || !RequireReal(message, values[1])) {
        return false;
      }
      if (keyword == KeySky) {
        s.sky_name = TextNameToWide(name);
        s.sky_values = {values[0], values[1]};
        return true;
      }
      s.bg_image_name = TextNameToWide(name);
      s.bg_image_values = {values[0], values[1]};
      // Gives the image opaque white when no colour is set yet. A black written in the text is
      // stored as 0xFF000000, not 0, so it is kept, and a colour key after the image still
      // replaces the white.
      if (s.bg_color == 0) s.bg_color = 0xFFFFFFFF;
      return true;
    }
  }
}

bool CFieldExtend::ParseCamera(int keyword) {
  const char* const message = MessageOf(keyword);
  SFieldSetting& s = *setting_;
  // Two values suit the axis, angle and zoom ranges. The perspective reads three here and its
  // optional fourth in its own case.
  int count = 2;
  if (keyword == KeyCamera || keyword == KeyCameraPos || keyword == KeyCameraSpeed) count = 6;
  if (keyword == KeyCameraOffset || keyword == KeyPerspective) count = 3;
  float v[6] = {};
  const char* tokens[6] = {};
  for (int i = 0; i < count; ++i) {
    if (!RequireReal(message, v[i])) return false;
    // Kept because the axis check runs after both numbers are read and may have to name the first.
    tokens[i] = CurrentToken();
  }
  switch (keyword) {
    // The text gives the target, then axis and angle in degrees, then the zoom.
    case KeyCamera: s.camera = {{v[0], v[1], v[2]}, Radians(v[3]), Radians(v[4]), v[5]}; return true;
    case KeyCameraPos:
      s.camera_target_min = {v[0], v[1], v[2]};
      s.camera_target_max = {v[3], v[4], v[5]};
      return true;
    case KeyCameraAxis: {
      const float low = Radians(v[0]);
      float high = Radians(v[1]);
      // Whole turns are added to the maximum until it reaches the minimum, in one step.
      if (!std::isfinite(low) || !std::isfinite(high)) {
        ErrorF(message, std::isfinite(low) ? tokens[1] : tokens[0]);
        return false;
      }
      if (low > high) {
        // For 350 to 10 degrees the gap is 340, so the maximum becomes 350 + (360 - 340) = 370,
        // which is 10 plus one turn. A gap of whole turns, as in 720 to 0, makes both limits
        // equal. Adding turns in a loop could stall on large values, where rounding loses the
        // addition.
        const float short_by = std::fmod(low - high, FullTurn);
        high = short_by == 0.0f ? low : low + (FullTurn - short_by);
      }
      s.camera_axis_min = low;
      s.camera_axis_max = high;
      return true;
    }
    case KeyCameraAngle:
      s.camera_angle_min = Radians(v[0]);
      s.camera_angle_max = Radians(v[1]);
      return true;
    case KeyCameraZoom:
      s.camera_zoom_min = v[0];
      s.camera_zoom_max = v[1];
      return true;
    case KeyCameraSpeed:
      // The same order as the values in ApproachFieldCamera: target x, y, z, axis, angle, zoom.
      for (int i = 0; i < 6; ++i) s.camera_speeds[static_cast<std::size_t>(i)] = v[i];
      return true;
    case KeyCameraOffset: s.camera_offset = {v[0], v[1], v[2]}; return true;
    default: {  // "@perspective"
      float aspect = 0.0f;
      const Optional read = OptionalReal(message, aspect);
      if (read == Optional::Failed) return false;
      // The text order is field of view, near, far, aspect, which differs from the struct's. An
      // omitted aspect is taken from the screen at the time of reading.
      s.perspective = {Radians(v[0]), read == Optional::Read ? aspect : CurrentScreenAspect(), v[1], v[2]};
      return true;
    }
  }
}

bool CFieldExtend::ParseLight(int keyword) {
  const char* const message = MessageOf(keyword);
  SFieldSetting& s = *setting_;
  // The light keys all work on light 0; the other seven are left alone.
  D3DLIGHT9& light = s.lights[0];
  std::int32_t rgb[3] = {};
  float angles[2] = {};
  // The direction key has two angles and no colour, the light key has a colour and then two
  // angles, and the rest have a colour only.
  if (keyword != KeyLightDir) {
    for (std::int32_t& c : rgb) {
      if (!RequireInt(message, c)) return false;
    }
  }
  if (keyword == KeyLight || keyword == KeyLightDir) {
    if (!RequireReal(message, angles[0]) || !RequireReal(message, angles[1])) return false;
  }
  switch (keyword) {
    case KeyLight:
      // Sets all colours and the direction at once, so the keys for single parts must come after
      // this one to have an effect. The ambient part is a tenth of the colour: 255 gives 0.1.
      light.Diffuse = light.Specular = ColorValue(rgb, 1.0f, 1.0f);
      light.Ambient = ColorValue(rgb, 0.1f, 0.1f);
      light.Direction = DirectionFrom(angles[0], angles[1]);
      s.light_enabled[0] = 1;
      return true;
    case KeyLightDiffuse:
      light.Diffuse = ColorValue(rgb, 1.0f, 1.0f);
      s.light_enabled[0] = 1;
      return true;
    // The specular, ambient and direction keys don't enable the light; a text with only these
    // leaves it as it was.
    case KeyLightSpecular: light.Specular = ColorValue(rgb, 1.0f, 1.0f); return true;
    case KeyLightAmbient: light.Ambient = ColorValue(rgb, 1.0f, 1.0f); return true;
    case KeyLightDir: light.Direction = DirectionFrom(angles[0], angles[1]); return true;
    default: s.ambient = OpaqueColor(rgb); return true;
  }
}

bool CFieldExtend::ParseOther(int keyword) {
  const char* const message = MessageOf(keyword);
  SFieldSetting& s = *setting_;
  switch (keyword) {
    case KeySpecular: s.specular = 1; return true;
    case KeyFog: {
      float range[2] = {};
      std::int32_t rgb[3] = {};
      if (!RequireReal(message, range[0]) || !RequireReal(message, range[1])) return false;
      for (std::int32_t& c : rgb) {
        if (!RequireInt(message, c)) return false;
      }
      // Stored after the colour too has been read, so a faulty fog key doesn't switch the fog on.
      s.fog_start = range[0];
      s.fog_end = range[1];
      s.fog_color = OpaqueColor(rgb);
      s.fog = 1;
      return true;
    }
    case KeyShadow: {
      // The third value starts from the record's current one, for a text that gives only two.
      float v[3] = {0.0f, 0.0f, s.shadow_values[2]};
      if (!RequireReal(message, v[0]) || !RequireReal(message, v[1])) return false;
      if (OptionalReal(message, v[2]) == Optional::Failed) return false;
      s.shadow_values = {v[0], v[1], v[2]};
      return true;
    }
    case KeyShadowMap: {
      // Never fails: anything but a number ends the values and is read as the next key.
      float v[2] = {0.7f, 0.01f};
      for (float& value : v) {
        const char* const token = NextToken();
        if (token == nullptr) break;
        if (!IsNumberChar(token)) {
          // Puts the token back so that Parse sees it as the next key.
          PushBack();
          break;
        }
        value = static_cast<float>(TextToReal(token));
      }
      s.shadow_map_density = v[0];
      s.shadow_map_bias = v[1];
      return true;
    }
    default: {  // "@glare": values 1-3 real, 4-5 integer
      float reals[3] = {0.3f, 0.0f, 0.06f};
      std::int32_t ints[2] = {4, 2};
      Optional read = Optional::Read;
      // Reading stops at the first absent value, and the second loop is then skipped as well, so
      // the values left out keep the defaults above.
      for (int i = 0; i < 3 && read == Optional::Read; ++i) read = OptionalReal(message, reals[i]);
      for (int i = 0; i < 2 && read == Optional::Read; ++i) read = OptionalInt(message, ints[i]);
      if (read == Optional::Failed) return false;
      // The record holds values 3, 1, 2 in that order: the defaults are stored as 0.06, 0.3, 0.
      s.glare_floats = {reals[2], reals[0], reals[1]};
      s.glare_ints = {ints[0], ints[1]};
      // The counts stay in the record as asked for, and only the log tells of the limit; drawing
      // code has to go through BoundedGlareCounts. 8 directions of 8 steps ask for 64 copies, and
      // 8 of 4 are reported.
      if (s.GlareAsksForMoreCopies()) {
        const GlareCounts drawn = s.BoundedGlareCounts();
        LogPrintfA("glare: %d directions of %d steps asked for; %d of %d are drawn (at most %d copies)", ints[0],
                   ints[1], drawn.directions, drawn.steps, GlareMostCopies);
      }
      return true;
    }
  }
}

bool SFieldSetting::Load(const char16_t* path) {
  FileInfo info{};
  DWORD in_archive = 0;
  if (path == nullptr || !FindFileInfo(path, &info, &in_archive)) return false;
  CFieldExtend loader(this);
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(path, &size, 0);
  if (bytes == nullptr) return false;
  loader.path = path;
  // An empty file gives false without being parsed. On a parse error the record keeps what was
  // read up to there.
  const bool result = size > 0 && loader.ParseBuffer(bytes, size);
  // The buffer belongs to this function and is freed after success and failure alike, but not
  // before the parser has finished with its bytes.
  LocalFree(bytes);
  return result;
}

}  // namespace tovrane
