// A small client of the library: registers it, gets a class factory by class identifier,
// shows when the library may be unloaded, makes a few geometries and spatial-reference
// components and shows their forms, and unregisters it again. It sees only the public
// headers and the platform library; libVexa.so is reached through dlopen and COM.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexa/bezier.h"
#include "vexa/buffer.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/environment.h"
#include "vexa/srfactory.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/geotransformation.h"
#include "vexa/gml.h"
#include "vexa/graph.h"
#include "vexa/multipatch.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/server.h"
#include "vexa/transform2d.h"
#include "vexa/vexa.h"

#include <string>

namespace {

// The text lives in one static array, so the pointer stays valid but its content lasts only until
// the next call. A print can therefore take one result of Describe; two in the same argument list
// would show the same value. The cast to unsigned prints the code as its eight hex digits: E_FAIL
// comes out as 0x80004005 and S_OK as 0x00000000, eleven characters with the terminator.
const char* Describe(HRESULT hr) {
  static char text[32];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// Prints the label and byte count even when size is 0; the loop then adds nothing. The caller must
// pass the number of bytes actually written, not the room of its buffer, or the zero fill behind
// the data would be printed as well.
void PrintHex(const char* label, const BYTE* bytes, LONG size) {
  std::printf("%s (%d bytes):", label, size);
  for (LONG i = 0; i < size; ++i) std::printf(" %02X", bytes[i]);
  std::printf("\n");
}

// A point through COM: coordinates, then its shape buffer and its WKB.
void ShowPoint() {
  IPoint* point = nullptr;
  // COM finds the class through its registration, so this works only between the calls of
  // DllRegisterServer and DllUnregisterServer in main. The same holds for every object made
  // through Create.
  HRESULT hr = CoCreateInstance(CLSID_Point, nullptr, CLSCTX_INPROC_SERVER, IID_IPoint,
                                reinterpret_cast<void**>(&point));
  if (FAILED(hr)) {
    std::printf("point: %s\n", Describe(hr));
    return;
  }
  point->PutCoords(1.5, -2.25);
  double x = 0, y = 0;
  point->get_X(&x);
  point->get_Y(&y);
  std::printf("point at (%g, %g)\n", x, y);
  IKOVAShape2* shape = nullptr;
  // QueryInterface hands out a reference of its own. The shape interface is released inside its
  // block and the point at the end, and neither release replaces the other.
  if (SUCCEEDED(point->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape)))) {
    LONG size = 0;
    shape->get_KOVAShapeSize(&size);
    BYTE buffer[64] = {};
    // The size is asked for first and compared with the room in the buffer, so a form longer than
    // 64 bytes is left out rather than written past the end. The export gets the same variable,
    // and PrintHex then takes its length from it.
    if (size <= static_cast<LONG>(sizeof buffer) && SUCCEEDED(shape->ExportToKOVAShape(&size, buffer)))
      PrintHex("  shape buffer", buffer, size);
    shape->Release();
  }
  IWkb* wkb = nullptr;
  if (SUCCEEDED(point->QueryInterface(IID_IWkb, reinterpret_cast<void**>(&wkb)))) {
    // The same pattern as for the shape buffer: ask, compare, export. In the standard form an XY
    // point takes 21 bytes: 1 for the byte order, 4 for the type and 16 for two doubles.
    LONG size = 0;
    wkb->get_WkbSize(&size);
    BYTE buffer[64] = {};
    if (size <= static_cast<LONG>(sizeof buffer) && SUCCEEDED(wkb->ExportToWkb(&size, buffer)))
      PrintHex("  WKB", buffer, size);
    wkb->Release();
  }
  point->Release();
}

// Makes an object and returns the interface asked for, with one reference that the caller must
// release. The interface identifier has to belong to I, because the cast to void** hides a
// mismatch from the compiler. On failure the code is printed here and the result is null, so
// callers test the pointer and need no HRESULT.
template <class I>
I* Create(REFCLSID clsid, REFIID iid) {
  I* object = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) std::printf("CoCreateInstance: %s\n", Describe(hr));
  return object;
}

// A coordinate system of the authority's database by its code, from the environment.
ISpatialReference* SystemByCode(LONG code) {
  // The caller owns the reference returned and gets null when the environment or the code is not
  // available; the reason has been printed by then. The environment is made anew on each call and
  // released before returning, since the coordinate system keeps itself alive through its own
  // reference count.
  ISpatialReferenceFactory2* factory =
      Create<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory2);
  if (!factory) return nullptr;
  ISpatialReference* sr = nullptr;
  HRESULT hr = factory->CreateSpatialReference(code, &sr);
  if (FAILED(hr)) std::printf("coordinate system %d: %s\n", static_cast<int>(code), Describe(hr));
  factory->Release();
  // The result depends on the HRESULT and not on sr, so a pointer left behind by a failed call
  // cannot reach the caller.
  return SUCCEEDED(hr) ? sr : nullptr;
}

// A geographic point projected to UTM zone 33 north, and its MGRS text.
void ShowProjection() {
  ISpatialReference* wgs84 = SystemByCode(4326);
  ISpatialReference* utm33 = SystemByCode(32633);
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  // The three objects are tested together, and each is released on its own further down. If one
  // could not be made, the others are still given back.
  if (wgs84 && utm33 && point) {
    // X is the longitude and Y the latitude. Zone 33 has its central meridian at 15 degrees east
    // with a false easting of 500000 m; the point lies half a degree east of it, about 34 km at
    // this latitude, so the easting should come out near 534 km.
    point->PutCoords(15.5, 52.25);
    // Project converts from the system the point carries, so the reference has to be attached
    // while the coordinates are still degrees. The point is changed in place: the QueryCoords
    // below reads the projected values from the same object.
    point->putref_SpatialReference(wgs84);
    HRESULT hr = point->Project(utm33);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    std::printf("(15.5, 52.25) in UTM zone 33N: %s (%.3f, %.3f)\n", Describe(hr), x, y);
    IConversionMGRS* mgrs = nullptr;
    if (SUCCEEDED(point->QueryInterface(IID_IConversionMGRS, reinterpret_cast<void**>(&mgrs)))) {
      BSTR text = nullptr;
      hr = mgrs->CreateMGRS(5, VARIANT_FALSE, kovaMGRSMode_Automatic, &text);
      std::printf("  MGRS: %s %ls\n", Describe(hr), text ? text : L"");
      // SysFreeString accepts null, so no test is needed when CreateMGRS gave no text. The print
      // above does need one, because %ls must not get a null pointer.
      SysFreeString(text);
      mgrs->Release();
    }
  }
  if (point) point->Release();
  if (utm33) utm33->Release();
  if (wgs84) wgs84->Release();
}

// A polyline in WGS 84 projected to UTM zone 33 north, then a geodesic from Berlin to Tokyo
// densified into lines of at most 1000 km along the spheroid.
void ShowPolylineProjection() {
  ISpatialReference* wgs84 = SystemByCode(4326);
  ISpatialReference* utm33 = SystemByCode(32633);
  IPointCollection* points = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  if (wgs84 && utm33 && points) {
    // The array serves twice: it passes in longitudes and latitudes, and after the projection
    // QueryWKSPoints overwrites it with the eastings and northings that are printed.
    WKSPoint track[3] = {{13.4, 52.5}, {14.55, 53.43}, {16.93, 52.41}};
    // From here on each step runs only if the one before succeeded. The first failure stays in hr,
    // skips the rest and is the code printed; geometry starts as null so that the release below
    // also holds when the QueryInterface was skipped.
    HRESULT hr = points->SetWKSPoints(3, track);
    IGeometry* geometry = nullptr;
    if (SUCCEEDED(hr)) hr = points->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry));
    if (SUCCEEDED(hr)) hr = geometry->putref_SpatialReference(wgs84);
    if (SUCCEEDED(hr)) hr = geometry->Project(utm33);
    std::printf("polyline Berlin - Szczecin - Poznan in UTM zone 33N: %s\n", Describe(hr));
    if (SUCCEEDED(hr) && SUCCEEDED(points->QueryWKSPoints(0, 3, track)))
      for (const WKSPoint& p : track) std::printf("  (%.3f, %.3f)\n", p.X, p.Y);
    if (geometry) geometry->Release();
  }
  if (points) points->Release();
  // The route is a new polyline in degrees, because the first one now holds UTM coordinates. It
  // does not depend on the UTM system, so this part also runs when only that one could not be
  // made.
  IPointCollection* route = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  if (wgs84 && route) {
    WKSPoint ends[2] = {{13.4, 52.5}, {139.7, 35.7}};
    HRESULT hr = route->SetWKSPoints(2, ends);
    IGeometry* geometry = nullptr;
    IPolycurve4* curve = nullptr;
    if (SUCCEEDED(hr)) hr = route->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry));
    if (SUCCEEDED(hr)) hr = geometry->putref_SpatialReference(wgs84);
    if (SUCCEEDED(hr)) hr = route->QueryInterface(IID_IPolycurve4, reinterpret_cast<void**>(&curve));
    // The limit is in metres along the spheroid although the coordinates are degrees, which is why
    // WGS 84 must be attached first. Berlin and Tokyo are about 8900 km apart, so pieces of at
    // most 1000 km need at least nine lines and ten vertices.
    if (SUCCEEDED(hr)) hr = curve->GeodesicDensify(1000000.0);
    LONG count = 0;
    // The count is read whether or not the densifying succeeded, while the vertices are listed
    // only after success.
    route->get_PointCount(&count);
    std::printf("geodesic Berlin - Tokyo in pieces of at most 1000 km: %s, %d vertices\n", Describe(hr), count);
    if (SUCCEEDED(hr))
      for (LONG i = 0; i < count; ++i) {
        // The number of vertices is known only at run time, so they are fetched one by one into a
        // single structure instead of into an array of that size.
        WKSPoint p{};
        if (SUCCEEDED(route->QueryWKSPoints(i, 1, &p))) std::printf("  (%.4f, %.4f)\n", p.X, p.Y);
      }
    if (curve) curve->Release();
    if (geometry) geometry->Release();
  }
  if (route) route->Release();
  if (utm33) utm33->Release();
  if (wgs84) wgs84->Release();
}

// Declared ahead because ShowDatumTransformation uses it and the definition comes further down, in
// the same unnamed namespace.
void PrintErrorRecord();

// A point on NAD27 moved to WGS 84 with the transformation of EPSG code 1170 (a geocentric
// translation), printed before and after.
void ShowDatumTransformation() {
  ISpatialReferenceFactory2* factory =
      Create<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory2);
  ISpatialReference* nad27 = SystemByCode(4267);
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  // Both pointers are set to null before the first branch, so the common release block at the end
  // works for every way through: no factory, transformation refused, or interface missing.
  ITransformation* transformation = nullptr;
  ITransform2D* transform = nullptr;
  if (factory && nad27 && point) {
    HRESULT hr = factory->CreateGeoTransformation(1170, &transformation);
    if (FAILED(hr)) {
      std::printf("transformation 1170: %s\n", Describe(hr));
      // The error record belongs to the call that has just failed, so it is printed at once,
      // before another COM call can replace it.
      PrintErrorRecord();
    } else if (SUCCEEDED(point->QueryInterface(IID_ITransform2D, reinterpret_cast<void**>(&transform)))) {
      point->PutCoords(-93.5, 31.25);
      // The point gets its coordinates and its datum before the transformation, and the first
      // print happens in between. The NAD27 values have to be read here, since Transform changes
      // the same point in place.
      point->putref_SpatialReference(nad27);
      double x = 0, y = 0;
      point->QueryCoords(&x, &y);
      std::printf("on NAD27:  (%.9f, %.9f)\n", x, y);
      hr = transform->Transform(kovaTransformForward, transformation);
      point->QueryCoords(&x, &y);
      ISpatialReference* now = nullptr;
      BSTR name = nullptr;
      // The name of the system is read back from the point instead of being written as fixed text.
      // The second line thus shows which reference the point carries after the transformation,
      // also when that call failed.
      point->get_SpatialReference(&now);
      if (now) now->get_Name(&name);
      std::printf("on %ls: (%.9f, %.9f) %s\n", name ? name : L"?", x, y, Describe(hr));
      SysFreeString(name);
      if (now) now->Release();
    }
  }
  if (transform) transform->Release();
  if (transformation) transformation->Release();
  if (point) point->Release();
  if (nad27) nad27->Release();
  if (factory) factory->Release();
}

