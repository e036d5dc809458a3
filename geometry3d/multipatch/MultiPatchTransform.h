// The values behind the multipatch's 3D transformations: the linear part of an affine map as
// it acts on direction vectors, and the normals it turns. No COM object is involved.
#pragma once

#include <cstddef>

namespace KOVA::MultiPatchFormat {

// The linear part A of an affine map: A[r][c] is component r of the image of unit vector c,
// taken as T(e_c) - T(0).
struct LinearPart {
  double a[3][3];
};

// Turns count normals (x, y, z triples) the way surfaces turn under A: by the inverse
// transpose of A, through its cofactor matrix signed by the determinant, so that a map that
// flattens (determinant 0) still gives the flattened surfaces' normals. Each result is brought
// to unit length; a normal that comes out without length or not finite is left as it was.
void TurnNormals(const LinearPart& linear, size_t count, double* normals);

}  // namespace KOVA::MultiPatchFormat
