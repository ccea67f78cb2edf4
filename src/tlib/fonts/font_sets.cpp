// Builders of the font sets and the process-wide sets of the current language.
#include "tlib/fonts/font_sets.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

#include "tlib/text/trans_code.h"

namespace {

FontDescription MakeDescription(BYTE charset, BYTE pitch_and_family, std::uint32_t flags, const ChosenFace& face,
                                bool bold, BYTE quality) {
  FontDescription d{};
  LOGFONTW& lf = d.logfont;
  lf.lfWeight = bold ? std::clamp(face.weight + 300, 100, 900) : face.weight;
  lf.lfCharSet = charset;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitch_and_family;
  const std::u16string text = FaceText(face);
  const std::size_t n = std::min<std::size_t>(text.size(), LF_FACESIZE - 1);
  std::copy_n(text.data(), n, lf.lfFaceName);
  d.flags = flags;
  d.scale = face.scale;
  return d;
}

const INTERNATIONAL::LocalizeInfoEx& Info() { return get_localize_info(); }

}  // namespace

FontSet BuildFontSet(BYTE charset, BYTE pitch_and_family, std::uint32_t flags, const ChosenFace& a,
                     const ChosenFace& b) {
  FontSet set{};
  set.fonts[0] = MakeDescription(charset, pitch_and_family, flags, a, false, ANTIALIASED_QUALITY);
  set.fonts[1] = MakeDescription(charset, pitch_and_family, flags, a, true, ANTIALIASED_QUALITY);
  set.fonts[2] = MakeDescription(charset, pitch_and_family, flags, b, false, NONANTIALIASED_QUALITY);
  set.fonts[3] = MakeDescription(charset, pitch_and_family, flags, b, true, NONANTIALIASED_QUALITY);
  return set;
}

FontSet BuildSingleFamilyFontSet(BYTE charset, BYTE pitch_and_family, std::uint32_t flags, const ChosenFace& a) {
  return BuildFontSet(charset, pitch_and_family, flags, a, a);
}

FontSet BuildTwoFamilyFontSet(BYTE charset, const ChosenFace& a, const ChosenFace& b) {
  return BuildFontSet(charset, kPitchModern, 0, a, b.has_face ? b : a);
}

std::vector<ConvertedFace> ConvertRoleFaces(const INTERNATIONAL::FontRole& role) {
  std::vector<ConvertedFace> faces;
  faces.reserve(role.size());
  for (const INTERNATIONAL::FontFace& f : role)
    faces.push_back({f.scale, f.weight, TRANS_CODE::Utf8StringToWstring(f.face)});
  return faces;
}

ChosenFace ChooseFace(const std::vector<ConvertedFace>& faces) {
  if (faces.empty()) return {};
  const ConvertedFace& pick = SelectInstalledFontBy(
      faces.data(), faces.size(), [](const ConvertedFace& f) { return f.face.c_str(); });
  return {true, pick.face, pick.weight, pick.scale};
}

std::u16string FaceText(const ChosenFace& chosen) { return chosen.has_face ? chosen.face : std::u16string(); }

FontSet FontSetFromRole(BYTE charset, BYTE pitch_and_family, std::uint32_t flags,
                        const INTERNATIONAL::FontRole& role) {
  return BuildSingleFamilyFontSet(charset, pitch_and_family, flags, ChooseFace(ConvertRoleFaces(role)));
}

FontSet BuildMonospaceFontSet(const INTERNATIONAL::LocalizeInfoEx& info) {
  const ChosenFace a = ChooseFace(ConvertRoleFaces(info.monospace_fonts()));
  if (info.monospace_wo_anti_fonts().empty()) return BuildSingleFamilyFontSet(info.charset, kPitchModern, 0, a);
  return BuildTwoFamilyFontSet(info.charset, a, ChooseFace(ConvertRoleFaces(info.monospace_wo_anti_fonts())));
}