// The engine text form of any spatial-reference component.
std::wstring TextForm(IUnknown* component) {
  // Gives an empty string if the component lacks this interface or the export fails, so callers
  // can print the result without a test. The component is only borrowed: the reference taken here
  // is released here.
  IKOVASpatialReferenceGEN* text = nullptr;
  std::wstring result;
  if (SUCCEEDED(component->QueryInterface(IID_IKOVASpatialReferenceGEN, reinterpret_cast<void**>(&text)))) {
    BSTR exported = nullptr;
    LONG bytes = 0;
    // Assigning to result copies the characters, which has to happen before the BSTR is freed. The
    // byte count the export also returns is not used, because the copy stops at the terminating
    // zero.
    if (SUCCEEDED(text->ExportToKOVASpatialReference(&exported, &bytes)) && exported) result = exported;
    SysFreeString(exported);
    text->Release();
  }
  return result;
}

// A linear unit and a vertical coordinate system defined from values, and their text forms.
void ShowSpatialReferenceComponents() {
  ILinearUnitEdit* foot = Create<ILinearUnitEdit>(CLSID_LinearUnit, IID_ILinearUnitEdit);
  if (!foot) return;
  // The US survey foot is defined as 1200/3937 m, about 0.3048006096 m, slightly more than the
  // international foot of exactly 0.3048 m. Writing the quotient keeps full double precision.
  double metersPerFoot = 1200.0 / 3937.0;
  // COM text parameters are BSTRs, which carry their length in front of the characters. A plain
  // wide literal has no such prefix, so the name goes through SysAllocString and is freed after
  // the call.
  BSTR name = SysAllocString(L"Foot_US");
  foot->DefineEx(name, nullptr, nullptr, nullptr, &metersPerFoot);
  SysFreeString(name);
  // The string returned by TextForm is a temporary that lives until the whole print statement
  // ends, so c_str may be used inside it but must not be kept.
  std::printf("linear unit: %ls\n", TextForm(foot).c_str());

  IVerticalDatumEdit* datum = Create<IVerticalDatumEdit>(CLSID_VerticalDatum, IID_IVerticalDatumEdit);
  IVerticalCoordinateSystemEdit* vcs =
      Create<IVerticalCoordinateSystemEdit>(CLSID_VerticalCoordinateSystem, IID_IVerticalCoordinateSystemEdit);
  IHVDatum* hv = nullptr;
  ILinearUnit* unit = nullptr;
  // The conditions run from left to right and stop at the first failure. The null tests must
  // therefore come before the QueryInterface calls, and hv or unit may still be null after the
  // block, as the releases allow for.
  if (datum && vcs && SUCCEEDED(datum->QueryInterface(IID_IHVDatum, reinterpret_cast<void**>(&hv))) &&
      SUCCEEDED(foot->QueryInterface(IID_ILinearUnit, reinterpret_cast<void**>(&unit)))) {
    BSTR datumName = SysAllocString(L"NAVD_1988");
    // The datum gets its values before it is handed to the vertical system, which receives it
    // through its IHVDatum interface.
    datum->DefineEx(datumName, nullptr, nullptr, nullptr);
    SysFreeString(datumName);
    BSTR vcsName = SysAllocString(L"NAVD_1988_Foot_US");
    double shift = 0;
    int direction = 1;
    // Ties the parts together: the datum through hv, and the foot defined above through its
    // ILinearUnit interface. Numeric values go in by address, like the factor of the unit, so
    // shift and direction need variables of their own.
    HRESULT hr = vcs->DefineEx(vcsName, nullptr, nullptr, nullptr, nullptr, hv, unit, &shift, &direction);
    SysFreeString(vcsName);
    if (SUCCEEDED(hr))
      std::printf("vertical coordinate system: %ls\n", TextForm(vcs).c_str());
    else
      std::printf("vertical coordinate system: %s\n", Describe(hr));
  }
  if (unit) unit->Release();
  if (hv) hv->Release();
  if (vcs) vcs->Release();
  if (datum) datum->Release();
  foot->Release();
}

// A line from (0, 0) to (3, 4) through COM: its length, the point halfway along it, and its
// curve record, exported into a buffer whose room the export is told.
void ShowLine() {
  ILine2* line = Create<ILine2>(CLSID_Line, IID_ILine2);
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (line && point) {
    WKSPoint from{0, 0}, to{3, 4};
    // The sides 3 and 4 give a length of 5, which makes the results easy to check: halfway along
    // is (1.5, 2).
    line->PutWKSCoords(&from, &to);
    double length = 0;
    HRESULT hr = line->get_Length(&length);
    std::printf("line from (0, 0) to (3, 4): length %g (%s)\n", length, Describe(hr));
    double x = 0, y = 0;
    // With VARIANT_TRUE the 0.5 counts as a share of the length and not as a distance: 0.5 of 5 is
    // 2.5 units along the line. The result is written into the existing point, so that must be
    // created beforehand.
    hr = line->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, point);
    if (SUCCEEDED(hr)) point->QueryCoords(&x, &y);
    std::printf("  halfway along it: (%g, %g) (%s)\n", x, y, Describe(hr));
    IKOVASegment* record = nullptr;
    if (SUCCEEDED(line->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record)))) {
      BYTE buffer[64] = {};
      // Here size goes in as the room available and comes back as the number of bytes written,
      // which PrintHex then uses. It must be set again to the full room before each export.
      LONG size = sizeof buffer;
      if (SUCCEEDED(record->ExportToKOVASegment(buffer, &size))) PrintHex("  curve record", buffer, size);
      record->Release();
    }
  }
  if (point) point->Release();
  if (line) line->Release();
}

// A counter-clockwise half circle of radius 5 about (0, 0) from (5, 0) to (-5, 0): its center,
// radius and length, its curve record, and how many chords Densify makes of it for a deviation
// of radius / 1000.
void ShowArc() {
  ICircularArc* arc = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
  IPoint* center = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (arc && center) {
    center->PutCoords(0, 0);
    // The arguments are center, start angle, sweep and radius, with the angles in radians.
    // Starting at 0 and sweeping by plus pi runs counter-clockwise from (5, 0) over (0, 5) to (-5,
    // 0), and the length is 5 times pi, about 15.707963.
    HRESULT hr = arc->PutCoordsByAngle(center, 0.0, 3.14159265358979323846, 5.0);
    IPoint* found = nullptr;
    double x = 0, y = 0, radius = 0, length = 0;
    if (SUCCEEDED(hr)) hr = arc->get_CenterPoint(&found);
    // The pointer is tested, not hr, because it decides whether there is an object to read and
    // release.
    if (found) {
      found->QueryCoords(&x, &y);
      found->Release();
    }
    if (SUCCEEDED(hr)) hr = arc->get_Radius(&radius);
    if (SUCCEEDED(hr)) hr = arc->get_Length(&length);
    std::printf("arc about (%g, %g), radius %g: length %.6f (%s)\n", x, y, radius, length, Describe(hr));
    IKOVASegment* record = nullptr;
    if (SUCCEEDED(arc->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record)))) {
      BYTE buffer[64] = {};
      LONG size = sizeof buffer;
      if (SUCCEEDED(record->ExportToKOVASegment(buffer, &size))) PrintHex("  curve record", buffer, size);
      record->Release();
    }
    ISegment* segment = nullptr;
    if (SUCCEEDED(arc->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&segment)))) {
      ILine* chords[256] = {};
      LONG count = 0;
      // A chord over the angle a departs from the arc by r(1 - cos(a/2)). For r/1000 the angle can
      // be at most about 0.0894 radians, so a half circle needs 36 equal chords, well within the
      // 256 places of the array.
      hr = segment->Densify(256, radius / 1000, &count, chords);
      std::printf("  Densify for a deviation of %g: %d chords (%s)\n", radius / 1000, count, Describe(hr));
      // Densify fills the array with line objects, each holding a reference that has to be
      // released. The second bound keeps the loop inside the array whatever count comes back.
      for (LONG i = 0; i < count && i < 256; ++i)
        if (chords[i]) chords[i]->Release();
      segment->Release();
    }
  }
  if (center) center->Release();
  if (arc) arc->Release();
}

// A cubic Bezier curve with control points (0, 0), (1, 2), (3, 2), (4, 0): its length and its
// curve record.
void ShowBezier() {
  IBezierCurve2* curve = Create<IBezierCurve2>(CLSID_BezierCurve, IID_IBezierCurve2);
  if (!curve) return;
  // The first and last points are the ends of the curve, and the middle two only pull on it. The
  // length must lie between the chord, 4, and the control polygon, 2 + 2 times the root of 5,
  // about 6.47.
  WKSPoint points[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
  HRESULT hr = curve->PutWKSCoords(points);
  double length = 0;
  if (SUCCEEDED(hr)) hr = curve->get_Length(&length);
  std::printf("Bezier curve from (0, 0) to (4, 0): length %.6f (%s)\n", length, Describe(hr));
  IKOVASegment* record = nullptr;
  if (SUCCEEDED(curve->QueryInterface(IID_IKOVASegment, reinterpret_cast<void**>(&record)))) {
    BYTE buffer[64] = {};
    LONG size = sizeof buffer;
    if (SUCCEEDED(record->ExportToKOVASegment(buffer, &size))) PrintHex("  curve record", buffer, size);
    record->Release();
  }
  curve->Release();
}

// The ellipse inscribed in the envelope (0, 0)-(4, 2): a full clockwise ellipse with semi-axes
// 2 and 1. Its length and its drawing record in device units (no display transformation).
void ShowEllipticArc() {
  IConstructEllipticArc* construct =
      Create<IConstructEllipticArc>(CLSID_EllipticArc, IID_IConstructEllipticArc);
  IEnvelope* box = Create<IEnvelope>(CLSID_Envelope, IID_IEnvelope);
  if (construct && box) {
    box->PutCoords(0, 0, 4, 2);
    // The envelope fixes the ellipse completely: center (2, 1) with semi-axes 2 and 1. Its
    // perimeter has no elementary formula; the value to expect is about 9.688448.
    HRESULT hr = construct->ConstructEnvelope(box);
    ICurve* curve = nullptr;
    double length = 0;
    if (SUCCEEDED(hr)) hr = construct->QueryInterface(IID_ICurve, reinterpret_cast<void**>(&curve));
    if (SUCCEEDED(hr)) hr = curve->get_Length(&length);
    std::printf("ellipse inscribed in (0, 0)-(4, 2): length %.6f (%s)\n", length, Describe(hr));
    if (curve) curve->Release();
    IWin32Shape* shape = nullptr;
    if (SUCCEEDED(construct->QueryInterface(IID_IWin32Shape, reinterpret_cast<void**>(&shape)))) {
      BYTE buffer[600] = {};
      // The export takes the address of the buffer pointer, so a copy is passed, as an array
      // cannot be reassigned. Comparing the copy with the buffer afterwards shows whether the
      // record lies in the local array, and only then is it printed.
      BYTE* at = buffer;
      LONG size = sizeof buffer;
      hr = shape->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr);
      if (SUCCEEDED(hr) && at == buffer) {
        PrintHex("  drawing record", buffer, size);
      } else {
        std::printf("  drawing record: %s\n", Describe(hr));
      }
      shape->Release();
    }
  }
  if (box) box->Release();
  if (construct) construct->Release();
}

