// Comparisons of vectors in tests, component by component.
#pragma once

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

namespace kt::test {

inline void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace kt::test
