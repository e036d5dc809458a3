// The shape representation of polylines and polygons: a view of one shape buffer. It keeps
// pointers into the buffer's arrays (part starts, points, Zs, Ms, curve records, IDs) and a
// few cached values, and answers the representation contract without segment objects. The
// arrays lie in one block: owned (after a copying import or a rebuild) or the caller's
// (attached), laid out as the buffer from its part starts on:
//   part starts (4 np) | points (16 n) | [ZMin ZMax, Zs (16 + 8 n)] | [MMin MMax, Ms]
//   | [curve count, curve records (4 + curve bytes)] | [IDs (4 n)]
// Curve records are decoded into four flyweight segments (one per kind) made at first need,
// and once into kernel values the measures read through a view of the arrays (core/ShapeView),
// kept until the content changes (Inval).
//
// Sources, each owning the operations it is named for:
//   ShapePolyBase.cpp       construction, copy, destruction, the simple queries, flyweights,
//                           the decoded curve values and the view of the arrays
//   ShapePolyImport.cpp     reading and writing the buffer, sizes, offsets, point rebuilds,
//                           the envelope refresh, the no-data translation, Assign
//   ShapePolyCoords.cpp     moves, transforms, projection, snapping, longitude normalization
//   ShapePolyDraw.cpp       drawing records and the OpenGL form
//   ShapePolyTriangles.cpp  the triangulated form of polygons
//   ShapePolyVrx.cpp        the 3D-library path
//   ShapePolygonArea.cpp    the polygon's area and densified rectangle
//   ShapePolylineNetwork.cpp the polyline's network vertex records
#pragma once

#include <vector>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/vrx.h"

namespace KOVA {

class Arc;
class EllipticArc;
class BezierCurve;
class Line;

// One segment of each kind, reused for every curve record decoded; each decode overwrites the
// segment's previous state. Each is aggregated by its own FlyweightOuter (plain reference
// counts; ShapeSegmentEnumerators.h), one reference each.
struct ShapeFlyweights {
  Arc* arc = nullptr;
  EllipticArc* ellipticArc = nullptr;
  BezierCurve* bezier = nullptr;
  Line* line = nullptr;
};

class ShapePolyBase : public PolycurveRepresentation, public IWin32Shape {
 public:
  // Modifier bits of the type word.
  static constexpr uint32_t c_ZBit = 0x80000000u;
  static constexpr uint32_t c_MBit = 0x40000000u;
  static constexpr uint32_t c_CurveBit = 0x20000000u;
  static constexpr uint32_t c_IDBit = 0x10000000u;

  ShapePolyBase(IUnknown* outer, uint32_t typeWord);
  // A copy that owns its own block.
  ShapePolyBase(IUnknown* outer, const ShapePolyBase& source);
  ~ShapePolyBase() override;

  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetHelpFile() override;
  ShapePolyBase* AsShape() override { return this; }

  // ---- ShapePolyBase.cpp ----------------------------------------------------------------------
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  ISpatialReference* HeldSpatialReference() const override { return m_spatialReference; }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override;
  HRESULT SetEmpty() override;
  HRESULT QueryEnvelope(IEnvelope* envelope) override;
  HRESULT get_Envelope(IEnvelope** envelope) override;
  HRESULT get_IsKnownSimple(VARIANT_BOOL* knownSimple) override;
  HRESULT put_IsKnownSimple(VARIANT_BOOL knownSimple) override;
  HRESULT QueryWKSEnvelope(WKSEnvelope* envelope) override;
  HRESULT get_IsOpen(VARIANT_BOOL* open) override;
  HRESULT get_AttributeAwareness(LONG* awareness) override;
  // Drops cached values: the decoded curve records, the polygon's area. Every change of the
  // points, the curve records or the spatial reference calls it.
  virtual void Inval();
  void UpdateFlyweights();
  // The curve records decoded to kernel values, once until Inval, as the edit representation
  // reads them (under the spatial reference's tolerance). Records that do not decode, that no
  // walk reaches (after an unknown type) or that name no segment after the record before are
  // left out: their segments read as lines. May throw std::bad_alloc.
  void UpdateCurveValues();
  // The buffer as a view for the measures; may throw std::bad_alloc. The view reads the arrays
  // in place: it is good until they change.
  void BuildView(PolyCore::ShapeView& view);
  // Trades the block for a private copy of source's (source may be this object).
  HRESULT BasicAssign(const ShapePolyBase& source);
  void DropFlyweights();
  // The bytes of a block with these counts and blocks; false past the format's 32-bit sizes.
  static bool BlockSize(int32_t partCount, int32_t pointCount, bool zs, bool ms, bool curves, int32_t curveBytes,
                        bool ids, size_t& size);
  // Points the arrays into block by the layout, from this object's counts and curve bytes,
  // after the lead that puts the points on a double's alignment.
  void PointInto(BYTE* block, bool zs, bool ms, bool curves, bool ids);
  // The bytes before the part starts that align the points (and so every double after them)
  // when the block itself is at least 4-aligned: 0 or 4. An attached buffer is read in place
  // only when its lead is 0.
  static size_t LeadPad(const BYTE* block, int32_t partCount);
  // ---- end ShapePolyBase.cpp ------------------------------------------------------------------

