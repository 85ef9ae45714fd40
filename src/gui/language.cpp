#include "gui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "program/desktop_options.h"

namespace tessaro {

namespace {

// The translation the program was told to use, loaded once. It lives as
// long as the program: the application keeps a pointer to it. Qt's own texts
// (a dialog's OK and Cancel, the folder chooser) come in English; in Japanese
// they come from Qt's translation, where the system has it (Debian's
// qt6-translations-l10n).
struct ProgramTranslation {
    QTranslator translator;
    bool inUse = false;  // false while the program speaks Japanese
    QTranslator qt;
    bool qtInUse = false;  // Qt's own texts in Japanese
};
ProgramTranslation& Translation() {
    static ProgramTranslation translation;
    return translation;
}

}  // namespace

Language LanguageOfLocaleName(const QString& name) {
    // "en_GB.UTF-8@euro", "ja-JP": the language is what comes before the
    // territory, the character set and the modifier.
    QString language = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    language = language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (language == QLatin1String("C") || language == QLatin1String("POSIX") ||
        language.compare(QLatin1String("ja"), Qt::CaseInsensitive) == 0)
        return Language::Japanese;
    return Language::English;
}

Language LanguageOfEnvironment() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        // LANGUAGE lists languages in order of preference: "en_GB:en".
        if (variable[1] == 'A') value = value.section(QLatin1Char(':'), 0, 0, QString::SectionSkipEmpty);
        if (!value.isEmpty()) return LanguageOfLocaleName(value);
    }
    return Language::Japanese;
}

std::optional<Language> LanguageOption(const QStringList& arguments, QString* bad) {
    std::optional<Language> chosen;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1Char('-'))) continue;
        QString bare = argument;
        while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
        QString value;
        if (bare == QLatin1String("lang") && i + 1 < arguments.size())
            value = arguments[++i];
        else if (bare.startsWith(QLatin1String("lang=")))
            value = bare.mid(5);
        else
            continue;
        if (const std::optional<Language> language = LanguageOfCode(value.toStdString())) chosen = language;
        else if (bad) *bad = value;
    }
    return chosen;
}

Language ChooseLanguage(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return LanguageOption(arguments).value_or(LanguageOfEnvironment());
}

void UseLanguage(Language language) {
    ProgramTranslation& translation = Translation();
    QTranslator& translator = translation.translator;
    const bool application = QCoreApplication::instance() != nullptr;
    if (application) {
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::removeTranslator(&translation.qt);
    }
    // Built into the program; a translation that cannot be read leaves the
    // Japanese texts in place.
    translation.inUse = language == Language::English &&
                        (!translator.isEmpty() || translator.load(QStringLiteral(":/i18n/tessaro_en.qm")));
    if (translation.inUse && application) QCoreApplication::installTranslator(&translator);
    // Qt's texts: without its translation they stay in English.
    translation.qtInUse = language == Language::Japanese &&
                          (!translation.qt.isEmpty() ||
                           translation.qt.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    if (translation.qtInUse && application) QCoreApplication::installTranslator(&translation.qt);
}

Language ShownLanguage() { return Translation().inUse ? Language::English : Language::Japanese; }

QString Translated(const char* context, const char* source) {
    const ProgramTranslation& translation = Translation();
    if (translation.inUse) {
        const QString text = translation.translator.translate(context, source);
        if (!text.isNull()) return text;
    }
    return QString::fromUtf8(source);
}

}  // namespace tessaro
