// The path: a connected chain of segments, the part of a polyline. The path base with the
// path's identity, its interface table, its copies, vertex replacement by index, its XML type
// name and the removal of degenerate segments that the polyline asks of each part.
#pragma once

#include "framework/ClassFactory.h"
#include "geometry/polycurves/PathBase.h"

namespace KOVA {

class Path : public PathBase {
 public:
  explicit Path(IUnknown* outer);

  VX_DECLARE_GEOMETRY_OBJECT(Path)

  HRESULT get_GeometryType(kovaGeometryType* type) override;
  HRESULT get_Dimension(kovaGeometryDimension* dimension) override;
  HRESULT UpdatePoint(LONG index, IPoint* point) override;
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
  HRESULT Serialize(IXMLSerializeData* data) override;

  // Removes the segments that are empty or not longer than the XY tolerance in force.
  void RemoveDegenerateSegments();
};

}  // namespace KOVA