  // ---- ShapePolyImport.cpp --------------------------------------------------------------------
  HRESULT SetWKSPoints(LONG count, WKSPoint* points) override;
  HRESULT QueryKOVAShapeType(LONG* type, LONG* modifiers) override;
  HRESULT get_KOVAShapeSizeEx2(LONG exportFlags, LONG* size) override;
  HRESULT ExportToKOVAShapeEx2(LONG exportFlags, LONG* size, BYTE* buffer) override;
  // *size on entry is the buffer's length in bytes; on return the bytes read.
  virtual HRESULT ImportFromKOVAShapeEx(LONG importFlags, LONG* size, BYTE* buffer);
  HRESULT Assign(IClone* source) override;
  HRESULT UpdateEnvelope() override;
  HRESULT SetWKSPointsWithAttributes(LONG count, WKSPoint* points, bool closeRing, double* zs, double* ms,
                                     LONG* ids, LONG* indices);
  // M values below the no-data limit become NaN (an attached buffer is copied first).
  HRESULT TranslateFromQZNaNs();
  // Trades an attached buffer for a private copy; every operation that writes values calls
  // it first, since the caller's buffer is never written.
  HRESULT EnsureOwnedBlock();

 private:
  // The modifiers a type word carries, filtered by `allowed`, and (when asked) the type word
  // to write for them; false for a code of neither polycurve kind. `changed` reports a
  // general word without modifier bits, read as holding curves.
  static bool GetFilteredType(uint32_t typeWord, uint32_t allowed, uint32_t* writeType, uint32_t* modifiers,
                              bool* changed);
  // The type word and blocks an export with these flags writes.
  void WrittenForm(LONG exportFlags, uint32_t* writeType, uint32_t* modifiers) const;
  uint64_t FormSize(uint32_t modifiers) const;
  bool IsPolygonKind();
  // Rewrites the circular-arc records of a written curve block (its first record) in the
  // older center form.
  HRESULT ConvertTo91ArcFormat(BYTE* records);
  // Whether each of the count records (walked and placed by the layout check) builds its
  // segment between its vertices as the edit representation will build it: the same class,
  // ends and tolerance. A record refused there, one that makes an empty segment between two
  // vertices that are points, or one whose segment writes a record that does not read back to
  // itself is VX_E_WRONG_TYPE with its record; nothing of this geometry changes. `written` receives
  // the records (`bytes` of them) as the segments write themselves again, and `differ` whether
  // that is not what was read.
  HRESULT CheckCurveRecords(const BYTE* points, int32_t pointCount, const BYTE* records, int32_t count,
                            size_t bytes, std::vector<BYTE>& written, bool& differ);

 public:
  // ---- end ShapePolyImport.cpp ----------------------------------------------------------------

