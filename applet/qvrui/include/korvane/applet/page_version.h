// CPageVersion (dialog 1004): the versions of the system's parts on this PC, read-only:
// the product (ITILVersion), the dispatcher, the applet and the link server files, the
// LIB2 and LIB3 texts of the dispatcher's key and the configuration database's version.
// A missing product version, LIB2 or LIB3 shows "-"; a file without version an empty
// field. User-interface thread only.
#pragma once

#include <QFont>
#include <QString>

#include "korvane/widgets/property_page.h"

namespace korvane::configdb {
class CQVRConfig;
}

namespace korvane::applet {

class CPageVersion : public widgets::PropertyPage {
 public:
  static constexpr int kIdd = 1004;
  static constexpr int kProductVersion = 1064;
  static constexpr int kQvrVersion = 1021;
  static constexpr int kUiVersion = 1024;
  static constexpr int kAsn1Version = 1023;
  static constexpr int kLib2Version = 1067;
  static constexpr int kLib3Version = 1068;
  static constexpr int kMdbVersion = 1025;

  explicit CPageVersion(configdb::CQVRConfig& config);

  bool OnInitDialog() override;
  void DoDataExchange(widgets::DataExchange& dx) override;

 private:
  configdb::CQVRConfig& config_;
  QFont bold_;
  QString product_ = "?";
  QString qvr_ = "?";
  QString ui_ = "?";
  QString asn1_ = "?";
  QString lib2_ = "?";
  QString lib3_ = "?";
  QString mdb_ = "?";
};

}  // namespace korvane::applet
