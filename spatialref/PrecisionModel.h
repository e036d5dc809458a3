// The XY, Z and M precision model that every coordinate system carries: grids in the shape
// library's coordinate reference (false origin, units, 32- or 64-bit width), tolerances, the
// use and lock switches, and their comparisons. One implementation serves the unknown,
// geographic and projected coordinate systems; what differs per class is the policy.
#pragma once

#include "framework/Unknown.h"
#include "hx/hx.h"
#include "vexa/coordsys.h"

namespace KOVA {

// What a class decides of its precision model.
class PrecisionPolicy {
 public:
  virtual ~PrecisionPolicy() = default;
  // Native XY units per standard unit (degree for geographic XY, meter for projected XY).
  virtual double XYNativePerStandard() = 0;
  // Default XY resolution in standard units for the high or low precision grid.
  virtual double DefaultXYResolution(bool highPrecision) = 0;
  // Default XY tolerance in native units.
  virtual double DefaultXYTolerance() = 0;
  // The object's own ConstructFromHorizon, and the origin it derived.
  virtual HRESULT ConstructFromHorizon() = 0;
  virtual WKSPoint HorizonOrigin() = 0;
  // Called by SetFalseOriginAndUnits, SetDomain and put_XYResolution when they change the XY
  // grid (a refused change changes nothing, this step included).
  virtual void BeforeSetXYGrid() {}
  // Called first by GetFalseOriginAndUnits and GetDomain.
  virtual void BeforeGetXYGrid() {}
  // Whether the XY tolerance is raised to the minimum after SetFalseOriginAndUnits.
  virtual bool RaiseToleranceAfterSetXY(double tolerance, double units) = 0;
  // Message number of a SetFalseOriginAndUnits failure hr.
  virtual unsigned short SetFalseOriginMessage(HRESULT hr) = 0;
  // Meters per Z unit (1 without vertical coordinate system).
  virtual double ZMetersPerUnit() { return 1.0; }
  // Whether other has grids comparable with this class's (same class of coordinate system).
  virtual bool ComparableGrid(ISpatialReference* other) = 0;
  // Whether the grid comparisons refuse a null partner (E_POINTER) and one that is not this
  // library's spatial reference (E_INVALIDARG with a record) instead of answering "not equal".
  virtual bool StrictPartners() { return false; }
  // Whether IsPrecisionEqual asks for the same set grids and the same record values, exactly,
  // instead of the three grid comparisons within their slack.
  virtual bool ExactPrecisionEquality() { return false; }
  // Whether put_ZResolution keeps Z units of at least 1, as put_MResolution does for M.
  virtual bool ZUnitsAtLeastOne() { return false; }
};

class PrecisionModel {
 public:
  // ---- PrecisionModel.cpp: the model (the implementer may add private helpers below) ----
  PrecisionModel(UnknownErrorBase* owner, PrecisionPolicy* policy);
  ~PrecisionModel();
  PrecisionModel(const PrecisionModel&) = delete;
  PrecisionModel& operator=(const PrecisionModel&) = delete;

  // Copies another model: flags, grid (a new 64-bit record duplicated from it, or none),
  // tolerances; the lock stays this model's.
  HRESULT CopyFrom(const PrecisionModel& source);
  // Copies flags and grid from a precision pair (as Assign reads it through get_PrecisionExImpl).
  HRESULT CopyPairFrom(const HxCoordRefEx* pair);
  // Drops the grid (record freed, Z, M, XY bits cleared); tolerances and UsePrecision stay.
  void DropGrid();

  HxCoordRefEx& Pair() { return m_pair; }
  const HxCoordRefEx& Pair() const { return m_pair; }
  double& XYTolerance() { return m_tolerance[0]; }
  double& ZTolerance() { return m_tolerance[1]; }
  double& MTolerance() { return m_tolerance[2]; }
  bool& Locked() { return m_locked; }

