/*
 * Turns type codes and serialized bytes into geometry objects. The public statics check the
 * caller's pointers and byte count, read the type at the head of the data, map it to a geometry
 * class through ClassOfShapeType or ClassOfWkbType, and let a new object of that class import the
 * whole buffer, head included. The file-local helpers own the object until the import succeeds, so
 * a failed read hands out nothing. There is no shared state, and the statics can be called in any
 * order.
 */
#include "geometry/collections/GeometryFactory.h"

#include "framework/ClassFactory.h"
#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

enum : unsigned short {
  c_msgWkbNoClass = 463,
  c_msgWkbCollection = 464,
};

// The statics have no object to record against, so each refusal that carries a message goes
// through the environment's static source. Refusals returned as bare codes, such as
// VX_E_NO_DEFINITION, leave no record.
HRESULT StaticError(HRESULT hr, unsigned short message) {
  return s_Error(c_environmentStaticSource, c_environmentStaticHelp, hr, message, 0, IID_IGeometryFactory);
}

// The query adds the caller's reference and InternalRelease drops the one the creation gave. If
// the query fails, that same release destroys the object, so both paths end balanced.
template <class T>
HRESULT NewEmpty(IGeometry** out) {
  T* object = nullptr;
  HRESULT hr = vxCreateObject<T>(nullptr, &object);
  if (FAILED(hr)) return hr;
  hr = object->InternalQueryInterface(IID_IGeometry, reinterpret_cast<void**>(out));
  object->InternalRelease();
  return hr;
}

// The multipatch lies above the collections: it is made by class identifier, and answers
// its class's refusal while the class is missing.
HRESULT NewMultiPatch(IGeometry** out) {
  ComPtr<IGeometry> made;
  HRESULT hr = made.CreateInstance(CLSID_MultiPatch);
  if (FAILED(hr)) return hr;
  *out = made.Detach();
  return S_OK;
}

// The type is a plain int because ClassOfShapeType can answer -1, which is no enumerator. That
// value and kovaGeometryNull both land in the default and are refused with *out untouched.
HRESULT NewOfClass(int type, IGeometry** out) {
  switch (type) {
    case kovaGeometryPoint: return NewEmpty<Point>(out);
    case kovaGeometryMultipoint: return NewEmpty<Multipoint>(out);
    case kovaGeometryPolyline: return NewEmpty<Polyline>(out);
    case kovaGeometryPolygon: return NewEmpty<Polygon>(out);
    case kovaGeometryEnvelope: return NewEmpty<Envelope>(out);
    case kovaGeometryMultiPatch: return NewMultiPatch(out);
    default: return E_INVALIDARG;
  }
}

// A geometry made for an import: S_OK and the filled geometry, or the import's failure with
// nothing handed out, so that no half-read geometry reaches the caller.
template <class Import>
HRESULT FillOrRelease(ComPtr<IGeometry>& made, IGeometry** geometry, Import&& import) {
  HRESULT hr = import(made.Get());
  // On failure the reference stays in the caller's ComPtr, whose destructor releases the
  // half-filled object. Detach is reached only after the import has succeeded.
  if (FAILED(hr)) return hr;
  *geometry = made.Detach();
  return S_OK;
}

// A new T read from WKB, handed out only when the read succeeds. The object's first reference
// is the one handed out (T's IGeometry is its IGeometry5 part): a bag of many small members
// reads each without a query or a count.
template <class T>
HRESULT NewFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry) {
  T* object = nullptr;
  HRESULT hr = vxCreateObject<T>(nullptr, &object);
  if (FAILED(hr)) return hr;
  hr = object->ImportFromWkb(byteCount, wkb);
  if (FAILED(hr)) {
    // This is the only reference, so the release destroys the partly read object. *geometry has
    // not been written yet.
    object->InternalRelease();
    return hr;
  }
  *geometry = static_cast<IGeometry5*>(object);
  return S_OK;
}

}  // namespace

