#include "tracer/tracer.h"

#include <cmath>

#include "scene/conversions.h"

namespace tessaro {

namespace {

// The state of one pixel's tracing. It lives on the stack of TracePixel.
struct TraceState {
    Vec3 origin;     // start of the current ray: the eye, then each hit point
    Vec3 direction;  // unit direction of the current ray
    double nearest = 0;
    int hitObject = 0;
    Vec3 hitNormal;
    double sumRed = 0, sumGreen = 0, sumBlue = 0;
    float weight = 1.0f;       // kept in single precision, as are
    float reflections = 0.0f;  // the reflection count
    bool continueRay = false;
};

ObjectHit BoxTest(const ViewBasis& view, Vec3 o, Vec3 s, Vec3 d) {
    const double far = view.farDistance;
    // Only the face on the origin's side of each axis can be hit first.
    auto faceDistance = [far](double oa, double sa, double da) {
        if (da == 0) return far;
        return oa < 0 ? -(oa + sa) / da : -(oa - sa) / da;
    };
    double tx = faceDistance(o.x, s.x, d.x);
    double ty = faceDistance(o.y, s.y, d.y);
    double tz = faceDistance(o.z, s.z, d.z);

    // A face distance stays only where the ray meets the face itself
    // (bounds inclusive).
    if (!(std::fabs(o.y + tx * d.y) <= s.y && std::fabs(o.z + tx * d.z) <= s.z)) tx = far;
    if (!(std::fabs(o.z + ty * d.z) <= s.z && std::fabs(o.x + ty * d.x) <= s.x)) ty = far;
    if (!(std::fabs(o.x + tz * d.x) <= s.x && std::fabs(o.y + tz * d.y) <= s.y)) tz = far;

    // Three tests in turn, a later one replacing an earlier: on equal
    // distances Z wins over Y and Y over X. When all three are far the
    // normal is never read, and for a chosen near face the direction
    // component is not 0.
    ObjectHit hit{far, {}};
    if (tx <= ty && tx <= tz) hit = {tx, {tx < far ? -d.x / std::fabs(d.x) : 0, 0, 0}};
    if (ty <= tz && ty <= tx) hit = {ty, {0, ty < far ? -d.y / std::fabs(d.y) : 0, 0}};
    if (tz <= tx && tz <= ty) hit = {tz, {0, 0, tz < far ? -d.z / std::fabs(d.z) : 0}};
    // The chosen t may be negative (behind the origin): callers reject it,
    // which keeps a ray leaving the box's own surface from hitting it again.
    return hit;
}

ObjectHit EllipsoidTest(const ViewBasis& view, Vec3 o, Vec3 s, Vec3 d) {
    const double a = s.x * d.x * d.x + s.y * d.y * d.y + s.z * d.z * d.z;
    const double b = s.x * o.x * d.x + s.y * o.y * d.y + s.z * o.z * d.z;
    const double c = s.x * o.x * o.x + s.y * o.y * o.y + s.z * o.z * o.z - 1;
    const double discriminant = b * b - a * c;
    if (discriminant < 0) return {view.farDistance, {}};
    const double root = std::sqrt(discriminant);
    const double t1 = (-b - root) / a;
    const double t2 = (-b + root) / a;
    // The smaller root even when negative: a ray leaving the ellipsoid from
    // inside or from its surface does not hit it.
    const double t = t1 < t2 ? t1 : t2;
    const Vec3 gradient{s.x * (o.x + t * d.x), s.y * (o.y + t * d.y), s.z * (o.z + t * d.z)};
    return {t, Normalize(gradient)};
}

// Nearest hit search over objects 0..objects-1, then shading, repeated for
// each reflected ray.
void FollowRay(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, TraceState& st);

void ShadeHit(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, TraceState& st) {
    const auto& object = scene.objectTable[static_cast<std::size_t>(st.hitObject)];
    const Vec3 hitPoint = st.origin;
    const Vec3 normal = st.hitNormal;

    // 1. Material: a fixed row, or the checkerboard of rows 0 and 1 in cubic
    //    cells whose corners lie at -100 + 4n. The cell numbers are floats.
    double materialValue = object[Column::Material];
    if (materialValue == CheckeredMaterial) {
        auto cell = [&view](double coordinate) {
            const double v = coordinate + 100;
            float c = static_cast<float>(std::floor(std::fabs(v) / view.checkerSize));
            if (v < 0) c += 1;
            return c;
        };
        const float sum = cell(hitPoint.x) + cell(hitPoint.y) + cell(hitPoint.z);
        materialValue = std::fmod(static_cast<double>(RoundHalfEven32(sum)), 2.0);
    }
    const int row = RoundHalfEven32(materialValue);
    if (row < 0 || row >= TableRows) throw Failure("material row out of range");
    const auto& material = scene.materialTable[static_cast<std::size_t>(row)];

    // 2. Highlight: the normal against the half-way vector of the light and
    //    the way back to the viewer. The tiny addend keeps the division
    //    defined for a ray running exactly along the light.
    const Vec3 halfway = view.light - st.direction;
    double highlight = Dot(normal, halfway) / (Length(halfway) + 0.00000001);
    if (highlight < 0) highlight = 0;
    const int squarings = RoundToInt16(material[Material::Sharpness]);
    for (int i = 0; i < squarings; ++i) highlight = highlight * highlight;

    // 3. Reflected direction, before the direction is overwritten.
    const double r = -2 * Dot(normal, st.direction);
    const Vec3 reflected = st.direction + r * normal;

    // 4. Diffuse.
    st.direction = view.light;
    double diffuse = Dot(normal, view.light);
    if (diffuse < 0) diffuse = 0;

    // 5. Shadow: any object between the point and the light removes the
    //    diffuse light and the highlight. The first blocker settles it.
    for (int k = 0; k < scene.objects; ++k) {
        const double t = TestObject(scene, view, switches, k, hitPoint, view.light).t;
        if (view.farDistance > t && t > view.hitEpsilon) {
            diffuse = 0;
            highlight = 0;
            break;
        }
    }

    // 6. Contribution; the ambient part survives in shadow, the highlight is white.
    const double weight = st.weight;
    auto contribution = [&](double colour) {
        return ((material[Material::Diffuse] * diffuse + material[Material::Ambient]) * colour +
                material[Material::Highlight] * highlight) *
               weight;
    };
    st.sumRed = st.sumRed + contribution(material[Material::Red]);
    st.sumGreen = st.sumGreen + contribution(material[Material::Green]);
    st.sumBlue = st.sumBlue + contribution(material[Material::Blue]);

    // 7. Continuation: at most four reflected rays per pixel.
    if (material[Material::Mirror] != 0 && st.reflections < 4) {
        st.continueRay = true;
        st.weight = static_cast<float>(weight * material[Material::Mirror]);
        st.reflections = st.reflections + 1;
        st.direction = reflected;
    } else {
        st.continueRay = false;
    }
}

void FollowRay(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, TraceState& st) {
    do {
        st.nearest = view.farDistance;
        const int objects = scene.objects;
        for (int k = 0; k < objects; ++k) {
            const ObjectHit hit = TestObject(scene, view, switches, k, st.origin, st.direction);
            // Strict on both sides; on equal distances the lower index keeps the hit.
            if (st.nearest > hit.t && hit.t > view.hitEpsilon) {
                st.nearest = hit.t;
                st.hitObject = k;
                st.hitNormal = hit.normal;
            }
        }
        if (st.nearest == view.farDistance) return;  // nothing hit: no contribution
        st.origin = st.origin + st.nearest * st.direction;
        ShadeHit(scene, view, switches, st);
    } while (st.continueRay);
}

}  // namespace

ObjectHit TestObject(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int k,
                     Vec3 origin, Vec3 direction) {
    const auto& object = scene.objectTable[static_cast<std::size_t>(k)];
    const Vec3 o = origin - Vec3{object[Column::CentreX], object[Column::CentreY], object[Column::CentreZ]};
    const Vec3 s{object[Column::SizeX], object[Column::SizeY], object[Column::SizeZ]};
    const double kind = object[Column::Kind];

    // Kind + 1 rounded half to even is 2 exactly for 1.5 <= Kind + 1 <= 2.5
    // (both ties round to the even 2): the ellipsoid test. Written as a
    // comparison, this per-object step costs no rounding call.
    const double kindPlusOne = kind + 1;
    if (kindPlusOne >= 1.5 && kindPlusOne <= 2.5) {
        if (!switches.spheres && kind == ObjectKind::Ellipsoid) return {view.farDistance, {}};
        return EllipsoidTest(view, o, s, direction);
    }
    // The cube switch is tested first; object 0, the ground, has its own.
    if (!switches.cubes && kind == ObjectKind::Box && k != 0) return {view.farDistance, {}};
    if (!switches.ground && k == 0) return {view.farDistance, {}};
    return BoxTest(view, o, s, direction);
}

Vec3 PrimaryRay(const ViewBasis& view, int px, int py, int width, int height) {
    // One pixel measures 1/99 unit on an image plane screenScale units in
    // front of the eye; the halves are real (641 wide centres on 320.5).
    const double a = (px - width / 2.0) / 99;
    const double b = (height / 2.0 - py) / 99;
    const Vec3 d = a * view.right + b * view.up - view.screenScale * view.back;
    return Normalize(d);
}

std::int16_t ComponentOfSum(double sum) {
    if (sum >= 1.0) sum = 0.99;
    return RoundToInt16(sum * 255);
}

Rgb TracePixel(const Scene& scene, const ViewBasis& view, const ObjectSwitches& switches, int px, int py,
               int width, int height) {
    TraceState st;
    st.origin = view.eye;
    st.direction = PrimaryRay(view, px, py, width, height);
    FollowRay(scene, view, switches, st);
    return {ComponentOfSum(st.sumRed), ComponentOfSum(st.sumGreen), ComponentOfSum(st.sumBlue)};
}

}  // namespace tessaro
