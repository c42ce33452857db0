// A closed one-dimensional range [min, max] that can be empty.
#pragma once

/// The stored bounds are meaningful only while the range is not empty; read through the getters
/// an empty range answers the unset value -9.999e9 for both bounds.
class TPMMinMax {
public:
    bool empty = true;
    double min = 0.0;
    double max = 0.0;

    /// An empty range.
    TPMMinMax() = default;
    /// The range between a and b in either order; not empty.
    TPMMinMax(double a, double b) { SetMinMax(a, b); }
    TPMMinMax(const TPMMinMax&) = default;
    TPMMinMax& operator=(const TPMMinMax&) = default;
    ~TPMMinMax() = default;

    /// Stores a and b sorted and clears the empty flag.
    void SetMinMax(double a, double b);
    /// Empties the range; the stored bounds are left as they are.
    void Initalize() { empty = true; }
    bool IsEmpty() const { return empty; }

    /// The bounds, or -9.999e9 each when empty.
    double GetMin() const;
    double GetMax() const;
    void GetMinMax(double& lo, double& hi) const
    {
        lo = GetMin();
        hi = GetMax();
    }
    /// max - min of the stored bounds.
    double GetLength() const { return max - min; }
    /// Widens the stored bounds by d on both sides (a negative d may invert them).
    void Offset(double d)
    {
        min -= d;
        max += d;
    }

    /// GetMin - tol < value < GetMax + tol.
    bool IsInclude(double value, double tol) const;
    /// r lies within this with 1e-6 slack (both ranges read through the getters).
    bool IsInclude(const TPMMinMax& r) const;
    /// value < GetMin or value > GetMax, no tolerance.
    bool IsOut(double value) const;
    /// GetMin > r.max or GetMax < r.min (r's stored bounds).
    bool IsOut(const TPMMinMax& r) const;

    /// Both stored bounds within 1e-7; the empty flags are not compared.
    bool IsEqual(const TPMMinMax& r) const;
    bool operator==(const TPMMinMax& r) const { return IsEqual(r); }
    bool operator!=(const TPMMinMax& r) const { return !IsEqual(r); }

    /// Union. An empty range takes r's stored bounds, whatever r's flag says.
    void Merge(const TPMMinMax& r);
    TPMMinMax& operator+=(const TPMMinMax& r)
    {
        Merge(r);
        return *this;
    }
    /// Intersection: each bound of r that lies within this (1e-6 slack) replaces the stored one.
    /// A range apart from this leaves it unchanged; the empty flag is kept.
    void Share(const TPMMinMax& r);

protected:
    /// Swaps min and max when max < min.
    void Normalize();
};
