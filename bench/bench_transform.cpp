// The planar affine transformation beside Eigen on the same arrays: TransformPointsFF of 10^6
// points through COM against an Eigen Map affine product; a shape-mode polyline of 10^6
// vertices transformed in place against the same product; the affine fit of 10^5 pairs against
// Eigen's solve of the same normal equations. Each result is checked against its peer once,
// outside the timed loop.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/multipoint.h"
#include "vexa/transform2d.h"

namespace {

using bench::Bytes;
using Points = Eigen::Matrix<double, 2, Eigen::Dynamic>;

constexpr size_t c_Points = 1000000;
constexpr size_t c_Pairs = 100000;

// The map both sides apply: a rotation, a scale and a move.
ComPtr<IAffineTransformation2D3> Map() {
  ComPtr<IAffineTransformation2D3> t = bench::New<IAffineTransformation2D3>(CLSID_AffineTransformation2D);
  if (t) {
    t->Scale(1.5, 0.75);
    t->Rotate(0.3);
    t->Move(10, -20);
  }
  return t;
}

// Its linear part and translation, read from the coefficients (x' = c0 x + c1 y + c2, ...).
void Coefficients(IAffineTransformation2D3* t, Eigen::Matrix2d* a, Eigen::Vector2d* b) {
  double c[6] = {};
  t->QueryLinearCoefficients(kovaTransformForward, c);
  *a << c[0], c[1], c[3], c[4];
  *b << c[2], c[5];
}

const std::vector<double>& Input() {
  static const std::vector<double> xy = [] {
    std::vector<double> v(2 * c_Points);
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> place(-1000, 1000);
    for (double& d : v) d = place(random);
    return v;
  }();
  return xy;
}

// in and out must not overlap.
void Product(const Eigen::Matrix2d& a, const Eigen::Vector2d& b, const double* in, double* out, size_t n) {
  Eigen::Map<const Points> from(in, 2, static_cast<Eigen::Index>(n));
  Eigen::Map<Points> to(out, 2, static_cast<Eigen::Index>(n));
  // Row by row over the interleaved coordinates: what Eigen vectorizes best for a 2 x 2 map.
  to.row(0) = a(0, 0) * from.row(0).array() + a(0, 1) * from.row(1).array() + b(0);
  to.row(1) = a(1, 0) * from.row(0).array() + a(1, 1) * from.row(1).array() + b(1);
}

bool Close(const double* a, const double* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= 1e-9 * (1 + std::fabs(b[i])))) return false;
  return true;
}

// ---- points through COM ---------------------------------------------------------------------

void BM_TransformPoints_Vexa(benchmark::State& state) {
  ComPtr<IAffineTransformation2D3> t = Map();
  if (!bench::Check(state, static_cast<bool>(t), "no transformation")) return;
  const std::vector<double>& in = Input();
  std::vector<double> out(in.size()), peer(in.size());
  Eigen::Matrix2d a;
  Eigen::Vector2d b;
  Coefficients(t.Get(), &a, &b);
  Product(a, b, in.data(), peer.data(), c_Points);
  t->TransformPointsFF(kovaTransformForward, c_Points, const_cast<double*>(in.data()), out.data());
  if (!bench::Check(state, Close(out.data(), peer.data(), out.size()), "the points differ from Eigen's")) return;
  for (auto _ : state) {
    t->TransformPointsFF(kovaTransformForward, c_Points, const_cast<double*>(in.data()), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Points));
}

void BM_TransformPoints_Std(benchmark::State& state) {
  ComPtr<IAffineTransformation2D3> t = Map();
  if (!bench::Check(state, static_cast<bool>(t), "no transformation")) return;
  Eigen::Matrix2d a;
  Eigen::Vector2d b;
  Coefficients(t.Get(), &a, &b);
  const std::vector<double>& in = Input();
  std::vector<double> out(in.size());
  for (auto _ : state) {
    Product(a, b, in.data(), out.data(), c_Points);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Points));
}

// ---- a shape-mode polyline -----------------------------------------------------------------

// One part of the input's points.
Bytes PolylineBuffer() {
  const std::vector<double>& xy = Input();
  Bytes bytes(44 + 4 + 16 * c_Points);
  BYTE* p = bytes.data();
  auto put = [&](const void* v, size_t n) {
    std::memcpy(p, v, n);
    p += n;
  };
  const uint32_t type = 3;
  const double box[4] = {-1000, -1000, 1000, 1000};
  const int32_t counts[3] = {1, static_cast<int32_t>(c_Points), 0};
  put(&type, 4);
  put(box, 32);
  put(counts, 12);
  put(xy.data(), 16 * c_Points);
  return bytes;
}

ComPtr<IKOVAShape2> Polyline(const Bytes& buffer) {
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(buffer.size());
  Bytes copy = buffer;
  if (s && FAILED(s->ImportFromKOVAShapeEx(0, &size, copy.data()))) (void)s.Detach();
  return s;
}

// The vertices as the polyline's shape buffer holds them.
std::vector<double> Vertices(IKOVAShape2* s) {
  Bytes out = bench::ShapeOf(s);
  std::vector<double> xy(2 * c_Points);
  if (out.size() >= 48 + 16 * c_Points) std::memcpy(xy.data(), out.data() + 48, 16 * c_Points);
  return xy;
}

