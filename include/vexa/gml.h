// GML 2 and GML 3 forms of points, multipoints, envelopes, polylines and polygons.
//
// A client creates one of the element classes (CLSID_GMLPoint, CLSID_GMLMultiPoint,
// CLSID_GMLEnvelope, CLSID_GMLPolyline, CLSID_GMLPolygon), hands it a geometry with Init and
// writes it with WriteXML through its XML writer, or positions its XML reader on a GML element,
// calls ReadXML and takes the new geometry with get_Geometry. Elements are written and read in
// the namespace "http://www.opengis.net/gml" (prefix "gml" declared on the root element when the
// writer has none in scope); the GML 3.2 namespace is not read.
//
// Options (IPropertySet, may be null; a value of another VARIANT type counts as absent):
//   "geometryFormat"    VT_I4: 1 GML 3 (also when absent), any other value GML 2.
//   "requestSRSFormat"  VT_I4 gmlSrsFormatType 0, 1 or 2: needed whenever srsName is written.
//   "defaultAxisOrder"  VT_I4 gmlAxisOrder 0 or 1: needed when the coordinate system's
//                       authority puts latitude (or northing) first.
//   "zValueMode"        VT_I4 zValueMode (default 1); "ZDefaultValue" VT_I4, VT_I2, VT_R4 or
//                       VT_R8 (default 0.0), the Z of every vertex read in mode 0.
//   "spatialRef"        VT_UNKNOWN holding an ISpatialReference: for an element without srsName.
// Flags (IXMLFlags, may be null): "NoSpatialReference" leaves srsName out (GML 2 with format 0
// always carries it); "determineAOFromSRSFormat" takes the axis order from the srsName form.
//
// srsName: "EPSG:<code>" (form 1, X then Y) or "urn:ogc:def:crs:EPSG:6.9:<code>" (form 2, the
// authority's axis order). Reading takes the decimal code after the name's last ':', '/' or '#'
// (EPSG names only, codes 1 to 2^31 - 1); "http://www.opengis.net/def/crs/EPSG/0/<code>" counts
// as form 2. A geometry whose coordinate system has no factory code cannot be named.
//
// Lists hold two values a position ("srsDimension" 3 on the list, the position or the root
// element reads triples and keeps Z); numbers are written in their shortest round-trip text
// with an unsigned exponent ("1e20", "1e-7"). Failures are E_INVALIDARG with an error record:
// 306 unexpected element, 307 bad position text, 308 srsName, 309 ring not closed or empty,
// 322 no spatial reference, 489 no options or flags for an axis decision, 490
// "defaultAxisOrder", 491 "requestSRSFormat". A write that fails leaves the document unusable:
// discard it.
#pragma once

#include "vexa/geometry.h"
#include "vexa/iids.h"
#include "vexa/platform/windows.h"
#include "vexa/xml.h"


enum gmlSrsFormatType { gmlSrsFormatNone = 0, gmlSrsFormatEPSG = 1, gmlSrsFormatURN = 2 };
enum gmlAxisOrder { gmlAxisOrderXY = 0, gmlAxisOrderAuthority = 1 };
enum zValueMode { zValueModeDefault = 0, zValueModeKeep = 1, zValueModeNone = 2 };
enum gmlPosDelimiter { gmlPosDelimiterBlank = 0, gmlPosDelimiterComma = 1 };
enum gmlGeometryFormat { gmlGeometryFormatGML2 = 0, gmlGeometryFormatGML3 = 1 };

// The geometry an element object holds.
struct IGMLGeometry : public IUnknown {
  // Holds geometry (one reference); the held one is released. E_POINTER for null.
  virtual HRESULT Init(IGeometry* geometry) = 0;                   // 3
  // The held geometry with a reference for the caller, or null when none is held.
  virtual HRESULT get_Geometry(IGeometry** geometry) = 0;          // 4
  // The srsName form of the last read (0 when the spatial reference came from the options).
  virtual HRESULT get_SRSFormatType(gmlSrsFormatType* type) = 0;  // 5
};

// Writes the held geometry as one GML element, or reads one into a new geometry.
struct IXMLObjectElement : public IUnknown {
  // elementName and namespaceURI are not used: the names are fixed, the namespace is GML's.
  virtual HRESULT WriteXML(IXMLWriter* writer, IPropertySet* options, IXMLFlags* flags, wchar_t* elementName,
                           wchar_t* namespaceURI) = 0;                                    // 3
  // Reads the reader's current element; a failure leaves the object holding nothing.
  virtual HRESULT ReadXML(IXMLReader* reader, IPropertySet* options, IXMLFlags* flags) = 0;  // 4
};

VX_INTERFACE_IID(IGMLGeometry, IID_IGMLGeometry);
VX_INTERFACE_IID(IXMLObjectElement, IID_IXMLObjectElement);
