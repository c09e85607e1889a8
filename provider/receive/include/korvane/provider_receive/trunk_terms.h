// What a device number is to the system, over the switch lookups: a trunk leaving the system
// (external trunk), a trunk between two of its nodes (node trunk), or any number a node of
// the system holds (system number). Only node types 3 and 5 know any of them; for the others
// and for an empty text every answer is false.
//
// Thread rules: under the provider lock.
#pragma once

#include <string_view>

namespace korvane::provider {

// A trunk of the external transport.
bool IsExternalTrunk(std::string_view number);
// A trunk of the transport between the system's nodes.
bool IsNodeTrunk(std::string_view number);
// A trunk of any transport.
bool IsAnyTrunk(std::string_view number);
// A station, ACD group, trunk or group of a node of the system.
bool IsSystemNumber(std::string_view number);
// A group of a node of the system.
bool IsSystemGroup(std::string_view number);
// A station of a node of the system.
bool IsSystemStation(std::string_view number);

}  // namespace korvane::provider
