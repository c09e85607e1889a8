// Everything of the configuration database layer.
#pragma once

#include "korvane/configdb/database.h"
#include "korvane/configdb/database_location.h"
#include "korvane/configdb/db_exception.h"
#include "korvane/configdb/filtering_recordset.h"
#include "korvane/configdb/node_tables.h"
#include "korvane/configdb/object_tables.h"
#include "korvane/configdb/recordset.h"
#include "korvane/configdb/schema.h"
#include "korvane/configdb/statement.h"
#include "korvane/configdb/trace.h"
#include "korvane/configdb/transaction.h"
#include "korvane/configdb/tsp1l_join_recordset.h"
