#include "gui/startup.h"

#include <QAccessible>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "gui/language.h"
#include "program/desktop_options.h"
#include "scene/conversions.h"
#include "scene/text_columns.h"

namespace tessaro {

namespace {

constexpr const char* ProgramName = "tessaro";

// The startup texts, in the chosen language; they are needed before the
// application (and with it tr()) exists.
QString StartupText(const char* source) { return Translated("Startup", source); }

// The option called `name` of the desktop program's command line, with its
// help and, for one that takes a value, its values as "ja|en".
QCommandLineOption ProgramOption(std::string_view name, const QString& help) {
    const DesktopOption& option = DesktopOptionNamed(name);
    QStringList names;
    for (char letter : option.letters) names << QString(QLatin1Char(letter));
    names << QString::fromUtf8(option.name.data(), static_cast<qsizetype>(option.name.size()));
    QStringList values;
    for (std::string_view value : option.values)
        values << QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    return {names, help, values.join(QLatin1Char('|'))};
}

// The program's own options. Single-dash words read as long options, the
// way the toolkit's own (-platform, -style) are written.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption help =
        ProgramOption("help", StartupText(QT_TRANSLATE_NOOP("Startup", "この説明を表示して終了します。")));
    QCommandLineOption version =
        ProgramOption("version", StartupText(QT_TRANSLATE_NOOP("Startup", "バージョンを表示して終了します。")));
    QCommandLineOption lang = ProgramOption(
        "lang", StartupText(QT_TRANSLATE_NOOP("Startup",
                                              "表示の言語: ja (日本語) または en (英語)。ないときは LANGUAGE, LC_ALL, "
                                              "LC_MESSAGES, LANG の順に見て、ja と C/POSIX は日本語、ほかは英語。")));
    QString description = StartupText(
        QT_TRANSLATE_NOOP("Startup",
                          "Tessaro は小さなレイトレーサーで、ランダムなシーンの絵をウィンドウに描きます。\n"
                          "ディスプレイなしで描くには tessaro-render を使います (tessaro-render --help を参照)。\n"
                          "ツールキット自身のオプション (-platform, -style, ...) も使えます。"));
    QString fileName = StartupText(QT_TRANSLATE_NOOP("Startup", "ファイル"));
    QString fileHelp = StartupText(QT_TRANSLATE_NOOP(
        "Startup",
        "開く画像: Tessaro が書いた PNG か、シーンのダンプ (tessaro-render --dump-scene)。その設定を戻します。"));
    QString fileSyntax = StartupText(QT_TRANSLATE_NOOP("Startup", "[ファイル]"));

    Options() {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(lang);
        parser.addPositionalArgument(fileName, fileHelp, fileSyntax);
    }

    // The text of --help. The parser's own wraps its lines by characters,
    // which runs a line of kanji past the terminal's edge; this one wraps
    // them in display columns, a wide character taking two.
    QString HelpText() const {
        auto wrapped = [](const QString& head, const QString& text, std::size_t indent) {
            return QString::fromStdString(WrapColumns(head.toStdString(), text.toStdString(), indent, TerminalColumns));
        };
        QList<QPair<QString, QString>> rows;  // the head and the help of each option, then of the file
        for (const QCommandLineOption* option : {&help, &version, &lang}) {
            QStringList names;
            for (const QString& name : option->names())
                names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
            QString head = QStringLiteral("  ") + names.join(QStringLiteral(", "));
            if (!option->valueName().isEmpty()) head += QStringLiteral(" <") + option->valueName() + QLatin1Char('>');
            rows.append({head, option->description()});
        }
        rows.append({QStringLiteral("  ") + fileName, fileHelp});
        std::size_t indent = 0;
        for (const auto& row : rows) indent = std::max(indent, DisplayWidth(row.first.toStdString()) + 2);

        QString text = wrapped({},
                               StartupText(QT_TRANSLATE_NOOP("Startup", "使い方: %1 [オプション] %2"))
                                   .arg(QString::fromLatin1(ProgramName), fileSyntax),
                               0);
        text += wrapped({}, description, 0) + QLatin1Char('\n');
        text += StartupText(QT_TRANSLATE_NOOP("Startup", "オプション:")) + QLatin1Char('\n');
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) text += wrapped(rows[i].first, rows[i].second, indent);
        text += QLatin1Char('\n') + StartupText(QT_TRANSLATE_NOOP("Startup", "引数:")) + QLatin1Char('\n');
        return text + wrapped(rows.last().first, rows.last().second, indent);
    }
};

