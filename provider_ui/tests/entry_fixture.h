// The entry-point tests' world: the scripted client library named in the registry, a
// recording UI callback, and a DialogRunner that records which dialog opened for which
// station (and may act while it is "open").
#pragma once

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_tapi32.h"
#include "korvane/provider_ui/dialog_runner.h"
#include "korvane/tapi/tspi.h"
#include "ui_test_support.h"

namespace korvane::testing {

struct Notification {
  tapi::DWORD_PTR objectId;
  tapi::DWORD objectType;
  tapi::DWORD size;
};

// The static in an inline function gives one list to all source files that include this header. It
// outlives a test, so SetUp clears it.
inline std::vector<Notification>& Notifications() {
  static std::vector<Notification> notifications;
  return notifications;
}

inline tapi::LONG RecordingCallback(tapi::DWORD_PTR objectId, tapi::DWORD objectType, tapi::LPVOID,
                                    tapi::DWORD size) {
  Notifications().push_back({objectId, objectType, size});
  return 0;
}

// While an object of this class lives, the entry points reach it in place of the real dialogs. The
// scoped member is declared last, so it is destroyed first and the seam is released before the
// lists go.
class RecordingDialogs final : public provider_ui::DialogRunner {
 public:
  RecordingDialogs() : scoped_(*this) {}

  int RunRegistryDialog(QWidget* owner, int station) override {
    opened.push_back("registry " + std::to_string(station));
    owners.push_back(owner);
    // Called after the opening is recorded, so a step that fails or looks at the list already
    // finds this dialog in it.
    if (whileOpen) whileOpen();
    return widgets::IDOK;
  }
  int RunPropertySheet(QWidget* owner, int preselected) override {
    opened.push_back("sheet " + std::to_string(preselected));
    owners.push_back(owner);
    if (whileOpen) whileOpen();
    return sheetResult;
  }
  void SavePropertySheet(QWidget*) override { opened.push_back("sheet save"); }

  std::vector<std::string> opened;
  std::vector<QWidget*> owners;
  std::function<void()> whileOpen;
  int sheetResult = widgets::IDOK;

 private:
  widgets::Seam<provider_ui::DialogRunner>::Scoped scoped_;
};

// Names a client library in the registry as the TAPI host does.
inline void NameTapi32(const std::string& path) {
  platform::RegKey key;
  // A failed ASSERT returns from this function only; the caller carries on with the old library
  // name.
  ASSERT_EQ(
      platform::RegKey::Create(platform::HKEY_LOCAL_MACHINE, "Software\\Korvane\\Telephony", &key),
      platform::ERROR_SUCCESS);
  ASSERT_EQ(key.SetString("Tapi32Library", path), platform::ERROR_SUCCESS);
}

class EntryPointTest : public ProviderUiTest {
 protected:
  void SetUp() override {
    ProviderUiTest::SetUp();
    Notifications().clear();
    // Loading the same path again yields the same loaded library, so the script seen here is the
    // one that the code under test runs against. This handle also keeps the library, and with it
    // the counters, in memory after that code has released its own.
    handle_ = ::dlopen(KORVANE_FAKE_TAPI32, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    auto* script = reinterpret_cast<FakeTapi32Script* (*)()>(::dlsym(handle_, "KorvaneFakeTapi32"));
    ASSERT_NE(script, nullptr);
    tapi32 = script();
    *tapi32 = FakeTapi32Script();
    NameTapi32(KORVANE_FAKE_TAPI32);
  }
  void TearDown() override {
    // The pointer is null when SetUp failed early. The counters live inside the library, so they
    // are read before dlclose.
    if (tapi32 != nullptr) {
      EXPECT_EQ(tapi32->lineApps, 0) << "every line application shut down";
      EXPECT_EQ(tapi32->phoneApps, 0) << "every phone application shut down";
      EXPECT_EQ(tapi32->openPhones, 0) << "every phone closed";
    }
    if (handle_ != nullptr) ::dlclose(handle_);
    ProviderUiTest::TearDown();
  }

  // The message that a device cannot be mapped: text 16 captioned 18.
  static bool ToldNoData(const RecordingMessageBoxes& shown) {
    return shown.boxes().size() == 1 && shown.boxes()[0].caption == "Hint" &&
           shown.boxes()[0].text == "No user admin. data available..." &&
           shown.boxes()[0].systemModal;
  }

  FakeTapi32Script* tapi32 = nullptr;
  RecordingDialogs dialogs;
  FixedLanguage language{widgets::Language::English};

 private:
  void* handle_ = nullptr;
};

}  // namespace korvane::testing
