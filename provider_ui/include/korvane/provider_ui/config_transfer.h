// Config Import and Config Export as the sheet's pages and the one-line dialog run them: the
// file asked for, read into or written from the settings, the outcome shown; and the row of
// the two buttons that a settings page ends with.
// User-interface thread only.
#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <functional>

namespace korvane::provider_ui {

class CSettings;

// Asks for a file and imports it into the settings; false when the user cancelled, true
// once the import ran (the store may have changed: the caller reloads its fields).
bool ImportConfigFile(CSettings& settings, QWidget* owner);
// Asks for a file and exports the settings into it.
void ExportConfigFile(CSettings& settings, QWidget* owner);

// Adds the row with "Config Import" and "Config Export" at its right end to the layout; the
// buttons get the control ids and call the handlers in the page's context.
void AddConfigTransferButtons(QBoxLayout* layout, QWidget* page, int importId, int exportId,
                              std::function<void()> onImport, std::function<void()> onExport);

}  // namespace korvane::provider_ui