// A ring through four corners of the square (0, 0)-(2, 2), run clockwise and closed: its area
// (positive, since it runs clockwise), centroid and length.
void ShowRing() {
  IPointCollection* points = Create<IPointCollection>(CLSID_Ring, IID_IPointCollection);
  if (!points) return;
  WKSPoint corners[4] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}};
  // The four corners leave the ring open: the side from (2, 0) back to (0, 0) is still missing.
  // Close, a few lines down, adds it and has to run before area and length are asked for. The
  // expected values are area 4, centroid (1, 1) and length 8.
  HRESULT hr = points->AddWKSPoints(4, corners);
  IRing* ring = nullptr;
  IArea* area = nullptr;
  if (SUCCEEDED(hr)) hr = points->QueryInterface(IID_IRing, reinterpret_cast<void**>(&ring));
  if (SUCCEEDED(hr)) hr = ring->Close();
  if (SUCCEEDED(hr)) hr = ring->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area));
  double value = 0, length = 0, x = 0, y = 0;
  IPoint* centroid = nullptr;
  if (SUCCEEDED(hr)) hr = area->get_Area(&value);
  if (SUCCEEDED(hr)) hr = area->get_Centroid(&centroid);
  // This step is reached only if get_Centroid succeeded, so the pointer is used without a test
  // here. The release below does test it, because the chain may have ended earlier.
  if (SUCCEEDED(hr)) hr = centroid->QueryCoords(&x, &y);
  if (SUCCEEDED(hr)) hr = ring->get_Length(&length);
  std::printf("ring through four corners: area %g, centroid (%g, %g), length %g (%s)\n", value, x, y, length,
              Describe(hr));
  if (centroid) centroid->Release();
  if (area) area->Release();
  if (ring) ring->Release();
  points->Release();
}

// A polygon read from a shape buffer as it comes from storage: a 4 x 4 square with a 2 x 2
// hole, two rings of five points. It answers its counts without building part objects, writes
// the same buffer back, draws itself as integer records and writes its well-known binary.
void ShowPolygon() {
  IKOVAShape2* shape = Create<IKOVAShape2>(CLSID_Polygon, IID_IKOVAShape2);
  if (!shape) return;
  // The two rings stand one after the other in a single array, each repeating its first point at
  // the end. The exterior runs clockwise and the hole counter-clockwise; the direction tells them
  // apart in a shape buffer.
  const double ring[10][2] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}};
  // 44 bytes hold the type (4), the box (32) and the counts of parts and points (8). Then come 8
  // bytes with the first point index of each part and 160 bytes for ten points of two doubles, 212
  // in all.
  BYTE input[44 + 8 + 160] = {};
  // Copies bytes to an offset instead of storing through typed pointers, because the box at 4 and
  // the points at 52 are not on the 8-byte boundaries doubles would need.
  auto put = [&](size_t at, const void* v, size_t n) { std::memcpy(input + at, v, n); };
  const int32_t header[] = {5};
  const double box[] = {0, 0, 4, 4};
  // Four integers are written in one go at offset 36: 2 parts, 10 points, then the part starts 0
  // and 5. They end at 52, where the points begin.
  const int32_t counts[] = {2, 10, 0, 5};
  put(0, header, 4);
  put(4, box, 32);
  put(36, counts, 16);
  put(52, ring, sizeof ring);
  LONG size = sizeof input;
  HRESULT hr = shape->ImportFromKOVAShape(&size, input);
  std::printf("polygon from a shape buffer of %d bytes: %s\n", size, Describe(hr));
  IPointCollection* points = nullptr;
  IGeometryCollection* parts = nullptr;
  ISegmentCollection* segments = nullptr;
  // Expected are 2 rings, 10 points and 8 segments: a closed ring of five points has four sides,
  // because the repeated point adds none.
  LONG pointCount = 0, partCount = 0, segmentCount = 0;
  if (SUCCEEDED(shape->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&points)))) {
    points->get_PointCount(&pointCount);
    points->Release();
  }
  if (SUCCEEDED(shape->QueryInterface(IID_IGeometryCollection, reinterpret_cast<void**>(&parts)))) {
    parts->get_GeometryCount(&partCount);
    parts->Release();
  }
  if (SUCCEEDED(shape->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
    segments->get_SegmentCount(&segmentCount);
    segments->Release();
  }
  std::printf("  %d rings, %d points, %d segments\n", partCount, pointCount, segmentCount);
  BYTE output[sizeof input] = {};
  // The size is set to 0 and asked for anew, so the printed length comes from the polygon and not
  // from the import. The output array is as large as the input, and the test skips the export
  // should the polygon need more.
  size = 0;
  shape->get_KOVAShapeSize(&size);
  if (size <= static_cast<LONG>(sizeof output) && SUCCEEDED(shape->ExportToKOVAShape(&size, output)))
    PrintHex("  shape buffer", output, size);
  IWin32Shape* drawing = nullptr;
  if (SUCCEEDED(shape->QueryInterface(IID_IWin32Shape, reinterpret_cast<void**>(&drawing)))) {
    BYTE room[512] = {};
    // The records pointer starts at the local array and is passed by address, so the export can
    // point it to a block of its own. Reading below goes through records and not through room for
    // that reason.
    BYTE* records = room;
    LONG bytes = sizeof room;
    short allocated = 0;
    hr = drawing->ExportToWin32Shape(nullptr, nullptr, &bytes, &records, 0, &allocated);
    if (SUCCEEDED(hr)) {
      std::printf("  drawing records (%d bytes):", bytes);
      // The condition i + 4 <= bytes takes whole integers only, so an incomplete rest at the end
      // is not read. The memcpy avoids any assumption about the alignment of a block that came
      // from outside.
      for (LONG i = 0; i + 4 <= bytes; i += 4) {
        int32_t word = 0;
        std::memcpy(&word, records + i, 4);
        std::printf(" %d", word);
      }
      std::printf("\n");
      // Only a block that is not the local array came from the COM task allocator; freeing room
      // itself would corrupt memory.
      if (records != room) CoTaskMemFree(records);
    } else {
      std::printf("  drawing records: %s\n", Describe(hr));
    }
    drawing->Release();
  }
  // Area, centroid and label point: the hole counts against the area and the label avoids it.
  IArea* area = nullptr;
  if (SUCCEEDED(shape->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) {
    // The area is 16 - 4 = 12. By symmetry the centroid is (2, 2), which lies inside the hole and
    // so outside the polygon; this is why the label point is printed beside it.
    double value = 0, cx = 0, cy = 0, lx = 0, ly = 0;
    hr = area->get_Area(&value);
    std::printf("  area %g (%s)\n", value, Describe(hr));
    IPoint* point = nullptr;
    hr = area->get_Centroid(&point);
    if (point) {
      point->QueryCoords(&cx, &cy);
      point->Release();
      // Set back to null because the same variable takes the label point next. Otherwise a failed
      // call could leave the released pointer in place, and the next test would take it for an
      // object.
      point = nullptr;
    }
    std::printf("  centroid (%g, %g) (%s)\n", cx, cy, Describe(hr));
    hr = area->get_LabelPoint(&point);
    if (point) {
      point->QueryCoords(&lx, &ly);
      point->Release();
    }
    std::printf("  label point (%g, %g) (%s)\n", lx, ly, Describe(hr));
    area->Release();
  }
  // The well-known binary others read: one Polygon of two rings, the exterior one first.
  IWkb* wkb = nullptr;
  if (SUCCEEDED(shape->QueryInterface(IID_IWkb, reinterpret_cast<void**>(&wkb)))) {
    // The standard form needs 177 bytes here: 9 for byte order, type and ring count, and for each
    // of the two rings a 4-byte point count and 80 bytes of coordinates. The 256 bytes are enough
    // for that.
    BYTE form[256] = {};
    LONG bytes = sizeof form;
    hr = wkb->ExportToWkb(&bytes, form);
    if (SUCCEEDED(hr))
      PrintHex("  well-known binary", form, bytes);
    else
      std::printf("  well-known binary: %s\n", Describe(hr));
    wkb->Release();
  }
  shape->Release();
}

// A polyline built from a line and a half circle: asking it for its curve interface turns it
// into editable parts; it answers its length, is split halfway along, and writes the shape
// buffer with the arc's curve record.
void ShowPolyline() {
  ISegmentCollection* segments = Create<ISegmentCollection>(CLSID_Polyline, IID_ISegmentCollection);
  ILine2* line = Create<ILine2>(CLSID_Line, IID_ILine2);
  ICircularArc* arc = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
  IPoint* center = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (segments && line && arc && center) {
    WKSPoint from{-10, 0}, to{-5, 0};
    line->PutWKSCoords(&from, &to);
    center->PutCoords(0, 0);
    // The start angle pi puts the beginning of the arc at (-5, 0), exactly where the line ends,
    // and the negative sweep runs clockwise over the top to (5, 0). If the two did not meet, the
    // segments would not form one connected path.
    arc->PutCoordsByAngle(center, 3.14159265358979323846, -3.14159265358979323846, 5.0);
    ISegment* piece = nullptr;
    HRESULT hr = line->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&piece));
    if (SUCCEEDED(hr)) {
      hr = segments->AddSegment(piece, nullptr, nullptr);
      piece->Release();
    }
    // The assignment inside the condition keeps the result of the QueryInterface in hr, so its
    // failure also stops the steps below. If the line could not be added, the first test already
    // ends the expression and hr keeps that earlier code.
    if (SUCCEEDED(hr) && SUCCEEDED(hr = arc->QueryInterface(IID_ISegment, reinterpret_cast<void**>(&piece)))) {
      hr = segments->AddSegment(piece, nullptr, nullptr);
      piece->Release();
    }
    IPolycurve* curve = nullptr;
    double length = 0;
    if (SUCCEEDED(hr)) hr = segments->QueryInterface(IID_IPolycurve, reinterpret_cast<void**>(&curve));
    if (SUCCEEDED(hr)) hr = curve->get_Length(&length);
    std::printf("polyline of a line and a half circle: length %.6f (%s)\n", length, Describe(hr));
    if (SUCCEEDED(hr)) {
      VARIANT_BOOL split = VARIANT_FALSE;
      LONG part = -1, segment = -1, count = 0;
      // The 0.5 is again a share of the length, as VARIANT_TRUE says. The whole length is 5 + 5
      // pi, about 20.708; the middle at 10.354 lies 5.354 into the arc, so the arc is divided and
      // two segments become three.
      hr = curve->SplitAtDistance(0.5, VARIANT_TRUE, VARIANT_FALSE, &split, &part, &segment);
      segments->get_SegmentCount(&count);
      std::printf("  split halfway: %s, new segment %d, now %d segments (%s)\n", split ? "yes" : "no", segment,
                  count, Describe(hr));
    }
    // The shape buffer is written after the split and therefore describes the divided arc. This
    // part does not look at hr, so it also runs when an earlier step failed.
    IKOVAShape2* shape = nullptr;
    if (SUCCEEDED(segments->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape)))) {
      LONG size = 0;
      shape->get_KOVAShapeSize(&size);
      BYTE buffer[512] = {};
      if (size <= static_cast<LONG>(sizeof buffer) && SUCCEEDED(shape->ExportToKOVAShape(&size, buffer)))
        PrintHex("  shape buffer", buffer, size);
      shape->Release();
    }
    if (curve) curve->Release();
  }
  if (center) center->Release();
  if (arc) arc->Release();
  if (line) line->Release();
  if (segments) segments->Release();
}

