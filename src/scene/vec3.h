// A vector of three doubles. Every operation works component by component
// from x to z, so the order of the floating-point steps is always the same.
#pragma once

#include <cmath>
#include <ostream>

namespace tessaro {

struct Vec3 {
    double x = 0, y = 0, z = 0;

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(double s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }
    friend constexpr Vec3 operator/(Vec3 v, double s) { return {v.x / s, v.y / s, v.z / s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
    friend std::ostream& operator<<(std::ostream& out, Vec3 v) {
        return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    }
};

constexpr double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

// v divided by its length, each component on its own.
inline Vec3 Normalize(Vec3 v) { return v / Length(v); }

}  // namespace tessaro
