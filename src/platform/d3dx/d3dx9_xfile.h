// The D3DX .x file interfaces: a file object that knows templates, an enumeration of the
// top-level data objects of one file in memory, and the data objects with their names, types,
// children (references resolved) and member bytes. Text and binary files are read, with 32- or
// 64-bit floats; compressed files are refused.
//
// Member bytes (Lock) are laid out member by member without padding: WORD 2 bytes, DWORD and
// FLOAT 4, DOUBLE 8, CHAR/UCHAR/BYTE 1, all little-endian; STRING, CSTRING and UNICODE members
// are the characters followed by a NUL byte.
#pragma once

#include "platform/d3d9/d3d9.h"

struct ID3DXFile;
struct ID3DXFileEnumObject;
struct ID3DXFileData;
struct ID3DXFileSaveObject;

using D3DXF_FILELOADOPTIONS = DWORD;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMFILE = 0;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMWFILE = 1;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMRESOURCE = 2;
constexpr D3DXF_FILELOADOPTIONS D3DXF_FILELOAD_FROMMEMORY = 3;

struct D3DXF_FILELOADMEMORY {
  LPCVOID lpMemory;
  SIZE_T dSize;
};

constexpr HRESULT MAKE_D3DXFHRESULT(DWORD code) { return MAKE_HRESULT(1, 0x876, code); }
constexpr HRESULT D3DXFERR_BADOBJECT = MAKE_D3DXFHRESULT(900);
constexpr HRESULT D3DXFERR_BADVALUE = MAKE_D3DXFHRESULT(901);
constexpr HRESULT D3DXFERR_BADTYPE = MAKE_D3DXFHRESULT(902);
constexpr HRESULT D3DXFERR_NOTFOUND = MAKE_D3DXFHRESULT(903);
constexpr HRESULT D3DXFERR_NOTDONEYET = MAKE_D3DXFHRESULT(904);
constexpr HRESULT D3DXFERR_FILENOTFOUND = MAKE_D3DXFHRESULT(905);
constexpr HRESULT D3DXFERR_RESOURCENOTFOUND = MAKE_D3DXFHRESULT(906);
constexpr HRESULT D3DXFERR_BADRESOURCE = MAKE_D3DXFHRESULT(907);
constexpr HRESULT D3DXFERR_BADFILETYPE = MAKE_D3DXFHRESULT(908);
constexpr HRESULT D3DXFERR_BADFILEVERSION = MAKE_D3DXFHRESULT(909);
constexpr HRESULT D3DXFERR_BADFILEFLOATSIZE = MAKE_D3DXFHRESULT(910);
constexpr HRESULT D3DXFERR_BADFILE = MAKE_D3DXFHRESULT(911);
constexpr HRESULT D3DXFERR_PARSEERROR = MAKE_D3DXFHRESULT(912);
constexpr HRESULT D3DXFERR_BADARRAYSIZE = MAKE_D3DXFHRESULT(913);
constexpr HRESULT D3DXFERR_BADDATAREFERENCE = MAKE_D3DXFHRESULT(914);
constexpr HRESULT D3DXFERR_NOMOREOBJECTS = MAKE_D3DXFHRESULT(915);
constexpr HRESULT D3DXFERR_NOMOREDATA = MAKE_D3DXFHRESULT(916);
constexpr HRESULT D3DXFERR_BADCACHEFILE = MAKE_D3DXFHRESULT(917);
// The name the older file interfaces gave the end of an enumeration; the same code.
constexpr HRESULT DXFILEERR_NOMOREOBJECTS = D3DXFERR_NOMOREOBJECTS;

struct ID3DXFile : IUnknown {
  // Only D3DXF_FILELOAD_FROMMEMORY with a D3DXF_FILELOADMEMORY source is supported.
  virtual HRESULT CreateEnumObject(LPCVOID source, D3DXF_FILELOADOPTIONS options, ID3DXFileEnumObject** out) = 0;
  // Saving is not supported (E_NOTIMPL).
  virtual HRESULT CreateSaveObject(LPCVOID target, DWORD options, DWORD format, ID3DXFileSaveObject** out) = 0;
  // Reads the templates of a .x file in memory (text or binary); a file holding data objects
  // is refused. A template already known (same name) is kept as it was.
  virtual HRESULT RegisterTemplates(LPCVOID data, SIZE_T size) = 0;
  // Not supported (E_NOTIMPL).
  virtual HRESULT RegisterEnumTemplates(ID3DXFileEnumObject* enumeration) = 0;
};

