// The 3D library's interfaces that geometries drive when they export themselves through
// IVRXShape::ExportToVRXShape. The library is the caller's: the caller brings the engine (as
// the IUnknown that ExportToVRXShape takes), and the geometry it makes comes back to the caller
// as that call's IUnknown result. Slot numbers (QueryInterface is 0) are the 3D library's
// layout; the reserved slots are its own operations, which no geometry calls.
//
// The engine, its geometries and their parts are COM objects with reference counts. A path
// (IVRXSimplePath, IVRXLinearPath) is no COM object: it belongs to its geometry or part and
// stays valid while a reference to that is held; it is never released.
#pragma once

#include "vexa/platform/windows.h"
#include "vexa/wks.h"

// {F0765A17-AD3A-4723-8179-3CABB5838311}
VX_DEFINE_GUID(IID_IVRXEngine, 0xF0765A17, 0xAD3A, 0x4723, 0x81, 0x79, 0x3C, 0xAB, 0xB5, 0x83, 0x83, 0x11);
// {38CA8183-92D3-4B2A-A6AD-19022972C9B6}
VX_DEFINE_GUID(IID_IVRXGeometry, 0x38CA8183, 0x92D3, 0x4B2A, 0xA6, 0xAD, 0x19, 0x02, 0x29, 0x72, 0xC9, 0xB6);
// {10402E45-2B17-40E6-B884-17E192F8C7BE}
VX_DEFINE_GUID(IID_IVRXSimplePathAccess, 0x10402E45, 0x2B17, 0x40E6, 0xB8, 0x84, 0x17, 0xE1, 0x92, 0xF8, 0xC7, 0xBE);

struct IVRXGeometry;

// Part flag of a linear path: the part is a closed figure (a ring).
constexpr LONG VRX_PART_CLOSED = 1;
// Extent kind of a path whose extent was set from the geometry's own envelope.
constexpr LONG VRX_EXTENT_VALID = 2;
// Path flag bits: the figures are known simple; the path is one convex figure.
constexpr ULONG VRX_PATH_SIMPLE = 0x10000;
constexpr ULONG VRX_PATH_CONVEX = 0x20000;
// Arc kinds of IVRXSimplePath::ArcTo: the minor or the major arc between the two ends.
constexpr LONG VRX_ARC_MINOR = 1;
constexpr LONG VRX_ARC_MAJOR = 2;

// What both path forms offer: the path's flag word and its stored extent.
struct IVRXPath {
  virtual ULONG get_Flags() = 0;                                         // the path's flag bits
  virtual void put_Flags(ULONG flags) = 0;                               // replaces the flag bits
  virtual void SetExtent(const WKSEnvelope* extent, LONG kind) = 0;      // stores the XY extent and its kind
};

// A path built figure by figure. Points are X, Y; every operation adds vertices at the end.
struct IVRXSimplePath : public IVRXPath {
  virtual void MoveTo(const WKSPoint* point) = 0;                        // starts a figure at point
  virtual void LineTo(const WKSPoint* point) = 0;                        // a straight edge to point
  virtual void PolylineTo(const WKSPoint* points, LONG count) = 0;       // straight edges through count points
  virtual void BezierTo(const WKSPoint* threePoints) = 0;                // cubic: two control points, then the end
  virtual void ArcTo(const WKSPoint* end, const WKSPoint* radii, const WKSPoint* center, double rotation,
                     BOOL clockwise, LONG kind) = 0;                      // elliptic arc to end (radii X, Y)
  virtual void CloseFigure() = 0;                                        // closes the current figure
  virtual void CloseAllOpenFigures() = 0;                                // closes every figure still open
  virtual LONG get_VertexCount() = 0;                                    // vertices added so far
  virtual void SetVertexID(LONG vertex, BOOL id) = 0;                    // marks or clears a vertex's ID flag
  virtual BOOL get_OutOfMemory() = 0;                                    // TRUE once an addition found no room
};

