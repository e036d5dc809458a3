// Z, M and ID of one vertex, with the rules every geometry shares: what is empty, how two
// records compare under the calling thread's Z and M tolerances.
#pragma once

#include <cstdint>

#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace KOVA {

// The awareness bits a point or a polycurve can hold.
inline constexpr LONG c_SupportedPointPolyAttributes = 0xD0;

struct PointAttributes {
  double z;
  double m;
  int32_t id;
  uint8_t awareness;

  static PointAttributes Empty();

  static double s_GetEmptyAttribute(LONG attribute);
  static bool s_IsAttributeEmpty(LONG attribute, double value);
  // The thread's Z (M) tolerance while its bit is in the thread's mask, else 0; IDs 0.
  static double s_GetAttributeTolerance(LONG attribute);
  // NaN sorts first; values closer than the tolerance (strictly) are equal.
  static int32_t s_CompareDoublesNaNToleranceAware(double a, double b, double tolerance);

  double GetAttribute(LONG attribute) const;
  // An ID is truncated toward zero and saturated to 32 bits.
  void SetAttribute(LONG attribute, double value);
  bool GetAttributeEmpty(LONG attribute) const;
  void SetAttributeEmpty(LONG attribute);
  void SetAttributesEmpty(LONG mask);
  // Values only; the awareness stays.
  void SetAttributes(const PointAttributes& other);
  void SetAttributes(LONG mask, const PointAttributes& other);
  void SetAttributes(IPoint* point);
  void SetAware(LONG attribute, bool aware);
  void SetAware(IPoint* point);
  // 128 when Z is a number, 64 when M is, 16 when the ID is not 0.
  LONG DefinedMask() const;

  PointAttributes& operator+=(const PointAttributes& other);
  bool IsEqual(const PointAttributes& other) const;
  int32_t Compare(const PointAttributes& other, bool withTolerance) const;
  bool BitwiseEqual(const PointAttributes& other) const;
  void OverrideNaNs(PointAttributes& other, bool* thisChanged, bool* otherChanged);
  void SetMinMax(PointAttributes& min, PointAttributes& max) const;
  void Collide(bool copy, PointAttributes& other, bool* changed, bool* otherChanged);
  HRESULT SnapToGrid(ISpatialReference2* sr);
};

PointAttributes operator*(double factor, const PointAttributes& record);

// Whether sr's XY grid (with m, its M grid) is to be applied: sr has one and its control,
// asked for as the interface control names, does not turn precision off. Null sr: false.
bool UsesPrecision(ISpatialReference* sr, bool m, REFIID control = IID_IControlPrecision);

// A point's optional attribute block: its record and where the last shape buffer it wrote
// held each block (0xFFFF: not written).
struct PointAttributeStorage {
  static constexpr uint16_t c_NoOffset = 0xFFFF;

  PointAttributes attributes;
  uint16_t zOffset;
  uint16_t mOffset;
  uint16_t idOffset;
  // Whether the offsets describe a buffer this point wrote (else its type follows awareness).
  bool shapeWritten;

  explicit PointAttributeStorage(const PointAttributeStorage* source = nullptr);
  PointAttributeStorage(const PointAttributeStorage& other) = default;
  PointAttributeStorage& operator=(const PointAttributeStorage& other) = default;

  // The recorded offset, -1 for a block not written.
  static LONG Offset(uint16_t recorded) { return recorded == c_NoOffset ? -1 : recorded; }
  void ClearOffsets() { zOffset = mOffset = idOffset = c_NoOffset; }
};

// The attributes of a segment's two ends.
struct SegmentAttributes {
  PointAttributes from;
  PointAttributes to;

  explicit SegmentAttributes(const SegmentAttributes* source);
  SegmentAttributes(const SegmentAttributes& other) = default;
  SegmentAttributes& operator=(const SegmentAttributes& other) = default;
  SegmentAttributes(const PointAttributes* from, const PointAttributes* to);
  SegmentAttributes(const PointAttributes& from, const PointAttributes& to);
  SegmentAttributes(LONG attribute, double fromValue, double toValue);
  SegmentAttributes(const double* zs, const double* ms, const int32_t* ids);
  SegmentAttributes(IPoint* from, IPoint* to);

  void SetAttributes(const SegmentAttributes* source);
  void SetAware(const SegmentAttributes* source);
  void SetAttributes(LONG attribute, double fromValue, double toValue);
  // True when nothing is left afterwards (no awareness, every value empty).
  bool DropAttributes(LONG mask);
  double _Min(LONG attribute) const;
  double _Max(LONG attribute) const;
  void InterpolateAttributes(double t, bool awareOnly, PointAttributes& out) const;
  double InterpolateAttribute(LONG attribute, double t) const;
  bool AttributeAsRatio(LONG attribute, double value, double* ratio) const;
  bool AttributesAsRatios(LONG attribute, double first, double second, double* r1, double* r2) const;
  HRESULT SnapToGrid(ISpatialReference2* sr);
};

}  // namespace KOVA
