// An effect double for the field's shader paths: answers D3DXCreateEffect while installed,
// knows every technique but the ones a test removes, and records the techniques, passes and
// begins and ends it is asked for, and the last value of every parameter by name.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_effect.h"

namespace field_test {

class RecordingEffect final : public ID3DXEffect {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (left == 0) {
      if (Last() == this) Last() = nullptr;
      delete this;
    }
    return left;
  }
  D3DXHANDLE GetTechniqueByName(LPCSTR name) override {
    return MissingTechniques().count(name) ? nullptr : Intern(name);
  }
  HRESULT SetTechnique(D3DXHANDLE technique) override { return Note(std::string("technique ") + technique); }
  HRESULT SetFloat(D3DXHANDLE name, FLOAT value) override { return Keep(name, &value, sizeof value); }
  HRESULT SetBool(D3DXHANDLE name, BOOL value) override { return Keep(name, &value, sizeof value); }
  HRESULT SetMatrix(D3DXHANDLE name, const D3DXMATRIX* m) override { return Keep(name, m, sizeof *m); }
  HRESULT SetVector(D3DXHANDLE name, const D3DXVECTOR4* v) override { return Keep(name, v, sizeof *v); }
  HRESULT SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture) override {
    return Keep(name, &texture, sizeof texture);
  }
  HRESULT SetValue(D3DXHANDLE name, LPCVOID data, UINT bytes) override { return Keep(name, data, bytes); }
  HRESULT Begin(UINT* passes, DWORD) override {
    if (passes) *passes = 2;
    return Note("begin");
  }
  HRESULT BeginPass(UINT pass) override { return Note("pass " + std::to_string(pass)); }
  HRESULT CommitChanges() override { return Note("commit"); }
  HRESULT EndPass() override { return Note("end pass"); }
  HRESULT End() override { return Note("end"); }
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

  // The last value of a parameter, or empty when it was never set.
  template <typename T>
  bool Value(const std::string& name, T* out) const {
    const auto found = values.find(name);
    if (found == values.end() || found->second.size() < sizeof(T)) return false;
    std::memcpy(out, found->second.data(), sizeof(T));
    return true;
  }
  bool Has(const std::string& name) const { return values.count(name) != 0; }

  std::vector<std::string> calls;
  std::map<std::string, std::vector<std::uint8_t>> values;
  // Every parameter set in order, with the number of calls made before it.
  struct Set {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::size_t after_calls;
  };
  std::vector<Set> sets;

  // The effect the factory made last (null once it is released).
  static RecordingEffect*& Last() {
    static RecordingEffect* last = nullptr;
    return last;
  }
  // Techniques the next effects do not have.
  static std::set<std::string>& MissingTechniques() {
    static std::set<std::string> missing;
    return missing;
  }
  static HRESULT Make(ID3DXEffect** out) {
    auto* const made = new RecordingEffect();
    Last() = made;
    *out = made;
    return D3D_OK;
  }

 private:
  HRESULT Note(std::string call) {
    calls.push_back(std::move(call));
    return D3D_OK;
  }
  HRESULT Keep(D3DXHANDLE name, const void* data, UINT bytes) {
    const auto* const begin = static_cast<const std::uint8_t*>(data);
    values[name].assign(begin, begin + bytes);
    sets.push_back({name, values[name], calls.size()});
    return D3D_OK;
  }
  // Handles stay valid for the effect's life.
  D3DXHANDLE Intern(const std::string& name) { return names_.insert(name).first->c_str(); }

  ULONG count_ = 1;
  std::set<std::string> names_;
};

}  // namespace field_test