int GeometryFactory::ClassOfShapeType(LONG type, bool /*forEmpty: every type serves both*/) {
  // Only the low byte selects the class, so bits above it never change the answer. A null shape
  // and an unknown code must stay apart: the callers treat the first as a legitimate absence and
  // the second as an error.
  switch (type & 0xFF) {
    case kovaShapeNull: return kovaGeometryNull;
    case kovaShapePoint: case kovaShapePointZ: case kovaShapePointZM: case kovaShapePointM:
    case kovaShapeGeneralPoint: return kovaGeometryPoint;
    case kovaShapePolyline: case kovaShapePolylineZ: case kovaShapePolylineZM: case kovaShapePolylineM:
    case kovaShapeGeneralPolyline: return kovaGeometryPolyline;
    case kovaShapePolygon: case kovaShapePolygonZM: case kovaShapePolygonZ: case kovaShapePolygonM:
    case kovaShapeGeneralPolygon: return kovaGeometryPolygon;
    case kovaShapeMultipoint: case kovaShapeMultipointZM: case kovaShapeMultipointZ: case kovaShapeMultipointM:
    case kovaShapeGeneralMultipoint: return kovaGeometryMultipoint;
    // The general type too, also for buffers: it is the form the multipatch itself writes.
    case kovaShapeMultiPatchM: case kovaShapeMultiPatch: case kovaShapeGeneralMultiPatch:
      return kovaGeometryMultiPatch;
    default: return -1;
  }
}

// Single and multi-part forms share a class: 2 and 5 both become a polyline, 3 and 6 a polygon.
// The whole code must match, so a value such as 1001 is no known class and answers
// kovaGeometryNull.
int GeometryFactory::ClassOfWkbType(uint32_t type) {
  switch (type) {
    case 1: return kovaGeometryPoint;
    case 2: case 5: return kovaGeometryPolyline;
    case 3: case 6: return kovaGeometryPolygon;
    case 4: return kovaGeometryMultipoint;
    case 8: return kovaGeometryMultiPatch;
    default: return kovaGeometryNull;
  }
}

HRESULT GeometryFactory::s_CreateEmptyGeometryByType(kovaGeometryType type, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  switch (type) {
    case kovaGeometryPoint: case kovaGeometryMultipoint: case kovaGeometryPolyline: case kovaGeometryPolygon:
    case kovaGeometryEnvelope: case kovaGeometryMultiPatch: {
      // The object is made into a local pointer so that *geometry changes only on success.
      IGeometry* made = nullptr;
      HRESULT hr = NewOfClass(type, &made);
      if (SUCCEEDED(hr)) *geometry = made;
      return hr;
    }
    default: return E_INVALIDARG;
  }
}

HRESULT GeometryFactory::s_CreateEmptyGeometryByType(IGeometry* geometryTemplate, IGeometry** geometry) {
  if (!geometryTemplate || !geometry) return E_POINTER;
  // The result of get_GeometryType is not checked: if the call leaves the type alone, it is still
  // kovaGeometryNull and the overload above refuses it with E_INVALIDARG.
  kovaGeometryType type = kovaGeometryNull;
  geometryTemplate->get_GeometryType(&type);
  HRESULT hr = s_CreateEmptyGeometryByType(type, geometry);
  if (FAILED(hr)) return hr;
  ComPtr<ISpatialReference> sr;
  // A template without a spatial reference is no failure; the new geometry then simply keeps the
  // state it was created with.
  if (SUCCEEDED(geometryTemplate->get_SpatialReference(sr.Address())) && sr)
    (*geometry)->putref_SpatialReference(sr.Get());
  return hr;
}

HRESULT GeometryFactory::s_CreateEmptyGeometryByShapeType(LONG type, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  const int cls = ClassOfShapeType(type, true);
  // The null shape is a success without an object, so callers must test the pointer as well as the
  // result.
  if (cls == kovaGeometryNull) {
    *geometry = nullptr;
    return S_OK;
  }
  if (cls < 0) return VX_E_NO_DEFINITION;
  IGeometry* made = nullptr;
  HRESULT hr = NewOfClass(cls, &made);
  if (SUCCEEDED(hr)) *geometry = made;
  return hr;
}

