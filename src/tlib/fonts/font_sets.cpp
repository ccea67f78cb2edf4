// Builders of the font sets and the process-wide sets of the current language.
#include "tlib/fonts/font_sets.h"

#include <algorithm>
#include <cstring>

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

const FontSet* GetMonospaceFontSet() {
  static const FontSet set = BuildMonospaceFontSet(Info());
  return &set;
}

const FontSet* GetConsoleFontSet() {
  static const FontSet set = FontSetFromRole(Info().charset, kPitchModernFixed, 0, Info().console_fonts());
  return &set;
}

const FontSet* GetProportionalFontSet() {
  static const FontSet set =
      FontSetFromRole(Info().charset, kPitchSwissVariable, kProportionalSetFlags, Info().proportional_fonts());
  return &set;
}

const FontSet* GetCondensedFontSet() {
  static const FontSet set =
      FontSetFromRole(Info().charset, kPitchSwissVariable, kProportionalSetFlags, Info().condensed_fonts());
  return &set;
}

const FontSet* GetMessageFont() {
  static const FontSet* const set = Info().monomessage ? GetMonospaceFontSet() : GetProportionalFontSet();
  return set;
}

const FontSet* GetInterfaceFont() {
  static const FontSet* const set = Info().monointerfacem ? GetMonospaceFontSet() : GetCondensedFontSet();
  return set;
}

const FontSet* GetInterfaceTextFont() {
  static const FontSet* const set = Info().condensedinterfacep ? GetCondensedFontSet() : GetProportionalFontSet();
  return set;
}

MonostepFaces MakeMonostepFaces(const INTERNATIONAL::FontRole& role) {
  MonostepFaces built;
  for (const ConvertedFace& f : ConvertRoleFaces(role))
    if (!f.face.empty()) built.names.push_back(f.face);
  for (const std::u16string& name : built.names) built.pointers.push_back(name.c_str());
  built.pointers.push_back(nullptr);
  return built;
}

const MonostepFaces& GetMonostepFaces() {
  static const MonostepFaces faces = MakeMonostepFaces(Info().monostep_fonts());
  return faces;
}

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

const MonostepFontNames& GetMonostepFontSet() {
  static const MonostepFontNames set = MakeMonostepFontSet(GetMonostepFaces().names);
  return set;
}
