// Cross-section geometry for the depth solver and the capacity function.
// Every value is held in single precision. Pi is 3.1415927 for the circle but
// 3.1416 (and 2 pi 6.2832) for the oblong and the horseshoe: the capacities
// of those shapes are defined with the four-decimal values.
#include "hydraulics/shape_geometry.h"

#include <cmath>

namespace gravo {

namespace {

// The hydraulic radius; 0 for a section with no wetted perimeter, so that an
// empty channel (no bottom width, no depth) is not 0 / 0.
float radius(float A, float P) {
    return P > 0.0f ? A / P : 0.0f;
}

}  // namespace

void GEOCIR(float& Y, float D, float& A, float& P, float& R) {
    if (D <= 0.0f || Y <= 0.0f) {
        A = P = R = 0.0f;
        return;
    }
    if (Y >= D) Y = D - 1.0E-6f;
    const float r = D / 2.0f;
    const float e = Y - r;
    const float G = e / std::sqrt(r * r - e * e);
    const float theta = 2.0f * std::atan(G) + 3.1415927f;
    A = (theta - std::sin(theta)) * D * D * 0.125f;
    P = D * theta / 2.0f;
    R = radius(A, P);
}

void GEOTRP(float Y, float B, float Z, float& A, float& P, float& R) {
    A = (Z * Y + B) * Y;
    P = Y * std::sqrt(Z * Z + 1.0f) * 2.0f + B;
    R = radius(A, P);
}

void GEOOBL(float H, float Q, float Y, float& A, float& P, float& R) {
    if (Y < Q) {
        // Within the invert semicircle.
        const float s = std::sqrt(Q * Y * 2.0f - Y * Y);
        const float x = s / (Q - Y);
        A = Q * Q * std::atan(x) - (Q - Y) * s;
        P = Q * std::atan(x) * 2.0f;
    } else if (Y <= Q + H) {
        // Between the walls.
        A = (Y - Q) * Q * 2.0f + Q * Q * 3.1416f / 2.0f;
        P = (Y - Q) * 2.0f + Q * 3.1416f;
    } else if (Y <= Q * 2.0f + H - 1.0E-4f) {
        // Within the crown.
        const float h = Y - (Q + H);
        const float s = std::sqrt(Q * Q - h * h);
        const float x = h / s;
        A = Q * Q * std::atan(x) + Q * Q * 3.1416f / 2.0f + h * s + Q * H * 2.0f;
        P = Q * std::atan(x) * 2.0f + Q * 3.1416f + H * 2.0f;
    } else {
        A = Q * Q * 3.1416f + Q * H * 2.0f;
        P = Q * 6.2832f + H * 2.0f;
    }
    R = radius(A, P);
}

void GEOHRS(float H, float Q, float Y, float& A, float& P, float& R) {
    if (Y <= H) {
        // Between the walls.
        A = Y * Q * 2.0f;
        P = (Y + Q) * 2.0f;
    } else if (Y <= 0.999f * (H + Q)) {
        // Within the crown.
        const float h = Y - H;
        const float s = std::sqrt(Q * Q - h * h);
        const float x = h / s;
        P = (H + Q + Q * std::atan(x)) * 2.0f;
        A = Q * Q * std::atan(x) + h * s + Q * H * 2.0f;
    } else {
        A = Q * Q * 3.1416f / 2.0f + Q * H * 2.0f;
        P = (H + Q) * 2.0f + Q * 3.1416f;
    }
    R = radius(A, P);
}

}  // namespace gravo
