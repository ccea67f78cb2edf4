// The COM objects of the .x file interfaces over a parsed Document: the file (its registered
// templates), the enumeration of one file's top-level objects, and data objects. A parsed
// document never changes; enumerations and data objects share it and keep it alive.
#include <cstring>
#include <memory>
#include <new>

#include "platform/d3dx/com_object.h"
#include "platform/d3dx/d3dx9_xfile.h"
#include "platform/d3dx/xfile_document.h"

namespace platform::xfile {
namespace {

// Hands a parsed .x file out through reference-counted interfaces. Calls start at D3DXFileCreate,
// which makes a File; its CreateEnumObject parses a memory block into a Document, and the
// EnumObject over that document gives out FileData handles. Every handle, whether for a top-level
// object, a search result or a child, is made by EnumObject::Hand from an index into the
// document's object array. Counted pointers run one way, from FileData to EnumObject to File, so
// there is no cycle and a client may release them in any order.
inline constexpr IID IID_ID3DXFile = {0xCEF08CF9, 0x7B4F, 0x4429, {0x96, 0x24, 0x2A, 0x69, 0x0A, 0x93, 0x32, 0x01}};
inline constexpr IID IID_ID3DXFileEnumObject = {
    0xCEF08CFA, 0x7B4F, 0x4429, {0x96, 0x24, 0x2A, 0x69, 0x0A, 0x93, 0x32, 0x01}};
inline constexpr IID IID_ID3DXFileData = {0xCEF08CFD, 0x7B4F, 0x4429, {0x96, 0x24, 0x2A, 0x69, 0x0A, 0x93, 0x32, 0x01}};

using SharedDocument = std::shared_ptr<const Document>;

using d3dx::ComObject;

class File;
class EnumObject;

// A light handle on one entry of the document's object array. Asking twice for the same object
// gives two separate handles that read the same data.
class FileData final : public ComObject<ID3DXFileData> {
 public:
  FileData(SharedDocument document, EnumObject* enumeration, std::uint32_t index, bool reference);
  ~FileData() override;

  HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_ID3DXFileData}); }
  HRESULT GetEnum(ID3DXFileEnumObject** enumeration) override;
  // Works in two calls: with a null name it only reports the size needed, and with a buffer it
  // copies. Sizes include the terminating NUL, so an unnamed object reports 1 and copies a single
  // zero byte.
  HRESULT GetName(LPSTR name, SIZE_T* size) override {
    if (!size) return E_POINTER;
    const std::string& text = Object().name;
    if (!name) {
      *size = text.size() + 1;
      return S_OK;
    }
    // A buffer that is too small gets nothing written and *size stays as it was; the caller learns
    // the needed size by passing a null name.
    if (*size < text.size() + 1) return D3DXFERR_BADVALUE;
    std::memcpy(name, text.c_str(), text.size() + 1);
    *size = text.size() + 1;
    return S_OK;
  }
  HRESULT GetId(GUID* id) override {
    if (!id) return E_POINTER;
    *id = Object().id;
    return S_OK;
  }
  // Gives out a pointer into the shared document, not a copy, so it needs no matching work in
  // Unlock. The pointer holds only while something keeps the document alive, such as this handle.
  // An object without member bytes yields size 0 and the address of a static byte, so the pointer
  // is not null even then.
  HRESULT Lock(SIZE_T* size, LPCVOID* data) override {
    if (!size || !data) return E_POINTER;
    static const BYTE kNothing = 0;
    const std::vector<BYTE>& bytes = Object().bytes;
    *size = bytes.size();
    *data = bytes.empty() ? &kNothing : bytes.data();
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }
  HRESULT GetType(GUID* type) override {
    if (!type) return E_POINTER;
    *type = Object().type;
    return S_OK;
  }
  BOOL IsReference() override { return reference_ ? TRUE : FALSE; }
  HRESULT GetChildren(SIZE_T* count) override {
    if (!count) return E_POINTER;
    *count = Object().children.size();
    return S_OK;
  }
  HRESULT GetChild(SIZE_T index, ID3DXFileData** child) override;

 private:
  const DataObject& Object() const { return document_->objects[index_]; }

  SharedDocument document_;
  // A counted pointer: the constructor adds the reference and the destructor gives it back.
  EnumObject* enumeration_;
  std::uint32_t index_;
  bool reference_;
};