  // The interface operations, with the interfaces' signatures.
  HRESULT get_PrecisionImpl(LONG_PTR* impl);
  HRESULT get_PrecisionExImpl(LONG_PTR* impl);
  HRESULT HasXYPrecision(VARIANT_BOOL* has);
  HRESULT HasZPrecision(VARIANT_BOOL* has);
  HRESULT HasMPrecision(VARIANT_BOOL* has);
  HRESULT IsPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT SetFalseOriginAndUnits(double falseX, double falseY, double xyUnits);
  HRESULT SetZFalseOriginAndUnits(double falseZ, double zUnits);
  HRESULT SetMFalseOriginAndUnits(double falseM, double mUnits);
  HRESULT GetFalseOriginAndUnits(double* falseX, double* falseY, double* xyUnits);
  HRESULT GetZFalseOriginAndUnits(double* falseZ, double* zUnits);
  HRESULT GetMFalseOriginAndUnits(double* falseM, double* mUnits);
  HRESULT GetDomain(double* xMin, double* xMax, double* yMin, double* yMax);
  HRESULT SetDomain(double xMin, double xMax, double yMin, double yMax);
  HRESULT GetZDomain(double* zMin, double* zMax);
  HRESULT SetZDomain(double zMin, double zMax);
  HRESULT GetMDomain(double* mMin, double* mMax);
  HRESULT SetMDomain(double mMin, double mMax);
  HRESULT IsXYPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT IsMPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT IsZPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT ApplyXYPrecision(LONG count, WKSPoint* points);
  HRESULT ApplyPrecision(LONG count, WKSPoint* points, double* ms, double* zs);
  HRESULT ApplyXYPrecision(SAFEARRAY** points);
  HRESULT ApplyPrecision(SAFEARRAY** points, SAFEARRAY** ms, SAFEARRAY** zs);
  HRESULT get_UsePrecision(VARIANT_BOOL* use);
  HRESULT put_UsePrecision(VARIANT_BOOL use);
  HRESULT get_IsHighPrecision(VARIANT_BOOL* high);
  HRESULT put_IsHighPrecision(VARIANT_BOOL high);
  HRESULT get_PrecisionLocked(VARIANT_BOOL* locked);
  HRESULT put_PrecisionLocked(VARIANT_BOOL locked);
  HRESULT SetDefaultXYTolerance();
  HRESULT SetMinimumXYTolerance();
  HRESULT get_XYTolerance(double* tolerance);
  HRESULT put_XYTolerance(double tolerance);
  HRESULT SetDefaultZTolerance();
  HRESULT SetMinimumZTolerance();
  HRESULT get_ZTolerance(double* tolerance);
  HRESULT put_ZTolerance(double tolerance);
  HRESULT SetDefaultMTolerance();
  HRESULT SetMinimumMTolerance();
  HRESULT get_MTolerance(double* tolerance);
  HRESULT put_MTolerance(double tolerance);
  HRESULT get_XYToleranceValid(kovaSRToleranceEnum* valid);
  HRESULT get_ZToleranceValid(kovaSRToleranceEnum* valid);
  HRESULT get_MToleranceValid(kovaSRToleranceEnum* valid);
  HRESULT IsXYToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT IsMToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT IsZToleranceEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT put_XYResolution(VARIANT_BOOL standardUnits, double resolution);
  HRESULT get_XYResolution(VARIANT_BOOL standardUnits, double* resolution);
  HRESULT SetDefaultXYResolution();
  HRESULT put_ZResolution(VARIANT_BOOL standardUnits, double resolution);
  HRESULT get_ZResolution(VARIANT_BOOL standardUnits, double* resolution);
  HRESULT SetDefaultZResolution();
  HRESULT put_MResolution(double resolution);
  HRESULT get_MResolution(double* resolution);
  HRESULT SetDefaultMResolution();

  // The mutable state (pair and tolerances) as one value, so that an operation can build its
  // result on a copy and swap it in only when every step succeeded.
  struct State {
    HxCoordRefEx pair;
    double tolerance[3];
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;
  };
  // Copies the state (E_OUTOFMEMORY when the record cannot be duplicated).
  HRESULT SaveTo(State& state) const;
  // Exchanges the state with the model's. The pair keeps its address: other objects read it
  // through get_PrecisionExImpl, so only its contents move.
  void Swap(State& state);

  // Restores the state it copied on construction unless the operation commits.
  class Transaction {
   public:
    explicit Transaction(PrecisionModel& model) : m_model(model) { m_hr = model.SaveTo(m_saved); }
    ~Transaction() {
      if (!m_committed && SUCCEEDED(m_hr)) m_model.Swap(m_saved);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    HRESULT Status() const { return m_hr; }
    void Commit() { m_committed = true; }

   private:
    PrecisionModel& m_model;
    State m_saved;
    HRESULT m_hr;
    bool m_committed = false;
  };

