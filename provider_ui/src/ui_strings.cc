/*
 * Holds the English and German texts of the provider's user interface by string id and hands them
 * out as one constant table.
 */
#include "korvane/provider_ui/ui_strings.h"

namespace korvane::provider_ui {
namespace {

constexpr widgets::StringRow kRows[] = {
    {IDS_CALLNUMBER_CHARS,
     "Plausibility error. The Call number must contain just numbers, '*' and '#'.",
     "Plausibilitätsfehler. Die Rufnummer darf nur Zahlen, '*' und '#' enthalten."},
    {IDS_CALLNUMBER_NAME_EMPTY, "The field Call number cannot be empty.",
     "Die Felder Rufnummer und Name müssen ausgefüllt werden"},
    {IDS_COL_CALLNUMBER, "Call Number", "Rufnummer"},
    {IDS_COL_NAME, "Name", "Name"},
    {IDS_COL_VNODE_IDS, "V-Node IDs", "V-Node ID"},
    {IDS_COL_QVR_ADDRESS, "QVR IP address", "QVR IP-Adresse"},
    {IDS_COL_QVR_PORT, "QVR IP port", "QVR IP-Port"},
    {IDS_PASSWORDS_DIFFER,
     "The passwords do not match. Please enter the new password in both text fields.",
     "Die Kennwörter stimmen nicht überein. Bitte geben Sie das neue Kennwort in beiden "
     "Textfelder ein."},
    {IDS_COL_NODE, "Node", "Node"},
};
// The build fails unless the ids ascend, so a new row goes where its id belongs, not simply at the
// end.
static_assert(widgets::IdsAscend(kRows));

constexpr widgets::StringTable kTable{kRows};

}  // namespace

// The table is a constant with static lifetime, so the reference stays valid for the whole run.
const widgets::StringTable& ProviderUiStrings() { return kTable; }

}  // namespace korvane::provider_ui
