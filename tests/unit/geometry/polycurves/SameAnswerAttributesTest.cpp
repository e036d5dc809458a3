// One geometry, two representations, one answer for its attributes: every row is one shape
// buffer with Z and M, read once in shape mode (its values taken from the shape view's arrays,
// and its own interfaces asked, which switch it on the way) and once switched to the edit
// representation first, whose paths hold records. The Z and M ranges, the first and last M,
// the Ms at a distance and the distances at an M agree: bit for bit where both add in the same
// order, else within 1e-15 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/ShapeView.h"
#include "support/PolyShapeBytes.h"
#include "vexa/platform/oleauto.h"

using KOVA::ComPtr;

namespace {

using vxtest::Form;

struct Row {
  const char* name;
  bool polygon;
  Form form;
};

Form ZMShape(bool polygon, std::vector<int32_t> parts, std::vector<double> xy, std::vector<double> zs,
             std::vector<double> ms) {
  Form f;
  f.type = polygon ? 15 : 13;
  f.z = f.m = true;
  f.parts = std::move(parts);
  f.xy = std::move(xy);
  f.zs = std::move(zs);
  f.ms = std::move(ms);
  auto range = [](const std::vector<double>& v, double* out) {
    bool any = false;
    for (double x : v) {
      if (std::isnan(x)) continue;
      out[0] = any ? std::fmin(out[0], x) : x;
      out[1] = any ? std::fmax(out[1], x) : x;
      any = true;
    }
  };
  range(f.zs, f.zRange);
  range(f.ms, f.mRange);
  return f;
}

// A long wavy polyline in three parts whose Ms rise, fall and rise again, none at a vertex a
// query below asks for.
Form Wavy() {
  std::vector<int32_t> parts{0, 300, 650};
  std::vector<double> xy, zs, ms;
  for (int i = 0; i < 1000; ++i) {
    xy.push_back(i * 1.25 + (i % 3) * 0.1);
    xy.push_back(std::sin(i * 0.05) * 20);
    zs.push_back(std::cos(i * 0.1) * 5);
    ms.push_back(i < 300 ? i * 3.0 : i < 650 ? 2000.0 - i * 2.0 : i * 4.0 - 2000.0);
  }
  return ZMShape(false, parts, xy, zs, ms);
}

std::vector<Row> Rows() {
  const double n = NAN;
  return {
      {"TwoPartsWithAGap", false,
       ZMShape(false, {0, 3}, {0, 0, 3, 4, 3, 9, 10, 10, 12, 9, 15, 13.5}, {0, 12, 12, 1, 2, 2.5},
               {0, 10, 40, 35, 20, 5})},
      {"EmptyMsAndZs", false,
       ZMShape(false, {0}, {0, 0, 1, 0, 2, 1, 4, 1, 4, 5, 7, 5}, {n, 1, 2, n, 4, 5}, {n, 5, n, 15, 20, n})},
      {"RingsWithZAndM", true,
       ZMShape(true, {0, 5}, {0, 0, 0, 4, 4, 4, 4, 0, 0, 0, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1},
               {1, 2, 3, 4, 1, 5, 6, 7, 8, 5}, {0, 4, 8, 12, 16, 20, 22, 24, 26, 20})},
      {"WavyThreeParts", false, Wavy()},
  };
}

// The row's buffer read into a new geometry of its kind; switched to the edit representation
// when asked.
class Read {
 public:
  Read(const Row& row, bool edit) {
    if (row.polygon)
      m_poly = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
    else
      m_poly = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
    std::vector<unsigned char> bytes = vxtest::Build(row.form);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(Face<IKOVAShape2>()->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    if (edit) {
      EXPECT_TRUE(bool(Face<IPolycurve>()));
      EXPECT_FALSE(m_poly->InShapeMode());
    }
  }
  ~Read() { static_cast<IGeometry5*>(m_poly)->Release(); }
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;

  template <class I>
  ComPtr<I> Face() const {
    ComPtr<I> face;
    face.QueryFrom(static_cast<IGeometry5*>(m_poly));
    return face;
  }
  KOVA::PolyBase& Poly() const { return *m_poly; }

 private:
  KOVA::PolyBase* m_poly = nullptr;
};

// The values the shape buffer holds, vertex by vertex and segment by segment, read from the
// shape view while the geometry is still in shape mode.
struct ShapeValues {
  struct Segment {
    WKSPoint from, to;
    double m[2];
  };
  std::vector<std::vector<double>> zs, ms;  // per part, per vertex
  std::vector<Segment> segments;            // in walk order

