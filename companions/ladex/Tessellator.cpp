#include "ladex/Tessellator.h"

#include "ladex/RingEars.h"

#include <GL/glu.h>

#include <cmath>
#include <deque>
#include <new>

namespace Ladex {
namespace {

// The tessellator clamps coordinates beyond this and reports an error; such input is refused
// before it gets there.
constexpr double c_maxCoordinate = 1e150;

struct TessContext {
  std::vector<TessPoint>* triangles;
  std::deque<TessPoint> made;  // crossing vertices; a deque keeps their addresses
  GLenum error = 0;
  bool outOfMemory = false;
  bool missingVertex = false;
};

TessContext* Context(void* data) { return static_cast<TessContext*>(data); }

void OnBegin(GLenum, void*) {}
void OnEnd(void*) {}
// Registered only so that the tessellator hands out independent triangles, never fans or strips.
void OnEdgeFlag(GLboolean, void*) {}

void OnVertex(void* vertex, void* data) {
  TessContext* context = Context(data);
  if (!vertex) {
    context->missingVertex = true;
    return;
  }
  if (context->outOfMemory) return;
  try {
    context->triangles->push_back(*static_cast<const TessPoint*>(vertex));
  } catch (const std::bad_alloc&) {
    // No exception may cross the tessellator's C frames.
    context->outOfMemory = true;
  }
}

void OnCombine(GLdouble coords[3], void* [4], GLfloat [4], void** out, void* data) {
  TessContext* context = Context(data);
  *out = nullptr;
  try {
    context->made.push_back(TessPoint{coords[0], coords[1], coords[2]});
    *out = &context->made.back();
  } catch (const std::bad_alloc&) {
    context->outOfMemory = true;
  }
}

void OnError(GLenum error, void* data) {
  TessContext* context = Context(data);
  if (!context->error) context->error = error;
}

bool Usable(const TessPoint& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= c_maxCoordinate &&
         std::fabs(p.y) <= c_maxCoordinate && std::fabs(p.z) <= c_maxCoordinate;
}

template <class F>
void Register(GLUtesselator* tess, GLenum which, F* callback) {
  // GLU takes every callback as void (*)(void) and calls it with the signature of its kind.
  gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// The checks both roads need: counts, pointers, ring ends, finite values in range.
bool Acceptable(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                const TessPoint& normal) {
  if (pointCount < 0 || ringCount < 0 || (pointCount > 0 && !points) || (ringCount > 0 && !ringEnds)) return false;
  int32_t previous = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    if (ringEnds[r] < previous || ringEnds[r] > pointCount) return false;
    previous = ringEnds[r];
  }
  for (int32_t i = 0; i < pointCount; ++i)
    if (!Usable(points[i])) return false;
  return std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z);
}

// The tessellator's road; the input is checked already.
TessResult Tessellate(const TessPoint* points, const int32_t* ringEnds, int32_t ringCount, const TessPoint& normal,
                      std::vector<TessPoint>& triangles) {
  triangles.clear();
  GLUtesselator* tess = gluNewTess();
  if (!tess) return TessResult::OutOfMemory;
  TessContext context;
  context.triangles = &triangles;
  Register(tess, GLU_TESS_BEGIN_DATA, &OnBegin);
  Register(tess, GLU_TESS_END_DATA, &OnEnd);
  Register(tess, GLU_TESS_EDGE_FLAG_DATA, &OnEdgeFlag);
  Register(tess, GLU_TESS_VERTEX_DATA, &OnVertex);
  Register(tess, GLU_TESS_COMBINE_DATA, &OnCombine);
  Register(tess, GLU_TESS_ERROR_DATA, &OnError);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessNormal(tess, normal.x, normal.y, normal.z);

  gluTessBeginPolygon(tess, &context);
  int32_t first = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    gluTessBeginContour(tess);
    for (int32_t i = first; i < ringEnds[r]; ++i) {
      // The tessellator copies the coordinates and hands the data pointer back unchanged.
      GLdouble* coords = const_cast<GLdouble*>(&points[i].x);
      gluTessVertex(tess, coords, const_cast<TessPoint*>(&points[i]));
    }
    gluTessEndContour(tess);
    first = ringEnds[r];
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);

  if (context.outOfMemory || context.error == GLU_OUT_OF_MEMORY) {
    triangles.clear();
    return TessResult::OutOfMemory;
  }
  if (context.error || context.missingVertex || triangles.size() % 3 != 0) {
    triangles.clear();
    return TessResult::Failed;
  }
  return TessResult::Ok;
}

}  // namespace

TessResult TriangulateRings(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                            const TessPoint& normal, std::vector<TessPoint>& triangles) {
  triangles.clear();
  if (!Acceptable(points, pointCount, ringEnds, ringCount, normal)) return TessResult::Failed;
  // One outer ring and its holes, simple and apart, are clipped into ears; the rest (and
  // whatever that road declines) goes to the tessellator.
  switch (ClipRingEars(points, pointCount, ringEnds, ringCount, normal, triangles)) {
    case EarResult::Ok:
      return TessResult::Ok;
    case EarResult::OutOfMemory:
      return TessResult::OutOfMemory;
    case EarResult::Declined:
      break;
  }
  return Tessellate(points, ringEnds, ringCount, normal, triangles);
}

TessResult TessellateRings(const TessPoint* points, int32_t pointCount, const int32_t* ringEnds, int32_t ringCount,
                           const TessPoint& normal, std::vector<TessPoint>& triangles) {
  triangles.clear();
  if (!Acceptable(points, pointCount, ringEnds, ringCount, normal)) return TessResult::Failed;
  return Tessellate(points, ringEnds, ringCount, normal, triangles);
}

TessPoint RingNormal(const TessPoint* p, int32_t count) {
  TessPoint normal{0, 0, 0};
  if (count < 2 || !p) return normal;
  const TessPoint& p0 = p[0];
  double vx = p[1].x - p0.x, vy = p[1].y - p0.y, vz = p[1].z - p0.z;
  for (int32_t i = 2; i < count; ++i) {
    if (p[i].x == p0.x && p[i].y == p0.y && p[i].z == p0.z) continue;
    double wx = p[i].x - p0.x, wy = p[i].y - p0.y, wz = p[i].z - p0.z;
    normal.x += vy * wz - vz * wy;
    normal.y += vz * wx - vx * wz;
    normal.z += vx * wy - vy * wx;
    vx = wx, vy = wy, vz = wz;
  }
  double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  if (length > 0 && std::isfinite(length)) normal.x /= length, normal.y /= length, normal.z /= length;
  return normal;
}

}  // namespace Ladex
