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

struct IEnvelope2 : public IEnvelope {
  virtual HRESULT PutZCoords(double zmin, double zmax) = 0;      // 62
  virtual HRESULT QueryZCoords(double* zmin, double* zmax) = 0;  // 63
  virtual HRESULT PutMCoords(double mmin, double mmax) = 0;      // 64
  virtual HRESULT QueryMCoords(double* mmin, double* mmax) = 0;  // 65
};

struct IEnvelope3 : public IEnvelope2 {
  virtual HRESULT GetProjectedEnvelopes(double densification, LONG flags, ISpatialReference* target,
                                        kovaTransformDirection direction, IGeoTransformation* transformation,
                                        IGeometryBag** envelopes) = 0;  // 66
};

// The automation form: point lists as SAFEARRAYs, then the box operations of IEnvelope.
struct IEnvelopeGEN : public IUnknown {
  virtual HRESULT DefineFromWKSPoints(SAFEARRAY** points) = 0;             // 3: WKSPoint records
  virtual HRESULT DefineFromPoints(SAFEARRAY** points) = 0;                // 4: IUnknown* elements
  virtual HRESULT get_Width(double* width) = 0;                           // 5
  virtual HRESULT put_Width(double width) = 0;                            // 6
  virtual HRESULT get_Height(double* height) = 0;                         // 7
  virtual HRESULT put_Depth(double depth) = 0;                            // 8
  virtual HRESULT get_Depth(double* depth) = 0;                           // 9
  virtual HRESULT put_Height(double height) = 0;                          // 10
  virtual HRESULT get_LowerLeft(IPoint** p) = 0;                          // 11
  virtual HRESULT put_LowerLeft(IPoint* p) = 0;                           // 12
  virtual HRESULT get_UpperLeft(IPoint** p) = 0;                          // 13
  virtual HRESULT put_UpperLeft(IPoint* p) = 0;                           // 14
  virtual HRESULT get_UpperRight(IPoint** p) = 0;                         // 15
  virtual HRESULT put_UpperRight(IPoint* p) = 0;                          // 16
  virtual HRESULT get_LowerRight(IPoint** p) = 0;                         // 17
  virtual HRESULT put_LowerRight(IPoint* p) = 0;                          // 18
  virtual HRESULT get_XMin(double* v) = 0;                                // 19
  virtual HRESULT put_XMin(double v) = 0;                                 // 20
  virtual HRESULT get_YMin(double* v) = 0;                                // 21
  virtual HRESULT put_YMin(double v) = 0;                                 // 22
  virtual HRESULT get_XMax(double* v) = 0;                                // 23
  virtual HRESULT put_XMax(double v) = 0;                                 // 24
  virtual HRESULT get_YMax(double* v) = 0;                                // 25
  virtual HRESULT put_YMax(double v) = 0;                                 // 26
  virtual HRESULT get_MMin(double* v) = 0;                                // 27
  virtual HRESULT put_MMin(double v) = 0;                                 // 28
  virtual HRESULT get_MMax(double* v) = 0;                                // 29
  virtual HRESULT put_MMax(double v) = 0;                                 // 30
  virtual HRESULT get_ZMin(double* v) = 0;                                // 31
  virtual HRESULT put_ZMin(double v) = 0;                                 // 32
  virtual HRESULT get_ZMax(double* v) = 0;                                // 33
  virtual HRESULT put_ZMax(double v) = 0;                                 // 34
  virtual HRESULT Union(IEnvelope* other) = 0;                            // 35
  virtual HRESULT Intersect(IEnvelope* other) = 0;                        // 36
  virtual HRESULT Offset(double dx, double dy) = 0;                       // 37
  virtual HRESULT OffsetZ(double dz) = 0;                                 // 38
  virtual HRESULT OffsetM(double dm) = 0;                                 // 39
  virtual HRESULT Expand(double dx, double dy, VARIANT_BOOL asRatio) = 0;  // 40
  virtual HRESULT ExpandZ(double dz, VARIANT_BOOL asRatio) = 0;           // 41
  virtual HRESULT ExpandM(double dm, VARIANT_BOOL asRatio) = 0;           // 42
  virtual HRESULT QueryWKSCoords(WKSEnvelope* e) = 0;                     // 43
  virtual HRESULT PutWKSCoords(WKSEnvelope* e) = 0;                       // 44
  virtual HRESULT PutCoords(double xmin, double ymin, double xmax, double ymax) = 0;  // 45
  virtual HRESULT QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) = 0;  // 46
  virtual HRESULT CenterAt(IPoint* p) = 0;                                // 47
  virtual HRESULT get_MinMaxAttributes(_kovaPointAttributes** records) = 0;  // 48
  virtual HRESULT put_MinMaxAttributes(_kovaPointAttributes* records) = 0;   // 49
};

struct IEnvelope3D : public IUnknown {
  virtual HRESULT Intersect3D(IEnvelope* other) = 0;  // 3
  virtual HRESULT Union3D(IEnvelope* other) = 0;      // 4
};

// Area, centroid and label point of an areal geometry.
struct IArea : public IUnknown {
  virtual HRESULT get_Area(double* area) = 0;          // 3
  virtual HRESULT get_Centroid(IPoint** p) = 0;        // 4
  virtual HRESULT get_LabelPoint(IPoint** p) = 0;      // 5
  virtual HRESULT QueryCentroid(IPoint* p) = 0;        // 6
  virtual HRESULT QueryLabelPoint(IPoint* p) = 0;      // 7
};

VX_INTERFACE_IID(IEnvelope2, IID_IEnvelope2);
VX_INTERFACE_IID(IEnvelope3, IID_IEnvelope3);
VX_INTERFACE_IID(IEnvelopeGEN, IID_IEnvelopeGEN);
VX_INTERFACE_IID(IEnvelope3D, IID_IEnvelope3D);
VX_INTERFACE_IID(IArea, IID_IArea);
