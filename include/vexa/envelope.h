// The envelope's interfaces beyond IEnvelope (which geometry.h holds): the Z/M coordinate
// pairs, projection into boxes, the automation form, the 3D box operations and IArea.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
//
// get_MinMaxAttributes (IEnvelope, IEnvelopeGEN) hands out a new copy of the envelope's two
// attribute records (lower: ZMin, MMin; upper: ZMax, MMax) allocated with CoTaskMemAlloc,
// which the caller frees with CoTaskMemFree; null when the envelope holds no records.
//
// Shape-buffer, WKB and drawing exports read the capacity of the caller's buffer from *size
// and fail with E_INVALIDARG when it is smaller than the form; imports read at most *size
// bytes. Both answer the bytes written or read in *size.
#pragma once

#include "vexa/geometry.h"

struct IGeoTransformation;
struct IGeometryBag;

// {8DDCFB09-0085-4251-9E0F-DFFA3AD71638}
VX_DEFINE_GUID(IID_IEnvelope2, 0x8DDCFB09, 0x0085, 0x4251, 0x9E, 0x0F, 0xDF, 0xFA, 0x3A, 0xD7, 0x16, 0x38);
// {DCA80962-6C5F-494C-8FAE-131E04F638B6}
VX_DEFINE_GUID(IID_IEnvelope3, 0xDCA80962, 0x6C5F, 0x494C, 0x8F, 0xAE, 0x13, 0x1E, 0x04, 0xF6, 0x38, 0xB6);
// {7882663F-8FF5-4A5C-98FB-F0A280E09CC9}
VX_DEFINE_GUID(IID_IEnvelopeGEN, 0x7882663F, 0x8FF5, 0x4A5C, 0x98, 0xFB, 0xF0, 0xA2, 0x80, 0xE0, 0x9C, 0xC9);
// {EF4C98C9-2006-4CBC-BE01-E3731B0EAD72}
VX_DEFINE_GUID(IID_IEnvelope3D, 0xEF4C98C9, 0x2006, 0x4CBC, 0xBE, 0x01, 0xE3, 0x73, 0x1B, 0x0E, 0xAD, 0x72);
// {B4BE8EF1-D5B5-4884-9845-8FA57EA068EF}
VX_DEFINE_GUID(IID_IArea, 0xB4BE8EF1, 0xD5B5, 0x4884, 0x98, 0x45, 0x8F, 0xA5, 0x7E, 0xA0, 0x68, 0xEF);

// Adds the z and m ranges as pairs.
struct IEnvelope2 : public IEnvelope {
  // Sets the z range, putting the pair in order.
  virtual HRESULT PutZCoords(double zmin, double zmax) = 0;      // 62
  // The z range; an error record says so when the envelope has none.
  virtual HRESULT QueryZCoords(double* zmin, double* zmax) = 0;  // 63
  // Sets the m range, putting the pair in order.
  virtual HRESULT PutMCoords(double mmin, double mmax) = 0;      // 64
  // The m range; an error record says so when the envelope has none.
  virtual HRESULT QueryMCoords(double* mmin, double* mmax) = 0;  // 65
};

// Adds the envelope projected into another spatial reference.
struct IEnvelope3 : public IEnvelope2 {
  // A new bag of envelopes covering this one projected into target (densified at densification); the caller releases it.
  virtual HRESULT GetProjectedEnvelopes(double densification, LONG flags, ISpatialReference* target,
                                        kovaTransformDirection direction, IGeoTransformation* transformation,
                                        IGeometryBag** envelopes) = 0;  // 66
};

