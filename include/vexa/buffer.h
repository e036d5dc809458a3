// Buffer construction (created by CLSID_BufferConstruction): buffers of many geometries by one
// distance or one each, with distance offsets, one or two sides, round or flat ends, outside
// only, dissolved or exploded, with progress and cancel.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release are
// slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
#pragma once

#include "vexa/arrays.h"
#include "vexa/geometry.h"
#include "vexa/iids.h"

struct IUnit;

// Which side of a line is buffered: 0 the right of its direction (for a positive distance), 1
// the left, 2 both.
enum kovaBufferConstructionSideEnum { kovaBufferSideRight = 0, kovaBufferSideLeft = 1, kovaBufferSideBoth = 2 };
// Line ends: 0 cut square at the end vertices, 1 round.
enum kovaBufferConstructionEndEnum { kovaBufferEndFlat = 0, kovaBufferEndRound = 1 };

// A source of (ID, geometry, distance) and a sink of (ID, buffer).
struct IGeometricBufferSourceSink : public IUnknown {
  // The next input: S_FALSE with a null geometry at the end.
  virtual HRESULT ReadNext(LONG* id, IGeometry** geometry, double* distance) = 0;  // 3
  // One buffer of the input with this ID.
  virtual HRESULT WriteNext(LONG id, IGeometry* geometry) = 0;  // 4
};

struct IBufferConstruction : public IUnknown {
  // Buffers every geometry of inputs by distance (plus each offset) into outputs.
  virtual HRESULT ConstructBuffers(IEnumGeometry* inputs, double distance, IGeometryCollection* outputs) = 0;  // 3
  // Buffers what the source gives, each by its own distance, into the sink.
  virtual HRESULT ConstructBuffersByDistances(IGeometricBufferSourceSink* sourceSink) = 0;  // 4
  // Buffers the inputs, the i-th by distances' i-th element, into outputs.
  virtual HRESULT ConstructBuffersByDistances2(IEnumGeometry* inputs, IDoubleArray* distances,
                                               IGeometryCollection* outputs) = 0;  // 5
  // One geometry's buffer by distance, with the default options.
  virtual HRESULT Buffer(IGeometry* geometry, double distance, IGeometry** result) = 0;  // 6
  // The IDs (0-based positions for the enumerator routes) of the inputs whose buffer came out
  // empty in the last construction.
  virtual HRESULT get_EmptyBufferIDs(ILongArray** ids) = 0;  // 7
};

struct IBufferConstructionProperties : public IUnknown {
  virtual HRESULT putref_BufferProgress(IBufferProgress* progress) = 0;           // 3
  virtual HRESULT get_BufferProgress(IBufferProgress** progress) = 0;             // 4
  virtual HRESULT putref_DistanceOffsets(IDoubleArray* offsets) = 0;              // 5
  virtual HRESULT get_DistanceOffsets(IDoubleArray** offsets) = 0;               // 6
  virtual HRESULT putref_Unit(IUnit* unit) = 0;                                   // 7
  virtual HRESULT get_Unit(IUnit** unit) = 0;                                     // 8
  virtual HRESULT put_SideOption(kovaBufferConstructionSideEnum side) = 0;        // 9
  virtual HRESULT get_SideOption(kovaBufferConstructionSideEnum* side) = 0;       // 10
  virtual HRESULT put_OutsideOnly(VARIANT_BOOL outsideOnly) = 0;                  // 11
  virtual HRESULT get_OutsideOnly(VARIANT_BOOL* outsideOnly) = 0;                 // 12
  virtual HRESULT put_EndOption(kovaBufferConstructionEndEnum end) = 0;           // 13
  virtual HRESULT get_EndOption(kovaBufferConstructionEndEnum* end) = 0;          // 14
  virtual HRESULT put_GenerateCurves(VARIANT_BOOL generate) = 0;                  // 15
  virtual HRESULT get_GenerateCurves(VARIANT_BOOL* generate) = 0;                 // 16
  virtual HRESULT put_DensifyDeviation(double deviation) = 0;                     // 17
  virtual HRESULT get_DensifyDeviation(double* deviation) = 0;                    // 18
  virtual HRESULT put_UnionOverlappingBuffers(VARIANT_BOOL unite) = 0;            // 19
  virtual HRESULT get_UnionOverlappingBuffers(VARIANT_BOOL* unite) = 0;           // 20
  virtual HRESULT put_ExplodeBuffers(VARIANT_BOOL explode) = 0;                   // 21
  virtual HRESULT get_ExplodeBuffers(VARIANT_BOOL* explode) = 0;                  // 22
};

VX_INTERFACE_IID(IGeometricBufferSourceSink, IID_IGeometricBufferSourceSink);
VX_INTERFACE_IID(IBufferConstruction, IID_IBufferConstruction);
VX_INTERFACE_IID(IBufferConstructionProperties, IID_IBufferConstructionProperties);
