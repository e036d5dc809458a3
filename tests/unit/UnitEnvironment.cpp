// The static initialisation that libVexa.so runs at load, for tests that link the library's
// code directly: the XML name copies exist before any test runs.
#include <gtest/gtest.h>

#include "serialization/GeometryXmlTypes.h"

namespace {
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { GeometryXmlTypesInit(); }
  void TearDown() override { GeometryXmlTypesTerm(); }
};
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
}  // namespace
