// What the TUISPI entry points share: their prologue, the "no data" message, the guard that
// keeps every exception inside the library, and the steps that talk to the TAPI client
// library. The entry points themselves are the C exports of <korvane/tapi/tspi.h>.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "korvane/provider_ui/settings.h"
#include "korvane/provider_ui/tapi32_library.h"
#include "korvane/tapi/tspi.h"

namespace korvane::provider_ui {

// The UI library's own file name, as the provider's TSPI_providerUIIdentify gives it.
inline constexpr std::string_view kUiLibraryFileName = "libkorvane-xelt3rd-ui.so";
// The provider's file name in TAPI's provider list.
inline constexpr std::string_view kProviderFileName = "Xelt_3rd.tsp";
// The highest station index a dialog opens for.
inline constexpr int kMaxStationIndex = 5000;

// Marks the process as running the configuration UI, makes sure of the Qt application and
// records the callback and the object identifier in the bound store for its notification.
CSettings& EnterEntryPoint(tapi::TUISPIDLLCALLBACK callback, tapi::DWORD_PTR objectId);

// Text 16 captioned text 18, system-modal, on the owner.
void msgErrorNoOP(QWidget* owner);

// "Xelt_3rd_UI: <text>" to the debugger output.
void UiTrace(const std::string& text);

// Runs the body; an exception becomes `failure` and a trace line.
tapi::LONG Guarded(const char* entryPoint, tapi::LONG failure,
                   const std::function<tapi::LONG()>& body);

// The duplicate check of an install: 0 when no installed provider has that file name,
// LINEERR_NOMULTIPLEINSTANCE when one has, else the failure (LINEERR_OPERATIONFAILED
// without the client library or its lineGetProviderList, LINEERR_NOMEM, a TAPI code).
tapi::LONG ProviderInstall(std::string_view providerFile);

// The registry-mode dialog or the property sheet for the station, whichever the mode asks.
void OpenDialogForStation(CSettings& settings, QWidget* owner, int stationIndex,
                          int preselectedStation);

}  // namespace korvane::provider_ui
