// The multipatch: a three-dimensional surface geometry of triangle strips, triangle fans,
// triangle sets and rings, with Zs and optional Ms, point IDs, normals, texture coordinates and
// materials, kept in one shape buffer (geometry type 9, CLSID_MultiPatch).
//
// Shape buffer (IKOVAShape2): the current form (type 54) is written packed unless the flags
// ask for the unpacked form (kovaShapeExportMultiPatchOwn); dropping IDs, textures, normals
// and materials together writes the classic form (type 31, Zs and optional Ms). Writers take
// the caller's capacity from *size and write nothing past it; readers check every section
// against the byte count and answer VX_E_WRONG_TYPE for a buffer whose counts it does not back.
#pragma once

#include "vexa/geometry.h"

// The part kinds, bits 0-3 of a part descriptor.
enum kovaPatchType {
  kovaPatchTriangleStrip = 0,
  kovaPatchTriangleFan = 1,
  kovaPatchOuterRing = 2,
  kovaPatchInnerRing = 3,
  kovaPatchFirstRing = 4,
  kovaPatchRing = 5,
  kovaPatchTriangles = 6
};

// {2F5415A1-E726-4463-8C06-70F7348CBCF1}
VX_DEFINE_GUID(IID_IGeneralMultiPatchInfo, 0x2F5415A1, 0xE726, 0x4463, 0x8C, 0x06, 0x70, 0xF7, 0x34, 0x8C, 0xBC, 0xF1);

// Reading a multipatch part by part without part objects: counts, each part's kind, priority
// and material, each vertex with its attributes, each material's colour, transparency,
// back-face culling and texture down to single pixels.
struct IGeneralMultiPatchInfo : public IUnknown {
  virtual HRESULT get_VertexCount(LONG* count) = 0;                                         // 3
  virtual HRESULT get_PatchCount(LONG* count) = 0;                                          // 4
  virtual HRESULT get_MCount(LONG* count) = 0;                                              // 5
  virtual HRESULT get_NormalCount(LONG* count) = 0;                                         // 6
  virtual HRESULT get_TextureVertexCount(LONG* count) = 0;                                  // 7
  virtual HRESULT get_IdCount(LONG* count) = 0;                                             // 8
  virtual HRESULT get_MaterialCount(LONG* count) = 0;                                       // 9
  virtual HRESULT get_PatchVertexCount(LONG patch, LONG* count) = 0;                        // 10
  virtual HRESULT get_PatchType(LONG patch, kovaPatchType* type) = 0;                       // 11
  virtual HRESULT get_PatchPriority(LONG patch, LONG* priority) = 0;                        // 12
  virtual HRESULT get_PatchMaterialIndex(LONG patch, LONG* material) = 0;                   // 13
  virtual HRESULT get_PatchVertex(LONG patch, LONG vertex, WKSPointZ* point) = 0;           // 14
  virtual HRESULT get_PatchM(LONG patch, LONG vertex, double* m) = 0;                       // 15
  virtual HRESULT QueryPatchNormal(LONG patch, LONG vertex, IVector3D* normal) = 0;         // 16
  virtual HRESULT get_PatchTextureVertexCount(LONG patch, LONG* count) = 0;                 // 17
  virtual HRESULT get_PatchTextureVertex(LONG patch, LONG vertex, WKSPoint* point) = 0;     // 18
  virtual HRESULT get_PatchVertexID(LONG patch, LONG vertex, LONG* id) = 0;                 // 19
  virtual HRESULT get_MaterialColor(LONG material, ULONG* color) = 0;                       // 20
  virtual HRESULT get_MaterialTransparencyPercent(LONG material, LONG* percent) = 0;        // 21
  virtual HRESULT get_MaterialCullBackface(LONG material, VARIANT_BOOL* cull) = 0;          // 22
  virtual HRESULT get_IsMaterialTextured(LONG material, VARIANT_BOOL* textured) = 0;        // 23
  virtual HRESULT get_MaterialTextureRowCount(LONG material, LONG* rows) = 0;               // 24
  virtual HRESULT get_MaterialTextureColumnCount(LONG material, LONG* columns) = 0;         // 25
  virtual HRESULT get_MaterialTextureBytesPerPixel(LONG material, LONG* bytes) = 0;         // 26
  virtual HRESULT get_MaterialTexturePixelColor(LONG material, LONG row, LONG column, ULONG* color) = 0;  // 27
};

VX_INTERFACE_IID(IGeneralMultiPatchInfo, IID_IGeneralMultiPatchInfo);

// {32CC9BB5-EAC1-43E1-8137-F8284C710081}: our own identifier.
VX_DEFINE_GUID(IID_IVolume, 0x32CC9BB5, 0xEAC1, 0x43E1, 0x81, 0x37, 0xF8, 0x28, 0x4C, 0x71, 0x00, 0x81);