 private:
  enum Dimension { XY, Z, M };
  bool Has(Dimension d) const;
  HRESULT EnsureRecord();
  double Units(Dimension d) const;
  bool IsHigh() const;
  HRESULT Refuse(HRESULT hr, unsigned short message, REFIID iid);
  template <class Set>
  HRESULT SetGrid(Dimension d, Set set);
  HRESULT SetZMOriginAndUnits(Dimension d, double origin, double units);
  HRESULT GetZMOriginAndUnits(Dimension d, double* origin, double* units);
  HRESULT SetZMDomain(Dimension d, double low, double high);
  HRESULT GetZMDomain(Dimension d, double* low, double* high);
  HRESULT HasPrecision(Dimension d, VARIANT_BOOL* has);
  HRESULT GridEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT ExactPrecisionEqual(ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT CheckResolution(double resolution);
  HRESULT SetMinimumTolerance(Dimension d);
  HRESULT SetDefaultTolerance(Dimension d, double tolerance);
  HRESULT ToleranceValid(Dimension d, kovaSRToleranceEnum* valid);
  HRESULT ToleranceEqual(Dimension d, ISpatialReference* other, VARIANT_BOOL* equal);
  HRESULT Answer(double value, double* out);

 public:
  // ---- end PrecisionModel.cpp ----

 private:
  UnknownErrorBase* m_owner;
  PrecisionPolicy* m_policy;
  HxCoordRefEx m_pair;
  double m_tolerance[3];
  bool m_locked = false;
};

// Declares, in a coordinate-system class, every precision operation of its interfaces as a
// forward to the PrecisionModel member `model` (ConstructFromHorizon stays the class's own).
#define VX_FORWARD_PRECISION_MODEL(model)                                                                   \
  HRESULT get_PrecisionImpl(LONG_PTR* impl) override { return model.get_PrecisionImpl(impl); }              \
  HRESULT get_PrecisionExImpl(LONG_PTR* impl) override { return model.get_PrecisionExImpl(impl); }          \
  HRESULT HasXYPrecision(VARIANT_BOOL* has) override { return model.HasXYPrecision(has); }                  \
  HRESULT HasZPrecision(VARIANT_BOOL* has) override { return model.HasZPrecision(has); }                    \
  HRESULT HasMPrecision(VARIANT_BOOL* has) override { return model.HasMPrecision(has); }                    \
  HRESULT IsPrecisionEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsPrecisionEqual(o, e); } \
  HRESULT SetFalseOriginAndUnits(double x, double y, double u) override { return model.SetFalseOriginAndUnits(x, y, u); } \
  HRESULT SetZFalseOriginAndUnits(double z, double u) override { return model.SetZFalseOriginAndUnits(z, u); } \
  HRESULT SetMFalseOriginAndUnits(double m, double u) override { return model.SetMFalseOriginAndUnits(m, u); } \
  HRESULT GetFalseOriginAndUnits(double* x, double* y, double* u) override { return model.GetFalseOriginAndUnits(x, y, u); } \
  HRESULT GetZFalseOriginAndUnits(double* z, double* u) override { return model.GetZFalseOriginAndUnits(z, u); } \
  HRESULT GetMFalseOriginAndUnits(double* m, double* u) override { return model.GetMFalseOriginAndUnits(m, u); } \
  HRESULT GetDomain(double* a, double* b, double* c, double* d) override { return model.GetDomain(a, b, c, d); } \
  HRESULT SetDomain(double a, double b, double c, double d) override { return model.SetDomain(a, b, c, d); } \
  HRESULT GetZDomain(double* a, double* b) override { return model.GetZDomain(a, b); }                      \
  HRESULT SetZDomain(double a, double b) override { return model.SetZDomain(a, b); }                        \
  HRESULT GetMDomain(double* a, double* b) override { return model.GetMDomain(a, b); }                      \
  HRESULT SetMDomain(double a, double b) override { return model.SetMDomain(a, b); }                        \
  HRESULT IsXYPrecisionEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsXYPrecisionEqual(o, e); } \
  HRESULT IsMPrecisionEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsMPrecisionEqual(o, e); } \
  HRESULT IsZPrecisionEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsZPrecisionEqual(o, e); } \
  HRESULT ApplyXYPrecision(LONG n, WKSPoint* p) override { return model.ApplyXYPrecision(n, p); }           \
  HRESULT ApplyPrecision(LONG n, WKSPoint* p, double* ms, double* zs) override { return model.ApplyPrecision(n, p, ms, zs); } \
  HRESULT ApplyXYPrecision(SAFEARRAY** p) override { return model.ApplyXYPrecision(p); }                    \
  HRESULT ApplyPrecision(SAFEARRAY** p, SAFEARRAY** ms, SAFEARRAY** zs) override { return model.ApplyPrecision(p, ms, zs); } \
  HRESULT get_UsePrecision(VARIANT_BOOL* v) override { return model.get_UsePrecision(v); }                  \
  HRESULT put_UsePrecision(VARIANT_BOOL v) override { return model.put_UsePrecision(v); }                   \
  HRESULT get_IsHighPrecision(VARIANT_BOOL* v) override { return model.get_IsHighPrecision(v); }            \
  HRESULT put_IsHighPrecision(VARIANT_BOOL v) override { return model.put_IsHighPrecision(v); }             \
  HRESULT get_PrecisionLocked(VARIANT_BOOL* v) override { return model.get_PrecisionLocked(v); }            \
  HRESULT put_PrecisionLocked(VARIANT_BOOL v) override { return model.put_PrecisionLocked(v); }             \
  HRESULT SetDefaultXYTolerance() override { return model.SetDefaultXYTolerance(); }                         \
  HRESULT SetMinimumXYTolerance() override { return model.SetMinimumXYTolerance(); }                         \
  HRESULT get_XYTolerance(double* t) override { return model.get_XYTolerance(t); }                           \
  HRESULT put_XYTolerance(double t) override { return model.put_XYTolerance(t); }                            \
  HRESULT SetDefaultZTolerance() override { return model.SetDefaultZTolerance(); }                           \
  HRESULT SetMinimumZTolerance() override { return model.SetMinimumZTolerance(); }                           \
  HRESULT get_ZTolerance(double* t) override { return model.get_ZTolerance(t); }                             \
  HRESULT put_ZTolerance(double t) override { return model.put_ZTolerance(t); }                              \
  HRESULT SetDefaultMTolerance() override { return model.SetDefaultMTolerance(); }                           \
  HRESULT SetMinimumMTolerance() override { return model.SetMinimumMTolerance(); }                           \
  HRESULT get_MTolerance(double* t) override { return model.get_MTolerance(t); }                             \
  HRESULT put_MTolerance(double t) override { return model.put_MTolerance(t); }                              \
  HRESULT get_XYToleranceValid(kovaSRToleranceEnum* v) override { return model.get_XYToleranceValid(v); }   \
  HRESULT get_ZToleranceValid(kovaSRToleranceEnum* v) override { return model.get_ZToleranceValid(v); }     \
  HRESULT get_MToleranceValid(kovaSRToleranceEnum* v) override { return model.get_MToleranceValid(v); }     \
  HRESULT IsXYToleranceEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsXYToleranceEqual(o, e); } \
  HRESULT IsMToleranceEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsMToleranceEqual(o, e); } \
  HRESULT IsZToleranceEqual(ISpatialReference* o, VARIANT_BOOL* e) override { return model.IsZToleranceEqual(o, e); } \
  HRESULT put_XYResolution(VARIANT_BOOL s, double r) override { return model.put_XYResolution(s, r); }      \
  HRESULT get_XYResolution(VARIANT_BOOL s, double* r) override { return model.get_XYResolution(s, r); }     \
  HRESULT SetDefaultXYResolution() override { return model.SetDefaultXYResolution(); }                       \
  HRESULT put_ZResolution(VARIANT_BOOL s, double r) override { return model.put_ZResolution(s, r); }        \
  HRESULT get_ZResolution(VARIANT_BOOL s, double* r) override { return model.get_ZResolution(s, r); }       \
  HRESULT SetDefaultZResolution() override { return model.SetDefaultZResolution(); }                         \
  HRESULT put_MResolution(double r) override { return model.put_MResolution(r); }                            \
  HRESULT get_MResolution(double* r) override { return model.get_MResolution(r); }                          \
  HRESULT SetDefaultMResolution() override { return model.SetDefaultMResolution(); }

}  // namespace KOVA
