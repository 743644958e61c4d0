#include "components/EquationProperty.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bramcore/QuarnSimpleTable.h"
#include "databases/QnTokenFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = EquationProperty::kEmpty;
constexpr double kStep = 1e-5;           // finite-difference step of the derivatives
constexpr double kAtmosphere = 101.325;  // kPa, the pressure bound a complete equation gets
constexpr int kCaseVersion = 2;

bool IsEmpty(double v) {
    return v == kEmpty;
}

// A recalled temperature bound that is a NaN pattern with the two top bytes
// 0xFF, or a denormal-sized leftover, is taken as unset.
double SanitiseBound(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if ((bits >> 48) == 0xFFFFu) return kEmpty;
    if (std::fabs(v) > 0.0 && std::fabs(v) < 1e-10) return kEmpty;
    return v;
}

bool ReadDoubles(BinaryFile& file, int n, std::vector<double>& out) {
    // Element by element, so a damaged count fails at the end of the data
    // instead of allocating for it.
    out.clear();
    for (int i = 0; i < n; ++i) {
        double v;
        if (!file.ReadDouble(v)) return false;
        out.push_back(v);
    }
    return true;
}

bool WriteDoubles(BinaryFile& file, const std::vector<double>& v) {
    return v.empty() || file.Write(v.data(), static_cast<uint32_t>(v.size()));
}

// Empty coefficients become 0.0; true when any was set.
bool ZeroEmptyCoefficients(std::vector<double>& coefficients) {
    bool anySet = false;
    for (double& c : coefficients) {
        if (IsEmpty(c)) {
            c = 0.0;
        } else {
            anySet = true;
        }
    }
    return anySet;
}

// The head both binary records begin with: the coefficient count and the
// coefficients, the temperature and pressure range, the shape and the X and
// Y transforms.
bool WriteHead(BinaryFile& file, const EquationProperty& eq) {
    return file.WriteInt(eq.NumberCoef()) && WriteDoubles(file, eq.Coefficients()) &&
           file.WriteDouble(eq.GetTmin()) && file.WriteDouble(eq.GetTmax()) &&
           file.WriteDouble(eq.GetPmin()) && file.WriteDouble(eq.GetPmax()) &&
           file.WriteInt(eq.GetEQType()) && file.WriteInt(eq.GetXYShape(1)) &&
           file.WriteInt(eq.GetXYShape(0));
}

// Reads the head into the definition d being recalled; a negative count
// reads no coefficients and is left to the caller to judge.
template <class Definition>
bool ReadHead(BinaryFile& file, int32_t& nCoef, Definition& d) {
    return file.ReadInt(nCoef) && ReadDoubles(file, nCoef < 0 ? 0 : nCoef, d.coefficients) &&
           file.ReadDouble(d.Tmin) && file.ReadDouble(d.Tmax) && file.ReadDouble(d.Pmin) &&
           file.ReadDouble(d.Pmax) && file.ReadInt(d.shape) && file.ReadInt(d.x) && file.ReadInt(d.y);
}

