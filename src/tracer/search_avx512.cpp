// The searches of a PreparedScene with AVX-512: this file alone is built
// with -mavx512f -mavx512dq -mavx512vl, and its entry points are taken only
// on a processor that has them (ChooseSearch). Eight rays go side by side;
// the boxes are still tested four at a time, and a lone ray's search is
// AVX2's. As in search_avx2.cpp, everything is inlined into the entry points
// (flatten), so no code made for AVX-512 is shared with the rest of the
// program.
#include "tracer/culled_search.h"
#include "tracer/prepared_scene_data.h"

namespace tessaro::prepared {

SearchEntries Avx512Search() { return EntriesIn<lanes::Avx512Lanes>(); }

}  // namespace tessaro::prepared