// The text with every control character escaped but its line feeds, which
// still part its lines.
QString EscapedLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = QString::fromStdString(PrintableText(line.toStdString()));
    return lines.join(QLatin1Char('\n'));
}

// Where the toolkit's messages go once the display is open: to its own
// output, their control characters escaped (a file name, a variable).
QtMessageHandler toolkitOutput = nullptr;

void EscapeMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    toolkitOutput(type, context, EscapedLines(text));
}

// Messages the toolkit writes while it connects to the display are held
// back: when the connection fails they would only bury the one line that
// says what happened, and when it works they are written out after all.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
std::string noDisplayLine;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The toolkit found no display and would abort next: say so plainly
        // and end here instead.
        std::fprintf(stderr, "%s\n", noDisplayLine.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMutex);
    held.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                    context.category ? context.category : "", context.line, text});
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Which display was tried, as the user set it up.
std::string DisplayTried() {
    if (const std::string platform = Variable("QT_QPA_PLATFORM"); !platform.empty())
        return "QT_QPA_PLATFORM=" + platform;
    if (const std::string display = Variable("DISPLAY"); !display.empty()) return "DISPLAY=" + display;
    if (const std::string wayland = Variable("WAYLAND_DISPLAY"); !wayland.empty())
        return "WAYLAND_DISPLAY=" + wayland;
    return StartupText(QT_TRANSLATE_NOOP("Startup", "DISPLAY が設定されていません")).toStdString();
}

// The toolkit's own options, which it takes out of the command line once it
// starts; those in the first list take a value. Read before the display is
// opened, so that a wrong option is told as such with or without a display.
constexpr const char* ToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "title", "name",
    "visual", "ncols", "cmap", "im", "inputstyle", "font", "fn", "bg", "background", "fg", "foreground",
    "btn", "button"};
constexpr const char* ToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The arguments without the toolkit's own options (and their values).
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString bare = argument;
        if (i > 0 && bare.startsWith(QLatin1Char('-'))) {
            bare.remove(0, bare.startsWith(QLatin1String("--")) ? 2 : 1);
            const QString name = bare.section(QLatin1Char('='), 0, 0);
            auto named = [&name](const char* option) { return name == QLatin1String(option); };
            if (std::any_of(std::begin(ToolkitFlags), std::end(ToolkitFlags), named)) continue;
            if (std::any_of(std::begin(ToolkitOptionsWithValue), std::end(ToolkitOptionsWithValue), named)) {
                if (!bare.contains(QLatin1Char('='))) ++i;  // the value follows
                continue;
            }
        }
        kept << argument;
    }
    return kept;
}

// The option called `name` as the user wrote it, with its dashes.
QString AsWritten(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
        if (bare == name && argument.startsWith(QLatin1Char('-'))) return argument.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

// Whether `count` threads beyond the caller's can run at once now; a limit
// on processes (ulimit -u) may forbid them.
bool ThreadsCanStart(int count) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::vector<std::thread> threads;
    bool started = true;
    try {
        for (int i = 0; i < count; ++i) threads.emplace_back([released] { released.wait(); });
    } catch (const std::system_error&) {
        started = false;
    }
    release.set_value();
    for (std::thread& thread : threads) thread.join();
    return started;
}