// The map and its reverse in turn, so that the coordinates stay where they are.
void BM_PolylineTransform_Vexa(benchmark::State& state) {
  ComPtr<IAffineTransformation2D3> t = Map();
  const Bytes buffer = PolylineBuffer();
  ComPtr<IKOVAShape2> s = Polyline(buffer);
  ComPtr<ITransform2D> moves = bench::As<ITransform2D>(s);
  ComPtr<ITransformation> plain = bench::As<ITransformation>(t);
  if (!bench::Check(state, moves && plain, "no polyline")) return;
  Eigen::Matrix2d a;
  Eigen::Vector2d b;
  Coefficients(t.Get(), &a, &b);
  std::vector<double> peer(2 * c_Points);
  Product(a, b, Input().data(), peer.data(), c_Points);
  moves->Transform(kovaTransformForward, plain.Get());
  const std::vector<double> once = Vertices(s.Get());
  if (!bench::Check(state, Close(once.data(), peer.data(), peer.size()), "the vertices differ from Eigen's")) return;
  moves->Transform(kovaTransformReverse, plain.Get());
  bool forward = true;
  for (auto _ : state) {
    moves->Transform(forward ? kovaTransformForward : kovaTransformReverse, plain.Get());
    forward = !forward;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Points));
}

void BM_PolylineTransform_Std(benchmark::State& state) {
  ComPtr<IAffineTransformation2D3> t = Map();
  if (!bench::Check(state, static_cast<bool>(t), "no transformation")) return;
  Eigen::Matrix2d a;
  Eigen::Vector2d b;
  Coefficients(t.Get(), &a, &b);
  const Eigen::Matrix2d ai = a.inverse();
  const Eigen::Vector2d bi = -ai * b;
  // Two buffers in turn: the same reads and writes as in place, without the product reading
  // what it has just written.
  std::vector<double> xy = Input(), other(xy.size());
  bool forward = true;
  for (auto _ : state) {
    if (forward)
      Product(a, b, xy.data(), other.data(), c_Points);
    else
      Product(ai, bi, other.data(), xy.data(), c_Points);
    forward = !forward;
    benchmark::DoNotOptimize(xy.data());
    benchmark::DoNotOptimize(other.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Points));
}

// ---- the affine fit -----------------------------------------------------------------------------

struct Pairs {
  std::vector<WKSPoint> from, to;
};

const Pairs& FitInput() {
  static const Pairs pairs = [] {
    Pairs p;
    p.from.resize(c_Pairs);
    p.to.resize(c_Pairs);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> place(-500, 500);
    std::normal_distribution<double> noise(0, 0.01);
    for (size_t i = 0; i < c_Pairs; ++i) {
      const double x = place(random), y = place(random);
      p.from[i] = {x, y};
      p.to[i] = {1.2 * x - 0.3 * y + 7 + noise(random), 0.25 * x + 0.9 * y - 4 + noise(random)};
    }
    return p;
  }();
  return pairs;
}

// The same least-squares problem as Eigen solves it: the 3 x 3 normal equations of (1, x, y)
// shifted to the first source, for both target coordinates at once.
Eigen::Matrix<double, 3, 2> EigenFit(const Pairs& p) {
  const Eigen::Index n = static_cast<Eigen::Index>(p.from.size());
  Eigen::Map<const Eigen::Matrix<double, 2, Eigen::Dynamic>> from(&p.from[0].X, 2, n), to(&p.to[0].X, 2, n);
  const Eigen::Vector2d s = from.col(0), t = to.col(0);
  Eigen::Matrix<double, 3, Eigen::Dynamic> design(3, n);
  design.row(0).setOnes();
  design.bottomRows(2) = from.colwise() - s;
  const Eigen::Matrix3d normal = design * design.transpose();
  const Eigen::Matrix<double, 3, 2> rhs = design * (to.colwise() - t).transpose();
  Eigen::Matrix<double, 3, 2> c = normal.partialPivLu().solve(rhs);
  // Back to the unshifted sources: the constant term absorbs the shifts.
  for (int k = 0; k < 2; ++k) c(0, k) += t(k) - c(1, k) * s(0) - c(2, k) * s(1);
  return c;
}

void BM_AffineFit_Vexa(benchmark::State& state) {
  ComPtr<IAffineTransformation2D3> t = bench::New<IAffineTransformation2D3>(CLSID_AffineTransformation2D);
  if (!bench::Check(state, static_cast<bool>(t), "no transformation")) return;
  Pairs p = FitInput();
  const Eigen::Matrix<double, 3, 2> peer = EigenFit(p);
  t->DefineFromControlPointsEx(c_Pairs, p.from.data(), p.to.data());
  double c[6] = {};
  t->QueryLinearCoefficients(kovaTransformForward, c);
  const double expected[6] = {peer(1, 0), peer(2, 0), peer(0, 0), peer(1, 1), peer(2, 1), peer(0, 1)};
  if (!bench::Check(state, Close(c, expected, 6), "the fit differs from Eigen's")) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t->DefineFromControlPointsEx(c_Pairs, p.from.data(), p.to.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Pairs));
}

void BM_AffineFit_Std(benchmark::State& state) {
  const Pairs& p = FitInput();
  for (auto _ : state) {
    Eigen::Matrix<double, 3, 2> c = EigenFit(p);
    benchmark::DoNotOptimize(c.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c_Pairs));
}

BENCHMARK(BM_TransformPoints_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPoints_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineTransform_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineTransform_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AffineFit_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AffineFit_Std)->Unit(benchmark::kMillisecond);

}  // namespace
