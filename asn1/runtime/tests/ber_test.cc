#include <gtest/gtest.h>
#include "korvane/asn1/runtime.h"
TEST(Placeholder, Builds) {}