// Two polylines crossing at (5, 0) loaded into a segment graph, and a cursor traced along the
// first of them through the crossing, where it stops for the client to confirm the way.
void ShowSegmentGraphCursor() {
  IGeometryCollection* bag = Create<IGeometryCollection>(CLSID_GeometryBag, IID_IGeometryCollection);
  ISegmentGraph* graph = Create<ISegmentGraph>(CLSID_SegmentGraph, IID_ISegmentGraph);
  IPoint* target = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (bag && graph && target) {
    const WKSPoint lines[2][2] = {{{0, 0}, {10, 0}}, {{5, -4}, {5, 4}}};
    // Starts as S_OK because the loop carries it from one polyline to the next: once a step has
    // failed, later turns only create and release their objects.
    HRESULT hr = S_OK;
    for (const auto& ends : lines) {
      IPointCollection* points = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
      if (!points) return;
      WKSPoint coords[2] = {ends[0], ends[1]};
      IGeometry* g = nullptr;
      if (SUCCEEDED(hr)) hr = points->AddWKSPoints(2, coords);
      if (SUCCEEDED(hr)) hr = points->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&g));
      if (SUCCEEDED(hr)) hr = bag->AddGeometry(g, nullptr, nullptr);
      if (g) g->Release();
      points->Release();
    }
    // The graph reads its input through an enumerator, and the bag offers one as another interface
    // of the same object. It is released right after loading, which is the only step that needs
    // it.
    IEnumGeometry* geometries = nullptr;
    if (SUCCEEDED(hr)) hr = bag->QueryInterface(IID_IEnumGeometry, reinterpret_cast<void**>(&geometries));
    if (SUCCEEDED(hr)) hr = graph->Load(geometries, VARIANT_FALSE, VARIANT_TRUE);
    if (geometries) geometries->Release();
    std::printf("segment graph of two crossing polylines: %s\n", Describe(hr));
    ISegmentGraphCursor* cursor = nullptr;
    // The same point object serves first as the place to start and then as the goal. The cursor
    // has to be fetched while it still says (1, 0).
    target->PutCoords(1, 0);
    if (SUCCEEDED(hr)) hr = graph->GetCursor(target, &cursor);
    if (SUCCEEDED(hr)) {
      VARIANT_BOOL moved = VARIANT_FALSE;
      target->PutCoords(8, 0);
      // On the way from x = 1 to x = 8 lies the crossing at (5, 0), where the second polyline
      // offers other ways on. The call then succeeds but leaves moved at false, so hr alone does
      // not tell whether the goal was reached.
      hr = cursor->MoveTo(target, &moved);
      std::printf("  move to (8, 0): %s (%s)\n", moved ? "moved" : "stopped at a branch", Describe(hr));
      if (SUCCEEDED(hr) && !moved) {
        // Confirms the way to the same goal that MoveTo stopped short of. It runs only after a
        // successful call that did not arrive; after a complete move there is nothing to finish.
        hr = cursor->FinishMoveTo(target);
        std::printf("  finished the step: %s\n", Describe(hr));
      }
      IPolyline* trace = nullptr;
      if (SUCCEEDED(hr)) hr = cursor->get_CurrentTrace(&trace);
      IPointCollection* vertices = nullptr;
      if (SUCCEEDED(hr)) hr = trace->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&vertices));
      if (SUCCEEDED(hr)) {
        LONG n = 0;
        vertices->get_PointCount(&n);
        std::printf("  trace of %d vertices:", n);
        // At most 16 vertices are listed, while the count printed before is the full one.
        for (LONG i = 0; i < n && i < 16; ++i) {
          WKSPoint p{};
          vertices->QueryWKSPoints(i, 1, &p);
          std::printf(" (%g, %g)", p.X, p.Y);
        }
        std::printf("\n");
        vertices->Release();
      }
      if (trace) trace->Release();
      cursor->Release();
    }
  }
  if (target) target->Release();
  if (graph) graph->Release();
  if (bag) bag->Release();
}

// Prints the record the last failing call left for this thread, or nothing if there is none.
// GetErrorInfo hands the record over and clears it, so a second call finds nothing until another
// error sets one, and it should follow the failure directly.
void PrintErrorRecord() {
  IErrorInfo* info = nullptr;
  // The comparison is with S_OK and not with SUCCEEDED, because GetErrorInfo reports a missing
  // record with S_FALSE, which counts as success.
  if (GetErrorInfo(0, &info) != S_OK || !info) return;
  BSTR source = nullptr, description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  std::printf("    error record: %ls: %ls\n", source ? source : L"", description ? description : L"");
  SysFreeString(source);
  SysFreeString(description);
  info->Release();
}

}  // namespace

// A square cut by a line running north through it: the halves left and right of the line.
void ShowPolygonCut() {
  IPointCollection* square = Create<IPointCollection>(CLSID_Polygon, IID_IPointCollection);
  IPointCollection* line = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  if (!square || !line) return;
  const WKSPoint ring[5] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
  // The line starts below the square and ends above it, so it crosses both sides completely. Since
  // it runs north, left is the strip with x below 1, of area 1 x 4 = 4, and right the rest, of
  // area 12.
  const WKSPoint cut[2] = {{1, -1}, {1, 5}};
  // AddWKSPoints takes a pointer to non-const points, so the constant array needs the cast.
  HRESULT hr = square->AddWKSPoints(5, const_cast<WKSPoint*>(ring));
  if (SUCCEEDED(hr)) hr = line->AddWKSPoints(2, const_cast<WKSPoint*>(cut));
  ITopologicalOperator* topology = nullptr;
  ITopologicalOperator* cutterTopology = nullptr;
  IPolycurve* cutter = nullptr;
  if (SUCCEEDED(hr)) hr = square->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology));
  if (SUCCEEDED(hr)) hr = line->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&cutterTopology));
  if (SUCCEEDED(hr)) hr = line->QueryInterface(IID_IPolycurve, reinterpret_cast<void**>(&cutter));
  // A cut takes simple inputs.
  if (SUCCEEDED(hr)) hr = topology->Simplify();
  if (SUCCEEDED(hr)) hr = cutterTopology->Simplify();
  IGeometry* left = nullptr;
  IGeometry* right = nullptr;
  if (SUCCEEDED(hr)) hr = topology->Cut(cutter, &left, &right);
  std::printf("square 4 x 4 cut by the line x = 1: %s\n", Describe(hr));
  // Both halves go through the same steps, and the comparison with left picks the word to print. A
  // null half is skipped, and the release stands outside the test for the area, so a half that
  // cannot give one is released too.
  for (IGeometry* side : {left, right}) {
    IArea* area = nullptr;
    double value = 0;
    if (side && SUCCEEDED(side->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) {
      area->get_Area(&value);
      std::printf("  %s side: area %g\n", side == left ? "left" : "right", value);
      area->Release();
    }
    if (side) side->Release();
  }
  if (cutter) cutter->Release();
  if (cutterTopology) cutterTopology->Release();
  if (topology) topology->Release();
  line->Release();
  square->Release();
}

// A unit circle cut by the line y = 0.5 through Cut2: the two pieces, smallest first, each still
// bounded by an arc, with the areas of the circle's segments.
void ShowCircleCut() {
  IGeometry* circle = Create<IGeometry>(CLSID_Polygon, IID_IGeometry);
  IPointCollection* line = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  IPoint* centre = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (!circle || !line || !centre) return;
  ISegmentCollection* segments = nullptr;
  ITopologicalOperator4* topology = nullptr;
  IPolyline* cutter = nullptr;
  centre->PutCoords(0, 0);
  const WKSPoint across[2] = {{-2, 0.5}, {2, 0.5}};
  HRESULT hr = circle->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments));
  // The polygon starts empty and receives its outline as a true circle through the segment
  // interface, so no chords enter the calculation.
  if (SUCCEEDED(hr)) hr = segments->SetCircle(centre, 1.0);
  if (SUCCEEDED(hr)) hr = line->AddWKSPoints(2, const_cast<WKSPoint*>(across));
  if (SUCCEEDED(hr)) hr = circle->QueryInterface(IID_ITopologicalOperator4, reinterpret_cast<void**>(&topology));
  if (SUCCEEDED(hr)) hr = line->QueryInterface(IID_IPolyline, reinterpret_cast<void**>(&cutter));
  // The cut takes a simple polygon.
  if (SUCCEEDED(hr)) hr = topology->Simplify();
  IGeometryCollection* pieces = nullptr;
  if (SUCCEEDED(hr)) hr = topology->Cut2(cutter, &pieces);
  std::printf("unit circle cut by the line y = 0.5: %s\n", Describe(hr));
  LONG count = 0;
  // Without a result the count stays 0, so the loop does not run and never touches the null
  // collection.
  if (pieces) pieces->get_GeometryCount(&count);
  for (LONG i = 0; i < count; ++i) {
    IGeometry* piece = nullptr;
    IArea* area = nullptr;
    double value = 0;
    if (SUCCEEDED(pieces->get_Geometry(i, &piece)) &&
        SUCCEEDED(piece->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) {
      area->get_Area(&value);
      std::printf("  piece %ld: area %.12g\n", static_cast<long>(i), value);
      area->Release();
    }
    if (piece) piece->Release();
  }
  // The line y = 0.5 cuts off a cap with half angle acos(0.5) = pi/3, whose area is that angle
  // minus 0.5 times the root of 0.75, about 0.614185. The other piece is pi minus this, about
  // 2.527408. Twelve digits would show even a finely divided outline that had replaced the arcs.
  std::printf("  closed forms: %.12g and %.12g\n", std::acos(0.5) - 0.5 * std::sqrt(0.75),
              std::acos(-1.0) - std::acos(0.5) + 0.5 * std::sqrt(0.75));
  if (pieces) pieces->Release();
  if (cutter) cutter->Release();
  if (topology) topology->Release();
  if (segments) segments->Release();
  centre->Release();
  line->Release();
  circle->Release();
}

