/*
 * Decides whether a block of raw bytes can be read as an XELT_CFG_t record. The exact size is
 * checked first, which keeps every later field offset inside the block. The station and node
 * counts are bounded next, because they drive the loops over the record's arrays. Only then are
 * the texts searched for their terminating zeros, so that later string reads stay inside their
 * fields.
 */
#include "korvane/provider_config/snapshot_check.h"

#include <cstdint>
#include <cstring>

#include "korvane/provider_config_record/xelt_cfg.h"

namespace korvane::provider {
namespace {

// Reads in place: the bytes come from outside and need not be aligned for the record.
class RecordBytes {
 public:
  explicit RecordBytes(const void* data) : bytes_(static_cast<const unsigned char*>(data)) {}

  // Copying the bytes avoids a misaligned read, which a cast to a uint32_t pointer could cause.
  // The caller must keep offset + 4 within the block.
  std::uint32_t Dword(std::size_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, bytes_ + offset, sizeof value);
    return value;
  }
  // One zero anywhere in the field is enough; a text that fills its field to the last byte fails.
  bool Terminated(std::size_t offset, std::size_t size) const {
    return std::memchr(bytes_ + offset, 0, size) != nullptr;
  }

 private:
  const unsigned char* bytes_;
};

// Pairs of offset and size; a text field added to the record is checked only once it is listed
// here, or in kNodeTexts for a node.
constexpr std::size_t kSettingsTexts[][2] = {
    {offsetof(XELT_CFG_t, szUSBSaddr), sizeof XELT_CFG_t::szUSBSaddr},
    {offsetof(XELT_CFG_t, szPassWord), sizeof XELT_CFG_t::szPassWord},
    {offsetof(XELT_CFG_t, szTrunkLow), sizeof XELT_CFG_t::szTrunkLow},
    {offsetof(XELT_CFG_t, szTrunkHigh), sizeof XELT_CFG_t::szTrunkHigh},
    {offsetof(XELT_CFG_t, szMOH_RCA_Low), sizeof XELT_CFG_t::szMOH_RCA_Low},
    {offsetof(XELT_CFG_t, szMOH_RCA_High), sizeof XELT_CFG_t::szMOH_RCA_High},
    {offsetof(XELT_CFG_t, szCAPIDLL), sizeof XELT_CFG_t::szCAPIDLL},
    {offsetof(XELT_CFG_t, szAMHOSTpassword), sizeof XELT_CFG_t::szAMHOSTpassword},
    {offsetof(XELT_CFG_t, szCSTAUser), sizeof XELT_CFG_t::szCSTAUser},
};

constexpr std::size_t kNodeTexts[][2] = {
    {offsetof(XELT_NODE_t, szBoxName), sizeof XELT_NODE_t::szBoxName},
    {offsetof(XELT_NODE_t, szCountryCode), sizeof XELT_NODE_t::szCountryCode},
    {offsetof(XELT_NODE_t, szLocalAreaCode), sizeof XELT_NODE_t::szLocalAreaCode},
    {offsetof(XELT_NODE_t, szPBXNumber), sizeof XELT_NODE_t::szPBXNumber},
    {offsetof(XELT_NODE_t, szCurrencyType), sizeof XELT_NODE_t::szCurrencyType},
};

// Just the first count entries are checked, so unused slots may hold anything. Entry i starts i
// field sizes after the start of its array; the IDs and names are separate arrays.
bool StationsTerminated(const RecordBytes& record, std::uint32_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!record.Terminated(offsetof(XELT_CFG_t, szStationID) + i * kStationIdSize,
                           kStationIdSize) ||
        !record.Terminated(offsetof(XELT_CFG_t, szStationName) + i * kStationNameSize,
                           kStationNameSize)) {
      return false;
    }
  }
  return true;
}

bool NodesTerminated(const RecordBytes& record, std::uint32_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The offsets in kNodeTexts count from the start of a node, so the node's own place in the
    // record is added to each.
    const std::size_t node = offsetof(XELT_CFG_t, node_id) + i * sizeof(XELT_NODE_t);
    for (const auto& [offset, size] : kNodeTexts) {
      if (!record.Terminated(node + offset, size)) return false;
    }
  }
  return true;
}

}  // namespace

bool IsSnapshotWellFormed(const void* data, std::size_t size) {
  if (data == nullptr || size != kXeltCfgSize) return false;
  const RecordBytes record(data);
  const std::uint32_t stations = record.Dword(offsetof(XELT_CFG_t, dwNumStations));
  const std::uint32_t nodes = record.Dword(offsetof(XELT_CFG_t, dwNumNodes));
  // A count equal to its maximum is allowed, and zero simply skips that loop.
  if (stations > kMaxStations || nodes > kMaxNodes) return false;
  for (const auto& [offset, fieldSize] : kSettingsTexts) {
    if (!record.Terminated(offset, fieldSize)) return false;
  }
  return StationsTerminated(record, stations) && NodesTerminated(record, nodes);
}

}  // namespace korvane::provider
