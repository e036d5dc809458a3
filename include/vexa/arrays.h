// The typed COM arrays: ordered lists of one element type, persistable to streams and XML.
// Indexes run from 0; Insert takes -1 or the count to append. Object arrays hold one
// reference per stored element (the same object may be stored more than once) and hand out
// a new reference from get_Element. The arrays record no error information.
//
// Every interface is a pure abstract class in slot order (QueryInterface, AddRef, Release
// are slots 0 to 2); LONG is 32-bit, VARIANT_BOOL is -1/0.
#pragma once

#include "vexa/geometry.h"
#include "vexa/iids.h"
#include "vexa/xml.h"

struct IPath;
struct IRing;
struct IPolyline;
struct IPolygon;

// Element interfaces the arrays ask of the objects they read back; the polyline and polygon
// headers take these identifiers over when they land.
// {437984BD-4324-4139-8BEC-8AC3D6DAACD4}
VX_DEFINE_GUID(IID_IPath, 0x437984BD, 0x4324, 0x4139, 0x8B, 0xEC, 0x8A, 0xC3, 0xD6, 0xDA, 0xAC, 0xD4);
// {04EC655A-F750-4447-AFA7-7907209AEBAE}
VX_DEFINE_GUID(IID_IRing, 0x04EC655A, 0xF750, 0x4447, 0xAF, 0xA7, 0x79, 0x07, 0x20, 0x9A, 0xEB, 0xAE);
// {8754F2FE-A5DF-44BA-B557-650EE9FF82C3}
VX_DEFINE_GUID(IID_IPolyline, 0x8754F2FE, 0xA5DF, 0x44BA, 0xB5, 0x57, 0x65, 0x0E, 0xE9, 0xFF, 0x82, 0xC3);
// {F9FC1102-3CF2-4197-9D78-6F0049F31084}
VX_DEFINE_GUID(IID_IPolygon, 0xF9FC1102, 0x3CF2, 0x4197, 0x9D, 0x78, 0x6F, 0x00, 0x49, 0xF3, 0x10, 0x84);

// A pair of indices (left geometry, right geometry) of a relation result.
struct kovaRelationPair {
  LONG leftIndex;
  LONG rightIndex;
};
static_assert(sizeof(kovaRelationPair) == 8, "two 32-bit indices");

// The answer of a many-to-many relation: the pairs (left, right) saying that member left of the
// first collection stands in the asked relation to member right of the second. Made only inside
// the library; clients read it.
struct IRelationResult : public IUnknown {
  // The number of pairs.
  virtual HRESULT get_RelationElementCount(LONG* count) = 0;                   // 3
  // The pair at index; E_INVALIDARG with a record out of range.
  virtual HRESULT get_RelationElement(LONG index, LONG* left, LONG* right) = 0;  // 4
  // Puts the pairs in (right, left) order.
  virtual HRESULT SortRight() = 0;                                             // 5
  // Puts the pairs in (left, right) order.
  virtual HRESULT SortLeft() = 0;                                              // 6
  // Swaps the two sides of every pair; a list in (left, right) order comes out in (right, left).
  virtual HRESULT FlipRelations() = 0;                                         // 7
  // Removes the pairs that also occur in other, each pair of other matching one pair at most.
  // other must be a result of this library (E_POINTER for null, E_INVALIDARG with a record for
  // another maker's) and may be sorted in place.
  virtual HRESULT Subtract(IRelationResult* other) = 0;                        // 8
  // Keeps the pairs that also occur in other, on the same terms.
  virtual HRESULT Intersect(IRelationResult* other) = 0;                       // 9
};

// Document versions are the values of the core framework's version enumeration (1, 2, 3).
// Lets an object say whether an older document version can hold it.
struct IDocumentVersionSupport : public IUnknown {
  // Whether the object can be saved at documentVersion.
  virtual HRESULT IsSupportedAtVersion(LONG documentVersion, VARIANT_BOOL* supported) = 0;       // 3
  // A new object that documentVersion can hold in place of this one; the caller releases it.
  virtual HRESULT ConvertToSupportedObject(LONG documentVersion, IUnknown** convertedObject) = 0;  // 4
};

// An ordered list of objects of one interface (created by CLSID_<Kind>Array).
#define VX_DECLARE_OBJECT_ARRAY(Name, Element)                        \
  struct Name : public IUnknown {                                     \
    /* The number of elements. */                                     \
    virtual HRESULT get_Count(LONG* count) = 0;                       \
    /* The element, one reference for the caller; E_INVALIDARG out of range. */ \
    virtual HRESULT get_Element(LONG index, Element** element) = 0;   \
    /* Removes the element, releasing the array's reference; E_INVALIDARG out of range. */ \
    virtual HRESULT Remove(LONG index) = 0;                           \
    /* Removes every element. */                                      \
    virtual HRESULT RemoveAll() = 0;                                  \
    /* Appends element, holding a reference to it (not a copy). */    \
    virtual HRESULT Add(Element* element) = 0;                        \
    /* Inserts element before index (-1 or the count appends); E_INVALIDARG otherwise. */ \
    virtual HRESULT Insert(LONG index, Element* element) = 0;         \
  }

