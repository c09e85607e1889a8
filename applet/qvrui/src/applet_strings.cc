#include "korvane/applet/applet_strings.h"

namespace korvane::applet {
namespace {

using widgets::StringRow;

constexpr StringRow kRows[] = {
    {kStrSocketsFailed, "Error initialising Windows Sockets",
     "Fehler beim Initialisieren der Windows-Sockets."},
    {kStrName, "QVR Relay Service", "QVR Relay Service"},
    {kStrInfo, "User Interface for QVR Configuration", "QVR Konfigurations Benutzeroberfläche"},
    {kStrSheetCaption, "QVR - Configuration", "QVR - Konfiguration"},
    {kStrSaveValues, "Save values in the database?", "Werte in Datenbank sichern?"},
    {kStrLinkS0, "S0", "S0"},
    {kStrLinkTcpIp, "TCP/IP", "TCP/IP"},
    {kStrRestartService,
     "The changes will take effect after the QVR Service restarts. Do you wish to restart it "
     "now?",
     "Diese Änderungen werden erst übernommen, nachdem der QVR Dienst neu gestartet wird. Wollen "
     "Sie den Dienst jetzt neu starten?"},
    {kStrRestartFailed, "It was not possible to restart the service",
     "Der Dienst konnte nicht neu gestartet werden."},
    {kStrPlausibility, "Plausibility error.", "Plausibilitätsfehler"},
    {123, "COM 1", "COM 1"},
    {124, "COM 2", "COM 2"},
    {125, "COM 3", "COM 3"},
    {126, "COM 4", "COM 4"},
    {127, "COM 5", "COM 5"},
    {128, "COM 6", "COM 6"},
    {129, "COM 7", "COM 7"},
    {130, "COM 8", "COM 8"},
    {kStrSystemVostrim, "Palvex Vostrim", "Palvex Vostrim"},
    {kStrSystemKestrin, "Palvex Kestrin", "Palvex Kestrin"},
    {kStrSystemWexly, "Palvex Wexly", "Palvex Wexly"},
    {kStrSystemFenmora, "Fenmora", "Fenmora"},
    {kStrSystemBrodmel, "Palvex Brodmel (Multi node)", "Palvex Brodmel (Multi node)"},
    {kStrPasswordsDiffer,
     "The passwords do not match. Please enter the new password in both text fields.",
     "Die Kennwörter stimmen nicht überein. Bitte geben Sie das neue Kennwort in beiden "
     "Textfelder ein."},
    {kStrDatabaseNotRead,
     "The database could not be read. Please check if it exists and/or if another program "
     "opened it exclusively. The dialog will be closed.",
     "Die Datenbank konnte nicht gelesen werden. Prüfen Sie, ob die Datenbank vorhanden ist "
     "und/oder von anderen Programmen exklusiv geöffnet wurde. Dieser Dialog wird geschlossen."},
    {kStrDatabaseReadOnly,
     "Error writing in the database. Please check if it is write protected. The dialog will be "
     "closed.",
     "In die Datenbank kann nicht geschrieben werden. Prüfen Sie, ob die Datenbank "
     "schreibgeschützt ist. Dieser Dialog wird geschlossen."},
    {kStrSaveFailed, "Error writing in the database. Please check if it is write protected.",
     "In die Datenbank kann nicht geschrieben werden. Prüfen Sie, ob die Datenbank "
     "schreibgeschützt ist."},
};
static_assert(widgets::IdsAscend(kRows));

constexpr widgets::StringTable kTable{kRows};

}  // namespace

const widgets::StringTable& AppletStringTable() { return kTable; }

}  // namespace korvane::applet
