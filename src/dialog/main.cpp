// Tessaro: the parameter window, the render window it starts pictures in,
// and the run report.
#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <cstdlib>

#include "dialog/desktop_program.h"
#include "render/pixel_tracer.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaro"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tessaro.png")));
    tessaro::SetUpApplicationFonts();

    // Block rows are traced ahead on every core; a change made during a
    // picture still shows from the next pixel on.
    tessaro::RowAheadTracer tracer(0);
    tessaro::ProgramOptions options;
    options.tracer = &tracer;
    if (const char* winDir = std::getenv("WinDir")) options.windowsFolder = winDir;
    options.userDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();

    tessaro::DesktopProgram program(options);
    program.Start();
    return QApplication::exec();
}