VX_DECLARE_OBJECT_ARRAY(IGeometryArray, IGeometry);
VX_DECLARE_OBJECT_ARRAY(IPointArray, IPoint);
VX_DECLARE_OBJECT_ARRAY(IPathArray, IPath);
VX_DECLARE_OBJECT_ARRAY(IRingArray, IRing);
VX_DECLARE_OBJECT_ARRAY(ISegmentArray, IXMLSerialize);
VX_DECLARE_OBJECT_ARRAY(ISurfacePatchArray, IXMLSerialize);
VX_DECLARE_OBJECT_ARRAY(IPolylineArray, IPolyline);
VX_DECLARE_OBJECT_ARRAY(IPolygonArray, IPolygon);
#undef VX_DECLARE_OBJECT_ARRAY

// Pairs are copied in and out.
// An ordered list of index pairs that relation queries answer.
struct IRelationResultArray : public IUnknown {
  // The number of pairs.
  virtual HRESULT get_Count(LONG* count) = 0;                          // 3
  // Copies the pair at index; E_INVALIDARG out of range.
  virtual HRESULT get_Element(LONG index, kovaRelationPair* pair) = 0;  // 4
  // Removes the pair at index; E_INVALIDARG out of range.
  virtual HRESULT Remove(LONG index) = 0;                              // 5
  // Removes every pair.
  virtual HRESULT RemoveAll() = 0;                                     // 6
  // Appends a copy of pair.
  virtual HRESULT Add(kovaRelationPair* pair) = 0;                     // 7
  // Inserts a copy of pair before index (-1 or the count appends).
  virtual HRESULT Insert(LONG index, kovaRelationPair* pair) = 0;      // 8
};

// An ordered list of plain values (created by CLSID_LongArray and CLSID_DoubleArray). Values
// are copied in and out; indexes run from 0; E_INVALIDARG for an index out of range,
// E_POINTER for a null out-pointer.
#define VX_DECLARE_VALUE_ARRAY(Name, Value)                             \
  struct Name : public IUnknown {                                       \
    /* The number of elements. */                                       \
    virtual HRESULT get_Count(LONG* count) = 0;                         \
    /* The value at index. */                                           \
    virtual HRESULT get_Element(LONG index, Value* value) = 0;          \
    /* Removes the value at index. */                                   \
    virtual HRESULT Remove(LONG index) = 0;                             \
    /* Removes every value. */                                          \
    virtual HRESULT RemoveAll() = 0;                                    \
    /* Appends value. */                                                \
    virtual HRESULT Add(Value value) = 0;                               \
    /* Inserts value before index (-1 or the count appends). */         \
    virtual HRESULT Insert(LONG index, Value value) = 0;                \
    /* Replaces the value at index. */                                  \
    virtual HRESULT put_Element(LONG index, Value value) = 0;           \
  }

VX_DECLARE_VALUE_ARRAY(ILongArray, LONG);
VX_DECLARE_VALUE_ARRAY(IDoubleArray, double);
#undef VX_DECLARE_VALUE_ARRAY

// The client's progress callback of a buffer construction. Each notification sets *keepGoing
// to VARIANT_FALSE to stop the construction (it then fails with VX_E_BUFFER_CANCELLED); it is preset to
// VARIANT_TRUE. The construction may be busy: changing its options from here is refused.
struct IBufferProgress : public IUnknown {
  // Step step of total steps of the construction begins (steps count from 1).
  virtual HRESULT Step(LONG step, LONG total, VARIANT_BOOL* keepGoing) = 0;                       // 3
  // Sequence part of parts begins (the engine works in sequences of steps).
  virtual HRESULT StartSequence(LONG part, LONG parts, VARIANT_BOOL* keepGoing) = 0;             // 4
  // completed of total units of the current sequence are done.
  virtual HRESULT StepsCompleted(LONG completed, LONG total, VARIANT_BOOL* keepGoing) = 0;      // 5
};

VX_INTERFACE_IID(IDocumentVersionSupport, IID_IDocumentVersionSupport);
VX_INTERFACE_IID(IGeometryArray, IID_IGeometryArray);
VX_INTERFACE_IID(IPointArray, IID_IPointArray);
VX_INTERFACE_IID(IPathArray, IID_IPathArray);
VX_INTERFACE_IID(IRingArray, IID_IRingArray);
VX_INTERFACE_IID(ISegmentArray, IID_ISegmentArray);
VX_INTERFACE_IID(ISurfacePatchArray, IID_ISurfacePatchArray);
VX_INTERFACE_IID(IPolylineArray, IID_IPolylineArray);
VX_INTERFACE_IID(IPolygonArray, IID_IPolygonArray);
VX_INTERFACE_IID(IRelationResultArray, IID_IRelationResultArray);
VX_INTERFACE_IID(IRelationResult, IID_IRelationResult);
VX_INTERFACE_IID(ILongArray, IID_ILongArray);
VX_INTERFACE_IID(IDoubleArray, IID_IDoubleArray);
VX_INTERFACE_IID(IBufferProgress, IID_IBufferProgress);