class EnumObject final : public ComObject<ID3DXFileEnumObject> {
 public:
  EnumObject(ID3DXFile* file, SharedDocument document) : file_(file), document_(std::move(document)) {
    file_->AddRef();
  }
  ~EnumObject() override { file_->Release(); }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, object, {&IID_ID3DXFileEnumObject});
  }
  HRESULT GetFile(ID3DXFile** file) override {
    if (!file) return E_POINTER;
    file_->AddRef();
    *file = file_;
    return S_OK;
  }
  HRESULT GetChildren(SIZE_T* count) override {
    if (!count) return E_POINTER;
    *count = document_->top_level.size();
    return S_OK;
  }
  HRESULT GetChild(const SIZE_T index, ID3DXFileData** child) override {
    if (!child) return E_POINTER;
    *child = nullptr;
    if (index >= document_->top_level.size()) return D3DXFERR_NOMOREOBJECTS;
    return Hand(document_->top_level[index], false, child);
  }
  HRESULT GetDataObjectById(REFGUID id, ID3DXFileData** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Searches the whole object array and not just the top level, so nested objects are found too.
    // The first match in file order wins, and stubs are passed over because they hold no data.
    for (std::uint32_t i = 0; i < document_->objects.size(); ++i)
      if (!document_->objects[i].stub && document_->objects[i].id == id) return Hand(i, false, object);
    return D3DXFERR_NOTFOUND;
  }
  HRESULT GetDataObjectByName(LPCSTR name, ID3DXFileData** object) override {
    if (!object || !name) return E_POINTER;
    *object = nullptr;
    for (std::uint32_t i = 0; i < document_->objects.size(); ++i)
      if (!document_->objects[i].stub && document_->objects[i].name == name) return Hand(i, false, object);
    return D3DXFERR_NOTFOUND;
  }

  // Writes *out only on success; the callers have set it to null beforehand. The reference flag
  // belongs to the handle, not to the object: the same object can be reached as a plain child in
  // one place and through a reference in another.
  HRESULT Hand(const std::uint32_t index, const bool reference, ID3DXFileData** out) {
    FileData* const data = new (std::nothrow) FileData(document_, this, index, reference);
    if (!data) return E_OUTOFMEMORY;
    *out = data;
    return S_OK;
  }

 private:
  ID3DXFile* file_;
  SharedDocument document_;
};

// Defined after EnumObject because AddRef needs the complete class, which is only declared where
// FileData begins.
FileData::FileData(SharedDocument document, EnumObject* enumeration, const std::uint32_t index,
                   const bool reference)
    : document_(std::move(document)), enumeration_(enumeration), index_(index), reference_(reference) {
  enumeration_->AddRef();
}

FileData::~FileData() { enumeration_->Release(); }

HRESULT FileData::GetEnum(ID3DXFileEnumObject** enumeration) {
  if (!enumeration) return E_POINTER;
  enumeration_->AddRef();
  *enumeration = enumeration_;
  return S_OK;
}

HRESULT FileData::GetChild(const SIZE_T index, ID3DXFileData** child) {
  if (!child) return E_POINTER;
  *child = nullptr;
  const auto& children = Object().children;
  if (index >= children.size()) return D3DXFERR_NOMOREOBJECTS;
  // For a reference child the index is that of the object referred to, so the new handle shows the
  // target's name and data while IsReference returns TRUE.
  return enumeration_->Hand(children[index].object, children[index].reference, child);
}

class File final : public ComObject<ID3DXFile> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_ID3DXFile}); }

  HRESULT CreateEnumObject(LPCVOID source, const D3DXF_FILELOADOPTIONS options, ID3DXFileEnumObject** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!source) return E_POINTER;
    if (options != D3DXF_FILELOAD_FROMMEMORY) return E_NOTIMPL;
    const auto* const memory = static_cast<const D3DXF_FILELOADMEMORY*>(source);
    if (!memory->lpMemory) return E_POINTER;
    auto document = std::make_shared<Document>();
    // The parse works on a copy of the registered templates, so declarations inside this source
    // serve its own document and do not become registered in the File.
    document->templates = templates_;
    const HRESULT hr = ParseXFile(memory->lpMemory, memory->dSize, ParseMode::Everything, *document);
    if (FAILED(hr)) return hr;
    EnumObject* const enumeration = new (std::nothrow) EnumObject(this, std::move(document));
    if (!enumeration) return E_OUTOFMEMORY;
    *out = enumeration;
    return S_OK;
  }

  HRESULT CreateSaveObject(LPCVOID, DWORD, DWORD, ID3DXFileSaveObject** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  HRESULT RegisterTemplates(LPCVOID data, const SIZE_T size) override {
    if (!data) return E_POINTER;
    Document document;
    document.templates = templates_;
    // Parsing goes into a scratch document holding a copy of the set. The set is replaced only
    // after success, so a block that fails halfway leaves the registered templates unchanged.
    const HRESULT hr = ParseXFile(data, size, ParseMode::TemplatesOnly, document);
    if (FAILED(hr)) return hr;
    templates_ = std::move(document.templates);
    return S_OK;
  }

  // Templates refer to each other by their place in one set, so another file's set is not
  // merged; nothing calls this.
  HRESULT RegisterEnumTemplates(ID3DXFileEnumObject*) override { return E_NOTIMPL; }

 private:
  TemplateSet templates_;
};

}  // namespace
}  // namespace platform::xfile

HRESULT D3DXFileCreate(ID3DXFile** file) {
  if (!file) return E_POINTER;
  *file = new (std::nothrow) platform::xfile::File();
  return *file ? S_OK : E_OUTOFMEMORY;
}
