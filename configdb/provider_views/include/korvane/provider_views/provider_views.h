// Every view of the provider over the configuration database.
#pragma once

#include "korvane/provider_views/acd_group_views.h"
#include "korvane/provider_views/extension_views.h"
#include "korvane/provider_views/group_members_view.h"
#include "korvane/provider_views/group_views.h"
#include "korvane/provider_views/ini_table_recordset.h"
#include "korvane/provider_views/join_recordset.h"
#include "korvane/provider_views/trunk_views.h"