// The automation form: point lists as SAFEARRAYs, then the box operations of IEnvelope.
struct IEnvelopeGEN : public IUnknown {
  // Sets the envelope to the extent of an array of WKSPoint records.
  virtual HRESULT DefineFromWKSPoints(SAFEARRAY** points) = 0;             // 3: WKSPoint records
  // Sets the envelope to the extent of an array of points.
  virtual HRESULT DefineFromPoints(SAFEARRAY** points) = 0;                // 4: IUnknown* elements
  // The width (xmax - xmin); NaN for an empty envelope.
  virtual HRESULT get_Width(double* width) = 0;                           // 5
  // Sets the width about the center; VX_E_EMPTY for an empty envelope.
  virtual HRESULT put_Width(double width) = 0;                            // 6
  // The height (ymax - ymin); NaN for an empty envelope.
  virtual HRESULT get_Height(double* height) = 0;                         // 7
  // Sets the depth (zmax - zmin).
  virtual HRESULT put_Depth(double depth) = 0;                            // 8
  // The depth (zmax - zmin); an error record says so when the envelope has no z range.
  virtual HRESULT get_Depth(double* depth) = 0;                           // 9
  // Sets the height about the center; VX_E_EMPTY for an empty envelope.
  virtual HRESULT put_Height(double height) = 0;                          // 10
  // A new point at the lower left corner; the caller releases it.
  virtual HRESULT get_LowerLeft(IPoint** p) = 0;                          // 11
  // Moves the lower left corner to p, keeping the upper right; VX_E_SPATIAL_REFERENCES_DIFFER when p has another spatial reference.
  virtual HRESULT put_LowerLeft(IPoint* p) = 0;                           // 12
  // A new point at the upper left corner; the caller releases it.
  virtual HRESULT get_UpperLeft(IPoint** p) = 0;                          // 13
  // Moves the upper left corner to p, keeping the lower right.
  virtual HRESULT put_UpperLeft(IPoint* p) = 0;                           // 14
  // A new point at the upper right corner; the caller releases it.
  virtual HRESULT get_UpperRight(IPoint** p) = 0;                         // 15
  // Moves the upper right corner to p, keeping the lower left.
  virtual HRESULT put_UpperRight(IPoint* p) = 0;                          // 16
  // A new point at the lower right corner; the caller releases it.
  virtual HRESULT get_LowerRight(IPoint** p) = 0;                         // 17
  // Moves the lower right corner to p, keeping the upper left.
  virtual HRESULT put_LowerRight(IPoint* p) = 0;                          // 18
  // xmin (NaN for an empty envelope).
  virtual HRESULT get_XMin(double* v) = 0;                                // 19
  // Sets xmin.
  virtual HRESULT put_XMin(double v) = 0;                                 // 20
  // ymin (NaN for an empty envelope).
  virtual HRESULT get_YMin(double* v) = 0;                                // 21
  // Sets ymin.
  virtual HRESULT put_YMin(double v) = 0;                                 // 22
  // xmax (NaN for an empty envelope).
  virtual HRESULT get_XMax(double* v) = 0;                                // 23
  // Sets xmax.
  virtual HRESULT put_XMax(double v) = 0;                                 // 24
  // ymax (NaN for an empty envelope).
  virtual HRESULT get_YMax(double* v) = 0;                                // 25
  // Sets ymax.
  virtual HRESULT put_YMax(double v) = 0;                                 // 26
  // mmin (NaN when there is no m range).
  virtual HRESULT get_MMin(double* v) = 0;                                // 27
  // Sets mmin; past mmax it moves both.
  virtual HRESULT put_MMin(double v) = 0;                                 // 28
  // mmax (NaN when there is no m range).
  virtual HRESULT get_MMax(double* v) = 0;                                // 29
  // Sets mmax; below mmin it moves both.
  virtual HRESULT put_MMax(double v) = 0;                                 // 30
  // zmin (NaN when there is no z range).
  virtual HRESULT get_ZMin(double* v) = 0;                                // 31
  // Sets zmin; past zmax it moves both.
  virtual HRESULT put_ZMin(double v) = 0;                                 // 32
  // zmax (NaN when there is no z range).
  virtual HRESULT get_ZMax(double* v) = 0;                                // 33
  // Sets zmax; below zmin it moves both.
  virtual HRESULT put_ZMax(double v) = 0;                                 // 34
  // Grows to cover other too.
  virtual HRESULT Union(IEnvelope* other) = 0;                            // 35
  // Shrinks to the common part; empty when they do not meet.
  virtual HRESULT Intersect(IEnvelope* other) = 0;                        // 36
  // Moves by dx, dy.
  virtual HRESULT Offset(double dx, double dy) = 0;                       // 37
  // Moves the z range by dz.
  virtual HRESULT OffsetZ(double dz) = 0;                                 // 38
  // Moves the m range by dm.
  virtual HRESULT OffsetM(double dm) = 0;                                 // 39
  // Grows by dx, dy on each side, or scales about the center by them when asRatio; VX_E_EMPTY for an empty envelope.
  virtual HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) = 0;  // 40
  // Grows the z range by dz at each end, or scales it by dz when asRatio.
  virtual HRESULT ExpandZ(double dz, VARIANT_BOOL asRatio) = 0;           // 41
  // Grows the m range by dm at each end, or scales it by dm when asRatio.
  virtual HRESULT ExpandM(double dm, VARIANT_BOOL asRatio) = 0;           // 42
  // Writes the bounds into a WKSEnvelope.
  virtual HRESULT QueryWKSCoords(WKSEnvelope* e) = 0;                     // 43
  // Sets the bounds from a WKSEnvelope.
  virtual HRESULT PutWKSCoords(WKSEnvelope* e) = 0;                       // 44
  // Sets the bounds, putting each pair in order.
  virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;  // 45
  // The bounds (NaN for an empty envelope).
  virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;  // 46
  // Moves the envelope so its center is p.
  virtual HRESULT CenterAt(IPoint* p) = 0;                                // 47
  // A copy of the (minimum, maximum) attribute records, null when there are none; the caller frees it with CoTaskMemFree.
  virtual HRESULT get_MinMaxAttributes(_kovaPointAttributes** records) = 0;  // 48
  // Takes the attribute ranges from a pair of records.
  virtual HRESULT put_MinMaxAttributes(_kovaPointAttributes* records) = 0;   // 49
};

// Box operations that take z into account.
struct IEnvelope3D : public IUnknown {
  // Shrinks to the common box in x, y and z; empty when they do not meet.
  virtual HRESULT Intersect3D(IEnvelope* other) = 0;  // 3
  // Grows to cover other in x, y and z.
  virtual HRESULT Union3D(IEnvelope* other) = 0;      // 4
};

// Area, centroid and label point of an areal geometry.
struct IArea : public IUnknown {
  // The area; negative for a ring oriented counter-clockwise, VX_E_EMPTY for an empty envelope.
  virtual HRESULT get_Area(double* area) = 0;          // 3
  // A new point at the centroid; the caller releases it.
  virtual HRESULT get_Centroid(IPoint** p) = 0;        // 4
  // A new point inside the area, suited for a label; the caller releases it.
  virtual HRESULT get_LabelPoint(IPoint** p) = 0;      // 5
  // Writes the centroid into the caller's point.
  virtual HRESULT QueryCentroid(IPoint* p) = 0;        // 6
  // Writes the label point into the caller's point.
  virtual HRESULT QueryLabelPoint(IPoint* p) = 0;      // 7
};

VX_INTERFACE_IID(IEnvelope2, IID_IEnvelope2);
VX_INTERFACE_IID(IEnvelope3, IID_IEnvelope3);
VX_INTERFACE_IID(IEnvelopeGEN, IID_IEnvelopeGEN);
VX_INTERFACE_IID(IEnvelope3D, IID_IEnvelope3D);
VX_INTERFACE_IID(IArea, IID_IArea);