HRESULT GeometryFactory::s_CreateGeometryEx(LONG importFlags, LONG* byteCount, BYTE* buffer, IGeometry** geometry) {
  if (!byteCount || !buffer || !geometry) return E_POINTER;
  *geometry = nullptr;
  // The type word is read only once the caller's count says it is there.
  if (*byteCount < 4) return StaticError(E_INVALIDARG, c_msgShortBuffer);
  const int cls = ClassOfShapeType(Shape::Int32At(buffer), false);
  // Covers both the null class (0) and no class (-1). Only the type word has been consumed, hence
  // the count of 4, which lets a caller reading consecutive shapes step over it.
  if (cls <= 0) {
    *byteCount = 4;
    return cls == kovaGeometryNull ? VX_E_NULL_SHAPE : VX_E_NO_DEFINITION;
  }
  ComPtr<IGeometry> made;
  HRESULT hr = NewOfClass(cls, made.Address());
  if (FAILED(hr)) return hr;
  // The count is passed on by pointer, so the import both reads the available length from it and
  // reports through it how much it used. A class without IKOVAShape2 fails here, and the new
  // object is released.
  return FillOrRelease(made, geometry, [&](IGeometry* g) {
    ComPtr<IKOVAShape2> shape;
    HRESULT qi = shape.QueryFrom(g);
    return FAILED(qi) ? qi : shape->ImportFromKOVAShapeEx(importFlags, byteCount, buffer);
  });
}

HRESULT GeometryFactory::s_CreateGeometryFromWkb(LONG* byteCount, BYTE* wkb, IGeometry** geometry) {
  if (!byteCount || !wkb || !geometry) return E_POINTER;
  // Five bytes are the smallest readable head: one for the byte order and four for the type.
  if (*byteCount < 5) return StaticError(E_INVALIDARG, c_msgShortBuffer);
  uint32_t type = Shape::UInt32At(wkb + 1);
  // Byte order 0 is big-endian, so the type word is reversed. The bytes 00 00 00 03 are first read
  // as 0x03000000 and become 3, a polygon. The body is not touched here; the import receives the
  // form from its first byte and handles the order itself.
  if (wkb[0] == 0) {
    type = (type >> 24) | ((type >> 8) & 0xFF00u) | ((type << 8) & 0xFF0000u) | (type << 24);
  } else if (wkb[0] != 1) {
    return StaticError(E_FAIL, c_msgWkbNoClass);
  }
  // A collection has no single class to create. It is the one refused type that also clears the
  // outputs; the refusals for a bad byte order or an unknown type leave them as they were.
  if (type == 7) {
    *geometry = nullptr;
    *byteCount = 0;
    return StaticError(E_FAIL, c_msgWkbCollection);
  }
  const int cls = ClassOfWkbType(type);
  if (cls == kovaGeometryNull) return StaticError(E_FAIL, c_msgWkbNoClass);
  *geometry = nullptr;
  // The four common classes take the direct route, without an interface query. Of the classes
  // ClassOfWkbType can answer, only the multipatch falls through to the generic import below.
  switch (cls) {
    case kovaGeometryPoint: return NewFromWkb<Point>(byteCount, wkb, geometry);
    case kovaGeometryMultipoint: return NewFromWkb<Multipoint>(byteCount, wkb, geometry);
    case kovaGeometryPolyline: return NewFromWkb<Polyline>(byteCount, wkb, geometry);
    case kovaGeometryPolygon: return NewFromWkb<Polygon>(byteCount, wkb, geometry);
    default: break;
  }
  ComPtr<IGeometry> made;
  HRESULT hr = NewOfClass(cls, made.Address());
  if (FAILED(hr)) return hr;
  return FillOrRelease(made, geometry, [&](IGeometry* g) {
    ComPtr<IWkb> form;
    HRESULT qi = form.QueryFrom(g);
    return FAILED(qi) ? qi : form->ImportFromWkb(byteCount, wkb);
  });
}

}  // namespace KOVA
