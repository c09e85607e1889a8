// One announcement of a PBX node as the configuration store holds it, 96 bytes: the node,
// the announcement's call number and its type, object and index. The device-specific
// extensions offer the announcements of a station's node as call treatments.
//
// Layout: 0 nVNodeID, 4 szCallNumber[80] (NUL-terminated, at most 12 characters of the
// source), 84 iType, 88 iObject, 92 iIndex; 96 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane::provider {

struct ANNOUNCEMENT_RECORD {
  std::int32_t nVNodeID;
  char szCallNumber[80];
  std::int32_t iType;
  std::int32_t iObject;
  std::int32_t iIndex;
};

inline constexpr std::size_t kAnnouncementRecordSize = 96;

static_assert(sizeof(ANNOUNCEMENT_RECORD) == kAnnouncementRecordSize);
static_assert(offsetof(ANNOUNCEMENT_RECORD, szCallNumber) == 4);
static_assert(offsetof(ANNOUNCEMENT_RECORD, iType) == 84);
static_assert(offsetof(ANNOUNCEMENT_RECORD, iObject) == 88);
static_assert(offsetof(ANNOUNCEMENT_RECORD, iIndex) == 92);

}  // namespace korvane::provider
