// Font roles of the language settings turned into font sets: for each role the first installed
// face, as four font descriptions (regular and bold, anti-aliased and plain). The sets of the
// language settings are built together on first use and never change afterwards (a test that
// serves other settings gets sets of their own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tlib/fonts/font_description.h"
#include "tlib/language/localize.h"

// Regular and bold of the first family (anti-aliased), then of the second family (plain).
struct FontSet {
  FontDescription fonts[4];
};

struct ConvertedFace {
  float scale = 1.0f;
  std::int32_t weight = 400;
  std::u16string face;
};

struct ChosenFace {
  bool has_face = false;
  std::u16string face;
  std::int32_t weight = 400;
  float scale = 1.0f;
};

// Pitch-and-family values of the sets.
inline constexpr BYTE kPitchModern = 0x30;
inline constexpr BYTE kPitchModernFixed = 0x31;
inline constexpr BYTE kPitchSwissVariable = 0x22;
inline constexpr BYTE kPitchRomanVariable = 0x12;
// Build options of the proportional, condensed and traditional sets.
inline constexpr std::uint32_t kProportionalSetFlags = 3;

FontSet BuildFontSet(BYTE charset, BYTE pitch_and_family, std::uint32_t flags, const ChosenFace& a,
                     const ChosenFace& b);
FontSet BuildSingleFamilyFontSet(BYTE charset, BYTE pitch_and_family, std::uint32_t flags, const ChosenFace& a);
// Pitch and family 0x30, no flags; a second face without a name gives the first for both.
FontSet BuildTwoFamilyFontSet(BYTE charset, const ChosenFace& a, const ChosenFace& b);

std::vector<ConvertedFace> ConvertRoleFaces(const INTERNATIONAL::FontRole& role);
ChosenFace ChooseFace(const std::vector<ConvertedFace>& faces);
std::u16string FaceText(const ChosenFace& chosen);
FontSet FontSetFromRole(BYTE charset, BYTE pitch_and_family, std::uint32_t flags,
                        const INTERNATIONAL::FontRole& role);
// The monospace set from the monospace role and, when given, monospace_wo_anti.
FontSet BuildMonospaceFontSet(const INTERNATIONAL::LocalizeInfoEx& info);

const FontSet* GetArialFontSet();
const FontSet* GetMonospaceFontSet();
const FontSet* GetConsoleFontSet();
const FontSet* GetProportionalFontSet();
const FontSet* GetCondensedFontSet();

// Usage accessors: each chooses by the language's font flags.
const FontSet* GetMessageFont();
const FontSet* GetInterfaceFont();
const FontSet* GetInterfaceTextFont();

struct MonostepFaces {
  std::vector<std::u16string> names;
  std::vector<const WCHAR*> pointers;  // one per name, then null (they point into names: move, never copy)
};
// The faces of a role as wide names; faces that convert to an empty text are skipped.
MonostepFaces MakeMonostepFaces(const INTERNATIONAL::FontRole& role);
// The language's monostep role, built once.
const MonostepFaces& GetMonostepFaces();

// Monostep face names hashed by 32-bit FNV-1a over their UTF-16 bytes.
struct MonostepNameHash {
  std::size_t operator()(std::u16string_view name) const;
};
using MonostepFontNames = std::unordered_set<std::u16string_view, MonostepNameHash>;
MonostepFontNames MakeMonostepFontSet(const std::vector<std::u16string>& names);
const MonostepFontNames& GetMonostepFontSet();
