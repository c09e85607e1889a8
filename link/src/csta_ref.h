// CstaRef<T>: holds one reference on an object with AddRef/Release (the link seam's
// intrusive counts). Moving transfers the reference; copying takes another.
#pragma once

#include <utility>

namespace korvane::link {

template <typename T>
class CstaRef {
 public:
  CstaRef() = default;
  // Adopts a reference the caller already holds.
  static CstaRef Adopt(T* object) {
    CstaRef ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a new reference.
  static CstaRef Share(T* object) {
    if (object != nullptr) object->AddRef();
    return Adopt(object);
  }
  CstaRef(const CstaRef& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  CstaRef(CstaRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CstaRef& operator=(CstaRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CstaRef() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }
  // Gives up the reference without releasing it.
  T* release() { return std::exchange(object_, nullptr); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace korvane::link
