#pragma once
// The engine's own transcendental functions, for everything that feeds the simulation (our
// physics, the athlete, the world, and Bullet inside). The C libraries' sin, cos, atan2, exp
// and pow round differently from one library to the next (glibc on the desktop, musl in the
// browser), and a ragdoll amplifies one unit in the last place into centimetres within a run.
// These use only +, -, *, / and sqrt, which IEEE 754 rounds the same everywhere, so every build
// computes the same bits as long as contraction into fused multiply-adds is off.
//
// Each is evaluated in double precision; the float versions round that once, so they are
// within one unit in the last place of the true value (almost always the correctly rounded
// one). Angles are accurate for |x| below about 1e9; beyond that they stay finite and the same
// on every build, but lose accuracy.

namespace tw::det {

double Sin(double x);
double Cos(double x);
double Atan(double x);
/// The angle of (x, y) in [-pi, pi], signed zeros and infinities as in C's atan2.
double Atan2(double y, double x);
double Asin(double x);
double Acos(double x);
double Exp(double x);
double Log(double x);

inline float Sin(float x) {
    return static_cast<float>(Sin(static_cast<double>(x)));
}
inline float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
float Tan(float x);
inline float Atan(float x) {
    return static_cast<float>(Atan(static_cast<double>(x)));
}
inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Asin(float x) {
    return static_cast<float>(Asin(static_cast<double>(x)));
}
inline float Acos(float x) {
    return static_cast<float>(Acos(static_cast<double>(x)));
}
inline float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
inline float Log(float x) {
    return static_cast<float>(Log(static_cast<double>(x)));
}
/// x to the power y, special cases (zeros, infinities, negative bases) as in C's powf.
float Pow(float x, float y);

}  // namespace tw::det

// Bullet's btSin, btCos, ... call these (its btScalar.h is patched to, see cmake/Bullet.cmake).
extern "C" {
float tw_det_sinf(float x);
float tw_det_cosf(float x);
float tw_det_tanf(float x);
float tw_det_asinf(float x);
float tw_det_acosf(float x);
float tw_det_atanf(float x);
float tw_det_atan2f(float y, float x);
float tw_det_expf(float x);
float tw_det_logf(float x);
float tw_det_powf(float x, float y);
}