// A path of whole arrays: the caller reserves room, fills it and then sets the counts.
struct IVRXLinearPath : public IVRXPath {
  // Room for the points, the part starts and one part flag per part; negative on failure.
  // buffer and flags come from the exporting call's caller unchanged.
  virtual LONG ReserveMemoryEx(LONG pointCount, LONG partCount, BYTE* buffer, ULONG flags) = 0;
  virtual WKSPoint* get_Points() = 0;                                    // the reserved points
  virtual LONG* get_PartStarts() = 0;                                    // the reserved part starts
  virtual LONG* get_PartFlags() = 0;                                     // the reserved part flags
  virtual void SetCounts(LONG pointCount, LONG partCount) = 0;           // how much of the room is used
};

// Makes the 3D library's geometries and parts; begin and end bracket one export.
struct IVRXEngine : public IUnknown {
  virtual HRESULT CreateGeometry(IVRXGeometry** geometry) = 0;    // 3: a new geometry, caller's reference
  virtual HRESULT CreatePart(IUnknown** part) = 0;                       // 4: a new part object, caller's reference
  virtual HRESULT Reserved5() = 0;                                       // 5 to 12: not called here
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT BeginExport() = 0;                                     // 13: opens an export, once its geometry exists
  virtual HRESULT Reserved14() = 0;                                      // 14: not called here
  virtual HRESULT EndExport() = 0;                                       // 15: closes it, on every way out
};

// A geometry of the 3D library: its parts and the path it keeps.
struct IVRXGeometry : public IUnknown {
  virtual HRESULT AddPart(LONG position, IUnknown* part) = 0;            // 3: adds a part (-1: after the others)
  virtual HRESULT Reserved4() = 0;                                       // 4 to 39: not called here
  virtual HRESULT Reserved5() = 0;
  virtual HRESULT Reserved6() = 0;
  virtual HRESULT Reserved7() = 0;
  virtual HRESULT Reserved8() = 0;
  virtual HRESULT Reserved9() = 0;
  virtual HRESULT Reserved10() = 0;
  virtual HRESULT Reserved11() = 0;
  virtual HRESULT Reserved12() = 0;
  virtual HRESULT Reserved13() = 0;
  virtual HRESULT Reserved14() = 0;
  virtual HRESULT Reserved15() = 0;
  virtual HRESULT Reserved16() = 0;
  virtual HRESULT Reserved17() = 0;
  virtual HRESULT Reserved18() = 0;
  virtual HRESULT Reserved19() = 0;
  virtual HRESULT Reserved20() = 0;
  virtual HRESULT Reserved21() = 0;
  virtual HRESULT Reserved22() = 0;
  virtual HRESULT Reserved23() = 0;
  virtual HRESULT Reserved24() = 0;
  virtual HRESULT Reserved25() = 0;
  virtual HRESULT Reserved26() = 0;
  virtual HRESULT Reserved27() = 0;
  virtual HRESULT Reserved28() = 0;
  virtual HRESULT Reserved29() = 0;
  virtual HRESULT Reserved30() = 0;
  virtual HRESULT Reserved31() = 0;
  virtual HRESULT Reserved32() = 0;
  virtual HRESULT Reserved33() = 0;
  virtual HRESULT Reserved34() = 0;
  virtual HRESULT Reserved35() = 0;
  virtual HRESULT Reserved36() = 0;
  virtual HRESULT Reserved37() = 0;
  virtual HRESULT Reserved38() = 0;
  virtual HRESULT Reserved39() = 0;
  virtual HRESULT SelectPathForm(LONG linear) = 0;                       // 40: 1 keeps the linear path, 0 the simple one
};

// Reaches the path of a geometry (or of a part, which offers only the simple path).
struct IVRXSimplePathAccess : public IUnknown {
  virtual HRESULT get_SimplePath(IVRXSimplePath** path) = 0;             // 3: the simple path, borrowed
  virtual HRESULT get_LinearPath(IVRXLinearPath** path) = 0;             // 4: the linear path, borrowed
};

VX_INTERFACE_IID(IVRXEngine, IID_IVRXEngine);
VX_INTERFACE_IID(IVRXGeometry, IID_IVRXGeometry);
VX_INTERFACE_IID(IVRXSimplePathAccess, IID_IVRXSimplePathAccess);
