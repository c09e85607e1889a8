// The CSTA common types: every generated class that services, events and errors are made of
// (device and connection identifiers, status reporting, media, charging and physical-device
// values, call characteristics and linkage, call-detail records, the common arguments with
// their private data, and the service and event bit strings).
//
// Thread rules: the values are plain objects, used by one thread at a time.
#pragma once

#include "korvane/gen/csta_call_detail_record.h"
#include "korvane/gen/csta_call_linkage.h"
#include "korvane/gen/csta_charging_and_physical_device.h"
#include "korvane/gen/csta_common_types.h"
#include "korvane/gen/csta_connection_identifiers.h"
#include "korvane/gen/csta_device_classes.h"
#include "korvane/gen/csta_device_identifiers.h"
#include "korvane/gen/csta_extension_types.h"
#include "korvane/gen/csta_media_services.h"
#include "korvane/gen/csta_service_event_bits.h"
#include "korvane/gen/csta_status_reporting.h"
