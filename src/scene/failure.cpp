#include "scene/failure.h"

namespace tessaro {

Failure::~Failure() = default;

}  // namespace tessaro
