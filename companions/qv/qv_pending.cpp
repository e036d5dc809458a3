// Stub bodies of the engine functions not built yet; each block goes when its file is written.
#include "qv/qv.h"

// ==== qv_geogtran.cpp ====
#define QV_PENDING_KIND(KIND)                                                                         \
  void qv_##KIND##_del(qv_struct_t* def) { qv_struct_del(def); }                                     \
  qv_struct_t* qv_##KIND##_clone(const qv_struct_t*) { return nullptr; }                             \
  int qv_##KIND##_name(const qv_struct_t*, char* buffer) { if (buffer) *buffer = 0; return -1; }     \
  int qv_##KIND##_to_string(const qv_struct_t*, char* buffer) { if (buffer) *buffer = 0; return -1; } \
  int qv_##KIND##_to_string_ext(const qv_struct_t*, int, char* buffer) {                             \
    if (buffer) *buffer = 0;                                                                          \
    return -1;                                                                                        \
  }                                                                                                   \
  qv_struct_t* qv_##KIND##_from_string(const char*) { return nullptr; }                              \
  qv_authority_t* qv_##KIND##_authority(const qv_struct_t*) { return nullptr; }                      \
  int qv_##KIND##_authority_set(qv_struct_t*, qv_authority_t* record) {                              \
    qv_authority_del(record);                                                                         \
    return -1;                                                                                        \
  }
QV_PENDING_KIND(geogtran)
QV_PENDING_KIND(method)
#undef QV_PENDING_KIND
qv_struct_t* qv_method_new(const char*) { return nullptr; }
qv_struct_t* qv_factory_method(int) { return nullptr; }
qv_struct_t* qv_geogtran_new(const char*, qv_struct_t* geogcs1, qv_struct_t* geogcs2, qv_struct_t* method,
                             qv_struct_t* parameters[QV_PARAMETER_SLOTS]) {
  qv_struct_del(geogcs1);
  qv_struct_del(geogcs2);
  qv_struct_del(method);
  if (parameters)
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) qv_struct_del(parameters[i]);
  return nullptr;
}
qv_struct_t* qv_geogtran_geogcs1(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_geogtran_geogcs2(const qv_struct_t*) { return nullptr; }
qv_struct_t* qv_geogtran_method(const qv_struct_t*) { return nullptr; }
int qv_geogtran_parameters(const qv_struct_t*, qv_struct_t* array[QV_PARAMETER_SLOTS]) {
  if (array)
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) array[i] = nullptr;
  return -1;
}
int qv_geogtran_eq(const qv_struct_t*, const qv_struct_t*) { return 0; }
qv_struct_t* qv_factory_geogtran(int) { return nullptr; }
// ==== end qv_geogtran.cpp ====

// ==== qv_tables_geogtran.cpp ====
qv_table_row_t* qv_predefined_geogtran(int* count) {
  if (count) *count = 0;
  return nullptr;
}
qv_table_row_t* qv_predefined_vdatum(int* count) {
  if (count) *count = 0;
  return nullptr;
}
qv_table_row_t* qv_predefined_vertcs(int* count) {
  if (count) *count = 0;
  return nullptr;
}
void qv_table_del(qv_table_row_t*) {}
int qv_default_geogtran_list(const qv_default_geogtran_t** rows) {
  if (rows) *rows = nullptr;
  return 0;
}
int qv_factory_codes(int, int, int, int*, int) { return 0; }
// ==== end qv_tables_geogtran.cpp ====
