// The provider UI's pages over the settings' store as the property sheet has it: loaded
// from a configuration database of the test's own (the PC's one address chosen by the
// test), shown in a sheet of the widget foundation and driven through the modal runner.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "korvane/configdb/configdb.h"
#include "korvane/platform/fake_host_addresses.h"
#include "korvane/platform/host_addresses.h"
#include "korvane/provider_config/xelt_reg.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/ui_strings.h"
#include "korvane/ui_testing/scripted_modal_runner.h"
#include "korvane/ui_testing/ui_answerers.h"
#include "korvane/widgets/property_sheet.h"

namespace korvane::testing {

class PagesFixture {
 protected:
  PagesFixture() : scopedHost_(host_) {
    widgets::SetModuleStringTable(&provider_ui::ProviderUiStrings());
    provider_ui::CSettings::ResetInstanceForTest();
    settings = provider_ui::CSettings::GetInstance();
  }
  ~PagesFixture() {
    provider_ui::CSettings::ResetInstanceForTest();
    widgets::SetModuleStringTable(nullptr);
  }

  provider::CXeltReg& Store() { return settings->Store(); }

  // Shows the page in a sheet; `act` runs on the shown page, then the sheet is cancelled.
  void Show(widgets::PropertySheet& sheet, const std::function<void()>& act) {
    runner.Then([&](widgets::Dialog&) {
      act();
      return widgets::IDCANCEL;
    });
    sheet.DoModal();
  }

  platform::FakeHostAddresses host_{"provider-ui-pc", {0xC0A8011E}};
  platform::ScopedHostAddressesForTest scopedHost_;
  provider_ui::CSettings* settings = nullptr;
  RecordingMessageBoxes boxes;
  ScriptedModalRunner runner;
};

}  // namespace korvane::testing
