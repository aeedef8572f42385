#include "engine/scene/DetMath.h"

#include <cmath>
#include <limits>

// Only exact library functions here (floor, sqrt, ldexp, frexp, fmod, copysign, fabs): they
// give the same bits in every C library.
namespace tw::det {

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// pi/2 in three pieces of 33 bits (and the last one's tail) for the reduction of an angle to
// [-pi/4, pi/4]: n * piece is exact for |n| < 2^20.
constexpr double InvPio2 = 6.36619772367581382433e-01;
constexpr double Pio2_1 = 1.57079632673412561417e+00;
constexpr double Pio2_2 = 6.07710050630396597660e-11;
constexpr double Pio2_2t = 2.02226624879595063154e-21;
constexpr double Pio2_3 = 2.02226624871116645580e-21;
constexpr double Pio2_3t = 8.47842766036889956997e-32;

// pi/2 and pi as a double and the rest.
constexpr double Pio2Hi = 1.57079632679489655800e+00;
constexpr double Pio2Lo = 6.12323399573676603587e-17;
constexpr double PiHi = 3.14159265358979311600e+00;
constexpr double PiLo = 1.22464679914735317720e-16;

// ln 2 in a head of 32 bits (n * head exact for |n| < 2^20) and its tail.
constexpr double Ln2Hi = 6.93147180369123816490e-01;
constexpr double Ln2Lo = 1.90821492927058770002e-10;
constexpr double InvLn2 = 1.44269504088896338700e+00;

/// x = n * pi/2 + (y0 + y1) with |y0 + y1| <= pi/4 (a hair more at the ends); n mod 4.
int Reduce(double x, double& y0, double& y1) {
    const double fn = std::floor(x * InvPio2 + 0.5);
    double r = x - fn * Pio2_1;
    double t = r;
    double w = fn * Pio2_2;
    r = t - w;
    w = fn * Pio2_2t - ((t - r) - w);
    t = r;
    w = fn * Pio2_3;
    r = t - w;
    w = fn * Pio2_3t - ((t - r) - w);
    y0 = r - w;
    y1 = (r - y0) - w;
    double q = std::fmod(fn, 4.0);
    if (q < 0) q += 4.0;
    return static_cast<int>(q);
}

// Taylor series on |y| <= pi/4: the first left-out term is below 1e-19 of the result.
double SinKernel(double y0, double y1) {
    const double z = y0 * y0;
    const double p =
        -1.0 / 6 +
        z * (1.0 / 120 + z * (-1.0 / 5040 +
                              z * (1.0 / 362880 + z * (-1.0 / 39916800 +
                                                       z * (1.0 / 6227020800 +
                                                            z * (-1.0 / 1307674368000 +
                                                                 z * (1.0 / 355687428096000)))))));
    // sin(y0 + y1) = sin(y0) + y1 cos(y0), the tail being far below y0's last place.
    return y0 + ((y0 * z) * p + y1 * (1.0 - 0.5 * z));
}

double CosKernel(double y0, double y1) {
    const double z = y0 * y0;
    const double p =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 +
                       z * (1.0 / 479001600 +
                            z * (-1.0 / 87178291200 +
                                 z * (1.0 / 20922789888000 + z * (-1.0 / 6402373705728000)))))));
    const double hz = 0.5 * z;
    const double c = 1.0 - hz;
    // 1 - hz loses hz's low bits; they come back with the series.
    return c + (((1.0 - c) - hz) + (z * z * p - y0 * y1));
}

/// atan on [0, 1]: two halvings of the angle bring it below tan(pi/16), where the series
/// has converged after 14 terms.
double AtanUnit(double a) {
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double z = a * a;
    double p = 0;
    for (int k = 13; k >= 1; --k) p = (k % 2 ? -1.0 : 1.0) / (2 * k + 1) + z * p;
    return 4.0 * (a + a * z * p);
}

}  // namespace

