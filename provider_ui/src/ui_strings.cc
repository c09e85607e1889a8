#include "korvane/provider_ui/ui_strings.h"

namespace korvane::provider_ui {
namespace {

constexpr widgets::StringRow kRows[] = {
    {IDS_CALLNUMBER_CHARS,
     "Plausibility error. The Call number must contain just numbers, '*' and '#'.",
     "Plausibilitätsfehler. Die Rufnummer darf nur Zahlen, '*' und '#' enthalten."},
    {IDS_CALLNUMBER_NAME_EMPTY, "The field Call number cannot be empty.",
     "Die Felder Rufnummer und Name müssen ausgefüllt werden"},
    {IDS_CALLNUMBER_TOO_LONG, "The Call number can have no more than %d symbols.",
     "Die Rufnummer ist auf %d Stellen begrenzt"},
    {IDS_LINE_EXISTS, "A line with this ID already exists.",
     "Eine Leitung mit dieser ID ist schon vorhanden"},
    {IDS_COL_CALLNUMBER, "Call Number", "Rufnummer"},
    {IDS_COL_NAME, "Name", "Name"},
    {IDS_NAME_EMPTY, "The field Name cannot be empty", "Geben Sie einen Namen ein"},
    {IDS_CALLNUMBER_EMPTY, "The field Call Number cannot be empty", "Geben Sie eine Rufnummer ein"},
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
    {IDS_COL_IP_ADDRESS, "IP address", "IP-Adresse"},
    {IDS_COL_IP_PORT, "IP port", "IP-Port"},
    {IDS_NEUTRAL_LINE, "neutral line", "neutrale Line"},
    {IDS_PASSWORDS_DIFFER,
     "The passwords do not match. Please enter the new password in both text fields.",
     "Die Kennwörter stimmen nicht überein. Bitte geben Sie das neue Kennwort in beiden "
     "Textfelder ein."},
    {IDS_COL_NODE, "Node", "Node"},
};
static_assert(widgets::IdsAscend(kRows));

constexpr widgets::StringTable kTable{kRows};

}  // namespace

const widgets::StringTable& ProviderUiStrings() { return kTable; }

}  // namespace korvane::provider_ui
