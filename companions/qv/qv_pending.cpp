// Coordinate-system functions not yet built: each answers "none".
#include <cmath>

#include "qv/qv.h"

#define QV_PENDING_KIND(KIND)                                                                  \
  void qv_##KIND##_del(qv_struct_t* def) { qv_struct_del(def); }                               \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t*) { return nullptr; }                       \
  int qv_##KIND##_name(const qv_struct_t*, char* buffer) {                                     \
    if (buffer) buffer[0] = '\0';                                                              \
    return -1;                                                                                 \
  }                                                                                            \
  int qv_##KIND##_to_string(const qv_struct_t*, char* buffer) {                                \
    if (buffer) buffer[0] = '\0';                                                              \
    return -1;                                                                                 \
  }                                                                                            \
  int qv_##KIND##_to_string_ext(const qv_struct_t*, int, char* buffer) {                       \
    if (buffer) buffer[0] = '\0';                                                              \
    return -1;                                                                                 \
  }                                                                                            \
  qv_struct_t* qv_##KIND##_from_string(const char*) { return nullptr; }                        \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t*) { return nullptr; }                \
  int qv_##KIND##_authority_set(qv_struct_t*, qv_authority_t* record) {                        \
    qv_authority_del(record);                                                                  \
    return -1;                                                                                 \
  }

QV_PENDING_KIND(geogcs)
QV_PENDING_KIND(projcs)
#undef QV_PENDING_KIND

namespace {
int Refuse(char* buffer, int* status) {
  if (buffer) buffer[0] = '\0';
  if (status) *status = QV_PRJ_UNREADABLE;
  return -1;
}
}  // namespace

int qv_geogcs_p(const qv_struct_t* def) { return qv_kind(def) == QV_KIND_GEOGCS; }
int qv_projcs_p(const qv_struct_t* def) { return qv_kind(def) == QV_KIND_PROJCS; }
void qv_coordsys_del(qv_struct_t* def) { qv_struct_del(def); }
qv_struct_t* qv_coordsys_clone(const qv_struct_t*) { return nullptr; }
int qv_coordsys_to_prjstring(const qv_struct_t*, int, char* buffer, int* status) {
  return Refuse(buffer, status);
}

qv_struct_t* qv_geogcs_new(const char*, qv_struct_t* datum, qv_struct_t* primem, qv_struct_t* unit) {
  qv_struct_del(datum);
  qv_struct_del(primem);
  qv_struct_del(unit);
  return nullptr;
}

qv_struct_t* qv_projcs_new(const char*, qv_struct_t* geogcs, qv_struct_t* projection,
                           qv_struct_t* parameters[QV_PARAMETER_SLOTS], qv_struct_t* unit) {
  qv_struct_del(geogcs);
  qv_struct_del(projection);
  if (parameters)
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) qv_struct_del(parameters[i]);
  qv_struct_del(unit);
  return nullptr;
}

qv_struct_t* qv_geogcs_datum(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_geogcs_primem(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_geogcs_unit(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_projcs_geogcs(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_projcs_projection(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_projcs_unit(const qv_struct_t*) { return nullptr; }
int qv_projcs_parameters(const qv_struct_t*, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  if (array)
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) array[i] = nullptr;
  return -1;
}
qv_struct_t* qv_projcs_clone_alterunits(const qv_struct_t*, const qv_struct_t*, const qv_struct_t*) {
  return nullptr;
}

int qv_geogcs_eq(const qv_struct_t*, const qv_struct_t*) { return 0; }
int qv_projcs_eq(const qv_struct_t*, const qv_struct_t*) { return 0; }
int qv_projcs_eqnn(const qv_struct_t*, const qv_struct_t*) { return 0; }

qv_struct_t* qv_factory(int) { return nullptr; }
qv_struct_t* qv_factory_geogcs(int) { return nullptr; }
qv_struct_t* qv_factory_projcs(int) { return nullptr; }

qv_struct_t* qv_hvcoordsys_new(qv_struct_t* coordsys, qv_struct_t* vertcs) {
  qv_struct_del(coordsys);
  qv_struct_del(vertcs);
  return nullptr;
}
void qv_hvcoordsys_del(qv_struct_t* pair) { qv_struct_del(pair); }
qv_struct_t* qv_hvcoordsys_clone(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_hvcoordsys_coordsys(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_hvcoordsys_vertcs(const qv_struct_t*) { return nullptr; }
int qv_hvcoordsys_to_string(const qv_struct_t*, char* buffer) { return Refuse(buffer, nullptr); }
int qv_hvcoordsys_to_string_ext(const qv_struct_t*, int, char* buffer) {
  return Refuse(buffer, nullptr);
}
qv_struct_t* qv_hvcoordsys_from_string(const char*) { return nullptr; }
int qv_hvcoordsys_to_prjstring(const qv_struct_t*, char* buffer, int* status) {
  return Refuse(buffer, status);
}
qv_struct_t* qv_hvcoordsys_from_prjstring(const char*, int* status) {
  if (status) *status = QV_PRJ_UNREADABLE;
  return nullptr;
}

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
