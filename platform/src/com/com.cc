/*
 * Finds, loads and registers in-process COM servers through the registry. Creating an object runs
 * from the class ID to the InprocServer32 key, from there to a shared library, to its
 * DllGetClassObject export and finally to the class factory. A library is loaded only when its
 * path passes the ownership and permission checks, and its handle is then kept in a map shared by
 * all threads. Registration writes the same keys that the lookup reads, and unregistration deletes
 * them.
 */
#include "korvane/platform/com.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "korvane/platform/registry.h"

namespace korvane::platform {
namespace {

using GetClassObjectFunction = HRESULT (*)(const CLSID&, const IID&, void**);

// Guards loaded_modules and stays held during dlopen, so two threads asking for the same path load
// it once.
std::mutex modules_mutex;
// Handles stay here without a dlclose, which keeps the entry points and the objects made from them
// valid.
std::map<std::filesystem::path, void*> loaded_modules;

// Passes an entry of the wanted kind that neither group nor others can write to and that root or
// the effective user owns: mode 0755 passes, 0775 does not. stat follows symbolic links, so the
// target is what gets judged.
bool TrustedEntry(const std::filesystem::path& path, bool want_directory) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (want_directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return st.st_uid == 0 || st.st_uid == ::geteuid();
}

// The registered library of a class, or the failure.
HRESULT FindServerPath(const CLSID& clsid, std::filesystem::path* path) {
  RegKey key;
  if (RegKey::Open(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32",
                   RegAccess::Read, &key) != ERROR_SUCCESS) {
    return REGDB_E_CLASSNOTREG;
  }
  std::string module;
  if (key.QueryString("", &module) != ERROR_SUCCESS || module.empty()) return REGDB_E_CLASSNOTREG;
  *path = module;
  return S_OK;
}

HRESULT LoadEntryPoint(const std::filesystem::path& path, GetClassObjectFunction* entry) {
  // Runs before the map is consulted, so a library already loaded is checked again on each call.
  if (!IsTrustedModulePath(path)) return E_ACCESSDENIED;
  std::lock_guard lock(modules_mutex);
  // The lookup inserts a null handle for a new path. It is erased again when dlopen fails, so the
  // map keeps only live handles and a later call tries afresh.
  void*& handle = loaded_modules[path];
  if (handle == nullptr) handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded_modules.erase(path);
    return CO_E_DLLNOTFOUND;
  }
  void* symbol = ::dlsym(handle, "DllGetClassObject");
  if (symbol == nullptr) return CO_E_ERRORINDLL;
  *entry = reinterpret_cast<GetClassObjectFunction>(symbol);
  return S_OK;
}

HRESULT WriteRegistration(const InprocServerRegistration& r) {
  const std::string clsid = GuidToString(r.clsid);
  auto write = [](std::string_view path, std::string_view name, std::string_view text) {
    RegKey key;
    return RegKey::Create(HKEY_CLASSES_ROOT, path, &key) == ERROR_SUCCESS &&
           key.SetString(name, text) == ERROR_SUCCESS;
  };
  // Once a write fails, ok stays false and the later writes are skipped; keys already written are
  // left in place.
  bool ok = true;
  if (!r.prog_id.empty()) {
    ok = ok && write(r.prog_id, "", r.description) && write(r.prog_id + "\\CLSID", "", clsid);
  }
  if (!r.version_independent_prog_id.empty()) {
    const std::string& vi = r.version_independent_prog_id;
    ok = ok && write(vi, "", r.description) && write(vi + "\\CLSID", "", clsid);
    if (!r.prog_id.empty()) ok = ok && write(vi + "\\CurVer", "", r.prog_id);
  }
  const std::string class_key = "CLSID\\" + clsid;
  // Clears the old class key first, so that values the new registration doesn't set, such as an
  // earlier ThreadingModel, do not survive. The result is ignored because a first registration has
  // nothing to delete.
  RegDeleteTree(HKEY_CLASSES_ROOT, class_key);
  ok = ok && write(class_key, "", r.description);
  if (!r.prog_id.empty()) ok = ok && write(class_key + "\\ProgID", "", r.prog_id);
  if (!r.version_independent_prog_id.empty()) {
    ok = ok && write(class_key + "\\VersionIndependentProgID", "", r.version_independent_prog_id);
  }
  if (r.programmable) {
    RegKey programmable;
    ok = ok && RegKey::Create(HKEY_CLASSES_ROOT, class_key + "\\Programmable", &programmable) ==
                   ERROR_SUCCESS;
  }
  ok = ok && write(class_key + "\\InprocServer32", "", r.module.string());
  if (!r.threading_model.empty()) {
    ok = ok && write(class_key + "\\InprocServer32", "ThreadingModel", r.threading_model);
  }
  if (r.type_library) ok = ok && write(class_key + "\\TypeLib", "", GuidToString(*r.type_library));
  return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

// The directory counts as well as the file, since whoever can write to it can replace the file. An
// absolute path keeps the result independent of the working directory.
bool IsTrustedModulePath(const std::filesystem::path& path) {
  return path.is_absolute() && TrustedEntry(path, false) && TrustedEntry(path.parent_path(), true);
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  std::filesystem::path path;
  if (HRESULT hr = FindServerPath(clsid, &path); FAILED(hr)) return hr;
  GetClassObjectFunction entry = nullptr;
  if (HRESULT hr = LoadEntryPoint(path, &entry); FAILED(hr)) return hr;
  return entry(clsid, iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  // The ComPtr holds the factory just for this call and releases it on return.
  if (HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf());
      FAILED(hr)) {
    return hr;
  }
  return factory->CreateInstance(outer, iid, object);
}

HRESULT RegisterInprocServer(const InprocServerRegistration& registration) {
  // A relative path would be refused by IsTrustedModulePath when the class is later created, so it
  // is turned away before anything is written.
  if (!registration.module.is_absolute()) return E_INVALIDARG;
  return WriteRegistration(registration);
}

HRESULT UnregisterInprocServer(const InprocServerRegistration& r) {
  for (const std::string& key : {r.prog_id, r.version_independent_prog_id}) {
    if (!key.empty()) RegDeleteTree(HKEY_CLASSES_ROOT, key);
  }
  LSTATUS status = RegDeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(r.clsid));
  // A class key that is already gone counts as success, so unregistering twice works; the results
  // for the program IDs are not looked at.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

// Gives the file of the loaded object that contains the address, or an empty path when there is
// none. If the name cannot be made canonical, it is returned as the loader reports it.
std::filesystem::path ModulePathOf(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  auto path = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace korvane::platform
