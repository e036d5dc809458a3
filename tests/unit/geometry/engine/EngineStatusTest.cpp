// Engine statuses as HRESULTs and validation reasons in the library's terms: no failing status
// reads as success, and no reason the table does not know reads as simple.
#include <gtest/gtest.h>

#include "geometry/engine/EngineBridge.h"
#include "vexa/results.h"

namespace vxtest::engine {
namespace {

using KOVA::g_QNReason;
using KOVA::g_QNStatus2HRESULT;

TEST(EngineStatus, MapsToHResults) {
  struct Case {
    QN_Status status;
    HRESULT hr;
    long message;
  };
  const Case cases[] = {
      {{3, 0}, S_OK, 0},  // the code decides before the category
      {{0, 0}, S_OK, 0},
      {{2, 13}, VX_E_WRONG_TYPE, 285},
      {{2, 75}, VX_E_WRONG_TYPE, 285},
      {{2, 14}, E_FAIL, 0},
      {{3, 198}, VX_E_ENGINE_TOPOLOGY, 316},
      {{3, 236}, VX_E_ENGINE_CAPACITY, 288},
      {{3, 237}, VX_E_ENGINE_PRECISION, 270},
      {{3, 243}, VX_E_SNAP_REFUSED, 270},
      {{3, 246}, VX_E_SNAP_REFUSED, 270},
      {{3, 242}, E_FAIL, 0},
      {{3, 247}, E_FAIL, 0},
      {{3, 109}, E_FAIL, 0},
      {{0, 2}, E_OUTOFMEMORY, 0},  // out of memory is said so
      {{4, 5}, E_FAIL, 0},         // a positive code of an unknown category is no success
      {{7, -1}, E_FAIL, 0},
      {{-1, static_cast<int32_t>(E_ACCESSDENIED)}, E_ACCESSDENIED, 0},  // a callback's failure passed on
      {{-1, 1}, E_FAIL, 0},
  };
  for (const Case& c : cases) {
    long message = -7;
    EXPECT_EQ(g_QNStatus2HRESULT(c.status, message), c.hr) << c.status.category << "," << c.status.code;
    EXPECT_EQ(message, c.message) << c.status.category << "," << c.status.code;
  }
}

TEST(EngineStatus, ReasonsNeverUnknownAsSimple) {
  struct Case {
    int32_t engine;
    kovaNonSimpleReasonEnum reason;
  };
  const Case cases[] = {{QN_REASON_SIMPLE, 0}, {QN_REASON_RING_ORIENTATION, 1}, {QN_REASON_DEGENERATE, 3},
                        {QN_REASON_SELF_INTERSECTION, 4}, {2, 4}, {5, 4}, {11, 4}, {99, 4}, {-1, 4}};
  for (const Case& c : cases) EXPECT_EQ(g_QNReason(c.engine), c.reason) << c.engine;
}

}  // namespace
}  // namespace vxtest::engine
