// What the shape representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

// ==== ShapePolyDraw.cpp ====

HRESULT ShapePolyBase::ExportToWin32Shape(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*) { return PendingAnswer(this, IID_IWin32Shape); }

// ==== end ShapePolyDraw.cpp ====


}  // namespace KOVA
