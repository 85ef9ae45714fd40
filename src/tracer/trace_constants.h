// The fixed numbers of tracing, each named once: the plain tracer, the
// prepared scene's searches, the explanation of a pixel and the component
// pictures all take them from here, so that they cannot drift apart.
#pragma once

namespace tessaro {

// The image plane holds this many pixels per unit of the scene, across and
// down alike.
inline constexpr double PixelsPerUnit = 99;

// A pixel's primary ray is followed by at most this many mirror reflections.
inline constexpr int MaxReflections = 4;

// Added to the length of the half-way vector before the highlight divides
// by it, so that a ray running exactly along the light divides by more than 0.
inline constexpr double HighlightGuard = 0.00000001;

// The checkerboard's cells are counted from this far below the origin on
// each axis: a coordinate v lies in cell floor((v + CheckerOffset) / size).
inline constexpr double CheckerOffset = 100;

// A channel's colour sum of 1 or more counts as ClampedColour; the clamped
// sum times ComponentScale, rounded half to even, is the component.
inline constexpr double ClampedColour = 0.99;
inline constexpr double ComponentScale = 255;

}  // namespace tessaro
