/*
 * Holds the longer texts of the provider's dialogs, each in English and German under one number,
 * and hands them out in three ways. LoadUiString fetches one text in the current UI language,
 * ProviderUiStrings gives the table itself, and InstallProviderUiStrings registers that table with
 * the widgets library. All three use the same constant table, which is built at compile time and
 * never changes, so they share no state that would need a lock. LoadUiString reads the table
 * directly and does not depend on the registration.
 */
#include "korvane/provider_ui/ui_strings.h"

#include "korvane/widgets/language.h"

namespace korvane::provider_ui {
namespace {

using widgets::StringRow;

// Each row is the id, the English text and the German text; where a text is the same in both
// languages it is still given twice. Some texts are patterns: IDS_CALLNUMBER_TOO_LONG has one %d
// and row 150 has eight %08x in each language. Both languages must keep the same placeholders in
// the same order, since whoever fills them in passes one list of values whatever the language is.
// The long feature lists are single strings: adjacent literals are joined by the compiler, so a
// comma slipped in between two of them would start a new column.
constexpr StringRow kRows[] = {
    {108, "S0", "S0"},
    {109, "COM1", "COM1"},
    {110, "COM2", "COM2"},
    {111, "COM3", "COM3"},
    {112, "COM4", "COM4"},
    {113, "COM5", "COM5"},
    {114, "COM6", "COM6"},
    {115, "COM7", "COM7"},
    {116, "COM8", "COM8"},
    {117, "TCP/IP", "TCP/IP"},
    {127, "Plausibility error. The Call number must contain just numbers, '*' and '#'.",
     "Plausibilitätsfehler. Die Rufnummer darf nur Zahlen, '*' und '#' enthalten."},
    {IDS_CALLNUMBER_NAME_EMPTY, "The field Call number cannot be empty.",
     "Die Felder Rufnummer und Name müssen ausgefüllt werden"},
    {IDS_CALLNUMBER_TOO_LONG, "The Call number can have no more than %d symbols.",
     "Die Rufnummer ist auf %d Stellen begrenzt"},
    {IDS_PLAUSIBILITY, "Plausibility error.", "Plausibilitätsfehler."},
    {IDS_LINE_EXISTS, "A line with this ID already exists.",
     "Eine Leitung mit dieser ID ist schon vorhanden"},
    {IDS_SHEET_VOSTRIM, "Palvex Vostrim", "Palvex Vostrim"},
    {IDS_COL_CALLNUMBER, "Call Number", "Rufnummer"},
    {IDS_COL_NAME, "Name", "Name"},
    {139, "Palvex Pimsel", "Palvex Pimsel"},
    {142, "The field Name cannot be empty", "Geben Sie einen Namen ein"},
    {145, "Save values in the database?", "Werte in Datenbank sichern?"},
    {147, "The field Call Number cannot be empty", "Geben Sie eine Rufnummer ein"},
    {148,
     "The following features are supported on principle:\n"
     "- outgoing connection setup\n"
     "- incoming call acceptance\n"
     "- dropping of calls\n"
     "- display of call state\n"
     "- display of caller ID\n"
     "- logging of calls\n"
     "- call pickup (group)\n"
     "- consultation hold\n"
     "- toggling between calls\n"
     "- call transfer\n"
     "- conference\n"
     "- speed extend\n"
     "- call redirect\n"
     "- call hold\n"
     "- tone dialing (DTMF signalling) during calls\n"
     "- charging information\n"
     "- write to display\n"
     "- hookswitch status get / set\n"
     "- volume setting for handset, speaker and headset\n"
     "- set lamp mode\n",
     "Folgende Leistungsmerkmale werden grundsätzlich unterstützt:\n"
     "- Gehender Verbindungsaufbau\n"
     "- Kommende Gesprächsannahme\n"
     "- Gespräche beenden\n"
     "- Anzeige des Gesprächszustandes\n"
     "- Anzeige der Rufnummer\n"
     "- Protokollierung von Gesprächen\n"
     "- Anrufübernahme (Gruppe)\n"
     "- Rückfrage\n"
     "- Makeln zwischen Gesprächen\n"
     "- Übergabe von Gesprächen\n"
     "- Konferenz\n"
     "- Schnellvermitteln von Gesprächen\n"
     "- Redirigieren von Gesprächen\n"
     "- Halten von Gesprächen\n"
     "- Tonwahl (DTMF, MFV) im Gespräch\n"
     "- Gebühreninformationen\n"
     "- Display beschreiben\n"
     "- Gabelumschalter-Status abfragen / setzen\n"
     "- Einstellen der Laustärken für Handapparat, Lautsprecher und Kopfhörer\n"
     "- Lampen-Modus setzen\n"},
    {149,
     "Call Center support:\n"
     "- message waiting indicator query / set / reset\n"
     "- call forwarding, do not disturb query / set / reset\n"
     "- additional information on forwarded / redirected / transferred calls\n"
     "- control for music on hold (MOH) and recorded announcements (RCA)\n"
     "- trunk monitoring\n"
     "- UCD monitoring\n"
     "- call state timer\n"
     "- domain wide unique call ID\n"
     "- domain wide call data exchange between TAPI applications\n",
     "Call-Center Unterstützung:\n"
     "- Briefkasten-Indikator (Message Waiting) abfragen / setzen / löschen\n"
     "- Anruf-Umleitung und -Schutz abfragen / setzen / löschen\n"
     "- Zusatz-Informationen bei umgeleiteten / redirigierten / vermittelten Gesprächen\n"
     "- Einspielung von Warte-Musik (MOH) und Ansagen (RCA)\n"
     "- Amtsleitungsüberwachung\n"
     "- UCD-Überwachung\n"
     "- Zeiterfassung bezogen auf Gesprächszustand\n"
     "- Domänen-weit eindeutige Gesprächsidentifizierung\n"
     "- Domänen-weiter gesprächsbezogener Daten-Austausch zwischen TAPI-Applikationen\n"},
    {150,
     "TAPI Extended Services\n"
     "- support for ACD proxy request handler\n"
     "- heartbeat / loopback\n"
     "(not all features are available for all systems)\n"
     "(features also have to be supported by the TAPI applications to use them properly)\n"
     "\n"
     "\n"
     "About TAPI Extended Services:\n"
     "Extension Versions: 0x%08x, 0x%08x, 0x%08x, 0x%08x\n"
     "Extension IDs 0,1,2,3: 0x%08x, 0x%08x, 0x%08x, 0x%08x",
     "TAPI Extended Services:\n"
     "- Unterstützung für ACD-Proxy-Request-Handler\n"
     "- Heartbeat / Loopback\n"
     "(nicht jedes Leistungsmerkmal ist für jedes System verfügbar)\n"
     "(Leistungsmerkmale müssen auch von den benutzten TAPI-Applikationen\n"
     " unterstützt werden, um sie nutzen zu können)\n"
     "\n"
     "Info über TAPI Extended Services:\n"
     "Extension Versions: 0x%08x, 0x%08x, 0x%08x, 0x%08x\n"
     "Extension IDs 0,1,2,3: 0x%08x, 0x%08x, 0x%08x, 0x%08x"},
    {IDS_RCA_BOTH_OR_NONE, "Please assign values to both RCA-Ports or to none of them.",
     "Bitte geben Sie Werte entweder für beide Ansage Ports oder für keine ein."},
    {IDS_RCA_ORDER, "'RCA Port start' must be smaller than 'RCA Port end'.",
     "'Ansage-Port Start' muss kleiner als 'Ansage-Port Ende' sein."},
    {IDS_COL_ACD, "ACD", "ACD"},
    {IDS_NODE_EXISTS, "A node with this ID already exists.",
     "Ein Node mit dieser ID ist schon vorhanden"},
    {IDS_NODE_ID_NOT_NUMBER, "The ID must be a positive number.",
     "Die ID muss eine positive ganze Zahl sein."},
    {IDS_PORT_NOT_NUMBER, "'Port' must be a positive number.",
     "'Port' muss eine positive ganze Zahl sein."},
    // No English text of their own: the applet's wording of the same prompts.
    {IDS_PORT_EMPTY, "Please enter a port number", "Bitte geben Sie einen Port ein."},
    {IDS_NODE_ID_EMPTY, "Please enter an ID", "Bitte geben Sie eine ID ein."},
    {IDS_COL_VNODE_IDS, "V-Node IDs", "V-Node ID"},
    {IDS_COL_QVR_ADDRESS, "QVR IP address", "QVR IP-Adresse"},
    {IDS_COL_QVR_PORT, "QVR IP port", "QVR IP-Port"},
    {IDS_SHEET_TOLVAR, "Tolvar", "Tolvar"},
    {IDS_ACD_START_QUESTION,
     "This command starts the QadrelService, if it has not been started. Do you want to "
     "continue?",
     "Dieser Befehl startet den QadrelService Dienst, falls er noch nicht gestartet wurde. "
     "Wollen Sie fortfahren?"},
    {168, "Palvex TAPI Quarn V2.0", "Palvex TAPI Quarn V2.0"},
    {IDS_COL_IP_ADDRESS, "IP address", "IP-Adresse"},
    {IDS_COL_IP_PORT, "IP port", "IP-Port"},
    {IDS_NEUTRAL_LINE, "neutral line", "neutrale Line"},
    {IDS_PASSWORDS_DIFFER,
     "The passwords do not match. Please enter the new password in both text fields.",
     "Die Kennwörter stimmen nicht überein. Bitte geben Sie das neue Kennwort in beiden "
     "Textfelder ein."},
    {IDS_ACD_NOT_ACTIVE, "QadrelService not active", "QadrelService nicht aktiv"},
    {IDS_DATABASE_READ_FAILED,
     "The database could not be read. Please check if it exists and/or if another program "
     "opened it exclusively. The dialog will be closed.",
     "Die Datenbank konnte nicht gelesen werden. Prüfen Sie, ob die Datenbank vorhanden ist "
     "und/oder von anderen Programmen exklusiv geöffnet wurde. Dieser Dialog wird geschlossen."},
    {IDS_DATABASE_WRITE_FAILED,
     "Error writing in the database. Please check if it is write protected. The dialog will be "
     "closed.",
     "In die Datenbank kann nicht geschrieben werden. Prüfen Sie, ob die Datenbank "
     "schreibgeschützt ist. Dieser Dialog wird geschlossen."},
    {IDS_INITIALISING, "Initialising. Please wait...", "Initialisierung: Bitte warten Sie..."},
    {186, "QVR", "QVR"},
    {187,
     "It was not possible to read from the registry. Please check if you have the necessary "
     "rights. This dialog will be closed.",
     "Die Registry konnte nicht gelesen werden. Prüfen Sie, ob die erforderliche Rechte "
     "vorhanden sind. Dieser Dialog wird geschlossen."},
    {188,
     "It was not possible to write to the registry. Please check if you have the necessary "
     "rights.\nThis dialog will be closed without saving the changes.",
     "In die Registry kann nicht geschrieben werden. Prüfen Sie, ob die erforderliche Rechte "
     "vorhanden sind.\nDieser Dialog wird ohne Übernahme der Daten beendet."},
    {189, "The computer has to be reset for the changes to take effect.",
     "Die Änderungen werden erst nach dem Neustart des Computers wirksam."},
    {IDS_COL_NODE, "Node", "Node"},
    {IDS_SHEET_BRODMEL, "Palvex Brodmel (Multi node)", "Palvex Brodmel (Multi node)"},
    {IDS_SAVE_FAILED, "Write error. It was not possible to save all the data.",
     "Fehler beim Speichern. Nicht alle Daten konnten gespeichert werden."},
    {IDS_SHEET_KESTRIN, "Palvex Kestrin", "Palvex Kestrin"},
    {IDS_SHEET_FENMORA, "Fenmora", "Fenmora"},
    {197, "Palvex Kestrin", "Palvex Kestrin"},
    {198, "Palvex Vostrim", "Palvex Vostrim"},
    {199, "Palvex Wexly", "Palvex Wexly"},
    {IDS_SHEET_WEXLY, "Palvex Wexly", "Palvex Wexly"},
    {201, "Fenmora", "Fenmora"},
};
// Checks the order of the ids at compile time, so a misplaced row stops the build instead of
// showing up as a wrong text. Rows with plain numbers and rows with IDS_ constants are mixed, so
// giving a constant a new value can mean moving its row too. For example, a new row 143 belongs
// between 142 and 145.
static_assert(widgets::IdsAscend(kRows));

// Being a namespace-scope constant, the table exists for the whole run of the program. The
// functions below rely on this when they give out its address or a reference to it.
constexpr widgets::StringTable kTable{kRows};

}  // namespace

// Gives a reference to the one table, not a copy, and it may be kept for as long as the program
// runs. It suits a caller that wants to name the language itself, in the way GetMessageText does
// with its own table, where LoadUiString would settle the language for it.
const widgets::StringTable& ProviderUiStrings() { return kTable; }

// Passes the address of the constant table, which stays valid until the program ends, so nothing
// has to be released or withdrawn on this side. A second call hands over the same pointer again.
// Code that looks texts up through the widgets library's module table needs this call first;
// LoadUiString does not.
void InstallProviderUiStrings() { widgets::SetModuleStringTable(&kTable); }

// The language is asked for at each call, so a change of language shows in the next text loaded,
// while a QString fetched earlier keeps its old wording and has to be loaded again. No values are
// passed in, so a text with %d or %08x comes back as a pattern for the caller to fill. This path
// uses CurrentUiLanguage(), whereas GetMessageText goes by the system's language ID; a dialog that
// mixes both tables takes its language from two places.
QString LoadUiString(unsigned id) { return kTable.Load(id, widgets::CurrentUiLanguage()); }

}  // namespace korvane::provider_ui
