// CDraskUIPage (dialog 2008, "ACD"): the store's two ACD flags, and on request the figures
// of the outside ACD service (its component by class id through the COM-like layer): ACD
// groups, agents, and whether TAPI is established for it, refreshed every 3 s from the
// first successful load until the sheet's run ends. A refresh that cannot reach the
// component shows message 181 once and stops the refreshing.
// User-interface thread only.
#pragma once

#include <QBasicTimer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "korvane/widgets/property_page.h"

namespace korvane::provider_ui {

class CSettings;

class CDraskUIPage : public widgets::PropertyPage {
 public:
  static constexpr int IDD = 2008;
  static constexpr int IDC_STATUS = 1001, IDC_GROUPS = 1002, IDC_AGENTS = 1003,
                       IDC_LOAD_DATA = 2044, IDC_SIGNAL_BUSY = 2045, IDC_TAKE_OVER = 2047;
  static constexpr int kRefreshTimerId = 85;
  static constexpr int kRefreshMilliseconds = 3000;

  explicit CDraskUIPage(CSettings& settings);

  void OnLoadData();
  void OnTimer();
  // The page's window goes: the refreshing stops.
  void OnDestroy();

  // The refresh timer's id, 0 while none runs.
  int RefreshTimer() const { return m_nTimer; }
  void FireRefreshTimerForTest() { OnTimer(); }

  bool OnInitDialog() override;
  bool OnApply() override;

  bool m_bSignalBusy = false;
  bool m_bTakeOver = false;
  std::string m_strStatus = "TAPI-Established";

 protected:
  void DoDataExchange(widgets::DataExchange& dx) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // False when the component could not be created or one of its readers failed.
  bool RefreshAcdData();
  void ShowTapiState();
  void StopTimer();

  CSettings& settings_;
  QCheckBox* signalBusy_;
  QCheckBox* takeOver_;
  QLabel* status_;
  QLineEdit* groups_;
  QLineEdit* agents_;
  QBasicTimer timer_;
  int m_nTimer = 0;
};

}  // namespace korvane::provider_ui