// A polygon with a hole in EPSG:4326 written as GML 3 with the URN name and the authority's
// axis order (latitude first), printed, and read back into a new polygon.
void ShowGml() {
  // Clockwise exterior, counter-clockwise hole: lon/lat around Bonn.
  const double xy[] = {7.0, 50.6, 7.0, 50.8, 7.2, 50.8, 7.2, 50.6, 7.0, 50.6,
                       7.05, 50.65, 7.15, 50.65, 7.15, 50.75, 7.05, 50.75, 7.05, 50.65};
  // The terms are the type, the box, the counts of parts and points, the two part starts and the
  // coordinates: 212 bytes. The copies below fill it at 0, 4, 36 and 52 without gaps, so a change
  // to the number of rings or points must alter size, counts and offsets together.
  BYTE buffer[4 + 32 + 8 + 8 + sizeof xy] = {};
  const uint32_t type = 5;
  const double box[4] = {7.0, 50.6, 7.2, 50.8};
  const int32_t counts[4] = {2, 10, 0, 5};
  std::memcpy(buffer, &type, 4);
  std::memcpy(buffer + 4, box, 32);
  std::memcpy(buffer + 36, counts, 16);
  std::memcpy(buffer + 52, xy, sizeof xy);
  IKOVAShape* shape = Create<IKOVAShape>(CLSID_Polygon, IID_IKOVAShape);
  ISpatialReference* wgs84 = SystemByCode(4326);
  IGMLGeometry* element = Create<IGMLGeometry>(CLSID_GMLPolygon, IID_IGMLGeometry);
  IXMLWriter* writer = Create<IXMLWriter>(CLSID_XMLWriter, IID_IXMLWriter);
  IPropertySet* options = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  IXMLFlags* flags = Create<IXMLFlags>(CLSID_XMLFlags, IID_IXMLFlags);
  if (shape && wgs84 && element && writer && options && flags) {
    LONG size = sizeof buffer;
    shape->ImportFromKOVAShape(&size, buffer);
    IGeometry* polygon = nullptr;
    shape->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&polygon));
    // The polygon must know its system before it is written, because the coordinate system's name
    // and the axis order in the GML depend on it.
    polygon->putref_SpatialReference(wgs84);
    ITopologicalOperator* topology = nullptr;
    if (SUCCEEDED(polygon->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology)))) {
      topology->Simplify();
      topology->Release();
    }
    // Stores one whole number under a name in the property set. VariantInit comes first so the
    // variant is in a defined state; an integer variant owns no memory, so only the key has to be
    // freed.
    auto setInteger = [&](const wchar_t* name, LONG value) {
      VARIANT v;
      VariantInit(&v);
      V_VT(&v) = VT_I4;
      V_I4(&v) = value;
      BSTR key = SysAllocString(name);
      options->SetProperty(key, &v);
      SysFreeString(key);
    };
    setInteger(L"geometryFormat", 1);    // GML 3
    setInteger(L"requestSRSFormat", 2);  // urn:ogc:def:crs:EPSG:6.9:4326
    setInteger(L"defaultAxisOrder", 1);  // the authority's order
    BSTR flag = SysAllocString(L"determineAOFromSRSFormat");
    // The options carry values and the flags switches, and both objects go to the writer as well
    // as to the reader.
    flags->SetFlag(flag, VARIANT_TRUE);
    SysFreeString(flag);
    // The GML element takes the finished polygon, with its reference set and its rings simplified.
    // WriteXML then works on the element through another interface of the same object.
    element->Init(polygon);
    IXMLObjectElement* xml = nullptr;
    element->QueryInterface(IID_IXMLObjectElement, reinterpret_cast<void**>(&xml));
    HRESULT hr = xml->WriteXML(writer, options, flags, nullptr, nullptr);
    std::printf("polygon with a hole as GML 3 (%s):\n", Describe(hr));
    IXMLStream* out = nullptr;
    BSTR text = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(writer->QueryInterface(IID_IXMLStream, reinterpret_cast<void**>(&out)))) {
      // The writer has collected the document in itself; its stream interface hands it out as one
      // string. The string is kept past this block, because the reader below loads from it, and is
      // freed after that.
      out->SaveToString(&text);
      std::printf("  %ls\n", text);
      out->Release();
    }
    IXMLStream* in = Create<IXMLStream>(CLSID_XMLReader, IID_IXMLStream);
    IGMLGeometry* reread = Create<IGMLGeometry>(CLSID_GMLPolygon, IID_IGMLGeometry);
    if (text && in && reread && SUCCEEDED(in->LoadFromString(text))) {
      IXMLReader* reader = nullptr;
      IXMLObjectElement* readXml = nullptr;
      in->QueryInterface(IID_IXMLReader, reinterpret_cast<void**>(&reader));
      reread->QueryInterface(IID_IXMLObjectElement, reinterpret_cast<void**>(&readXml));
      // Reading uses the same options and flags as writing. With a different axis order, latitude
      // and longitude would change places and the comparison below would fail.
      hr = readXml->ReadXML(reader, options, flags);
      IGeometry* back = nullptr;
      reread->get_Geometry(&back);
      IArea* area = nullptr;
      // The exterior measures 0.2 by 0.2 degrees and the hole 0.1 by 0.1, so 0.04 - 0.01 = 0.03
      // square degrees should be printed.
      double value = 0;
      if (back && SUCCEEDED(back->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) {
        area->get_Area(&value);
        area->Release();
      }
      IRelationalOperator* relation = nullptr;
      VARIANT_BOOL equal = VARIANT_FALSE;
      if (back && SUCCEEDED(back->QueryInterface(IID_IRelationalOperator, reinterpret_cast<void**>(&relation)))) {
        // Compares with the polygon that was written, which must therefore stay alive until here.
        // The area alone would not be enough, since a shifted polygon has the same one.
        relation->Equals(polygon, &equal);
        relation->Release();
      }
      std::printf("  read back (%s): area %.4f square degrees, %s the polygon written\n", Describe(hr), value,
                  equal ? "equal to" : "not equal to");
      if (back) back->Release();
      readXml->Release();
      reader->Release();
    }
    if (reread) reread->Release();
    if (in) in->Release();
    SysFreeString(text);
    xml->Release();
    polygon->Release();
  }
  if (flags) flags->Release();
  if (options) options->Release();
  if (writer) writer->Release();
  if (element) element->Release();
  if (wgs84) wgs84->Release();
  if (shape) shape->Release();
}

// Composes a move and a rotation, then fits an affine transformation to four control points
// and prints how well it fits them.
void ShowTransformation2D() {
  IAffineTransformation2D3* t = Create<IAffineTransformation2D3>(CLSID_AffineTransformation2D, IID_IAffineTransformation2D3);
  if (!t) return;
  t->Move(1, 2);
  // The order of the calls counts. Moving first takes (1, 0) to (2, 2), and the quarter turn about
  // the origin then gives (-2, 2); turning first would give (0, 1) and end at (1, 3).
  t->Rotate(3.141592653589793 / 2);
  double xy[2] = {1, 0};
  // Source and target are the same array, so the result replaces the input pair.
  t->TransformPointsFF(kovaTransformForward, 1, xy, xy);
  std::printf("move by (1, 2), then a quarter turn: (1, 0) goes to (%g, %g)\n", xy[0], xy[1]);
  WKSPoint from[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  // An affine map sends opposite corners of a square to points with equal sums, but here the x
  // values give 100 + 121 = 221 against 120 + 99 = 219. No affine map can hit all four points, so
  // the errors printed cannot be zero.
  WKSPoint to[4] = {{100, 200}, {120, 201}, {99, 219}, {121, 220.5}};
  HRESULT hr = t->DefineFromControlPointsEx(4, from, to);
  double reverseRMS = 0, forwardRMS = 0;
  // The reverse error comes first in the argument list and the forward one second, while the print
  // shows them the other way round.
  if (SUCCEEDED(hr)) t->GetRMSError(&reverseRMS, &forwardRMS);
  std::printf("affine fit to four control points: %s, RMS %.4f forward, %.4f reverse\n", Describe(hr), forwardRMS,
              reverseRMS);
  t->Release();
}

// A ray from (1, 2, 10) heading down and east, meeting the plane z = 4.
void ShowRay() {
  IRay2* ray = Create<IRay2>(CLSID_Ray, IID_IRay2);
  IPoint* origin = Create<IPoint>(CLSID_Point, IID_IPoint);
  IPoint* hit = Create<IPoint>(CLSID_Point, IID_IPoint);
  IVector3D* direction = Create<IVector3D>(CLSID_Vector3D, IID_IVector3D);
  if (ray && origin && hit && direction) {
    IZAware* aware = nullptr;
    if (SUCCEEDED(origin->QueryInterface(IID_IZAware, reinterpret_cast<void**>(&aware)))) {
      // Z awareness is switched on before the height is set, so that the 10 counts as part of the
      // point and the ray starts at that height.
      aware->put_ZAware(VARIANT_TRUE);
      aware->Release();
    }
    origin->PutCoords(1, 2);
    origin->put_Z(10);
    direction->SetComponents(1, 0, -2);
    ray->put_Origin(origin);
    ray->put_Vector(direction);
    WKSPointZ normal{0, 0, 1};
    // The plane is given by its normal (0, 0, 1) and the constant 4, which means z = 4. From z =
    // 10 the ray falls 2 per step and needs 3 steps, which moves it 3 to the east: it meets the
    // plane at (4, 2, 4). The result goes into the existing point.
    HRESULT hr = ray->QueryPlaneIntersection(&normal, 4, hit);
    double x = 0, y = 0, z = 0;
    hit->QueryCoords(&x, &y);
    hit->get_Z(&z);
    std::printf("ray from (1, 2, 10) along (1, 0, -2) meets the plane z = 4: %s at (%g, %g, %g)\n", Describe(hr), x,
                y, z);
  }
  if (direction) direction->Release();
  if (hit) hit->Release();
  if (origin) origin->Release();
  if (ray) ray->Release();
}

// The geometry environment: a polygon made by its factory from a shape buffer, and a point
// related to it through the environment's own faces.
void ShowEnvironment() {
  IGeometryFactory3* factory = Create<IGeometryFactory3>(CLSID_GeometryEnvironment, IID_IGeometryFactory3);
  IPointCollection* square = Create<IPointCollection>(CLSID_Polygon, IID_IPointCollection);
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  if (!factory || !square || !point) return;
  const WKSPoint ring[5] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
  square->AddWKSPoints(5, const_cast<WKSPoint*>(ring));
  point->PutCoords(1, 2);
  IKOVAShape2* shape = nullptr;
  IGeometry* polygon = nullptr;
  IRelationalOperatorImpl* relations = nullptr;
  IProximityOperatorImpl* distances = nullptr;
  HRESULT hr = square->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape));
  if (SUCCEEDED(hr)) {
    LONG size = 0;
    shape->get_KOVAShapeSize(&size);
    // The vector is sized from the answer of the polygon, so unlike the fixed buffers elsewhere it
    // fits a form of any length.
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    hr = shape->ExportToKOVAShape(&size, bytes.data());
    // The factory gets only the bytes and has to find the kind of geometry in them; the square
    // itself is not passed. The result is a separate object with its own reference.
    if (SUCCEEDED(hr)) hr = factory->CreateGeometry(&size, bytes.data(), &polygon);
    std::printf("environment's factory made a polygon from %d shape bytes: %s\n", size, Describe(hr));
    shape->Release();
  }
  // The relation and distance interfaces are asked of the factory, since the environment is one
  // object that offers all three. They take both geometries as arguments instead of being a part
  // of one of them.
  if (polygon && SUCCEEDED(factory->QueryInterface(IID_IRelationalOperatorImpl, reinterpret_cast<void**>(&relations))) &&
      SUCCEEDED(factory->QueryInterface(IID_IProximityOperatorImpl, reinterpret_cast<void**>(&distances)))) {
    VARIANT_BOOL contains = VARIANT_FALSE;
    double distance = 0;
    hr = relations->Contains(polygon, point, &contains);
    std::printf("the polygon contains (1, 2): %s (%s)\n", contains ? "yes" : "no", Describe(hr));
    point->PutCoords(7, 8);
    // The corner (4, 4) is nearest to (7, 8), so the offsets 3 and 4 give a distance of 5.
    hr = distances->ReturnDistance(point, polygon, &distance);
    std::printf("distance from (7, 8) to the polygon: %g (%s)\n", distance, Describe(hr));
  }
  if (distances) distances->Release();
  if (relations) relations->Release();
  if (polygon) polygon->Release();
  point->Release();
  square->Release();
  factory->Release();
}

