#include "gui/startup.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "scene/conversions.h"

namespace tessaro {

namespace {

constexpr const char* ProgramName = "tessaro";

// The program's own options. Single-dash words read as long options, the
// way the toolkit's own (-platform, -style) are written.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this text and exits.")};
    // -V as tessaro-render has it, and the toolkit's usual -v.
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("V"), QStringLiteral("version")},
                               QStringLiteral("Shows the version and exits.")};

    Options() {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(QStringLiteral(
            "Tessaro draws pictures of a random scene with a small ray tracer, in a window.\n"
            "To draw pictures without a display, use tessaro-render (see tessaro-render --help).\n"
            "The toolkit's own options (-platform, -style, ...) are accepted as well."));
        parser.addOption(help);
        parser.addOption(version);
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
    return "DISPLAY is not set";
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

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char* argv[], const char* version) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    Options options;
    // Unknown options are left for RejectUnknownOptions: some of them belong
    // to the toolkit, which only takes them once it starts.
    options.parser.parse(arguments);
    if (options.parser.isSet(options.help)) {
        QString text = options.parser.helpText();
        // Without a running application the parser cannot know the name.
        text.replace(QStringLiteral("<executable_name>"), QString::fromLatin1(ProgramName));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.parser.isSet(options.version)) {
        std::printf("%s %s\n", ProgramName, version);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> RejectUnknownOptions(const QStringList& arguments) {
    Options options;
    QString error;
    if (!options.parser.parse(arguments)) {
        const QStringList unknown = options.parser.unknownOptionNames();
        error = unknown.isEmpty() ? options.parser.errorText()
                                  : QStringLiteral("%1: unknown option").arg(AsWritten(arguments, unknown.constFirst()));
    } else if (!options.parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("%1: unexpected argument").arg(options.parser.positionalArguments().constFirst());
    }
    if (error.isEmpty()) return std::nullopt;
    SayOnStandardError((error + QStringLiteral("; see --help")).toStdString());
    return 2;
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]) {
    noDisplayLine = std::string(ProgramName) + ": no display could be opened (" + PrintableText(DisplayTried()) +
                    "); to draw pictures without a display, use tessaro-render (see tessaro-render --help)";
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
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
