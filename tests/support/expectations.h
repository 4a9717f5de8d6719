// Expectations the tests share beyond gtest's own: positions close on every axis.
#pragma once

#include <gtest/gtest.h>

#include "platform/math.h"

/// Expects each axis of `actual` within `tolerance` of `expected` (units); `what` names the value.
inline void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f,
                       const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