// A multipatch of a triangle strip and a ring, laid out as its shape buffer: read, written
// back in the unpacked current form, saved into a stream and loaded into a second multipatch.
void ShowMultiPatch() {
  IKOVAShape2* shape = Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  if (!shape) return;
  const WKSPointZ points[9] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 2}, {1, 1, 2},                   // the strip
                               {3, 0, 0}, {3, 2, 0}, {5, 2, 0}, {5, 0, 0}, {3, 0, 0}};   // the ring
  // The strip takes points 0 to 3 and the ring the points from 4 on, so the second start is 4.
  // Each part has one entry in both arrays, and their order must match the order of the points.
  const int32_t starts[2] = {0, 4}, kinds[2] = {0 /* strip */, 4 /* first ring */};
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  // The flag and the kind of shape are combined as unsigned values and only then turned into the
  // signed 32-bit field, which keeps a flag in the top bit from causing trouble.
  const int32_t type = static_cast<int32_t>(static_cast<uint32_t>(kovaShapeHasZs) | kovaShapeGeneralMultiPatch), parts = 2, count = 9;
  const double box[4] = {0, 0, 5, 2}, zRange[2] = {0, 2};
  const int32_t noSections[5] = {0, 0, 0, 0, 0};  // M, ID, normal, texture vertex, material counts
  put(&type, 4);
  put(box, sizeof box);
  put(&parts, 4);
  put(&count, 4);
  put(starts, sizeof starts);
  put(kinds, sizeof kinds);
  // Copies only the first 16 bytes of each structure, its X and Y. The heights form a block of
  // their own after all XY pairs and the Z range, so the points are gone through a second time for
  // Z. This relies on X, Y and Z lying in this order without gaps.
  for (const WKSPointZ& p : points) put(&p, 16);
  put(zRange, sizeof zRange);
  for (const WKSPointZ& p : points) put(&p.Z, 8);
  // The empty sections still have their counts written. With them the buffer has 312 bytes: 60 up
  // to the part kinds, 144 for XY, 16 for the Z range, 72 for Z and 20 here.
  put(noSections, sizeof noSections);
  LONG size = static_cast<LONG>(b.size());
  HRESULT hr = shape->ImportFromKOVAShape(&size, reinterpret_cast<BYTE*>(b.data()));
  std::printf("multipatch of a strip and a ring from %d bytes: %s\n", size, Describe(hr));
  LONG need = 0;
  // The size is asked for with the same flag that the export gets, because the length depends on
  // the form chosen.
  if (SUCCEEDED(hr)) hr = shape->get_KOVAShapeSizeEx2(kovaShapeExportMultiPatchOwn, &need);
  std::string out(static_cast<size_t>(need > 0 ? need : 0), '\0');
  if (SUCCEEDED(hr)) hr = shape->ExportToKOVAShapeEx2(kovaShapeExportMultiPatchOwn, &need, reinterpret_cast<BYTE*>(out.data()));
  if (SUCCEEDED(hr)) PrintHex("its shape buffer", reinterpret_cast<const BYTE*>(out.data()), need);
  // The export is told how much room there is: the length of the unpacked form, which is the size
  // of the string. It overwrites the bytes already printed, and afterwards packed holds the length
  // of the other form.
  LONG packed = need;
  if (SUCCEEDED(hr)) hr = shape->ExportToKOVAShape(&packed, reinterpret_cast<BYTE*>(out.data()));
  if (SUCCEEDED(hr)) std::printf("packed: %d bytes\n", packed);

  IPersistStream* persist = nullptr;
  IStream* stream = nullptr;
  IPersistStream* loaded = Create<IPersistStream>(CLSID_MultiPatch, IID_IPersistStream);
  if (SUCCEEDED(hr)) hr = shape->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(hr)) hr = VxCreateMemoryStream(nullptr, 0, &stream);
  if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
  LARGE_INTEGER start{};
  // Saving leaves the stream position behind the last byte written. Without going back to the
  // start, Load would find nothing to read.
  if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (SUCCEEDED(hr) && loaded) hr = loaded->Load(stream);
  std::printf("saved and loaded: %s\n", Describe(hr));
  IClone* a = nullptr;
  IClone* c = nullptr;
  VARIANT_BOOL equal = VARIANT_FALSE;
  if (SUCCEEDED(hr) && SUCCEEDED(shape->QueryInterface(IID_IClone, reinterpret_cast<void**>(&a))) &&
      SUCCEEDED(loaded->QueryInterface(IID_IClone, reinterpret_cast<void**>(&c))))
    a->IsEqual(c, &equal);
  std::printf("the loaded multipatch equals the first: %s\n", equal ? "yes" : "no");
  if (c) c->Release();
  if (a) a->Release();
  if (stream) stream->Release();
  if (persist) persist->Release();
  if (loaded) loaded->Release();
  shape->Release();
}

// A polygon of the given rings (the first the exterior), made simple.
IGeometry* PolygonOfRings(const std::vector<std::vector<WKSPoint>>& rings) {
  IGeometryCollection* parts = Create<IGeometryCollection>(CLSID_Polygon, IID_IGeometryCollection);
  if (!parts) return nullptr;
  // Each ring is built as an object of its own and then added to the polygon as a part, in the
  // order given. A ring that cannot be made is left out without stopping the others.
  for (const auto& points : rings) {
    IPointCollection* ring = Create<IPointCollection>(CLSID_Ring, IID_IPointCollection);
    IGeometry* part = nullptr;
    if (ring && SUCCEEDED(ring->AddWKSPoints(static_cast<LONG>(points.size()), const_cast<WKSPoint*>(points.data()))) &&
        SUCCEEDED(ring->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&part))))
      parts->AddGeometry(part, nullptr, nullptr);
    if (part) part->Release();
    if (ring) ring->Release();
  }
  IGeometry* polygon = nullptr;
  ITopologicalOperator* topology = nullptr;
  // The polygon is the same object as parts under another interface. Its own reference keeps it
  // alive when parts is released below, and it passes to the caller, who must release it.
  parts->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&polygon));
  if (SUCCEEDED(parts->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology)))) {
    topology->Simplify();
    topology->Release();
  }
  parts->Release();
  return polygon;
}

// Borrows the geometry and does not release it. For null, or a geometry without an area interface,
// the result is NaN, so the print shows nan and not a 0 that could pass for a real area.
double AreaOf(IGeometry* g) {
  IArea* area = nullptr;
  double value = std::nan("");
  if (g && SUCCEEDED(g->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) {
    area->get_Area(&value);
    area->Release();
  }
  return value;
}

// The pairwise operators through each geometry's own interfaces: a point against a polygon
// with a hole, a multipoint's symmetric difference, two squares united and two circles
// intersected, the result keeping its arcs.
void ShowPairwiseOperators() {
  IGeometry* holed = PolygonOfRings({{{0, 0}, {0, 6}, {6, 6}, {6, 0}, {0, 0}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}});
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  IRelationalOperator* relations = nullptr;
  IProximityOperator* proximity = nullptr;
  if (holed && point && SUCCEEDED(holed->QueryInterface(IID_IRelationalOperator, reinterpret_cast<void**>(&relations))) &&
      SUCCEEDED(holed->QueryInterface(IID_IProximityOperator, reinterpret_cast<void**>(&proximity)))) {
    // The point (4, 4) lies in the solid part, so it is contained at distance 0. The point (2,
    // 2.5) lies in the hole, is not contained, and is 0.5 away from the nearest edge, y = 3.
    for (const WKSPoint p : {WKSPoint{4, 4}, WKSPoint{2, 2.5}}) {
      point->PutCoords(p.X, p.Y);
      VARIANT_BOOL contains = VARIANT_FALSE;
      double distance = 0;
      const HRESULT hr = relations->Contains(point, &contains);
      proximity->ReturnDistance(point, &distance);
      std::printf("a 6 x 6 square with a 2 x 2 hole contains (%g, %g): %s (%s), distance %g\n", p.X, p.Y,
                  contains ? "yes" : "no", Describe(hr), distance);
    }
  }
  if (proximity) proximity->Release();
  if (relations) relations->Release();
  if (point) point->Release();
  if (holed) holed->Release();

  IPointCollection* first = Create<IPointCollection>(CLSID_Multipoint, IID_IPointCollection);
  IPointCollection* second = Create<IPointCollection>(CLSID_Multipoint, IID_IPointCollection);
  if (first && second) {
    const WKSPoint a[3] = {{0, 0}, {1, 1}, {2, 2}}, b[2] = {{1, 1}, {3, 3}};
    first->AddWKSPoints(3, const_cast<WKSPoint*>(a));
    second->AddWKSPoints(2, const_cast<WKSPoint*>(b));
    ITopologicalOperator* topology = nullptr;
    IGeometry* other = nullptr;
    IGeometry* result = nullptr;
    ITopologicalOperator* simplify = nullptr;
    HRESULT hr = second->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&simplify));
    // Set operations take simple operands: sorted, without repeated points.
    if (SUCCEEDED(hr)) hr = simplify->Simplify();
    if (simplify) simplify->Release();
    if (SUCCEEDED(hr)) hr = first->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology));
    if (SUCCEEDED(hr)) hr = topology->Simplify();
    if (SUCCEEDED(hr)) hr = second->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&other));
    // Keeps the points that occur in exactly one operand: (1, 1) is in both and drops out, which
    // leaves (0, 0), (2, 2) and (3, 3).
    if (SUCCEEDED(hr)) hr = topology->SymmetricDifference(other, &result);
    std::printf("symmetric difference of {(0 0) (1 1) (2 2)} and {(1 1) (3 3)} (%s):", Describe(hr));
    IPointCollection* points = nullptr;
    if (result && SUCCEEDED(result->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&points)))) {
      LONG count = 0;
      points->get_PointCount(&count);
      std::vector<WKSPoint> xy(static_cast<size_t>(count));
      // An empty result makes no call, because an empty vector has no storage to point to.
      if (count > 0) points->QueryWKSPoints(0, count, xy.data());
      for (const WKSPoint& p : xy) std::printf(" (%g %g)", p.X, p.Y);
      points->Release();
    }
    std::printf("\n");
    if (result) result->Release();
    if (other) other->Release();
    if (topology) topology->Release();
  }
  if (second) second->Release();
  if (first) first->Release();

  IGeometry* left = PolygonOfRings({{{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}});
  IGeometry* right = PolygonOfRings({{{1, 1}, {1, 3}, {3, 3}, {3, 1}, {1, 1}}});
  ITopologicalOperator* topology = nullptr;
  if (left && right && SUCCEEDED(left->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology)))) {
    IGeometry* united = nullptr;
    // The squares share the unit square from (1, 1) to (2, 2), so the area is 4 + 4 - 1 = 7.
    const HRESULT hr = topology->Union(right, &united);
    std::printf("two 2 x 2 squares overlapping by 1 x 1 united (%s): area %g\n", Describe(hr), AreaOf(united));
    if (united) united->Release();
    topology->Release();
  }
  if (right) right->Release();
  if (left) left->Release();

  IGeometry* circles[2] = {Create<IGeometry>(CLSID_Polygon, IID_IGeometry), Create<IGeometry>(CLSID_Polygon, IID_IGeometry)};
  IPoint* centre = Create<IPoint>(CLSID_Point, IID_IPoint);
  for (int i = 0; i < 2 && centre; ++i) {
    ISegmentCollection* segments = nullptr;
    if (circles[i] && SUCCEEDED(circles[i]->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
      // The loop index is also the x coordinate, which puts the circles about (0, 0) and (1, 0),
      // so each passes through the center of the other.
      centre->PutCoords(i, 0);
      segments->SetCircle(centre, 1.0);
      segments->Release();
    }
  }
  // The variable still holds the pointer released after the union, so it is cleared before it is
  // used again.
  topology = nullptr;
  if (circles[0] && circles[1] &&
      SUCCEEDED(circles[0]->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topology)))) {
    IGeometry* lens = nullptr;
    // The argument kovaGeometry2Dimension asks for the part of the intersection that has area, not
    // for shared lines or points. The lens measures 2 pi/3 minus half the root of 3, about
    // 1.228370.
    const HRESULT hr = topology->Intersect(circles[1], kovaGeometry2Dimension, &lens);
    std::printf("unit circles about (0, 0) and (1, 0) intersected (%s): area %.12g (closed form %.12g), segments:",
                Describe(hr), AreaOf(lens), 2 * std::acos(-1.0) / 3 - std::sqrt(3.0) / 2);
    ISegmentCollection* segments = nullptr;
    if (lens && SUCCEEDED(lens->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
      LONG count = 0;
      segments->get_SegmentCount(&count);
      for (LONG i = 0; i < count; ++i) {
        ISegment* segment = nullptr;
        IGeometry* g = nullptr;
        // The type is set anew for each segment, so one that cannot be read is listed as other and
        // does not repeat the kind before it.
        kovaGeometryType type = kovaGeometryNull;
        if (SUCCEEDED(segments->get_Segment(i, &segment)) &&
            SUCCEEDED(segment->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&g))))
          g->get_GeometryType(&type);
        std::printf(" %s", type == kovaGeometryCircularArc ? "circular arc" : type == kovaGeometryLine ? "line" : "other");
        if (g) g->Release();
        if (segment) segment->Release();
      }
      segments->Release();
    }
    std::printf("\n");
    if (lens) lens->Release();
    topology->Release();
  }
  if (centre) centre->Release();
  for (IGeometry* c : circles)
    if (c) c->Release();
}