  explicit ShapeValues(const Read& shape) {
    KOVA::ShapePolyBase* s = shape.Poly().Shape();
    EXPECT_TRUE(s);
    if (!s) return;
    KOVA::PolyCore::ShapeView view;
    s->BuildView(view);
    for (int32_t p = 0; p < view.PartCount(); ++p) {
      const KOVA::PolyCore::PartView& part = view.Part(p);
      zs.emplace_back();
      ms.emplace_back();
      for (int32_t i = 0; i < part.segments; ++i) {
        if (i == 0) {
          zs.back().push_back(part.z[part.At(0, 0)]);
          ms.back().push_back(part.m[part.At(0, 0)]);
        }
        zs.back().push_back(part.z[part.At(static_cast<size_t>(i), 1)]);
        ms.back().push_back(part.m[part.At(static_cast<size_t>(i), 1)]);
        segments.push_back({part.From(static_cast<size_t>(i)), part.To(static_cast<size_t>(i)),
                            {part.m[part.At(static_cast<size_t>(i), 0)], part.m[part.At(static_cast<size_t>(i), 1)]}});
      }
    }
  }
  void Range(bool z, double* lo, double* hi) const {
    *lo = *hi = NAN;
    for (const auto& part : z ? zs : ms)
      for (double v : part) {
        if (std::isnan(v)) continue;
        *lo = std::isnan(*lo) ? v : std::fmin(*lo, v);
        *hi = std::isnan(*hi) ? v : std::fmax(*hi, v);
      }
  }
  // As a line measures itself.
  static double Length(const Segment& s) {
    const double dx = s.to.X - s.from.X, dy = s.to.Y - s.from.Y;
    return std::sqrt(dx * dx + dy * dy);
  }
  double TotalLength() const {
    double total = 0;
    for (const Segment& s : segments) total += Length(s);
    return total;
  }
};

// Empty values are NaN either way; numbers agree within 1e-15 relative.
bool Close(double a, double b) {
  if (std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b))) return true;
  return std::fabs(a - b) <= 1e-15 * std::fmax(std::fabs(a), std::fabs(b));
}

std::vector<double> Doubles(VARIANT& v) {
  std::vector<double> out;
  if (V_VT(&v) != (VT_ARRAY | VT_R8)) return out;
  double* data = nullptr;
  if (FAILED(SafeArrayAccessData(V_ARRAY(&v), reinterpret_cast<void**>(&data)))) return out;
  out.assign(data, data + V_ARRAY(&v)->rgsabound[0].cElements);
  SafeArrayUnaccessData(V_ARRAY(&v));
  return out;
}

// What the geometry answers, through its interfaces.
struct Answers {
  double zMin = 0, zMax = 0, mMin = 0, mMax = 0, firstM = 0, lastM = 0;
  std::vector<std::vector<double>> msAt, distancesAt;

  Answers(const Read& r, const std::vector<double>& ratios, const std::vector<double>& mValues) {
    EXPECT_EQ(r.Face<IZCollection>()->get_ZMin(&zMin), S_OK);
    EXPECT_EQ(r.Face<IZCollection>()->get_ZMax(&zMax), S_OK);
    EXPECT_EQ(r.Face<IMCollection>()->get_MMin(&mMin), S_OK);
    EXPECT_EQ(r.Face<IMCollection>()->get_MMax(&mMax), S_OK);
    // A polygon answers the first and last M only through its rings.
    if (ComPtr<IMSegmentation3> three = r.Face<IMSegmentation3>()) {
      EXPECT_EQ(three->QueryFirstLastM(&firstM, &lastM), S_OK);
    } else {
      firstM = lastM = NAN;
    }
    ComPtr<IMSegmentation> ms = r.Face<IMSegmentation>();
    if (!ms) {
      ADD_FAILURE() << "no IMSegmentation";
      return;
    }
    for (double ratio : ratios) {
      VARIANT v;
      EXPECT_EQ(ms->GetMsAtDistance(ratio, VARIANT_TRUE, &v), S_OK);
      msAt.push_back(Doubles(v));
      VariantClear(&v);
    }
    for (double m : mValues) {
      VARIANT v;
      EXPECT_EQ(ms->GetDistancesAtM(VARIANT_FALSE, m, &v), S_OK);
      distancesAt.push_back(Doubles(v));
      VariantClear(&v);
    }
  }
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                    const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << what << " " << i;
    for (size_t k = 0; k < a[i].size(); ++k) EXPECT_TRUE(SameBits(a[i][k], b[i][k])) << what << " " << i << "/" << k;
  }
}

