// Stub bodies of the engine functions not built yet; each block goes when its file is written.
#include "qv/qv.h"

// ==== qv_transform.cpp ====
int qv_geogtran_load_constants(const qv_struct_t*) { return QV_GEOGTRAN_UNUSABLE; }
int qv_geogtran_isconstloaded(const qv_struct_t*) { return 0; }
void qv_geogtran_unload_constants(const qv_struct_t*) {}
int qv_geog1_to_geog2(const qv_struct_t*, int, qv_point_t*, int) { return QV_GEOGTRAN_UNUSABLE; }
int qv_geog2_to_geog1(const qv_struct_t*, int, qv_point_t*, int) { return QV_GEOGTRAN_UNUSABLE; }
// ==== end qv_transform.cpp ====
