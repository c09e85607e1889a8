#include "monitoring_test_util.h"