// The volume a closed surface encloses, from its triangles: the same sum is formed for any
// set of triangles, so an open surface gets a number that depends on its first vertex.
struct IVolume : public IUnknown {
  virtual HRESULT get_Volume(double* volume) = 0;  // 3
};

VX_INTERFACE_IID(IVolume, IID_IVolume);

// {9DAB0C2B-8904-477E-89FB-81D7EA203DB7}: our own identifier.
VX_DEFINE_GUID(IID_ILinePolygonHelper, 0x9DAB0C2B, 0x8904, 0x477E, 0x89, 0xFB, 0x81, 0xD7, 0xEA, 0x20, 0x3D, 0xB7);

// A polygon of straight segments as a multipatch of one triangles part (CLSID_LinePolygonHelper).
// The caller's polygon is not changed (an open ring is closed on a copy). *out receives the new
// multipatch (its IGeometry) or null; *done, when given, tells whether the polygon was
// triangulated: S_FALSE and FALSE for a polygon with curves or one the tessellator refuses;
// S_OK and TRUE with a null *out for a polygon that gives no triangle.
struct ILinePolygonHelper : public IUnknown {
  virtual HRESULT Triangulate(IUnknown* polygon, IGeometry** out, VARIANT_BOOL* done) = 0;  // 3
};

VX_INTERFACE_IID(ILinePolygonHelper, IID_ILinePolygonHelper);

struct IFunctionalSurface;
struct ILine;

// {5C0E7A3B-9D41-4F26-B8E3-1A7C62D49F08}
VX_DEFINE_GUID(IID_IConstructMultiPatch, 0x5C0E7A3B, 0x9D41, 0x4F26, 0xB8, 0xE3, 0x1A, 0x7C, 0x62, 0xD4, 0x9F, 0x08);

// Fills the multipatch with the solid a polyline, polygon or envelope sweeps between two
// heights: each vertex with its extruded copy makes the walls (one triangle strip per part);
// a polygon's rings close it with a top and a bottom cap (one ring group each). The input is
// read, never changed.
struct IConstructMultiPatch : public IUnknown {
  // Bases at fromZ, tops at toZ.
  virtual HRESULT ConstructExtrudeFromTo(double fromZ, double toZ, IGeometry* shape) = 0;  // 3
  // Bases at the shape's own Zs, tops at toZ.
  virtual HRESULT ConstructExtrudeAbsolute(double toZ, IGeometry* shape) = 0;  // 4
  // Bases on the from surface, tops on the to surface, both at each vertex's XY.
  virtual HRESULT ConstructExtrudeBetween(IFunctionalSurface* fromSurface, IFunctionalSurface* toSurface,
                                          IGeometry* shape) = 0;  // 5
  // Bases at the line's from Z, tops at its to Z, shifted by the line's XY difference.
  virtual HRESULT ConstructExtrudeAlongLine(ILine* line, IGeometry* shape) = 0;  // 6
  // Tops at the shape's own Zs moved by the vector.
  virtual HRESULT ConstructExtrudeRelative(IVector3D* vector, IGeometry* shape) = 0;  // 7
  // Tops at the shape's own Zs plus the offset.
  virtual HRESULT ConstructExtrude(double offset, IGeometry* shape) = 0;  // 8
};

VX_INTERFACE_IID(IConstructMultiPatch, IID_IConstructMultiPatch);

// ---- Parts and rings ---------------------------------------------------------------------

struct IRing;

// A ring part's role, as the ring operations speak it; the values are masks as well (4, 8 and
// 16 select the beginning rings to count or list).
enum kovaMultiPatchRingType {
  kovaMultiPatchFirstRing = 4,   // part kind 4: begins a group of rings
  kovaMultiPatchRing = 8,        // part kind 5: follows a first ring, or stands alone
  kovaMultiPatchOuterRing = 16,  // part kind 2: begins a group with its inner rings
  kovaMultiPatchInnerRing = 32,  // part kind 3: follows the outer ring before it
  // PutRingType with this value keeps the ring's type.
  kovaMultiPatchKeepRingType = 5
};

// {6A3E41D2-1B7C-4E59-9F0A-C2D83B5E7A14}: our own identifier.
VX_DEFINE_GUID(IID_IMultiPatch, 0x6A3E41D2, 0x1B7C, 0x4E59, 0x9F, 0x0A, 0xC2, 0xD8, 0x3B, 0x5E, 0x7A, 0x14);
// {0E9B57C3-8D24-4A6F-B1E5-4F7A09C6D382}: our own identifier.
VX_DEFINE_GUID(IID_IMultiPatch2, 0x0E9B57C3, 0x8D24, 0x4A6F, 0xB1, 0xE5, 0x4F, 0x7A, 0x09, 0xC6, 0xD3, 0x82);