void ExpectSame(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b,
                const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].size(), b[i].size()) << what << " " << i;
    for (size_t k = 0; k < a[i].size(); ++k)
      EXPECT_TRUE(Close(a[i][k], b[i][k])) << what << " " << i << "/" << k << ": " << a[i][k] << " " << b[i][k];
  }
}

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class SameAnswerAttributes : public ::testing::TestWithParam<Row> {};

TEST_P(SameAnswerAttributes, ShapeAndEditAgree) {
  const Row& row = GetParam();
  Read shape(row, false), edit(row, true);
  ASSERT_TRUE(shape.Poly().InShapeMode());
  const ShapeValues values(shape);

  // Positions inside segments, away from their vertices (no tolerance decides them), and Ms
  // that fall inside segments.
  const std::vector<double> ratios{0.137, 0.5003, 0.861};
  std::vector<double> mValues;
  for (size_t k = 0; k < values.segments.size(); k += 1 + values.segments.size() / 8) {
    const auto& s = values.segments[k];
    if (!std::isnan(s.m[0]) && !std::isnan(s.m[1]) && s.m[0] != s.m[1]) mValues.push_back(0.6 * s.m[0] + 0.4 * s.m[1]);
  }
  ASSERT_FALSE(mValues.empty());

  // The edit representation against the shape's own values.
  const Answers e(edit, ratios, mValues);
  double lo = 0, hi = 0;
  values.Range(true, &lo, &hi);
  EXPECT_EQ(e.zMin, lo);
  EXPECT_EQ(e.zMax, hi);
  values.Range(false, &lo, &hi);
  EXPECT_EQ(e.mMin, lo);
  EXPECT_EQ(e.mMax, hi);
  double first = NAN, last = NAN;
  for (const auto& part : values.ms)
    for (double m : part)
      if (!std::isnan(m)) {
        if (std::isnan(first)) first = m;
        last = m;
      }
  if (!row.polygon) {
    EXPECT_EQ(e.firstM, first);
    EXPECT_EQ(e.lastM, last);
  }

  const double total = values.TotalLength();
  std::vector<std::vector<double>> msAt, distancesAt;
  for (double ratio : ratios) {
    // The segment the distance falls in, the Ms linear along it.
    const double d = ratio * total;
    double start = 0;
    for (const auto& s : values.segments) {
      const double length = ShapeValues::Length(s);
      if (d > start + length) {
        start += length;
        continue;
      }
      const double t = (d - start) / length;
      msAt.push_back({s.m[0] + (s.m[1] - s.m[0]) * t});
      break;
    }
  }
  for (double m : mValues) {
    std::vector<double> found;
    double start = 0;
    for (const auto& s : values.segments) {
      const double length = ShapeValues::Length(s);
      if (!std::isnan(s.m[0]) && !std::isnan(s.m[1]) && m > std::fmin(s.m[0], s.m[1]) &&
          m < std::fmax(s.m[0], s.m[1]))
        found.push_back(start + (m - s.m[0]) / (s.m[1] - s.m[0]) * length);
      start += length;
    }
    distancesAt.push_back(found);
  }
  ExpectSame(msAt, e.msAt, "Ms at distance");
  ExpectSame(distancesAt, e.distancesAt, "distances at M");

  // The shape-mode geometry asked the same (it switches on the way) answers the same bits.
  const Answers s(shape, ratios, mValues);
  EXPECT_FALSE(shape.Poly().InShapeMode());
  for (auto [a, b] : {std::pair{s.zMin, e.zMin}, {s.zMax, e.zMax}, {s.mMin, e.mMin}, {s.mMax, e.mMax},
                      {s.firstM, e.firstM}, {s.lastM, e.lastM}})
    EXPECT_TRUE(SameBits(a, b)) << a << " " << b;
  ExpectSameBits(s.msAt, e.msAt, "Ms at distance");
  ExpectSameBits(s.distancesAt, e.distancesAt, "distances at M");
}

INSTANTIATE_TEST_SUITE_P(Table, SameAnswerAttributes, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