  // ---- ShapePolyCoords.cpp --------------------------------------------------------------------
  HRESULT Project(ISpatialReference* sr) override;
  HRESULT SnapToSpatialReference() override;
  HRESULT GeoNormalize() override;
  HRESULT GeoNormalizeFromLongitude(double longitude) override;
  HRESULT ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                    VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) override;
  HRESULT Move(double dx, double dy) override;
  HRESULT Transform(kovaTransformDirection direction, ITransformation* transformation) override;
  HRESULT Move3D(double dx, double dy, double dz) override;
  HRESULT Snap() override;
  HRESULT GeoNormalizeEx(ISpatialReference* sr, double step, BitSet* ringOrientation) override;
  // The body of GeoNormalizeEx once the geographic system gave its semicircle (half the
  // longitude span) and angular tolerance: unwraps each part's longitudes in place.
  HRESULT GeoNormalizeSpan(double semicircle, double tolerance, BitSet* ringOrientation);
  // Forward (direction 0) or inverse-with-shift projection of the whole point array in one
  // engine call, on a copy: the points change only when the projection succeeded.
  HRESULT BasicProject(kovaTransformDirection direction, IProjectedCoordinateSystem2* pcs, double shift);

 private:
  // The semicircle and angular tolerance of the own geographic system (or, when projectedToo,
  // of a projected system's geographic part); false without one.
  bool OwnGCSParams(bool projectedToo, double* semicircle, double* tolerance);

 public:
  // ---- end ShapePolyCoords.cpp ----------------------------------------------------------------

  // ---- ShapePolyDraw.cpp ----------------------------------------------------------------------
  HRESULT ExportToWin32Shape(ITransformation* transformation, IEnvelope* clip, LONG* size, BYTE** buffer,
                             short flag, short* allocated) override;
  // The drawing buffer, end record included. *size on entry is the capacity of *buffer; when it
  // is below GetWin32ShapeSize, *buffer becomes a CoTaskMemAlloc'd block the caller frees (on
  // failure *buffer stays as it was). extra: room for one more curve per part. capacity (may
  // be null) receives the room of the buffer written. The envelope and shorts are not used.
  HRESULT ExportToWin32ShapeEx(bool extra, ITransformation* transformation, IEnvelope* clip, LONG* size,
                               BYTE** buffer, short flag, short* allocated, LONG* capacity);
  // The most bytes the export writes, end record included; -1 beyond the 32-bit sizes.
  LONGLONG GetWin32ShapeSize(bool extra);
  // The compact form of a buffer without curve records; *size: capacity in, bytes out.
  HRESULT ExportLinearToWin32Shape(ITransformation* transformation, LONG* size, BYTE* buffer);
  // The record stream of a buffer with curve records; *size: capacity in, bytes out.
  HRESULT ExportGeneralToWin32Shape(ITransformation* transformation, LONG* size, BYTE* buffer);
  // The steps of the record stream. Each writes at out, never past end, and advances out.
  virtual HRESULT EmitHeader(ITransformation* transformation, BYTE*& out, const BYTE* end);
  virtual HRESULT EmitPart(ITransformation* transformation, int32_t first, int32_t count, BYTE*& out,
                           const BYTE* end);
  HRESULT EmitPartialPart(ITransformation* transformation, int32_t from, int32_t to, BYTE*& out, const BYTE* end);
  virtual HRESULT EmitTrailer(BYTE*& out, const BYTE* end);
  // A run record (code, count, the device points from..from + count - 1).
  HRESULT EmitRun(int32_t code, ITransformation* transformation, int32_t from, int32_t count, BYTE*& out,
                  const BYTE* end);
  // The drawing record of the curve record at record (recordBytes long, segment index first),
  // written by its flyweight; *written receives its bytes.
  HRESULT EmitSegment(const BYTE* record, LONG recordBytes, ITransformation* transformation, BYTE* out,
                      const BYTE* end, LONG* written);
  // Device points thinned into a separate output: runs of equal consecutive points become one;
  // parts left shorter than minimum are dropped, or with expand kept as minimum points one
  // device unit apart. out holds room for pointCount + 2 partCount points; counts and points
  // receive the parts and points kept.
  static void StripDuplicatePixelPoints(const LONG* counts, const LONG* points, LONG partCount, LONG minimum,
                                        bool expand, LONG* outCounts, LONG* outPoints, LONG& outPartCount,
                                        LONG& outPointCount);
  // The block's arrays from the part starts on, in place: type word (low byte and the four
  // polycurve modifiers), counts and bytes of part starts, points, Z, M and ID blocks. False
  // when the block's layout differs (an empty curve block before the IDs).
  bool ExportToOpenGLShape(LONG* type, LONG* partCount, LONG* pointCount, BYTE** data, LONG* size);
  // The OpenGL arrays' bytes (the curve block left out).
  LONGLONG OpenGLShapeBytes() const;
  // Those arrays copied to out (OpenGLShapeBytes long).
  void CopyOpenGLShape(BYTE* out) const;
  // ---- end ShapePolyDraw.cpp ------------------------------------------------------------------

