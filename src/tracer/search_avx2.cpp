// The searches of a PreparedScene with AVX2: this file alone is built with
// -mavx2, and its entry points are taken only on a processor that has it
// (ChooseSearch). Everything they call is inlined into them (flatten), so no
// code made for AVX2 is shared with the rest of the program; a test checks
// that the object file defines no shared (weak) function.
#include "tracer/culled_search.h"
#include "tracer/prepared_scene_data.h"

namespace tessaro::prepared {

SearchEntries Avx2Search() { return EntriesIn<lanes::Avx2Lanes>(); }

}  // namespace tessaro::prepared