// An L-shaped polyline offset one unit to its right with rounded joins, its segments listed;
// then the points where the tangents from (0, 2) touch the upper half of the unit circle.
void ShowOffset() {
  IPointCollection* l = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  IConstructCurve* offset = Create<IConstructCurve>(CLSID_Polyline, IID_IConstructCurve);
  IPolycurve* source = nullptr;
  if (l && offset && SUCCEEDED(l->QueryInterface(IID_IPolycurve, reinterpret_cast<void**>(&source)))) {
    const WKSPoint xy[3] = {{0, 0}, {10, 0}, {10, 10}};
    l->AddWKSPoints(3, const_cast<WKSPoint*>(xy));
    VARIANT how, ratio;
    V_VT(&how) = VT_I4;
    // The options travel as variants: the type tag must match the member that is set, here a
    // 32-bit integer and below a double.
    V_I4(&how) = 8;  // rounded joins
    V_VT(&ratio) = VT_R8;
    V_R8(&ratio) = 1;
    // To the right of the eastward leg is south and to the right of the northward leg is east. The
    // offset runs from (0, -1) to (10, -1), turns on a quarter circle about (10, 0) to (11, 0) and
    // goes on to (11, 10). The path bends left, so the right side is the outer one and needs the
    // arc.
    const HRESULT hr = offset->ConstructOffset(source, 1, &how, &ratio);
    std::printf("the L (0 0) (10 0) (10 10) offset 1 to its right with rounded joins (%s):\n", Describe(hr));
    ISegmentCollection* segments = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(offset->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
      LONG count = 0;
      segments->get_SegmentCount(&count);
      for (LONG i = 0; i < count; ++i) {
        ISegment* segment = nullptr;
        if (FAILED(segments->get_Segment(i, &segment))) continue;
        WKSPoint from{}, to{};
        segment->QueryWKSFromPoint(&from);
        segment->QueryWKSToPoint(&to);
        kovaGeometryType type = kovaGeometryNull;
        segment->get_GeometryType(&type);
        std::printf("  %s from (%g %g) to (%g %g)\n", type == kovaGeometryCircularArc ? "circular arc" : "line",
                    from.X, from.Y, to.X, to.Y);
        segment->Release();
      }
      segments->Release();
    } else {
      PrintErrorRecord();
    }
  }
  if (source) source->Release();
  if (offset) offset->Release();
  if (l) l->Release();

  IConstructMultipointImpl* tangents = Create<IConstructMultipointImpl>(CLSID_GeometryEnvironment, IID_IConstructMultipointImpl);
  ICircularArc* half = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
  IGeometryCollection* touching = Create<IGeometryCollection>(CLSID_Multipoint, IID_IGeometryCollection);
  IPoint* centre = Create<IPoint>(CLSID_Point, IID_IPoint);
  IPoint* from = Create<IPoint>(CLSID_Point, IID_IPoint);
  ICurve* curve = nullptr;
  if (tangents && half && touching && centre && from &&
      SUCCEEDED(half->QueryInterface(IID_ICurve, reinterpret_cast<void**>(&curve)))) {
    centre->PutCoords(0, 0);
    half->PutCoordsByAngle(centre, 0, std::acos(-1.0), 1);
    from->PutCoords(0, 2);
    // A tangent from (0, 2) touches the unit circle where 2y = 1, so at y = 0.5 and x = plus or
    // minus half the root of 3, about 0.866. Both points lie on the upper half and should be
    // listed. They are put into the existing multipoint.
    const HRESULT hr = tangents->ConstructTangent(touching, curve, from);
    std::printf("tangents from (0 2) touch the upper half of the unit circle (%s) at:", Describe(hr));
    IPointCollection* points = nullptr;
    if (SUCCEEDED(touching->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&points)))) {
      LONG count = 0;
      points->get_PointCount(&count);
      std::vector<WKSPoint> xy(static_cast<size_t>(count));
      if (count > 0) points->QueryWKSPoints(0, count, xy.data());
      for (const WKSPoint& p : xy) std::printf(" (%.12g %.12g)", p.X, p.Y);
      points->Release();
    }
    std::printf("\n");
  }
  if (curve) curve->Release();
  // The pointers have different interface types, so they are cast to their common base IUnknown to
  // go through one loop. The null test covers those that could not be made.
  for (IUnknown* u : {static_cast<IUnknown*>(tangents), static_cast<IUnknown*>(half), static_cast<IUnknown*>(touching),
                      static_cast<IUnknown*>(centre), static_cast<IUnknown*>(from)})
    if (u) u->Release();
}

// A polygon with a hole made into a multipatch of triangles: its triangle count and 3D area.
void ShowMultiPatchGeometry() {
  IKOVAShape2* polygon = Create<IKOVAShape2>(CLSID_Polygon, IID_IKOVAShape2);
  ILinePolygonHelper* helper = Create<ILinePolygonHelper>(CLSID_LinePolygonHelper, IID_ILinePolygonHelper);
  if (!polygon || !helper) {
    if (polygon) polygon->Release();
    if (helper) helper->Release();
    return;
  }
  // A 4 x 4 square, clockwise, with a 2 x 2 hole, counter-clockwise.
  const double xy[20] = {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1};
  // The part starts 0 and 5 split the ten points into two rings. The pieces are appended in the
  // fixed order of the format and take 212 bytes, so the order of the put calls below must not
  // change.
  const int32_t type = kovaShapePolygon, parts = 2, count = 10, starts[2] = {0, 5};
  const double box[4] = {0, 0, 4, 4};
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  put(&type, 4);
  put(box, sizeof box);
  put(&parts, 4);
  put(&count, 4);
  put(starts, sizeof starts);
  put(xy, sizeof xy);
  LONG size = static_cast<LONG>(b.size());
  HRESULT hr = polygon->ImportFromKOVAShapeEx(0, &size, reinterpret_cast<BYTE*>(b.data()));
  IGeometry* multipatch = nullptr;
  VARIANT_BOOL done = VARIANT_FALSE;
  // The multipatch is a new object made by the helper; the polygon is only read. Success is
  // reported twice, by hr and by done, and the steps below go by whether an object came back.
  if (SUCCEEDED(hr)) hr = helper->Triangulate(polygon, &multipatch, &done);
  std::printf("polygon with a hole made into a multipatch: %s\n", Describe(hr));
  ITriangulatedShape* triangles = nullptr;
  IArea3D* area3D = nullptr;
  if (multipatch && SUCCEEDED(multipatch->QueryInterface(IID_ITriangulatedShape, reinterpret_cast<void**>(&triangles)))) {
    LONG triangleCount = 0, bytes = 0;
    BYTE* block = nullptr;
    short allocated = 0;
    // Eight distinct corners and one hole give 8 + 2 - 2 = 8 triangles if no further vertices are
    // added.
    if (SUCCEEDED(triangles->ExportToTriangulatedShape(&triangleCount, &block, &bytes, &allocated)))
      std::printf("its triangles: %d\n", triangleCount);
    triangles->Release();
  }
  if (multipatch && SUCCEEDED(multipatch->QueryInterface(IID_IArea3D, reinterpret_cast<void**>(&area3D)))) {
    double area = 0;
    // The polygon is flat, so its 3D area equals the plane one: 16 - 4 = 12.
    if (SUCCEEDED(area3D->get_Area3D(&area))) std::printf("its 3D area: %g\n", area);
    area3D->Release();
  }
  if (multipatch) multipatch->Release();
  helper->Release();
  polygon->Release();
}

// A 4 x 4 square with a 2 x 2 hole, extruded by 3: its enclosed volume (12 x 3), 3D area
// (walls and both caps) and triangles.
void ShowMultiPatchExtrusion() {
  IGeometry* polygon = Create<IGeometry>(CLSID_Polygon, IID_IGeometry);
  IConstructMultiPatch* mp = Create<IConstructMultiPatch>(CLSID_MultiPatch, IID_IConstructMultiPatch);
  if (!polygon || !mp) {
    if (polygon) polygon->Release();
    if (mp) mp->Release();
    return;
  }
  const WKSPointZ points[10] = {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0},   // exterior, clockwise
                                {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}};  // the hole
  const int32_t type = kovaShapePolygonZ, parts = 2, count = 10, starts[2] = {0, 5};
  // All heights are 0, yet the Z type of the polygon requires the range and the Z block, so both
  // are written below.
  const double box[4] = {0, 0, 4, 4}, zRange[2] = {0, 0};
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  put(&type, 4);
  put(box, sizeof box);
  put(&parts, 4);
  put(&count, 4);
  put(starts, sizeof starts);
  // Again only X and Y of each structure go in here; the heights follow as a block after the
  // range.
  for (const WKSPointZ& p : points) put(&p, 16);
  put(zRange, sizeof zRange);
  for (const WKSPointZ& p : points) put(&p.Z, 8);
  IKOVAShape2* shape = nullptr;
  LONG size = static_cast<LONG>(b.size());
  HRESULT hr = polygon->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape));
  if (SUCCEEDED(hr)) hr = shape->ImportFromKOVAShape(&size, reinterpret_cast<BYTE*>(b.data()));
  // The height is the distance of the extrusion and the polygon its base. The import has to be
  // done first, since the polygon is still empty until then.
  if (SUCCEEDED(hr)) hr = mp->ConstructExtrude(3, polygon);
  std::printf("holed square extruded by 3: %s\n", Describe(hr));
  IVolume* volume = nullptr;
  IArea3D* area = nullptr;
  ITriangulatedShape* triangles = nullptr;
  double v = 0, a = 0;
  LONG triangleCount = 0, bytes = 0;
  BYTE* vertices = nullptr;
  short allocated = 0;
  // The results of these queries are not stored in hr, so it keeps the outcome of the
  // construction. A missing interface costs one line of output and does not stop the other two.
  if (SUCCEEDED(hr) && SUCCEEDED(mp->QueryInterface(IID_IVolume, reinterpret_cast<void**>(&volume))) &&
      SUCCEEDED(volume->get_Volume(&v)))
    std::printf("  volume %.12g (closed form 36)\n", v);
  // The 24 in the closed form is the length of all walls seen from above, 16 around the outside
  // and 8 around the hole. Times the height 3 this gives 72, and the two caps add 12 each.
  if (SUCCEEDED(hr) && SUCCEEDED(mp->QueryInterface(IID_IArea3D, reinterpret_cast<void**>(&area))) &&
      SUCCEEDED(area->get_Area3D(&a)))
    std::printf("  3D area %.12g (closed form 2 x 12 + 3 x 24 = 96)\n", a);
  if (SUCCEEDED(hr) && SUCCEEDED(mp->QueryInterface(IID_ITriangulatedShape, reinterpret_cast<void**>(&triangles))) &&
      SUCCEEDED(triangles->ExportToTriangulatedShape(&triangleCount, &vertices, &bytes, &allocated)))
    std::printf("  %d triangles\n", triangleCount);
  if (FAILED(hr)) PrintErrorRecord();
  if (triangles) triangles->Release();
  if (area) area->Release();
  if (volume) volume->Release();
  if (shape) shape->Release();
  mp->Release();
  polygon->Release();
}

void ShowMultipointConstructions() {
  // A polyline of two legs, 3 + 4 long, divided every 0.5: its points and their hull.
  IPointCollection* line = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  IConstructMultipoint* points = Create<IConstructMultipoint>(CLSID_Multipoint, IID_IConstructMultipoint);
  ICurve* curve = nullptr;
  ITopologicalOperator* topo = nullptr;
  if (line && points && SUCCEEDED(line->QueryInterface(IID_ICurve, reinterpret_cast<void**>(&curve))) &&
      SUCCEEDED(points->QueryInterface(IID_ITopologicalOperator, reinterpret_cast<void**>(&topo)))) {
    WKSPoint legs[3] = {{0, 0}, {3, 0}, {3, 4}};
    // The vertices are added after the curve interface was fetched; both interfaces belong to the
    // same polyline, so the curve sees them.
    line->AddWKSPoints(3, legs);
    // The length 7 gives 14 pieces of 0.5, and the corner at distance 3 is itself a dividing
    // point. With both ends among them that makes 15 points, whose hull is the triangle (0, 0),
    // (3, 0), (3, 4) of area 6.
    const HRESULT hr = points->ConstructDivideLength(curve, 0.5);
    LONG count = 0;
    IPointCollection* made = nullptr;
    if (SUCCEEDED(points->QueryInterface(IID_IPointCollection, reinterpret_cast<void**>(&made)))) {
      made->get_PointCount(&count);
      made->Release();
    }
    IGeometry* hull = nullptr;
    double area = 0;
    if (SUCCEEDED(topo->ConvexHull(&hull))) {
      IArea* a = nullptr;
      if (SUCCEEDED(hull->QueryInterface(IID_IArea, reinterpret_cast<void**>(&a)))) {
        a->get_Area(&area);
        a->Release();
      }
      hull->Release();
    }
    std::printf("a polyline of length 7 divided every 0.5: %ld points (%s), their hull's area %g\n",
                static_cast<long>(count), Describe(hr), area);
  }
  if (topo) topo->Release();
  if (curve) curve->Release();
  if (points) points->Release();
  if (line) line->Release();
}