  // ---- ShapePolyTriangles.cpp -----------------------------------------------------------------
  // Independent triangles of the rings, three WKSPointZ each (Z 0 without Zs), written into
  // *buffer when its capacity *size holds them, else into a new CoTaskMemAlloc block handed out
  // with its size (*allocated VARIANT_TRUE). S_FALSE: too few points for a triangle.
  HRESULT ExportToTriangulatedShape(LONG* triangleCount, BYTE** buffer, LONG* size, short* allocated);
  // Bytes of the triangles of simple closed rings with these counts, 72 (N + P - 4), at least 0.
  static int64_t TriangleBound(int32_t pointCount, int32_t partCount);
  // The points [from, to) of a part; a trusted buffer's part starts are clamped into the points.
  void PartPoints(int32_t part, int32_t& from, int32_t& to) const;
  // Point i and Z i, read byte-wise: after an odd count of part starts the arrays sit 4 bytes
  // off their alignment.
  WKSPoint PointAt(int32_t i) const;
  double ZAt(int32_t i) const;
  // ---- end ShapePolyTriangles.cpp -------------------------------------------------------------

  // ---- ShapePolyVrx.cpp -----------------------------------------------------------------------
  // The 3D library's path of the buffer, in a geometry made by engine (an IVRXEngine): whole
  // arrays when straight without IDs, else figure by figure. S_OK without a geometry when
  // empty or apart from clip. flags and buffer go to the path's reservation unchanged.
  HRESULT ExportToVRXShapeImpl(IUnknown* engine, const WKSEnvelope* clip, ULONG flags, BYTE* buffer,
                               IUnknown** geometry);
  // The general form: parts as figures, straight runs as polylines, curves as arcs and Beziers.
  HRESULT ExportGeneralToVRXShapeImpl(bool polygon, IVRXSimplePath* path);
  // The curve record at record (inside [record, end)) that starts at vertex, decoded into its
  // flyweight and added to the path; *bytesRead is the record's size after its start index.
  HRESULT EmitSegmentToVRX(const BYTE* record, const BYTE* end, int32_t vertex, IVRXSimplePath* path,
                           LONG* bytesRead);
  // ---- end ShapePolyVrx.cpp -------------------------------------------------------------------

  // Fields, in the order the buffer's blocks stand.
  uint32_t m_typeWord;
  WKSPoint* m_points = nullptr;
  int32_t* m_partStarts = nullptr;
  int32_t* m_ids = nullptr;
  int32_t m_pointCount = 0;
  int32_t m_partCount = 0;
  int32_t m_curveCount = 0;
  int32_t m_curveBytes = 0;  // the records, without the count word
  double* m_zs = nullptr;
  double* m_ms = nullptr;
  double m_mRange[2];
  double m_zRange[2];
  BYTE* m_curves = nullptr;  // the first record, after the count word
  BYTE* m_memory = nullptr;  // the block the arrays lie in
  WKSEnvelope m_envelope;
  ISpatialReference* m_spatialReference = nullptr;
  bool m_ownsMemory = false;
  bool m_knownSimple = true;
  ShapeFlyweights* m_flyweights = nullptr;
  // The first curve record whose start point no shape enumerator has passed yet (null: none
  // left); shared by all shape enumerators over this representation.
  const BYTE* m_curveCursor = nullptr;
  std::vector<PolyCore::ShapeCurve> m_curveValues;  // UpdateCurveValues
  bool m_curveValuesValid = false;

