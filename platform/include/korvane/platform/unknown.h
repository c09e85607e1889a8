// The IUnknown-style base of every COM-like interface, the class factory
// interface, and ComPtr, the owning pointer that keeps one reference.
//
// Reference counting: AddRef and Release return the new count (for
// diagnostics only); an object deletes itself when its count reaches 0.
// QueryInterface returns S_OK and an AddRef'ed pointer, or E_NOINTERFACE and
// null. Whether an object may be used from several threads is the object's
// own contract; ComPtr itself is not synchronised.
#pragma once

#include <cstdint>
#include <utility>

#include "korvane/platform/guid.h"
#include "korvane/platform/hresult.h"

namespace korvane::platform {

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  // `outer` must be null (aggregation is refused with CLASS_E_NOAGGREGATION).
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Holds one reference to a COM-like object.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference.
  explicit ComPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Adopts a reference the caller already owns (no AddRef).
  static ComPtr Attach(T* object) {
    ComPtr result;
    result.object_ = object;
    return result;
  }
  // Gives the reference up to the caller.
  T* Detach() { return std::exchange(object_, nullptr); }
  void Reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Releases the held object and returns a place for an out-parameter.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &object_;
  }
  void** ReleaseAndGetVoidAddressOf() { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // QueryInterface into another ComPtr.
  template <typename U>
  HRESULT As(const IID& iid, ComPtr<U>* out) const {
    if (object_ == nullptr) return E_POINTER;
    return object_->QueryInterface(iid, out->ReleaseAndGetVoidAddressOf());
  }

 private:
  T* object_ = nullptr;
};

}  // namespace korvane::platform
