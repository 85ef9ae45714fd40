// Which language the desktop program speaks, and the translation of its Qt
// texts into it. The Qt texts are written in Japanese, the program's first
// language; English comes from the translation built into the program.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "program/texts.h"

namespace tessaro {

// The language named by a locale or language name as the system gives it
// ("ja_JP.UTF-8", "en", "C"): Japanese for "ja" and for the C and POSIX
// locales, English for every other language.
Language LanguageOfLocaleName(const QString& name);

// The language from the system's settings: the first of LANGUAGE (its
// first entry), LC_ALL, LC_MESSAGES and LANG that is set and not empty;
// Japanese when none is.
Language LanguageOfEnvironment();

// The value of --lang (also -lang, --lang=...) among the arguments, or
// nothing when it is not given. A value other than "ja" or "en" is given
// back as it was written in `bad`.
std::optional<Language> LanguageOption(const QStringList& arguments, QString* bad = nullptr);

// The language of the program: --lang when given, else the environment's.
Language ChooseLanguage(int argc, char* argv[]);

// Loads the translation of `language` (Japanese needs none) and installs it
// into the running application, when there is one. Call it again once the
// application exists: texts translated before then go through Translated.
void UseLanguage(Language language);

// The language last given to UseLanguage: what the Qt texts are shown in.
Language ShownLanguage();

// `source` (UTF-8, as marked with QT_TRANSLATE_NOOP in `context`) in the
// language last given to UseLanguage; works without an application.
QString Translated(const char* context, const char* source);

}  // namespace tessaro