struct ID3DXFileEnumObject : IUnknown {
  virtual HRESULT GetFile(ID3DXFile** file) = 0;
  virtual HRESULT GetChildren(SIZE_T* count) = 0;
  // Past the last child: D3DXFERR_NOMOREOBJECTS.
  virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;
  virtual HRESULT GetDataObjectById(REFGUID id, ID3DXFileData** object) = 0;
  virtual HRESULT GetDataObjectByName(LPCSTR name, ID3DXFileData** object) = 0;
};

struct ID3DXFileData : IUnknown {
  virtual HRESULT GetEnum(ID3DXFileEnumObject** enumeration) = 0;
  // With a null buffer the size (terminator included) is returned; an unnamed object has the
  // empty name.
  virtual HRESULT GetName(LPSTR name, SIZE_T* size) = 0;
  virtual HRESULT GetId(GUID* id) = 0;
  virtual HRESULT Lock(SIZE_T* size, LPCVOID* data) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetType(GUID* type) = 0;
  virtual BOOL IsReference() = 0;
  virtual HRESULT GetChildren(SIZE_T* count) = 0;
  // Past the last child: D3DXFERR_NOMOREOBJECTS.
  virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;
};

HRESULT D3DXFileCreate(ID3DXFile** file);

// The standard templates (the retained-mode set, the skinning and the extension templates) as a
// text .x file, for RegisterTemplates.
extern const char D3DRM_XTEMPLATES[];
extern const UINT D3DRM_XTEMPLATE_BYTES;

// Template ids of the standard templates.
inline constexpr GUID TID_D3DRMHeader = {0x3D82AB43, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMVector = {0x3D82AB5E, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMCoords2d = {0xF6F23F44, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMatrix4x4 = {0xF6F23F45, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMColorRGBA = {0x35FF44E0, 0x6C7C, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMColorRGB = {0xD3E16E81, 0x7835, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMIndexedColor = {0x1630B820, 0x7842, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMBoolean = {0x4885AE61, 0x78E8, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMBoolean2d = {0x4885AE63, 0x78E8, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMaterialWrap = {0x4885AE60, 0x78E8, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMTextureFilename = {0xA42790E1, 0x7810, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMaterial = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMMeshFace = {0x3D82AB5F, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMMeshFaceWraps = {0x4885AE62, 0x78E8, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshTextureCoords = {0xF6F23F40, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshNormals = {0xF6F23F43, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshVertexColors = {0x1630B821, 0x7842, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshMaterialList = {0xF6F23F42, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMesh = {0x3D82AB44, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMFrameTransformMatrix = {0xF6F23F41, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMFrame = {0x3D82AB46, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMFloatKeys = {0x10DD46A9, 0x775B, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMTimedFloatKeys = {0xF406B180, 0x7B3B, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationKey = {0x10DD46A8, 0x775B, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationOptions = {0xE2BF56C0, 0x840F, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimation = {0x3D82AB4F, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMAnimationSet = {0x3D82AB50, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID DXFILEOBJ_XSkinMeshHeader = {0x3CF169CE, 0xFF7C, 0x44AB, {0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2}};
inline constexpr GUID DXFILEOBJ_VertexDuplicationIndices = {0xB8D65549, 0xD7C9, 0x4995, {0x89, 0xCF, 0x53, 0xA9, 0xA8, 0xB0, 0x31, 0xE3}};
inline constexpr GUID DXFILEOBJ_SkinWeights = {0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};
inline constexpr GUID DXFILEOBJ_AnimTicksPerSecond = {0x9E415A43, 0x7BA6, 0x4A73, {0x87, 0x43, 0xB7, 0x3D, 0x47, 0xE8, 0x84, 0x76}};
inline constexpr GUID DXFILEOBJ_FVFData = {0xB6E70A0E, 0x8EF9, 0x4E83, {0x94, 0xAD, 0xEC, 0xC8, 0xB0, 0xC0, 0x48, 0x97}};
inline constexpr GUID DXFILEOBJ_VertexElement = {0xF752461C, 0x1E23, 0x48F6, {0xB9, 0xF8, 0x83, 0x50, 0x85, 0x0F, 0x33, 0x6F}};
inline constexpr GUID DXFILEOBJ_DeclData = {0xBF22E553, 0x292C, 0x4781, {0x9F, 0xEA, 0x62, 0xBD, 0x55, 0x4B, 0xDD, 0x93}};
