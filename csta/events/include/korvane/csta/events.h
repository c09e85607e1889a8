// The CSTA event report types: the argument of operation 21 (CSTAEventReportArgument) with
// EventSpecificInfo and the eight family choices, and every event type they carry.
//
// The choiceId values of EventSpecificInfo and of the family choices are an interface: the
// dispatcher's monitor filters and the provider's event handlers select by them.
//
// Thread rules: the values are plain objects, used by one thread at a time.
#pragma once

#include "korvane/csta/common.h"
#include "korvane/gen/csta_agent_state_events.h"
#include "korvane/gen/csta_call_associated_events.h"
#include "korvane/gen/csta_call_delivery_events.h"
#include "korvane/gen/csta_call_origination_events.h"
#include "korvane/gen/csta_clearing_events.h"
#include "korvane/gen/csta_digits_network_events.h"
#include "korvane/gen/csta_diversion_events.h"
#include "korvane/gen/csta_event_report.h"
#include "korvane/gen/csta_hold_transfer_events.h"
#include "korvane/gen/csta_logical_device_events.h"
#include "korvane/gen/csta_maintenance_vendor_events.h"
#include "korvane/gen/csta_media_attachment_events.h"
#include "korvane/gen/csta_physical_device_events.h"
#include "korvane/gen/csta_voice_unit_events.h"
