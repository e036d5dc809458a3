// The per-thread record: tolerances in force, geometry-environment settings, projection
// working values, segment-graph pools, the spatial-reference environment pointers, scratch
// points and the topology-engine context. Only its own thread touches it.
#pragma once

#include "framework/BaseArray.h"
#include "framework/NumericConstants.h"
#include "vexa/platform/windows.h"

class FixedBlockHeap;
struct ISpatialReferenceFactory2;
struct ISpatialReferenceSingletonManager;
struct IRelationalOperatorImpl;
struct IProximityOperatorImpl;
struct ITopologicalOperatorImpl3;

namespace KOVA {

class BlockArena;

struct ThreadGlobals {
  bool shuttingDown = false;
  bool explicitSnap = false;
  double autoDensifyTolerance = 0;
  double xyTolerance = NumericConstants::TheNaN;
  double shortSegmentLength = 0;
  double overlapTolerance = 0;
  double zTolerance = 0;
  double mTolerance = 0;
  bool xyToleranceSet = false;
  ULONG attributeToleranceMask = 0;
  bool densifyByAngle = false;
  double deviationAutoDensifyTolerance = 0;
  double angularAutoDensifyTolerance = NumericConstants::Pi / 18;
  LONG noDiceLimit = 20000;
  bool dicingEnabled = true;
  bool diceWithTrapezoids = true;
  bool expandSubPixelParts = false;
  VARIANT_BOOL pre81Compatibility = VARIANT_TRUE;
  VARIANT_BOOL useAlternativeTopoOps = VARIANT_TRUE;
  double gcsHalfTurn = 0;
  double gcsAngleTolerance = 0;
  double projectionLongitudeShift = NumericConstants::TheNaN;
  double projectionDensification = 0;
  bool projectionNearPole = false;
  FixedBlockHeap* fromEventHeap = nullptr;
  FixedBlockHeap* toEventHeap = nullptr;
  FixedBlockHeap* sweepSegmentHeap = nullptr;
  FixedBlockHeap* simpleIntersectionEventHeap = nullptr;
  FixedBlockHeap* segmentEdgeHeap = nullptr;
  FixedBlockHeap* sweepEntryHeap = nullptr;
  // The active segment graph's pools and its arena, the fallback of the pools: installed by the
  // graph's scope for each of its operations and restored when the operation ends.
  BlockArena* graphArena = nullptr;
  ISpatialReferenceFactory2* spatialReferenceFactory = nullptr;
  ISpatialReferenceSingletonManager* spatialReferenceSingletonManager = nullptr;
  // Temporaries of polyline part splitting, at (0, 0) without spatial reference. The point
  // class builds them on first use (GetScratchPoint) and does not count them as live objects,
  // so a thread's record never keeps the library from unloading; the record only releases them.
  IUnknown* scratchPoints[4] = {};
  void* topologyEngineContext = nullptr;
  // The topology engine bridge's roads (ITopologyEngineOperations), made by class identifier on
  // the thread's first call and kept uncounted, like the scratch points; the record releases it.
  IUnknown* engineOperations = nullptr;
  bool generateNoBottoms = false;
  // The faces of the thread's geometry environment, through which the geometries reach the
  // pair table above them. Uncounted: the singleton factory holds the environment, which
  // fills them when it is made and clears them when it ends.
  IRelationalOperatorImpl* environmentRelations = nullptr;
  IProximityOperatorImpl* environmentDistances = nullptr;
  ITopologicalOperatorImpl3* environmentSetOperations = nullptr;
};

// The calling thread's record, created with the defaults on first use. Never null: a failure
// to create it throws std::bad_alloc (VxOutOfMemory when no thread-local slot can hold it).
ThreadGlobals* GetGlobals();
// Creates the calling thread's spatial-reference environment on first need and fills the
// record's two environment pointers (left null when creation fails or the record is torn down).
void SetupSpatialReferenceEnvironment();
// The calling thread's record, or null when it has none (never creates one).
ThreadGlobals* PeekGlobals();
// Destroys the calling thread's record, if any; the next GetGlobals starts from the defaults.
void DeleteGlobals();
// Makes sure the library's thread-detach step runs when the calling thread ends, without making
// its record: the platform runs it for every thread that has used thread-local storage. False
// when no slot can be had.
bool WatchThreadExit() noexcept;
// Frees the record slot (process detach); a later GetGlobals allocates a new one.
void FreeGlobalsSlot();


extern DWORD s_tlsGlobals;

}  // namespace KOVA
