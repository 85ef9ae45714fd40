// The one error the core raises for a step it cannot carry out.
#pragma once

#include <stdexcept>

namespace tessaro {

// A step that cannot be carried out (a number out of range, a text that is
// not a number). The render job's recovery and the guarded command steps
// catch it; nothing else does.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    Failure(const Failure&) = default;
    Failure& operator=(const Failure&) = default;
    // Defined in failure.cpp, so that the class's virtual table and type
    // information are made there once, not in every file that throws it
    // (the tracer's AVX2 file among them).
    ~Failure() override;
};

}  // namespace tessaro
