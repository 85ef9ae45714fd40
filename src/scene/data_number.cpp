#include "scene/data_number.h"

#include <string>

#include "scene/conversions.h"
#include "scene/random_source.h"

namespace tessaro {

void ReseedFromDataNumber(RandomSource& random, std::string_view dataNumberText) {
    const double value = ValueOfText(dataNumberText);
    if (value > 0) {
        // The source takes the negated number, read back from its plain text,
        // as a single-precision reseed argument; the value it returns is dropped.
        std::string negated = "-";
        negated += TextOfNumber(value);
        const auto argument = static_cast<float>(ValueOfText(negated));
        if (argument < 0.0f) {
            random.NextRandom(argument);
        } else {
            // Too small for single precision, the argument is zero, which
            // would not reseed at all: seed from that zero instead, so that
            // the same text still always gives the same scene.
            random.SeedFromDataNumber(0.0f);
            random.NextRandom(1);
        }
    } else if (value < 0) {
        // Negating a negative number would give a text with two minus signs,
        // which reads as no number at all; seed from the value itself instead.
        random.SeedFromDataNumber(static_cast<float>(value));
        random.NextRandom(1);
    }
}

}  // namespace tessaro
