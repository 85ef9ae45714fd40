#include "program/texts.h"

namespace tessaro {

namespace {

// A row left out or out of place shows here, at build time.
constexpr bool CatalogueInOrder() {
    for (std::size_t i = 0; i < TextCatalogue.size(); ++i)
        if (static_cast<std::size_t>(TextCatalogue[i].id) != i) return false;
    return true;
}
static_assert(CatalogueInOrder(), "TextCatalogue holds one row per TextId, in order");

}  // namespace

std::string Texts::Clock(DayFraction t) const {
    return language_ == Language::English ? FormatClock(t) : FormatJapaneseClock(t);
}

}  // namespace tessaro