// The geometry server answers request documents: a spatial reference looked up by code, then
// a point projected from WGS 84 to Web Mercator, both through HandleStringRequest.
void ShowGeometryServer() {
  IRequestHandler2* handler = Create<IRequestHandler2>(CLSID_GeometryServerImpl, IID_IRequestHandler2);
  IObjectConstruct* construct = nullptr;
  IPropertySet* properties = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  // The server must be constructed with a property set before it takes requests; an empty one is
  // passed. The tests stop at the first failure, so no call is made on a null pointer, and every
  // cause gives the same message.
  if (!handler || !properties ||
      FAILED(handler->QueryInterface(IID_IObjectConstruct, reinterpret_cast<void**>(&construct))) ||
      FAILED(construct->Construct(properties))) {
    std::printf("geometry server: not available\n");
  } else {
    const wchar_t* requests[] = {
        L"<FindSRByWKID xmlns=\"http://www.vexa-geometry.org/schemas/vexa/9.3\"><WKID>3857</WKID></FindSRByWKID>",
        L"<Project xmlns=\"http://www.vexa-geometry.org/schemas/vexa/9.3\" "
        L"xmlns:vx=\"http://www.vexa-geometry.org/schemas/vexa/9.3\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        L"<InSpatialReference xsi:type=\"vx:GeographicCoordinateSystem\"><WKID>4326</WKID></InSpatialReference>"
        L"<OutSpatialReference xsi:type=\"vx:ProjectedCoordinateSystem\"><WKID>3857</WKID></OutSpatialReference>"
        L"<InGeometryArray xsi:type=\"vx:ArrayOfGeometry\">"
        L"<Geometry xsi:type=\"vx:PointN\"><X>-117.2</X><Y>34.05</Y></Geometry></InGeometryArray></Project>",
    };
    // The requests are independent of each other, and a failure is printed without ending the
    // loop. In the second one the x value should be about -13046644, which is -117.2 degrees times
    // 111319.49 m, the length of one degree of the equator.
    for (const wchar_t* text : requests) {
      BSTR request = SysAllocString(text);
      BSTR response = nullptr;
      const HRESULT hr = handler->HandleStringRequest(nullptr, request, &response);
      std::printf("geometry server request: %s\n%ls\n", Describe(hr), response ? response : L"");
      if (FAILED(hr)) PrintErrorRecord();
      // Both strings are made anew for each request and freed in the same turn. The response may
      // be null after a failure, which SysFreeString accepts.
      SysFreeString(response);
      SysFreeString(request);
    }
  }
  if (construct) construct->Release();
  if (properties) properties->Release();
  if (handler) handler->Release();
}

// The buffer construction: a polyline with flat ends and a point, their areas (2 d L and
// pi d^2) and the kinds of the outlines' segments (the point's is one circular arc).
void ShowBuffer() {
  IBufferConstruction* construction = Create<IBufferConstruction>(CLSID_BufferConstruction, IID_IBufferConstruction);
  IPointCollection* line = Create<IPointCollection>(CLSID_Polyline, IID_IPointCollection);
  IPoint* point = Create<IPoint>(CLSID_Point, IID_IPoint);
  IGeometryCollection* inputs = Create<IGeometryCollection>(CLSID_GeometryBag, IID_IGeometryCollection);
  IGeometryCollection* outputs = Create<IGeometryCollection>(CLSID_GeometryBag, IID_IGeometryCollection);
  IBufferConstructionProperties* properties = nullptr;
  IEnumGeometry* items = nullptr;
  // The five objects are folded into one starting code: if any is missing, E_FAIL makes every step
  // below skip itself, and the code is printed like other failures.
  HRESULT hr = construction && line && point && inputs && outputs ? S_OK : E_FAIL;
  const WKSPoint path[2] = {{0, 0}, {10, 0}};
  if (SUCCEEDED(hr)) hr = line->AddWKSPoints(2, const_cast<WKSPoint*>(path));
  if (SUCCEEDED(hr)) hr = point->PutCoords(20, 0);
  IGeometry* lineGeometry = nullptr;
  if (SUCCEEDED(hr)) hr = line->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&lineGeometry));
  if (SUCCEEDED(hr)) hr = inputs->AddGeometry(lineGeometry, nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = inputs->AddGeometry(point, nullptr, nullptr);
  if (SUCCEEDED(hr)) hr = construction->QueryInterface(IID_IBufferConstructionProperties, reinterpret_cast<void**>(&properties));
  // The flat ends must be chosen before the buffers are built. They make the first area exactly 2
  // x 1 x 10 = 20, where round ends would add pi.
  if (SUCCEEDED(hr)) hr = properties->put_EndOption(kovaBufferEndFlat);
  if (SUCCEEDED(hr)) hr = inputs->QueryInterface(IID_IEnumGeometry, reinterpret_cast<void**>(&items));
  // Reads the inputs through the enumerator of the bag and puts the results into the second bag,
  // one buffer for each input as the loop below prints them.
  if (SUCCEEDED(hr)) hr = construction->ConstructBuffers(items, 1.0, outputs);
  std::printf("buffers by 1 of a 10 long line with flat ends and of a point: %s\n", Describe(hr));
  LONG count = 0;
  if (SUCCEEDED(hr)) outputs->get_GeometryCount(&count);
  for (LONG i = 0; i < count; ++i) {
    IGeometry* buffer = nullptr;
    if (FAILED(outputs->get_Geometry(i, &buffer)) || !buffer) continue;
    IArea* area = nullptr;
    ISegmentCollection* segments = nullptr;
    double value = 0;
    // The counters are declared inside the loop so that each buffer starts from 0. The point's
    // buffer should show area 3.141593 with one segment that is an arc.
    LONG n = 0, arcs = 0;
    if (SUCCEEDED(buffer->QueryInterface(IID_IArea, reinterpret_cast<void**>(&area)))) area->get_Area(&value);
    if (SUCCEEDED(buffer->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&segments)))) {
      segments->get_SegmentCount(&n);
      for (LONG k = 0; k < n; ++k) {
        ISegment* segment = nullptr;
        kovaGeometryType type = kovaGeometryNull;
        if (SUCCEEDED(segments->get_Segment(k, &segment)) && segment) {
          segment->get_GeometryType(&type);
          if (type == kovaGeometryCircularArc) ++arcs;
          segment->Release();
        }
      }
      segments->Release();
    }
    std::printf("  buffer %ld: area %.6f, %ld segments, %ld circular arcs\n", static_cast<long>(i), value,
                static_cast<long>(n), static_cast<long>(arcs));
    if (area) area->Release();
    buffer->Release();
  }
  if (items) items->Release();
  if (properties) properties->Release();
  if (lineGeometry) lineGeometry->Release();
  if (outputs) outputs->Release();
  if (inputs) inputs->Release();
  if (point) point->Release();
  if (line) line->Release();
  if (construction) construction->Release();
}

int main(int argc, char** argv) {
  // The first argument replaces the path that was set when the program was built.
  const char* libraryPath = argc > 1 ? argv[1] : VEXA_LIBRARY_PATH;
  // RTLD_NOW resolves all symbols at once, so an unresolved one is reported here and not in the
  // middle of a later call. RTLD_LOCAL keeps the library's symbols out of the global scope, so its
  // functions have to be fetched by name.
  void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", libraryPath, dlerror());
    return 1;
  }
  auto registerServer = reinterpret_cast<VxDllRegisterServerProc>(dlsym(library, "DllRegisterServer"));
  auto unregisterServer = reinterpret_cast<VxDllUnregisterServerProc>(dlsym(library, "DllUnregisterServer"));
  auto canUnloadNow = reinterpret_cast<VxDllCanUnloadNowProc>(dlsym(library, "DllCanUnloadNow"));
  // All three entry points are tested before the first is called, since dlsym gives null for a
  // name it does not find and calling that would crash.
  if (!registerServer || !unregisterServer || !canUnloadNow) {
    std::fprintf(stderr, "%s lacks the library entry points\n", libraryPath);
    return 1;
  }
  std::printf("loaded %s\n", libraryPath);

  // Registration comes first because every lookup below, by program identifier or by class
  // identifier, depends on it.
  HRESULT hr = registerServer();
  std::printf("DllRegisterServer: %s\n", Describe(hr));
  if (FAILED(hr)) return 1;

  LPOLESTR progID = nullptr;
  // Goes from the class identifier to the program identifier and back again, so the printed class
  // shows that the registration works both ways.
  if (SUCCEEDED(ProgIDFromCLSID(CLSID_Envelope, &progID))) {
    CLSID found{};
    CLSIDFromProgID(progID, &found);
    // A GUID in text form takes 38 characters with its braces and one terminating zero, so 40 are
    // enough.
    wchar_t text[40];
    StringFromGUID2(found, text, 40);
    std::printf("registered program identifier %ls names class %ls\n", progID, text);
    CoTaskMemFree(progID);
  }

  std::printf("DllCanUnloadNow before: %s\n", canUnloadNow() == S_OK ? "S_OK (may unload)" : "S_FALSE");

  IClassFactory* factory = nullptr;
  hr = CoGetClassObject(CLSID_GeometryServerImpl, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                        reinterpret_cast<void**>(&factory));
  std::printf("class factory of the geometry server: %s\n", Describe(hr));
  if (SUCCEEDED(hr)) {
    // A server lock keeps the library loaded even when no object exists. It counts, so the
    // unlocking below must match it exactly, or the library would go on reporting that it cannot
    // be unloaded.
    factory->LockServer(TRUE);
    std::printf("DllCanUnloadNow with a server lock: %s\n", canUnloadNow() == S_OK ? "S_OK" : "S_FALSE (kept loaded)");
    IUnknown* object = nullptr;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
    std::printf("CreateInstance: %s\n", Describe(hr));
    if (SUCCEEDED(hr)) {
      object->Release();
    } else {
      PrintErrorRecord();
    }
    factory->LockServer(FALSE);
    factory->Release();
  }
  // By now the object, the lock and the factory have been given back, so the answer can be
  // compared with the one printed before them.
  std::printf("DllCanUnloadNow after: %s\n", canUnloadNow() == S_OK ? "S_OK (may unload)" : "S_FALSE");

  // The examples print their own results and return nothing, so a failure in one neither stops the
  // next nor changes the exit code of the program.
  ShowSpatialReferenceComponents();
  ShowPoint();
  ShowProjection();
  ShowDatumTransformation();
  ShowLine();
  ShowArc();
  ShowBezier();
  ShowEllipticArc();
  ShowRing();
  ShowPolygon();
  ShowPolyline();
  ShowPolygonCut();
  ShowPolylineProjection();
  ShowSegmentGraphCursor();
  ShowCircleCut();
  ShowGml();
  ShowTransformation2D();
  ShowRay();
  ShowEnvironment();
  ShowMultiPatch();
  ShowPairwiseOperators();
  ShowOffset();
  ShowMultiPatchGeometry();
  ShowMultiPatchExtrusion();
  ShowMultipointConstructions();
  ShowGeometryServer();
  ShowBuffer();

  // Comes after the last example, because no object could be created by its class identifier any
  // more. The result decides the exit code.
  hr = unregisterServer();
  std::printf("DllUnregisterServer: %s\n", Describe(hr));
  // The pointer still holds the string freed above. Clearing it keeps the CoTaskMemFree below
  // right when the lookup fails, as freeing null does nothing.
  progID = nullptr;
  std::printf("after unregistration the class is %s\n",
              SUCCEEDED(ProgIDFromCLSID(CLSID_Envelope, &progID)) ? "still registered" : "no longer registered");
  CoTaskMemFree(progID);
  // The entry points fetched with dlsym are invalid after this, so it follows the last call
  // through them.
  dlclose(library);
  return FAILED(hr) ? 1 : 0;
}
