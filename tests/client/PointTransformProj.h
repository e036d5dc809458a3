// PROJ's own EPSG operations for the client tests of the geographic transformations: an
// operation by code or between two systems, in longitude-latitude order and degrees.
#pragma once

#include <proj.h>

#include <string>
#include <vector>

#include "vexa/platform/windows.h"

namespace vxtest::client {
inline namespace point_transform_proj_h {

class ProjOp {
 public:
  // The EPSG coordinate operation of that code.
  static ProjOp ByCode(int code) {
    ProjOp op;
    PJ* raw = proj_create_from_database(op.m_ctx, "EPSG", std::to_string(code).c_str(),
                                        PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
    op.Take(raw);
    return op;
  }
  // The operation PROJ picks between two systems ("EPSG:4326", ...).
  static ProjOp Between(const char* from, const char* to) {
    ProjOp op;
    op.Take(proj_create_crs_to_crs(op.m_ctx, from, to, nullptr));
    return op;
  }
  ProjOp(ProjOp&& o) noexcept : m_ctx(o.m_ctx), m_op(o.m_op) {
    o.m_ctx = nullptr;
    o.m_op = nullptr;
  }
  ProjOp(const ProjOp&) = delete;
  ProjOp& operator=(const ProjOp&) = delete;
  ~ProjOp() {
    proj_destroy(m_op);
    if (m_ctx) proj_context_destroy(m_ctx);
  }
  explicit operator bool() const { return m_op != nullptr; }
  std::vector<WKSPoint> Run(std::vector<WKSPoint> p, PJ_DIRECTION direction = PJ_FWD) const {
    proj_trans_generic(m_op, direction, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    return p;
  }
  WKSPoint Run(WKSPoint p, PJ_DIRECTION direction = PJ_FWD) const { return Run(std::vector<WKSPoint>{p}, direction)[0]; }
  PJ* Get() const { return m_op; }

 private:
  ProjOp() : m_ctx(proj_context_create()) {}
  void Take(PJ* raw) {
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

}  // namespace point_transform_proj_h
}  // namespace vxtest::client
