// CPageAdvanced (dialog 1007): the CSTA3 login the dispatcher presents to the PBX, the link
// supervision timers, the transmission interval and the trace switch. User and password are
// changed only through CDlgChangePwd, which any typing into them opens. Apply checks the six
// numbers (digits only; the heartbeat values at most 255, the others at most 2,147,483,647)
// and stores each that passes; leaving the page checks nothing. User-interface thread only.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <array>

#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageAdvanced : public widgets::PropertyPage {
 public:
  static constexpr int kIdd = 1007;
  static constexpr int kUser = 1034;
  static constexpr int kPassword = 1066;
  static constexpr int kHeartbeatPeriod = 1048;
  static constexpr int kHeartbeatTimeout = 1051;
  static constexpr int kConsistencyPeriod = 1053;
  static constexpr int kReestablishPeriod = 2000;
  static constexpr int kInvokeTimeout = 2001;
  static constexpr int kTransmissionInterval = 2002;
  static constexpr int kTrace = 1023;

  enum class LoginField { kUser, kPassword };

  explicit CPageAdvanced(configdb::CQVRConfig& config);

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  // Leaving the page stores nothing.
  bool OnKillActive() override { return true; }
  void DoDataExchange(widgets::DataExchange& dx) override;

  void LoadAdvancedValues();
  bool StoreAdvancedValues();
  void ApplyAdvancedRules();
  void EditCstaLogin(LoginField origin);

 private:
  // The six number boxes in the order they are checked.
  enum Box { kPeriod, kTimeout, kConsistency, kInvoke, kReestablish, kInterval, kBoxCount };

  bool StoreNumber(Box box);
  void ShowLogin();

  configdb::CQVRConfig& config_;
  std::array<QComboBox*, kBoxCount> boxes_{};
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* trace_;

  // The page's copies between the controls and the configuration.
  std::array<QString, kBoxCount> texts_;
  bool traceFile_ = false;
  QString userText_;
  QString passwordText_;
  bool writingLogin_ = false;  // the page's own writes into the login fields
};

}  // namespace korvane::applet