// A plain number token truncated to an integer.
bool ReadInteger(QnTokenFile& file, int& v) {
    const Token t = file.Tokens().Next();
    if (t.kind != Token::Number) return false;
    const double d = t.isInteger ? static_cast<double>(t.ival) : t.rval;
    if (!(d > -2147483648.0 && d < 2147483648.0)) return false;
    v = static_cast<int>(d);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- construction

EquationProperty::Definition EquationProperty::Defaults(TDep tdep, double fill) {
    Definition d;
    int n = 5;
    d.shape = Poly1;
    d.x = Xvar;
    d.y = Xvar;
    switch (tdep) {
        case VapourPressure:
            n = 6;
            d.shape = Anto3;
            break;
        case SublimationPressure:
            d.shape = Anto1;
            d.y = LnX;
            break;
        case EnthalpyOfVapourization:
            d.shape = Wtsn1;
            d.x = Xr;
            d.y = LnX;
            break;
        case IdealGasEnthalpy:
            n = 6;
            break;
        case SecondVirialCoefficient:
            d.shape = DiSV1;
            break;
        case LiquidViscosity:
            d.shape = Anto1;
            d.y = LnX;
            break;
        case GasLiquidSurfaceTension:
            d.shape = Wtsn1;
            d.x = Xr;
            break;
        case PRMathiasCopeman:
            n = 3;
            d.x = XrM;
            break;
        case IdealGasGibbsFreeEnergy:
            n = 3;
            d.y = LnX;
            break;
        case Kvalue1:
        case Kvalue2:
        case SeparationFactor:
            d.shape = Kfac2;
            d.y = LnXQ;
            break;
        default:
            break;
    }
    d.coefficients.assign(static_cast<size_t>(n), fill);
    d.flags.assign(static_cast<size_t>(n), 1);
    d.Tmin = 1.0;
    d.Tmax = 1500.0;
    d.tdep = tdep;
    return d;
}

EquationProperty::EquationProperty(plat::EquationOwner* component, const EquationProperty* source, TDep tdep)
    : m_Tmin(kEmpty),
      m_Tmax(kEmpty),
      m_Pmin(kEmpty),
      m_Pmax(kEmpty),
      m_nCoef(0),
      m_Ypower(1.0),
      m_Xpower(1.0),
      m_component(component),
      m_canCalculate(0),
      m_tdep(tdep),
      m_nData(0),
      m_dataFlag(0) {
    Definition d;
    if (source && source->m_nCoef >= 1) {
        d = source->Current();
        d.canCalculate = ZeroEmptyCoefficients(d.coefficients) ? 1 : 0;
        d.flags.assign(d.coefficients.size(), 1);
        d.dataFlag = 0;
    } else {
        d = Defaults(tdep, 0.0);
        d.canCalculate = 1;
    }
    d.tdep = tdep;
    Commit(d);
}

EquationProperty::~EquationProperty() = default;

EquationProperty::Definition EquationProperty::Current() const {
    Definition d;
    d.coefficients = m_coefficients;
    d.flags = m_coefficientFlags;
    d.Tmin = m_Tmin;
    d.Tmax = m_Tmax;
    d.Pmin = m_Pmin;
    d.Pmax = m_Pmax;
    d.shape = GetEQType();
    d.x = GetXYShape(1);
    d.y = GetXYShape(0);
    d.Xpower = m_Xpower;
    d.Ypower = m_Ypower;
    d.upper = GetExtrapType(1);
    d.lower = GetExtrapType(0);
    d.canCalculate = m_canCalculate;
    d.tdep = m_tdep;
    d.weight = m_dataWeight;
    d.T = m_dataT;
    d.value = m_dataValue;
    d.P = m_dataP;
    d.dataFlag = m_dataFlag;
    return d;
}

void EquationProperty::Commit(const Definition& d) {
    m_coefficients = d.coefficients;
    m_nCoef = static_cast<int>(m_coefficients.size());
    m_coefficientFlags = d.flags;
    m_coefficientFlags.resize(m_coefficients.size(), 1);
    m_Tmin = d.Tmin;
    m_Tmax = d.Tmax;
    m_Pmin = d.Pmin;
    m_Pmax = d.Pmax;
    m_Xpower = d.Xpower;
    m_Ypower = d.Ypower;
    m_canCalculate = d.canCalculate;
    m_tdep = static_cast<TDep>(d.tdep);
    m_nData = static_cast<int>(d.T.size());
    m_dataWeight = d.weight;
    m_dataT = d.T;
    m_dataValue = d.value;
    m_dataP = d.P;
    m_dataFlag = d.dataFlag;
    Rebuild(static_cast<EQType>(d.shape), static_cast<XYShape>(d.x), static_cast<XYShape>(d.y),
            static_cast<ExtrapMethod>(d.upper), static_cast<ExtrapMethod>(d.lower));
}

// ------------------------------------------------------------------ definition

void EquationProperty::Define(EQType shape, XYShape x, XYShape y, ExtrapMethod upper, ExtrapMethod lower,
                              int nCoef, double Xpower, double Ypower, double Tmin, double Tmax,
                              const double* coefficients) {
    if (nCoef < 0) nCoef = 0;
    std::vector<double> c(static_cast<size_t>(nCoef), kEmpty);
    if (coefficients) c.assign(coefficients, coefficients + nCoef);
    if (shape == Anto3 && nCoef == 5) {
        // 9999 in the fifth place marks Antoine with its C offset; anything
        // else is the DIPPR 101 form A + B/T + C ln T + D T^E.
        if (std::fabs(c[4] - 9999.0) < 1e-8) {
            c = {c[0], c[1], c[2], 0.0, 0.0, 0.0};
        } else {
            c = {c[0], c[1], 0.0, c[2], c[3], c[4]};
        }
    }
    m_coefficients = c;
    m_nCoef = static_cast<int>(c.size());
    m_coefficientFlags.assign(c.size(), 1);
    m_Pmin = kEmpty;
    m_Pmax = kEmpty;
    m_Tmin = Tmin;
    m_Tmax = Tmax;
    m_Xpower = Xpower;
    m_Ypower = Ypower;
    Rebuild(shape, x, y, upper, lower);
}

void EquationProperty::Rebuild(EQType shape, XYShape x, XYShape y, ExtrapMethod upper, ExtrapMethod lower) {
    SetShape(shape);
    SetTransform(1, x, m_Xpower);
    SetTransform(0, y, m_Ypower);
    if (m_component && m_component->FamilyGet() == 1) {
        upper = ExtrapMethodNone;
        lower = ExtrapMethodNone;
    }
    // Setting up an extrapolation evaluates the equation; that probe must not
    // change whether the equation counts as calculable.
    const unsigned char canCalculate = m_canCalculate;
    m_upperExtrapolation.reset();
    m_lowerExtrapolation.reset();
    m_upperExtrapolation = ExtrapolationShapes::Make(this, upper, 1, m_Tmax);
    m_lowerExtrapolation = ExtrapolationShapes::Make(this, lower, 0, m_Tmin);
    m_canCalculate = canCalculate;
}

void EquationProperty::SetShape(EQType code) {
    m_shape = EquationShape::Make(code, m_nCoef, &m_coefficients);
}

void EquationProperty::SetTransform(int xy, XYShape code, double power) {
    if (xy) {
        m_Xpower = power;
        m_Xtransform = MathXYShape::Make(code, power, m_component, this);
    } else {
        m_Ypower = power;
        m_Ytransform = MathXYShape::Make(code, power, m_component, this);
    }
}

void EquationProperty::ResetExtrapolations() {
    const unsigned char canCalculate = m_canCalculate;
    m_upperExtrapolation->SetTend(m_Tmax);
    m_lowerExtrapolation->SetTend(m_Tmin);
    m_upperExtrapolation->Refresh();
    m_lowerExtrapolation->Refresh();
    m_canCalculate = canCalculate;
}

void EquationProperty::PutCoefficient(int i, double value) {
    if (i < 0 || i >= m_nCoef) return;
    m_coefficients[static_cast<size_t>(i)] = value;
    for (double c : m_coefficients) {
        if (IsEmpty(c)) {
            m_canCalculate = 1;
            return;
        }
    }
    const bool rangeValid = !IsEmpty(m_Tmin) && !IsEmpty(m_Tmax) && m_Tmin < m_Tmax;
    if (rangeValid && m_nData > 0) return;
    if (rangeValid) {
        if (IsEmpty(m_Pmin)) m_Pmin = kAtmosphere;
        if (IsEmpty(m_Pmax)) m_Pmax = kAtmosphere;
        if (m_Pmin > m_Pmax) m_Pmax = m_Pmin;
    }
    m_canCalculate = 1;
}

// ------------------------------------------------------------------ evaluation

double EquationProperty::Evaluate(double T, double P) {
    if (!m_canCalculate) return kEmpty;
    int zeros = 0;
    for (double c : m_coefficients) {
        if (IsEmpty(c)) {
            m_canCalculate = 0;
            return kEmpty;
        }
        if (c == 0.0) ++zeros;
    }
    if (zeros == m_nCoef) {
        m_canCalculate = 0;
        return kEmpty;
    }
    if (IsEmpty(T)) return kEmpty;
    if (!m_Xtransform->HasConstants() || !m_Ytransform->HasConstants()) return kEmpty;
    // A vapour pressure whose range ends below the critical point rises from
    // the end of its range to it; every other extrapolation is for callers.
    if (T > m_Tmax && !IsEmpty(m_Tmax) && m_upperExtrapolation &&
        m_upperExtrapolation->Method() == ExtrapMethodVp)
        return m_upperExtrapolation->Evaluate(T, P);
    return EvaluateShape(T, P);
}

double EquationProperty::DerivativeT(double T, double P) {
    const double y1 = Evaluate(T, P);
    const double y0 = Evaluate(T - kStep, P);
    if (IsEmpty(y1) || IsEmpty(y0)) return kEmpty;
    return (y1 - y0) / kStep;
}

double EquationProperty::DerivativeP(double T, double P) {
    const double y1 = Evaluate(T, P);
    const double y0 = Evaluate(T, P - kStep);
    if (IsEmpty(y1) || IsEmpty(y0)) return kEmpty;
    return (y1 - y0) / kStep;
}

double EquationProperty::EvaluateShape(double T, double P) {
    m_Xtransform->SetQ(P);
    m_Ytransform->SetQ(P);
    const double s = m_shape->Value(m_Xtransform->Forward(T));
    if (IsEmpty(s)) return kEmpty;
    return m_Ytransform->Inverse(s);
}

double EquationProperty::Integrate(double, double, double) {
    ErrorMsg("EquIntErr");
    return kEmpty;
}

// ------------------------------------------------------------------- accessors

double EquationProperty::GetCoefficient(int i) const {
    return (i >= 0 && i < m_nCoef) ? m_coefficients[static_cast<size_t>(i)] : kEmpty;
}

double* EquationProperty::CoefficientAddress(int i) {
    return (i >= 0 && i < m_nCoef) ? &m_coefficients[static_cast<size_t>(i)] : nullptr;
}

unsigned char EquationProperty::GetCoefFlag(int i) const {
    return (i >= 0 && i < m_nCoef) ? m_coefficientFlags[static_cast<size_t>(i)] : 0;
}

void EquationProperty::PutCoefFlag(int i, unsigned char flag) {
    if (i >= 0 && i < m_nCoef) m_coefficientFlags[static_cast<size_t>(i)] = flag;
}

EQType EquationProperty::GetEQType() const {
    return m_shape ? m_shape->Code() : Void;
}

XYShape EquationProperty::GetXYShape(int xy) const {
    const MathXYShape* t = xy ? m_Xtransform.get() : m_Ytransform.get();
    return t ? t->Code() : Xvar;
}

ExtrapMethod EquationProperty::GetExtrapType(int hi) const {
    const ExtrapolationShapes* e = GetExtrapolation(hi);
    return e ? e->Method() : ExtrapMethodNone;
}

double EquationProperty::GetExtrapBounds(int hi) const {
    const ExtrapolationShapes* e = GetExtrapolation(hi);
    return e ? e->Tend() : kEmpty;
}

ExtrapolationShapes* EquationProperty::GetExtrapolation(int hi) const {
    return hi ? m_upperExtrapolation.get() : m_lowerExtrapolation.get();
}

// ----------------------------------------------------------------- data points

void EquationProperty::SetDataPoints(int n, const double* weight, const double* T, const double* value,
                                     const double* P) {
    if (n < 0) n = 0;
    auto copy = [n](const double* src, std::vector<double>& dst) {
        if (src) {
            dst.assign(src, src + n);
        } else {
            dst.assign(static_cast<size_t>(n), kEmpty);
        }
    };
    copy(weight, m_dataWeight);
    copy(T, m_dataT);
    copy(value, m_dataValue);
    copy(P, m_dataP);
    m_nData = n;
}

void EquationProperty::ClearDataPoints() {
    m_dataWeight.clear();
    m_dataT.clear();
    m_dataValue.clear();
    m_dataP.clear();
    m_nData = 0;
}

void EquationProperty::SetDataTable(const QuarnSimpleTable& table) {
    const int n = table.Count();
    m_dataFlag = table.flag;
    if (n < 1) {
        ClearDataPoints();
        return;
    }
    auto column = [n](const std::vector<double>& src, std::vector<double>& dst) {
        dst.assign(static_cast<size_t>(n), kEmpty);
        for (int i = 0; i < n && i < static_cast<int>(src.size()); ++i) dst[static_cast<size_t>(i)] = src[i];
    };
    column(table.weight, m_dataWeight);
    column(table.x, m_dataT);
    column(table.y, m_dataValue);
    column(table.q, m_dataP);
    m_nData = n;
}

void EquationProperty::GetDataTable(QuarnSimpleTable& table) const {
    table.Clear();
    for (int i = 0; i < m_nData; ++i) {
        const size_t k = static_cast<size_t>(i);
        table.SetWeight(i, m_dataWeight[k]);
        table.SetX(i, m_dataT[k]);
        table.SetQ(i, m_dataP[k]);
        table.SetY(i, m_dataValue[k]);
    }
    if (m_nData >= 1) table.flag = m_dataFlag;
}

// ------------------------------------------------------------------------ dump

void EquationProperty::Print() const {
    const char* shapeName = EQTypeName(GetEQType());
    if (shapeName) {
        std::printf("\n %s", shapeName);
    } else {
        std::printf("\n Shape not defined");
    }
    std::printf("\n %d", m_nCoef);
    for (double c : m_coefficients) std::printf(" %12.5e ", c);
    for (const MathXYShape* t : {m_Xtransform.get(), m_Ytransform.get()}) {
        const char* name = t ? XYShapeName(t->Code()) : nullptr;
        if (name) {
            std::printf("\n XY = %s", name);
        } else {
            std::printf("\n Shape not defined");
        }
    }
    for (const ExtrapolationShapes* e : {m_upperExtrapolation.get(), m_lowerExtrapolation.get()}) {
        const char* name = e ? ExtrapMethodName(e->Method()) : nullptr;
        if (name) {
            std::printf("\n Extrapolation Shape = %s", name);
        } else {
            std::printf("\n Shape not defined");
        }
    }
}

// ---------------------------------------------------------- case-file record

bool EquationProperty::Store(BinaryFile& file) {
    ChunkHeader chunk;
    bool ok = chunk.Create(file, kCaseVersion) && WriteHead(file, *this);
    ok = ok && file.WriteDouble(m_Ypower) && file.WriteDouble(m_Xpower);
    ok = ok && file.WriteInt(GetExtrapType(1)) && file.WriteInt(GetExtrapType(0));
    ok = ok && file.WriteByte(m_canCalculate) && file.WriteInt(m_tdep) && file.WriteInt(m_nData);
    if (m_nData > 0) {
        ok = ok && WriteDoubles(file, m_dataWeight) && WriteDoubles(file, m_dataT) &&
             WriteDoubles(file, m_dataValue) && WriteDoubles(file, m_dataP);
    }
    ok = ok && file.WriteByte(m_dataFlag);
    for (int i = 0; ok && i < m_nCoef; ++i) ok = file.WriteInt(m_coefficientFlags[static_cast<size_t>(i)]);
    return ok && chunk.Close(file);
}

bool EquationProperty::Recall(BinaryFile& file) {
    ChunkHeader chunk;
    int16_t version = 0;
    if (!chunk.Open(file, version)) {
        Commit(Current());
        return false;
    }
    Definition d;
    int32_t nCoef = 0, nData = 0;
    bool ok = version >= 1 && ReadHead(file, nCoef, d) && nCoef >= 0;
    ok = ok && file.ReadDouble(d.Ypower) && file.ReadDouble(d.Xpower);
    ok = ok && file.ReadInt(d.upper) && file.ReadInt(d.lower);
    ok = ok && file.ReadByte(d.canCalculate) && file.ReadInt(d.tdep) && d.tdep >= 0 && d.tdep < TDepCount &&
         file.ReadInt(nData);
    if (ok && nData == static_cast<int32_t>(kEmpty)) nData = 0;
    ok = ok && nData >= 0;
    if (ok && nData > 0) {
        ok = ReadDoubles(file, nData, d.weight) && ReadDoubles(file, nData, d.T) &&
             ReadDoubles(file, nData, d.value) && ReadDoubles(file, nData, d.P);
    }
    ok = ok && file.ReadByte(d.dataFlag);
    d.flags.assign(static_cast<size_t>(ok ? nCoef : 0), 1);
    if (ok && version >= 2) {
        for (int i = 0; ok && i < nCoef; ++i) {
            int32_t flag = 0;
            ok = file.ReadInt(flag);
            d.flags[static_cast<size_t>(i)] = static_cast<unsigned char>(flag);
        }
    }
    const bool closed = chunk.Close(file);
    if (!ok || !closed) {
        Commit(Current());
        return false;
    }
    d.Tmin = SanitiseBound(d.Tmin);
    d.Tmax = SanitiseBound(d.Tmax);
    Commit(d);
    return true;
}

// ------------------------------------------------------------ databank record

bool EquationProperty::StoreRecord(BinaryFile& file) {
    bool ok = WriteHead(file, *this);
    ok = ok && file.WriteInt(GetExtrapType(1)) && file.WriteInt(GetExtrapType(0));
    ok = ok && file.WriteDouble(m_Xpower) && file.WriteDouble(m_Ypower);
    return ok && file.WriteInt(m_nData);
}

bool EquationProperty::RecallRecord(BinaryFile& file) {
    Definition d;
    int32_t nCoef = 0, nData = 0;
    bool ok = ReadHead(file, nCoef, d) && file.ReadInt(d.upper) && file.ReadInt(d.lower);
    ok = ok && file.ReadDouble(d.Xpower) && file.ReadDouble(d.Ypower);
    ok = ok && file.ReadInt(nData);
    if (!ok) {
        Commit(Current());
        return false;
    }
    if (nCoef < 1) {
        // No coefficients stored: the defaults of this kind, all unknown.
        d = Defaults(m_tdep, kEmpty);
        d.canCalculate = m_canCalculate;
        Commit(d);
        return true;
    }
    if (d.shape == Quot2 && d.coefficients.size() >= 5) d.coefficients.resize(4);
    // An equation without a single known coefficient stays unknown: made
    // zeros, it would read back as a calculable equation that is not there.
    bool anyKnown = false;
    for (double c : d.coefficients) anyKnown = anyKnown || c != kEmpty;
    if (anyKnown) {
        d.canCalculate = ZeroEmptyCoefficients(d.coefficients) ? 1 : m_canCalculate;
    } else {
        d.canCalculate = m_canCalculate;
    }
    d.flags.assign(d.coefficients.size(), 1);
    d.tdep = m_tdep;
    d.dataFlag = m_dataFlag;
    Commit(d);
    return true;
}

// ------------------------------------------------------------------ text record

bool EquationProperty::WriteAscii(QnTokenFile& file) {
    // Version 2 reals carry their bit patterns; a file not in exact mode gets
    // the same record as version 1, so that it reads back.
    file.PutFormatted("%d %d ", file.ExactReals() ? 2 : 1, m_nCoef);
    for (double v : {m_Tmin, m_Tmax, m_Pmin, m_Pmax}) file.PutReal(v);
    file.PutNewLine();
    for (int i = 0; i < m_nCoef; ++i) {
        file.PutReal(m_coefficients[static_cast<size_t>(i)]);
        file.PutFormatted("%d", static_cast<int>(m_coefficientFlags[static_cast<size_t>(i)]));
        if (i == m_nCoef - 1) file.PutNewLine();
    }
    file.PutFormatted(" %d %d %d ", static_cast<int>(GetEQType()), static_cast<int>(GetXYShape(1)),
                      static_cast<int>(GetXYShape(0)));
    file.PutReal(m_Xpower);
    file.PutReal(m_Ypower);
    file.PutFormatted("%d %d %d %d %d %d\n", static_cast<int>(GetExtrapType(1)),
                      static_cast<int>(GetExtrapType(0)), static_cast<int>(m_dataFlag),
                      static_cast<int>(m_canCalculate), static_cast<int>(m_tdep), m_nData);
    for (int k = 0; k < m_nData; ++k) {
        const size_t s = static_cast<size_t>(k);
        for (double v : {m_dataWeight[s], m_dataT[s], m_dataValue[s], m_dataP[s]}) file.PutReal(v);
        file.PutNewLine();
        if (k == m_nData - 1) file.PutNewLine();
    }
    return !file.ErrorLatched();
}

bool EquationProperty::ReadAscii(QnTokenFile& file) {
    int version = 0, nCoef = 0;
    if (!ReadInteger(file, version) || !ReadInteger(file, nCoef)) return false;
    if (version != 1 && version != 2) {
        ErrorMsg("RDAVer", version);
        return false;
    }
    file.SetExactReals(version > 1);
    if (nCoef < 0) return false;
    Definition d;
    bool ok =
        file.ReadReal(d.Tmin) && file.ReadReal(d.Tmax) && file.ReadReal(d.Pmin) && file.ReadReal(d.Pmax);
    for (int i = 0; ok && i < nCoef; ++i) {
        double c;
        int flag = 0;
        ok = file.ReadReal(c) && ReadInteger(file, flag);
        if (ok) {
            d.coefficients.push_back(c);
            d.flags.push_back(static_cast<unsigned char>(flag));
        }
    }
    int nData = 0, dataFlag = 0, canCalculate = 0;
    ok = ok && ReadInteger(file, d.shape) && ReadInteger(file, d.x) && ReadInteger(file, d.y);
    ok = ok && file.ReadReal(d.Xpower) && file.ReadReal(d.Ypower);
    ok = ok && ReadInteger(file, d.upper) && ReadInteger(file, d.lower) && ReadInteger(file, dataFlag) &&
         ReadInteger(file, canCalculate) && ReadInteger(file, d.tdep) && ReadInteger(file, nData);
    ok = ok && d.tdep >= 0 && d.tdep < TDepCount && nData >= 0;
    for (int k = 0; ok && k < nData; ++k) {
        double w, T, v, P;
        ok = file.ReadReal(w) && file.ReadReal(T) && file.ReadReal(v) && file.ReadReal(P);
        if (ok) {
            d.weight.push_back(w);
            d.T.push_back(T);
            d.value.push_back(v);
            d.P.push_back(P);
        }
    }
    if (!ok) return false;
    d.dataFlag = static_cast<unsigned char>(dataFlag);
    d.canCalculate = static_cast<unsigned char>(canCalculate);
    Commit(d);
    return true;
}