double Sin(double x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;  // keeps the sign of a zero
    double y0, y1;
    switch (Reduce(x, y0, y1)) {
        case 0:
            return SinKernel(y0, y1);
        case 1:
            return CosKernel(y0, y1);
        case 2:
            return -SinKernel(y0, y1);
        default:
            return -CosKernel(y0, y1);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return x - x;
    double y0, y1;
    switch (Reduce(x, y0, y1)) {
        case 0:
            return CosKernel(y0, y1);
        case 1:
            return -SinKernel(y0, y1);
        case 2:
            return -CosKernel(y0, y1);
        default:
            return SinKernel(y0, y1);
    }
}

float Tan(float x) {
    const double d = x;
    return static_cast<float>(Sin(d) / Cos(d));
}

double Atan(double x) {
    if (std::isnan(x)) return x;
    if (x == 0) return x;  // keeps the sign of a zero
    const double a = std::fabs(x);
    double r;
    if (a <= 1.0) {
        r = AtanUnit(a);
    } else {
        // atan(a) = pi/2 - atan(1/a); 1/inf is 0.
        r = (Pio2Hi - AtanUnit(1.0 / a)) + Pio2Lo;
    }
    return std::copysign(r, x);
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(x) || std::isinf(y)) {
        if (std::isinf(x) && std::isinf(y))
            return std::copysign(x > 0 ? Pio2Hi * 0.5 : Pio2Hi * 1.5, y);
        if (std::isinf(y)) return std::copysign(Pio2Hi, y);
        return x > 0 ? std::copysign(0.0, y) : std::copysign(PiHi, y);
    }
    if (y == 0) return std::signbit(x) ? std::copysign(PiHi, y) : y;
    if (x == 0) return std::copysign(Pio2Hi, y);
    const double r = Atan(y / x);
    if (x > 0) return r;
    return (std::copysign(PiHi, y) + r) + std::copysign(PiLo, y);
}

double Asin(double x) {
    if (!(std::fabs(x) <= 1.0)) return Nan;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return Nan;
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.782712893384) return Inf;
    if (x < -745.2) return 0.0;
    // x = k ln 2 + r, |r| <= ln2 / 2; the series to r^17 is exact to 1e-24 there.
    const double k = std::floor(x * InvLn2 + 0.5);
    const double r = (x - k * Ln2Hi) - k * Ln2Lo;
    double p = 0;
    for (int n = 17; n >= 2; --n) p = (1.0 + r * p) / n;
    // p = 1/2 + r/6 + ...; e^r = 1 + r + r^2 p.
    const double e = 1.0 + (r + r * r * p);
    return std::ldexp(e, static_cast<int>(k));
}

double Log(double x) {
    if (std::isnan(x) || x == Inf) return x;
    if (x < 0) return Nan;
    if (x == 0) return -Inf;
    int e = 0;
    double m = std::frexp(x, &e);  // [0.5, 1), exact; subnormals too
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // log(1 + f) = f - s (f - R(s^2)) with s = f / (2 + f), |s| <= 0.172.
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    double q = 0;
    for (int k = 11; k >= 1; --k) q = 2.0 / (2 * k + 1) + z * q;
    const double r = z * q;
    const double lm = f - s * (f - r);
    const double de = e;
    return de * Ln2Hi + (lm + de * Ln2Lo);
}

float Pow(float xf, float yf) {
    const double x = xf, y = yf;
    if (y == 0 || x == 1) return 1.0f;
    if (std::isnan(x) || std::isnan(y)) return static_cast<float>(x + y);
    const bool integer = std::floor(y) == y;
    const bool odd = integer && std::fabs(std::fmod(y, 2.0)) == 1.0;
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a == 1) return 1.0f;
        return (a > 1) == (y > 0) ? static_cast<float>(Inf) : 0.0f;
    }
    if (x == 0 || std::isinf(x)) {
        // 0^y and inf^y: a zero or an infinity, signed for a negative base and odd y.
        const bool big = (x == 0) == (y < 0);
        const double r = big ? Inf : 0.0;
        return static_cast<float>(odd && std::signbit(x) ? -r : r);
    }
    if (x < 0 && !integer) return static_cast<float>(Nan);
    // A float's power lies within e^+-200, where the product's rounding stays far below a
    // float's last place.
    const double r = Exp(y * Log(std::fabs(x)));
    return static_cast<float>(x < 0 && odd ? -r : r);
}

}  // namespace tw::det

extern "C" {
float tw_det_sinf(float x) {
    return tw::det::Sin(x);
}
float tw_det_cosf(float x) {
    return tw::det::Cos(x);
}
float tw_det_tanf(float x) {
    return tw::det::Tan(x);
}
float tw_det_asinf(float x) {
    return tw::det::Asin(x);
}
float tw_det_acosf(float x) {
    return tw::det::Acos(x);
}
float tw_det_atanf(float x) {
    return tw::det::Atan(x);
}
float tw_det_atan2f(float y, float x) {
    return tw::det::Atan2(y, x);
}
float tw_det_expf(float x) {
    return tw::det::Exp(x);
}
float tw_det_logf(float x) {
    return tw::det::Log(x);
}
float tw_det_powf(float x, float y) {
    return tw::det::Pow(x, y);
}
}
