// Coordinate-system functions not yet built: each answers "none".
#include <cmath>

#include "qv/qv.h"






int qv_projcs_load_constants(const qv_struct_t*) { return -1; }
int qv_geog_to_proj(const qv_struct_t*, qv_point_t*, int) { return 0; }
int qv_proj_to_geog(const qv_struct_t*, qv_point_t*, int) { return 0; }

double qv_delta(double angle) { return angle; }
int qv_geodesic_coordinate(double, double, double, double, double, double, double* lon2, double* lat2) {
  if (lon2) *lon2 = NAN;
  if (lat2) *lat2 = NAN;
  return -1;
}
int qv_geodesic_distance(double, double, double, double, double, double, double* distance,
                         double* azimuth12, double* azimuth21) {
  if (distance) *distance = NAN;
  if (azimuth12) *azimuth12 = NAN;
  if (azimuth21) *azimuth21 = NAN;
  return -1;
}

int qv_geog_to_mgrs_extended(const qv_struct_t*, int, const qv_point_t*, int, short, int,
                             char[][QV_MGRS_SIZE]) {
  return 0;
}
int qv_mgrs_to_geog_extended(const qv_struct_t*, int, const char* const[], int, qv_point_t*) {
  return 0;
}

qv_pcsinfo_t* qv_pcsinfo_generate_extended(const qv_struct_t*, int) { return nullptr; }
void qv_pcsinfo_del(qv_pcsinfo_t* info) { delete info; }
qv_horizon_t* qv_horizon_pcs_generate(const qv_struct_t*) { return nullptr; }
qv_horizon_t* qv_generate_horizon(const qv_struct_t*) { return nullptr; }
void qv_horizon_del(qv_horizon_t* list) {
  if (!list) return;
  int n = list[0].count;
  for (int i = 0; i < n; ++i) delete[] list[i].points;
  delete[] list;
}
