// The CSTA monitoring and status service types: the argument and result classes of
// monitoring and snapshots, escape and private-data version selection, system status,
// call-detail records, voice units, data collection, data paths and I/O registration.
//
// Thread rules: the values are plain objects, used by one thread at a time.
#pragma once

#include "korvane/csta/common.h"
#include "korvane/gen/csta_cdr_services.h"
#include "korvane/gen/csta_data_collection.h"
#include "korvane/gen/csta_data_path.h"
#include "korvane/gen/csta_data_transfer.h"
#include "korvane/gen/csta_escape.h"
#include "korvane/gen/csta_monitoring.h"
#include "korvane/gen/csta_system_status.h"
#include "korvane/gen/csta_voice_unit_messages.h"
#include "korvane/gen/csta_voice_unit_playback.h"
