// Tessaro: the parameter window, the render window it starts pictures in,
// and the run report.
#include <QIcon>
#include <QStandardPaths>
#include <cstdlib>

#include "gui/desktop_program.h"
#include "gui/startup.h"
#include "render/pixel_tracer.h"

#if !defined(TESSARO_VERSION) || !defined(TESSARO_APP_ID)
#error "TESSARO_VERSION and TESSARO_APP_ID come from the build"
#endif

int main(int argc, char* argv[]) {
    // --help and --version work without a display.
    if (const auto status = tessaro::AnswerInformationOptions(argc, argv, TESSARO_VERSION)) return *status;
    const std::unique_ptr<QApplication> app = tessaro::OpenDisplay(argc, argv);
    if (const auto status = tessaro::RejectUnknownOptions(QApplication::arguments())) return *status;

    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setApplicationVersion(QStringLiteral(TESSARO_VERSION));
    // The desktop entry's name without ".desktop".
    QGuiApplication::setDesktopFileName(QStringLiteral(TESSARO_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessaro.png")));
    tessaro::SetUpApplicationFonts();

    // Block rows are traced ahead on every core; a change made during a
    // picture still shows from the next pixel on.
    tessaro::RowAheadTracer tracer(0);
    tessaro::ProgramOptions options;
    options.tracer = &tracer;
    if (const char* winDir = std::getenv("WinDir")) options.windowsFolder = winDir;
    options.userDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();

    tessaro::DesktopProgram program(options, nullptr, tessaro::DefaultLibraryPath());
    program.Start();
    return QApplication::exec();
}
