/*
 * Keeps the texts in a table built at compile time; a new row must keep the ids ascending (101
 * before 103), or the static_assert stops the build.
 */
#include "tarnop_strings.h"

namespace korvane::tarnop {
namespace {

constexpr widgets::StringRow kRows[] = {
    {IDS_ABOUTBOX, "Inf&o über Tarnop...", "Inf&o über Tarnop..."},
    {IDS_SOCKETS_FAILED, "Fehler beim Initialisieren der Windows-Sockets.",
     "Fehler beim Initialisieren der Windows-Sockets."},
};
static_assert(widgets::IdsAscend(kRows));

constexpr widgets::StringTable kTable{kRows};

}  // namespace

const widgets::StringTable& TarnopStrings() { return kTable; }

}  // namespace korvane::tarnop