// The platforms that draw on no real display, and have no bridge to screen
// readers.
bool WithoutDisplay(const QString& platform) {
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    Options options;
    // Unknown options are left for RejectUnknownOptions: some of them belong
    // to the toolkit, which only takes them once it starts.
    options.parser.parse(arguments);
    if (options.parser.isSet(options.help)) {
        std::fputs(options.HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.parser.isSet(options.version)) {
        std::printf("%s %s\n", ProgramName, version);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> RejectUnknownOptions(const QStringList& given) {
    const QStringList arguments = WithoutToolkitOptions(given);
    Options options;
    QString error;
    if (!options.parser.parse(arguments)) {
        const QStringList unknown = options.parser.unknownOptionNames();
        error = unknown.isEmpty() ? options.parser.errorText()
                                  : StartupText(QT_TRANSLATE_NOOP("Startup", "%1: 知らないオプションです"))
                                        .arg(AsWritten(arguments, unknown.constFirst()));
    } else if (options.parser.positionalArguments().size() > 1) {
        error = StartupText(QT_TRANSLATE_NOOP("Startup", "%1: 余分な引数です"))
                    .arg(options.parser.positionalArguments().at(1));
    } else if (QString bad; (void)LanguageOption(arguments, &bad), !bad.isNull()) {
        QStringList codes;
        for (std::string_view code : LanguageCodes()) codes << QString::fromLatin1(code.data(), code.size());
        error = StartupText(QT_TRANSLATE_NOOP("Startup", "%1: %2 は選べません。選べるのは %3 です"))
                    .arg(AsWritten(arguments, QStringLiteral("lang")), bad, codes.join(QStringLiteral(", ")));
    }
    if (error.isEmpty()) return std::nullopt;
    SayOnStandardError(
        StartupText(QT_TRANSLATE_NOOP("Startup", "%1。--help を参照してください")).arg(error).toStdString());
    return 2;
}

QString FileArgument(const QStringList& arguments) {
    Options options;
    options.parser.parse(WithoutToolkitOptions(arguments));
    const QStringList files = options.parser.positionalArguments();
    return files.isEmpty() ? QString() : files.constFirst();
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]) {
    noDisplayLine = StartupText(QT_TRANSLATE_NOOP("Startup",
                                                  "%1: ディスプレイを開けませんでした (%2)。ディスプレイなしで描くには "
                                                  "tessaro-render を使います (tessaro-render --help を参照)"))
                        .arg(QString::fromLatin1(ProgramName), QString::fromStdString(PrintableText(DisplayTried())))
                        .toStdString();
    // A real display takes two threads besides this one: the toolkit reads
    // the display's events on one, and its bridge to screen readers talks
    // D-Bus on another, started with the first accessible event. Where the
    // second cannot start, the toolkit waits for it for ever; so the bridge
    // is started here, before the tracer's threads take what the system
    // allows, and where the two cannot both run the program says so and ends.
    const bool threadsForDisplay = ThreadsCanStart(2);
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    if (!WithoutDisplay(QGuiApplication::platformName())) {
        if (!threadsForDisplay) {
            SayOnStandardError(
                StartupText(QT_TRANSLATE_NOOP("Startup",
                                              "システムがこれ以上スレッドを始めさせないため (ulimit -u)、ウィンドウを"
                                              "開けません。ウィンドウにはスレッドがあと 2 つ要ります。ディスプレイなし"
                                              "で描くには tessaro-render を使います (tessaro-render --help を参照)"))
                    .toStdString());
            std::fflush(stderr);
            std::_Exit(1);
        }
        QAccessible::isActive();
    }
    toolkitOutput = previous;
    qInstallMessageHandler(EscapeMessage);

    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& m : messages) {
        // An empty text was no text: the message format tells the two apart.
        const auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        const QMessageLogContext context(text(m.file), m.line, text(m.function), text(m.category));
        qt_message_output(m.type, context, m.text);
    }
    return application;
}

void SayOnStandardError(std::string_view line) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, PrintableText(line).c_str());
}

std::unique_ptr<RowAheadTracer> StartTracer() {
    auto tracer = std::make_unique<RowAheadTracer>(0);
    if (const std::optional<std::string> line = ShortOfThreadsLine(*tracer)) SayOnStandardError(*line);
    return tracer;
}

}  // namespace tessaro
