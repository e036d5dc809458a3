// The smallest distance in space between a polygon (as the triangles of its index) and a
// point, a multipoint, an envelope with its Z range, a polyline or another polygon. Operands
// are values read once (Operand3D, Disjoint3D.h); the caller opens the tolerance scope of the
// two geometries with the Z bit. Each scan measures the envelopes of a candidate pair first
// and computes the exact distance only when that could beat the best so far; it stops at 0.
//
// Every kernel answers S_OK with the distance written, or fails with an error record and
// writes nothing: VX_E_NOT_Z_AWARE (an operand without Z), VX_E_Z_RANGE_EMPTY, VX_E_EMPTY (a
// polygon whose index holds no triangle: there is nothing to measure to, and no infinite
// distance leaves as an answer), E_OUTOFMEMORY, E_POINTER for a null distance.
#pragma once

#include "geometry/operators/Disjoint3D.h"

namespace KOVA {

// Point and triangle set; distance and nearest (the nearest point on the triangles) may each
// be null, not both.
HRESULT g_ReturnDistancePtTShp(const Operand3D& point, const Operand3D& triangleSet, double* distance,
                               WKSPointZ* nearest) noexcept;
HRESULT g_ReturnDistancePtTShp(const Operand3D& point, const Operand3D& triangleSet, double* distance) noexcept;
HRESULT g_ReturnDistanceMptTShp(const Operand3D& multipoint, const Operand3D& triangleSet, double* distance) noexcept;
HRESULT g_ReturnDistanceTShpEnv(const Operand3D& triangleSet, const Operand3D& envelope, double* distance) noexcept;
HRESULT g_ReturnDistanceTShpPl(const Operand3D& triangleSet, const Operand3D& polyline, double* distance) noexcept;
// Two triangle sets, in either order.
HRESULT g_ReturnDistanceTShpTShp(const Operand3D& a, const Operand3D& b, double* distance) noexcept;

// ---- points, multipoints, polylines (chords), lines and envelopes ----
// The same answers and refusals; an operand with nothing to measure (no point, no chord) is
// refused with VX_E_EMPTY. Curves are measured as their chords within the XY tolerance.
// Two point sets (a point is a set of one).
HRESULT g_ReturnDistanceMptMpt3D(const Operand3D& a, const Operand3D& b, double* distance) noexcept;
HRESULT g_ReturnDistanceMptEnv3D(const Operand3D& multipoint, const Operand3D& envelope, double* distance) noexcept;
// A point and a polyline: 0 within the larger of the XY and Z tolerances.
HRESULT g_ReturnDistancePtPl3D(const Operand3D& point, const Operand3D& polyline, double* distance) noexcept;
HRESULT g_ReturnDistanceMptPl3D(const Operand3D& multipoint, const Operand3D& polyline, double* distance) noexcept;
// A polyline (or a line) and an envelope: 0 when they meet within that tolerance.
HRESULT g_ReturnDistancePlEnv3D(const Operand3D& polyline, const Operand3D& envelope, double* distance) noexcept;
// Two polylines (or lines): the nearest pair of chords, both sets in box trees searched
// together, pruned by the best so far.
HRESULT g_ReturnDistancePlPl3D(const Operand3D& a, const Operand3D& b, double* distance) noexcept;

// ---- rows of the pair table ----

using Distance3DKernel = HRESULT (*)(const Operand3D&, const Operand3D&, double*) noexcept;

// Refuses a pair whose operand this version does not build: E_NOTIMPL with a
// record.
HRESULT g_ReturnDistance3DNotBuilt(const Operand3D&, const Operand3D&, double* distance) noexcept;

struct Distance3DRow {
  int key;  // type(a) * 32 + type(b), a the geometry asked
  Distance3DKernel kernel;
  OperandOrder order;
  // The row answers the planar request too: a multipatch is always measured in space.
  bool alsoPlanar;
};

inline constexpr Distance3DRow c_distance3DRows[] = {
    {PairTableKey(kovaGeometryPoint, kovaGeometryPolygon), static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp),
     OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPoint), static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp),
     OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPolygon), &g_ReturnDistanceMptTShp, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryMultipoint), &g_ReturnDistanceMptTShp, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryPolygon), &g_ReturnDistanceTShpPl, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPolyline), &g_ReturnDistanceTShpPl, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPolygon), &g_ReturnDistanceTShpTShp, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryEnvelope), &g_ReturnDistanceTShpEnv, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryPolygon), &g_ReturnDistanceTShpEnv, OperandOrder::Swapped, false},
    // Points, multipoints, polylines, lines and envelopes among themselves.
    {PairTableKey(kovaGeometryPoint, kovaGeometryMultipoint), &g_ReturnDistanceMptMpt3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPoint), &g_ReturnDistanceMptMpt3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryMultipoint), &g_ReturnDistanceMptMpt3D, OperandOrder::AsGiven,
     false},
    {PairTableKey(kovaGeometryPoint, kovaGeometryPolyline), &g_ReturnDistancePtPl3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryPoint), &g_ReturnDistancePtPl3D, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPolyline), &g_ReturnDistanceMptPl3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryMultipoint), &g_ReturnDistanceMptPl3D, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryEnvelope), &g_ReturnDistanceMptEnv3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryMultipoint), &g_ReturnDistanceMptEnv3D, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryPolyline), &g_ReturnDistancePlPl3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryEnvelope), &g_ReturnDistancePlEnv3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryPolyline), &g_ReturnDistancePlEnv3D, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryLine), &g_ReturnDistancePlEnv3D, OperandOrder::Swapped, false},
    {PairTableKey(kovaGeometryLine, kovaGeometryEnvelope), &g_ReturnDistancePlEnv3D, OperandOrder::AsGiven, false},
    {PairTableKey(kovaGeometryLine, kovaGeometryLine), &g_ReturnDistancePlPl3D, OperandOrder::AsGiven, false},
    // Multipatches: the triangles of their surface, read like a polygon's.
    {PairTableKey(kovaGeometryPoint, kovaGeometryMultiPatch), static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), OperandOrder::AsGiven, true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPoint), static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), OperandOrder::Swapped, true},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryMultiPatch), &g_ReturnDistanceMptTShp, OperandOrder::AsGiven,
     true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryMultipoint), &g_ReturnDistanceMptTShp, OperandOrder::Swapped,
     true},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryMultiPatch), &g_ReturnDistanceTShpPl, OperandOrder::Swapped, true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPolyline), &g_ReturnDistanceTShpPl, OperandOrder::AsGiven, true},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryMultiPatch), &g_ReturnDistanceTShpTShp, OperandOrder::AsGiven, true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPolygon), &g_ReturnDistanceTShpTShp, OperandOrder::AsGiven, true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryMultiPatch), &g_ReturnDistanceTShpTShp, OperandOrder::AsGiven,
     true},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryMultiPatch), &g_ReturnDistanceTShpEnv, OperandOrder::Swapped, true},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryEnvelope), &g_ReturnDistanceTShpEnv, OperandOrder::AsGiven, true},
};

}  // namespace KOVA
