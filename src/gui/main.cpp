// Tessaro: the parameter window, the render window it starts pictures in,
// the run report, the picture library and the probe window.
#include <QIcon>
#include <QStandardPaths>
#include <cstdlib>

#include "gui/desktop_program.h"
#include "gui/language.h"
#include "gui/settings_file.h"
#include "gui/signal_watch.h"
#include "gui/startup.h"
#include "render/pixel_tracer.h"

#if !defined(TESSARO_VERSION) || !defined(TESSARO_APP_ID)
#error "TESSARO_VERSION and TESSARO_APP_ID come from the build"
#endif

int main(int argc, char* argv[]) {
    // Chosen first: --help and the messages of a failed start speak it too.
    const tessaro::Language language = tessaro::ChooseLanguage(argc, argv);
    tessaro::UseLanguage(language);
    // --help and --version work without a display.
    if (const auto status = tessaro::AnswerInformationOptions(argc, argv, TESSARO_VERSION)) return *status;
    // A wrong option is told as such, with or without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto status = tessaro::RejectUnknownOptions(arguments)) return *status;
    const std::unique_ptr<QApplication> app = tessaro::OpenDisplay(argc, argv);
    tessaro::UseLanguage(language);

    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARO_VERSION));
    // The desktop entry's name without ".desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSARO_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessaro.png")));
    tessaro::SetUpApplicationFonts();

    // Block rows are traced ahead on every processor the process may use; a
    // change made during a picture still shows from the next pixel on.
    const std::unique_ptr<tessaro::RowAheadTracer> tracer = tessaro::StartTracer();
    tessaro::ProgramOptions options;
    options.tracer = tracer.get();
    options.language = language;
    if (const char* winDir = std::getenv("WinDir")) options.windowsFolder = winDir;
    options.userDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    // The caption says only that a save failed; the path and the reason go here.
    options.failureLog = tessaro::SayOnStandardError;

    // The settings of an older version are moved to where they belong first.
    const tessaro::SettingsFile settings = tessaro::PlaceSettingsFile();
    if (!settings.problem.isEmpty()) tessaro::SayOnStandardError(settings.problem.toStdString());
    tessaro::DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, tessaro::DefaultLibraryPath(),
                                    settings.path);
    // SIGINT, SIGTERM and SIGHUP close the program as its window does; the
    // shell then sees 128 + the signal, as if the signal had ended it.
    const tessaro::SignalWatch watch([&program](int) { program.Quit(); });
    if (!watch.Problem().empty()) tessaro::SayOnStandardError(watch.Problem());
    program.Start();
    // `tessaro FILE`, as a file manager starts it: the file's recipe is
    // restored as a drop restores it.
    if (const QString file = tessaro::FileArgument(arguments); !file.isEmpty()) program.OpenFile(file);
    const int status = QApplication::exec();
    return watch.Received() != 0 ? 128 + watch.Received() : status;
}
