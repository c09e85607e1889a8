// How the root object fills a node from the configuration, per link type.
#pragma once

#include <cstdint>

#include "korvane/dispatcher/proto_service.h"
#include "korvane/dispatcher_config/node_info.h"
#include "korvane/dispatcher_config/qvr_config.h"

namespace korvane::dispatcher {

enum class LinkKind { kIsdn, kSerial, kTcp, kNone };

// 0 ISDN S0, 1 to 8 serial, 9 TCP/IP, anything else no link.
LinkKind LinkKindOf(std::int32_t lineUsage);

// The values a reload gives a running node at once: transmission interval, invoke
// time-out, number and name of the entry, heartbeat period and time-out, re-establish
// period and the trace flag.
void ApplyImmediateValues(IProtoService& node, const configdb::CQVRConfig& config,
                          const configdb::CNodeInfo& entry, bool traceFlag);

// Every value of a new node: the immediate ones, then what only a restart changes.
// ISDN S0 and serial nodes take entry 0 and the general trace switch, a TCP/IP node its
// own entry with that entry's trace switch and the node's address and IP port.
void FillNode(IProtoService& node, const configdb::CQVRConfig& config,
              const configdb::CNodeInfo& entry, LinkKind kind, CQVRProxy* dispatcher);

}  // namespace korvane::dispatcher