// The ring groups of a multipatch and its XY footprint. Rings are matched to their parts by
// their first two vertices (X, Y and Z exactly), so a copy of a part ring finds its part; the
// rings handed out are the multipatch's own part objects (IGeometryCollection).
struct IMultiPatch : public IGeometry {
  // The beginning ring of a following ring; VX_E_WRONG_RING_ROLE for a beginning ring,
  // VX_E_NO_BEGINNING_RING when none comes before it.
  virtual HRESULT FindBeginningRing(IRing* ring, IRing** beginning) = 0;  // 15
  // The number of beginning rings of the types in the mask.
  virtual HRESULT get_BeginningRingCount(LONG mask, LONG* count) = 0;  // 16
  // The beginning rings of the mask in part order; count must equal get_BeginningRingCount's.
  virtual HRESULT QueryBeginningRings(LONG mask, LONG count, IRing** rings) = 0;  // 17
  // The number of rings that follow a beginning ring.
  virtual HRESULT get_FollowingRingCount(IRing* beginning, LONG* count) = 0;  // 18
  // The rings that follow a beginning ring; count must equal get_FollowingRingCount's.
  virtual HRESULT QueryFollowingRings(IRing* beginning, LONG count, IRing** rings) = 0;  // 19
  // The ring's type and, when asked, whether it begins a group.
  virtual HRESULT GetRingType(IRing* ring, VARIANT_BOOL* isBeginning, kovaMultiPatchRingType* type) = 0;  // 20
  // Sets the ring's part kind; S_FALSE for a ring not found or a type that names no ring.
  virtual HRESULT PutRingType(IRing* ring, kovaMultiPatchRingType type) = 0;  // 21
  // A new polygon: the rectangle of the multipatch's XY envelope.
  virtual HRESULT get_XYFootprint(IGeometry** footprint) = 0;  // 22
  // Drops the footprint the topological operations run on.
  virtual HRESULT InvalXYFootprint() = 0;  // 23
  // Makes the caller's polygon the footprint the topological operations run on (shared, not copied).
  virtual HRESULT putref_XYFootprint(IGeometry* footprint) = 0;  // 24
};

// The multipatch's current interface; it adds no operation of its own.
struct IMultiPatch2 : public IMultiPatch {};

VX_INTERFACE_IID(IMultiPatch, IID_IMultiPatch);
VX_INTERFACE_IID(IMultiPatch2, IID_IMultiPatch2);

// {F009F8EA-25ED-4EE0-8CE6-E1791AE63B5A}: our own identifier.
VX_DEFINE_GUID(IID_ITextureAware, 0xF009F8EA, 0x25ED, 0x4EE0, 0x8C, 0xE6, 0xE1, 0x79, 0x1A, 0xE6, 0x3B, 0x5A);
// {D7234951-765F-44CC-9039-8BCB81C21A64}: our own identifier.
VX_DEFINE_GUID(IID_INormalAware, 0xD7234951, 0x765F, 0x44CC, 0x90, 0x39, 0x8B, 0xCB, 0x81, 0xC2, 0x1A, 0x64);

// Texture coordinates of a multipatch: one section or none. Without it every operation but the
// awareness pair fails with E_FAIL.
struct ITextureAware : public IUnknown {
  // VARIANT_TRUE and S_OK when the section exists, else VARIANT_FALSE and S_FALSE.
  virtual HRESULT get_TextureAware(VARIANT_BOOL* aware) = 0;  // 3
  // Switching on makes the section (two coordinates a point, all 0); off removes it.
  virtual HRESULT put_TextureAware(VARIANT_BOOL aware) = 0;  // 4
  // Coordinates a texture vertex: one, two or three dimensions.
  virtual HRESULT get_TextureDimension(kovaGeometryDimension* dimension) = 0;  // 5
  // The coordinates keep their order and are read in the new dimension (a larger one padded with 0).
  virtual HRESULT put_TextureDimension(kovaGeometryDimension dimension) = 0;  // 6
  // VARIANT_FALSE and S_FALSE when some coordinate is NaN.
  virtual HRESULT get_TextureSimple(VARIANT_BOOL* simple) = 0;  // 7
  // Removes the section with its values.
  virtual HRESULT DropTextures() = 0;  // 8
};

// Normals of a multipatch: three floats a point, or none. Without them every operation but the
// awareness pair fails with E_FAIL.
struct INormalAware : public IUnknown {
  virtual HRESULT get_NormalAware(VARIANT_BOOL* aware) = 0;  // 3
  // Switching on gives every point (0, 0, 1); off removes the section.
  virtual HRESULT put_NormalAware(VARIANT_BOOL aware) = 0;  // 4
  // VARIANT_FALSE and S_FALSE when some component is NaN.
  virtual HRESULT get_NormalSimple(VARIANT_BOOL* simple) = 0;  // 5
  virtual HRESULT DropNormals() = 0;  // 6
};

VX_INTERFACE_IID(ITextureAware, IID_ITextureAware);
VX_INTERFACE_IID(INormalAware, IID_INormalAware);