const FontSet* GetArialFontSet() {
  static const FontSet set = BuildSingleFamilyFontSet(0, 0, 0, ChosenFace{true, u"Arial", 400, 1.0f});
  return &set;
}

namespace {

// The sets of the language settings in use, all built together on first use.
struct LanguageFontSets {
  explicit LanguageFontSets(const INTERNATIONAL::LocalizeInfoEx& info, const std::uint32_t generation_)
      : generation(generation_),
        monospace(BuildMonospaceFontSet(info)),
        console(FontSetFromRole(info.charset, kPitchModernFixed, 0, info.console_fonts())),
        proportional(FontSetFromRole(info.charset, kPitchSwissVariable, kProportionalSetFlags,
                                     info.proportional_fonts())),
        condensed(FontSetFromRole(info.charset, kPitchSwissVariable, kProportionalSetFlags, info.condensed_fonts())),
        message_set(info.monomessage ? &monospace : &proportional),
        interface_set(info.monointerfacem ? &monospace : &condensed),
        interface_text_set(info.condensedinterfacep ? &condensed : &proportional),
        monostep_faces(MakeMonostepFaces(info.monostep_fonts())),
        monostep_names(MakeMonostepFontSet(monostep_faces.names)) {}
  LanguageFontSets(const LanguageFontSets&) = delete;
  LanguageFontSets& operator=(const LanguageFontSets&) = delete;

  std::uint32_t generation;
  FontSet monospace, console, proportional, condensed;
  const FontSet* message_set;
  const FontSet* interface_set;
  const FontSet* interface_text_set;
  MonostepFaces monostep_faces;
  MonostepFontNames monostep_names;  // views of monostep_faces' names
};

// The sets of the settings served now. A program builds them once; sets built for settings a
// test served before stay, since fonts and callers keep pointers into them.
const LanguageFontSets& Sets() {
  static std::mutex lock;
  static auto* const built = new std::list<LanguageFontSets>;
  const std::lock_guard<std::mutex> hold(lock);
  const std::uint32_t generation = INTERNATIONAL::LocalizeInfoGeneration();
  if (built->empty() || built->back().generation != generation) built->emplace_back(Info(), generation);
  return built->back();
}

}  // namespace

const FontSet* GetMonospaceFontSet() { return &Sets().monospace; }
const FontSet* GetConsoleFontSet() { return &Sets().console; }
const FontSet* GetProportionalFontSet() { return &Sets().proportional; }
const FontSet* GetCondensedFontSet() { return &Sets().condensed; }
const FontSet* GetMessageFont() { return Sets().message_set; }
const FontSet* GetInterfaceFont() { return Sets().interface_set; }
const FontSet* GetInterfaceTextFont() { return Sets().interface_text_set; }

MonostepFaces MakeMonostepFaces(const INTERNATIONAL::FontRole& role) {
  MonostepFaces built;
  for (const ConvertedFace& f : ConvertRoleFaces(role))
    if (!f.face.empty()) built.names.push_back(f.face);
  for (const std::u16string& name : built.names) built.pointers.push_back(name.c_str());
  built.pointers.push_back(nullptr);
  return built;
}

const MonostepFaces& GetMonostepFaces() { return Sets().monostep_faces; }

std::size_t MonostepNameHash::operator()(std::u16string_view name) const {
  std::uint32_t hash = 2166136261u;
  for (const char16_t unit : name) {
    for (const unsigned byte : {unsigned(unit & 0xFF), unsigned(unit >> 8)}) {
      hash ^= byte;
      hash *= 16777619u;
    }
  }
  return hash;
}

MonostepFontNames MakeMonostepFontSet(const std::vector<std::u16string>& names) {
  MonostepFontNames set(8);
  set.max_load_factor(1.0f);
  for (const std::u16string& name : names) set.insert(name);
  return set;
}

const MonostepFontNames& GetMonostepFontSet() { return Sets().monostep_names; }
