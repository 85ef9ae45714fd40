/*
 * Maps the two design font names onto substitutes this machine may have, and builds fonts in those
 * families; the substitutions must be installed before the application font is set so that font
 * resolves through them.
 */
#include "gui/design_units.h"

#include <QApplication>

namespace tessaro {

void InstallFontSubstitutions() {
    // Qt tries the substitutes in list order, so an earlier one that is present wins over a later
    // one.
    QFont::insertSubstitutions(QString::fromUtf8(ProportionalGothic),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("VL PGothic"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QString::fromUtf8(FixedGothic),
                               {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                                QStringLiteral("VL Gothic"), QStringLiteral("DejaVu Sans Mono")});
}

QFont DesignFont(const char* family, double points, bool bold) {
    QFont font(QString::fromUtf8(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void SetUpApplicationFonts() {
    InstallFontSubstitutions();
    // A nine-point regular font in the proportional design family becomes every widget's default.
    QApplication::setFont(DesignFont(ProportionalGothic, 9));
}

}  // namespace tessaro
