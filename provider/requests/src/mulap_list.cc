/*
 * Keeps a fixed-size list of extension texts for each call slot of a line. ListOf finds the list
 * in the shared line table, and ExtPart reduces the caller's number to its EXT part, the form in
 * which entries are stored and compared. Entries do not move: a removal clears its place and a
 * later add takes the first empty one, so an index stays good until its entry is removed.
 */
#include "korvane/provider_requests/mulap_list.h"

#include <array>
#include <string_view>

#include "korvane/provider/core_state.h"
#include "korvane/provider/debug_output.h"
#include "korvane/provider/device_tables.h"
#include "korvane/provider/line_structure.h"
#include "korvane/provider/safe_format.h"
#include "korvane/provider_requests/sfr_format.h"

namespace korvane::provider {
namespace {

MulapList* ListOf(DWORD iLine, DWORD iCall) {
  // Both indexes are checked before the tables are read. Callers take the null result as a list
  // with nothing in it.
  if (iLine >= kMaxStations || iCall >= MAX_CALLS) return nullptr;
  LINE_STRUCTURE* line = Core().LineTable[iLine].get();
  return line != nullptr ? &line->aszMULAPconnectionList[iCall] : nullptr;
}

// The number's EXT part, or an empty text when it has none that fits an entry.
struct ExtPart {
  std::array<char, kMulapEntrySize> chars{};
  // The buffer starts zeroed, so View is empty if the formatter writes nothing.
  explicit ExtPart(const char* number) {
    C3_strcpy_SFR_format_EXT({chars.data(), chars.size()}, number);
  }
  std::string_view View() const { return chars.data(); }
};

std::size_t IndexOf(const MulapList& list, std::string_view ext) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Empty entries are skipped and do not end the search, since a removal can leave a gap before
    // a used entry.
    if (!list[i].empty() && list[i].View() == ext) return i;
  }
  return kNoMulapEntry;
}

}  // namespace

void C3_dump_aszMULAPconnectionList(DWORD iLine, DWORD iCall) {
  const MulapList* list = ListOf(iLine, iCall);
  if (list == nullptr || !DebugOutputOn()) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::array<char, kFormatBufferSize> text{};
    // The text counts entries from 1, while the functions return indexes from 0.
    wsprintf_PS(text,
                "Xelt_3rd: INFO, C3_dump_aszMULAPconnectionList, SFR format EXT entry # %i of "
                "%i: \"%s\"\n",
                static_cast<int>(i + 1), static_cast<int>(kMulapEntries), (*list)[i].c_str());
    TspOutputDebugString(text.data());
  }
}

bool C3_is_aszMULAPconnectionList_empty(DWORD iLine, DWORD iCall) {
  const MulapList* list = ListOf(iLine, iCall);
  // A missing list counts as empty, so true does not prove that the line exists.
  if (list == nullptr) return true;
  for (const auto& entry : *list) {
    if (!entry.empty()) return false;
  }
  return true;
}

bool C3_is_SFR_format_EXT_in_aszMULAPconnectionList(DWORD iLine, DWORD iCall, const char* number) {
  const MulapList* list = ListOf(iLine, iCall);
  const ExtPart ext(number);
  if (list == nullptr || ext.View().empty()) return false;
  return IndexOf(*list, ext.View()) != kNoMulapEntry;
}

std::size_t C3_add_SFR_format_EXT_to_aszMULAPconnectionList(DWORD iLine, DWORD iCall,
                                                            const char* number) {
  MulapList* list = ListOf(iLine, iCall);
  const ExtPart ext(number);
  if (list == nullptr || ext.View().empty()) return kNoMulapEntry;
  // A number already listed is not added again; its present index is returned. With "12" in entry
  // 0 and entry 1 empty, adding "34" gives 1 and adding "12" gives 0.
  std::size_t index = IndexOf(*list, ext.View());
  if (index == kNoMulapEntry) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].empty()) {
        (*list)[i].Assign(ext.View());
        index = i;
        break;
      }
    }
  }
  C3_dump_aszMULAPconnectionList(iLine, iCall);
  // This is still kNoMulapEntry when the number was new and no entry was empty.
  return index;
}

std::size_t C3_remove_SFR_format_EXT_to_aszMULAPconnectionList(DWORD iLine, DWORD iCall,
                                                               const char* number) {
  MulapList* list = ListOf(iLine, iCall);
  const ExtPart ext(number);
  if (list == nullptr || ext.View().empty()) return kNoMulapEntry;
  const std::size_t index = IndexOf(*list, ext.View());
  // The index returned afterwards tells where the number was; that entry is now free for the next
  // add.
  if (index != kNoMulapEntry) (*list)[index].Clear();
  C3_dump_aszMULAPconnectionList(iLine, iCall);
  return index;
}

}  // namespace korvane::provider
