// The numeric values of the fixed-function states the rasteriser understands. They are the
// documented Direct3D 9 values, so the device hands its stored states over unchanged.
#pragma once

#include "platform/kernel/types.h"

namespace platform::d3d9::raster {

enum Primitive : DWORD { kPointList = 1, kLineList = 2, kLineStrip = 3, kTriangleList = 4, kTriangleStrip = 5, kTriangleFan = 6 };

enum Compare : DWORD { kNever = 1, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual, kAlways };

enum StencilOp : DWORD { kKeep = 1, kZeroOp, kReplace, kIncrSat, kDecrSat, kInvert, kIncr, kDecr };

enum Cull : DWORD { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };

enum Blend : DWORD {
  kZero = 1, kOne, kSrcColor, kInvSrcColor, kSrcAlpha, kInvSrcAlpha, kDestAlpha, kInvDestAlpha, kDestColor,
  kInvDestColor, kSrcAlphaSat, kBothSrcAlpha, kBothInvSrcAlpha, kBlendFactor, kInvBlendFactor, kSrcColor2, kInvSrcColor2
};

enum BlendOp : DWORD { kOpAdd = 1, kOpSubtract, kOpRevSubtract, kOpMin, kOpMax };

enum Fog : DWORD { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };

enum Filter : DWORD { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2, kFilterAnisotropic = 3 };

enum Address : DWORD { kWrap = 1, kMirror, kClamp, kBorder, kMirrorOnce };

enum Shade : DWORD { kFlat = 1, kGouraud = 2 };

enum Fill : DWORD { kFillPoint = 1, kFillWireframe = 2, kFillSolid = 3 };

enum LightType : DWORD { kPointLight = 1, kSpotLight = 2, kDirectionalLight = 3 };

enum ColorSource : DWORD { kFromMaterial = 0, kFromColor1 = 1, kFromColor2 = 2 };

enum StageOp : DWORD {
  kDisable = 1, kSelectArg1, kSelectArg2, kModulate, kModulate2x, kModulate4x, kAdd, kAddSigned, kAddSigned2x,
  kSubtract, kAddSmooth, kBlendDiffuseAlpha, kBlendTextureAlpha, kBlendFactorAlpha, kBlendTextureAlphaPm,
  kBlendCurrentAlpha, kPremodulate, kModulateAlphaAddColor, kModulateColorAddAlpha, kModulateInvAlphaAddColor,
  kModulateInvColorAddAlpha, kBumpEnvMap, kBumpEnvMapLuminance, kDotProduct3, kMultiplyAdd, kLerp
};

enum StageArg : DWORD {
  kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgFactor = 3, kArgSpecular = 4, kArgTemp = 5, kArgConstant = 6,
  kArgSelectMask = 0x0F, kArgComplement = 0x10, kArgAlphaReplicate = 0x20
};

enum WriteMask : DWORD { kWriteRed = 1, kWriteGreen = 2, kWriteBlue = 4, kWriteAlpha = 8 };

constexpr int kMaxStages = 8;
constexpr int kMaxTexCoords = 2;
constexpr int kMaxClipPlanes = 6;

// Texture transform flags: the number of output coordinates in the low byte, and whether the
// others are divided by the last.
constexpr DWORD kTransformCountMask = 0xFF;
constexpr DWORD kTransformProjected = 256;
constexpr int kMaxLights = 8;
constexpr int kMaxLevels = 16;

// The 16-bit texel formats' documented numbers, as a view's format carries them.
enum PackedFormat : DWORD { kFormatR5G6B5 = 23, kFormatX1R5G5B5 = 24, kFormatA1R5G5B5 = 25, kFormatA4R4G4B4 = 26 };

}  // namespace platform::d3d9::raster
