/*
 * Holds the applet's texts in English and German as one constant table and hands it out through a
 * single accessor. Callers name a text by its number; the language is chosen when a text is
 * loaded, as CPlLoadString does with the current interface language, so nothing here depends on
 * it. Rows, check and table are all constant expressions: a row out of order stops the build, and
 * there is no start-up step that has to run before the first text is asked for.
 */
#include "korvane/applet/applet_strings.h"

namespace korvane::applet {
namespace {

using widgets::StringRow;

// Each row is the number, the English text and the German text. A new row goes where its number
// belongs, not at the end. Long texts are adjacent literals which the compiler joins without
// adding anything, so the space before a closing quote is part of the sentence: "restart it " and
// "now?" need it. %1 and %2 are places the caller fills, and both languages must carry the same
// ones, as the "from 0 to %2" row does. Limits written out as digits, such as 12 symbols, 16
// characters or 255, do not follow the checks in the dialogs and must be changed along with them.
constexpr StringRow kRows[] = {
    {kStrSocketsFailed, "Error initialising Windows Sockets",
     "Fehler beim Initialisieren der Windows-Sockets."},
    {kStrName, "QVR Relay Service", "QVR Relay Service"},
    {kStrInfo, "User Interface for QVR Configuration", "QVR Konfigurations Benutzeroberfläche"},
    {kStrSheetCaption, "QVR - Configuration", "QVR - Konfiguration"},
    {kStrColumnName, "Name", "Name"},
    {kStrColumnNodeId, "V-Node ID", "V-Node ID"},
    {kStrColumnNodeAddress, "Node IP address", "Node IP-Adresse"},
    {kStrColumnNodePort, "Node port", "Node Port"},
    {kStrColumnQvrPort, "QVR IP port", "QVR IP-Port"},
    {kStrSaveValues, "Save values in the database?", "Werte in Datenbank sichern?"},
    {kStrNodeIdInUse, "A node with this ID already exists",
     "Ein Node mit dieser ID ist schon vorhanden"},
    {kStrIdNotANumber, "The ID must be a positive integer",
     "Die ID muss eine positive ganze Zahl sein."},
    {kStrPortNotANumber, "'Port' must be a positive integer",
     "'Port' muss eine positive ganze Zahl sein."},
    {kStrPortMissing, "Please enter a port number", "Bitte geben Sie einen Port ein."},
    {kStrIdMissing, "Please enter an ID", "Bitte geben Sie eine ID ein."},
    {kStrLinkS0, "S0", "S0"},
    {kStrLinkTcpIp, "TCP/IP", "TCP/IP"},
    {kStrColumnClientAddress, "TAPI Kedmar IP addresses", "TAPI Kedmar IP-Adressen"},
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
    {kStrCallNumberCharacters,
     "Plausibility error. The Call number must contain just numbers, '*' and '#'.",
     "Plausibilitätsfehler. Die Rufnummer darf nur Zahlen, '*' und '#' enthalten."},
    {kStrCallNumberLength, "The Call number can have no more than 12 symbols.",
     "Die Rufnummer ist auf 12 Stellen begrenzt"},
    {kStrSystemKestrin, "Palvex Kestrin", "Palvex Kestrin"},
    {kStrSystemWexly, "Palvex Wexly", "Palvex Wexly"},
    {kStrSystemFenmora, "Fenmora", "Fenmora"},
    {kStrFileWriteFailed, "Error writing the file", "Fehler beim Schreiben der Datei"},
    {kStrFileReadFailed, "Error reading the file", "Fehler beim Lesen der Datei"},
    {kStrSystemBrodmel, "Palvex Brodmel (Multi node)", "Palvex Brodmel (Multi node)"},
    {kStrPortInUse, "Conflict: Please enter a free port.",
     "Konflikt: bitte geben Sie ein freier Port"},
    {kStrPasswordsDiffer,
     "The passwords do not match. Please enter the new password in both text fields.",
     "Die Kennwörter stimmen nicht überein. Bitte geben Sie das neue Kennwort in beiden "
     "Textfelder ein."},
    {kStrColumnCallNumber, "Call number", "Rufnummer"},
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
    {kStrColumnTrace, "Trace", "Trace"},
    {kStrPortReserved, "This port is reservet for S0 or V24 operation mode.",
     "Port für S0 oder V24 Betrieb reserviert."},
    {kStrNodeIdRange, "Please enter a Node ID between 0 and 255.",
     "Bitte geben Sie eine Node ID zwischen 0 und 255 ein."},
    {kStrNodeNameLength, "The node name can be only 16 characters long.",
     "Der Node Name darf maximal 16 Zeichen lang sein."},
    {kStrReloadNotDelivered,
     "The dispatcher could not be told of the changes. They take effect when it starts next.",
     "Der Dispatcher konnte über die Änderungen nicht benachrichtigt werden. Sie werden bei "
     "seinem nächsten Start wirksam."},
    {kStrPortRange, "'%1' must lie between 1 and 65535.", "'%1' muss zwischen 1 und 65535 liegen."},
    {kStrNumberRange, "'%1' must be a whole number from 0 to %2.",
     "'%1' muss eine ganze Zahl von 0 bis %2 sein."},
    {kStrNodeNameMissing, "Please enter a node name.", "Bitte geben Sie einen Node Namen ein."},
};
// Checked while compiling, so a row put in the wrong place fails the build here instead of showing
// up as a wrong or absent text at run time. It has to stay below the rows and cover the whole
// array.
static_assert(widgets::IdsAscend(kRows));

// Built from the array above, so a row added there is in the table without a count or a second
// list to keep in step.
constexpr widgets::StringTable kTable{kRows};

}  // namespace

// The reference is to a constant with static lifetime: callers may keep it, and it can be used
// before the application object exists.
const widgets::StringTable& AppletStringTable() { return kTable; }

}  // namespace korvane::applet
