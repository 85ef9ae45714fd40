// The data number: the typed text that seeds a scene.
#pragma once

#include <string_view>

namespace tessaro {

class RandomSource;

// Reseeds the random source from the data number as typed, so that the scene
// built next depends on the number alone:
//  - the number is the value of the text's numeric prefix ("4711abc" is 4711);
//  - zero (also an empty text or one without a number) does not reseed, and
//    the scene continues whatever sequence the source was in;
//  - a positive number reseeds from its single-precision value (one too
//    small for single precision, from zero);
//  - a negative number reseeds from its own single-precision value, which
//    gives a sequence different from that of its positive counterpart.
// In both reseeding cases the first value of the new sequence is drawn and
// dropped, so "5" and "-5" start their scenes at the same point of their
// sequences.
void ReseedFromDataNumber(RandomSource& random, std::string_view dataNumberText);

}  // namespace tessaro