 public:
  // ---- ShapePolyWkb.cpp: well-known binary straight from and into the arrays ---------------
  // A polygon's size counts a polygon for each exterior ring, as the canonical order writes it.
  // The export writes a polygon's rings in canonical order, established in the buffer first:
  // one exterior ring is swapped into the first slot (*moved). Holes among several exterior
  // rings (their places need containment tests) and curve records (densified first) answer
  // S_FALSE, writing nothing, for the edit representation to answer.
  HRESULT WkbSize(LONG* size);
  // *size on entry is the room at buffer.
  HRESULT ExportWkb(LONG* size, BYTE* buffer, bool* moved);
  // Replaces the content by the form in buffer (*size bytes), keeping `awareness` with empty
  // attribute values; a refused form leaves the content as it was.
  HRESULT ImportWkb(LONG awareness, LONG* size, const BYTE* buffer);
  // ---- end ShapePolyWkb.cpp -----------------------------------------------------------------
};

class ShapePolygon : public ShapePolyBase {
 public:
  explicit ShapePolygon(IUnknown* outer);
  ShapePolygon(IUnknown* outer, const ShapePolygon& source);

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"ShapePolygon"; }
  const wchar_t* GetProgID() override { return L"\"kova.Polygon\""; }
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  void Inval() override;

  // ---- ShapePolyDraw.cpp ----------------------------------------------------------------------
  // Records 4 and 11 (move to the first point); a whole ring as record 3; record 5.
  HRESULT EmitHeader(ITransformation* transformation, BYTE*& out, const BYTE* end) override;
  HRESULT EmitPart(ITransformation* transformation, int32_t first, int32_t count, BYTE*& out,
                   const BYTE* end) override;
  HRESULT EmitTrailer(BYTE*& out, const BYTE* end) override;
  // ---- end ShapePolyDraw.cpp ------------------------------------------------------------------

  // ---- ShapePolygonArea.cpp -------------------------------------------------------------------
  HRESULT get_Area(double* area);
  void SetDensifiedRectangle(IEnvelope* envelope, LONG pointCount, double maxSegmentLength, LONG awareness);
  // Computes the cached area when it is not known: the rings' areas added in part order, a
  // ring whose part starts had to be clamped counting for nothing. May throw std::bad_alloc.
  void UpdateArea();
  // ---- end ShapePolygonArea.cpp ---------------------------------------------------------------

  // ---- ShapePolyWkb.cpp -----------------------------------------------------------------------
  // Exchanges ring 0 and ring k (k > 0) with their Zs, Ms and IDs, the rings between moving
  // along; an attached buffer is copied first. S_FALSE, changing nothing, for part starts out
  // of order.
  HRESULT SwapIntoFirstSlot(int32_t k);
  // ---- end ShapePolyWkb.cpp -------------------------------------------------------------------

  double m_area = 0.0;
  bool m_areaKnown = false;  // m_area is the area (any value, NaN and negatives included)
};

class ShapePolyline : public ShapePolyBase {
 public:
  explicit ShapePolyline(IUnknown* outer);
  ShapePolyline(IUnknown* outer, const ShapePolyline& source);

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"ShapePolyline"; }
  const wchar_t* GetProgID() override { return L"\"kova.Polyline\""; }
  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;

  // ---- ShapePolylineNetwork.cpp ---------------------------------------------------------------
  // One record per point into records (point-count records); curves are measured along
  // their own length and tangents. May throw std::bad_alloc (decoding curves).
  void ExportToNetworkShape(kovaGeometryNetworkVertexInfo* records);
  // A direction's angle in degrees clockwise from +Y, in [0, 360); (0, 0) gives 90.
  static double Azimuth(const WKSPoint& direction);
  // ---- end ShapePolylineNetwork.cpp -----------------------------------------------------------
};

}  // namespace KOVA
