/*
 * Lets the user import or export a configuration file: each action asks for a path, runs the
 * transfer on the given settings and shows the outcome. A helper adds a row with two buttons whose
 * clicks run callbacks chosen by the caller.
 */
#include "korvane/provider_ui/config_transfer.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <string>
#include <utility>

#include "korvane/provider_ui/gen_funcs.h"
#include "korvane/provider_ui/settings.h"
#include "korvane/widgets/dialog_ids.h"
#include "korvane/widgets/language.h"

namespace korvane::provider_ui {

// False means only that the prompt gave no path. An import that fails still returns true, after
// its result code and line have been shown.
bool ImportConfigFile(CSettings& settings, QWidget* owner) {
  std::string path;
  if (!CGenFuncs::PromptImportFile(&path, owner)) return false;
  int line = 0;
  const int result = settings.importConfig(path, &line);
  CGenFuncs::ShowImportResult(path, result, line);
  return true;
}

void ExportConfigFile(CSettings& settings, QWidget* owner) {
  std::string path;
  if (!CGenFuncs::PromptExportFile(&path, owner)) return;
  CGenFuncs::ShowExportResult(path, settings.exportConfig(path));
}

void AddConfigTransferButtons(QBoxLayout* layout, QWidget* page, int importId, int exportId,
                              std::function<void()> onImport, std::function<void()> onExport) {
  auto* buttons = new QHBoxLayout;
  auto* import = widgets::SetControlId(
      new QPushButton(widgets::UiText("Config &Import", "Konfig &Import")), importId);
  auto* exportButton = widgets::SetControlId(
      new QPushButton(widgets::UiText("Config &Export", "Konfig &Export")), exportId);
  buttons->addStretch(1);
  buttons->addWidget(import);
  buttons->addWidget(exportButton);
  layout->addLayout(buttons);
  // The page is the context object, so Qt drops both connections when it is destroyed and no
  // callback runs for a page that is gone.
  QObject::connect(import, &QPushButton::clicked, page, std::move(onImport));
  QObject::connect(exportButton, &QPushButton::clicked, page, std::move(onExport));
}

}  // namespace korvane::provider_ui
