// For short_of_threads.sh: the desktop program with its tracer started as
// the program starts it, drawing one small picture. Exits 0 when the picture
// is finished and is the one the tracer gives on any number of threads.
// Not a Qt Test program: that starts a thread of its own and waits for it.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "gui/desktop_program.h"
#include "gui/startup.h"
#include "render/picture.h"

using namespace tessaro;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    SetUpApplicationFonts();
    const std::unique_ptr<RowAheadTracer> tracer = StartTracer();
    ProgramOptions options;
    options.userDesktop = argv[1];
    options.tracer = tracer.get();
    DesktopProgram program(options);
    program.Start();
    for (auto [list, text] : {std::pair{List::Quality, " 32:ラフレイアウト"}, std::pair{List::Size, " 90:画面 1/6"}})
        program.Dialog().List(list).setCurrentIndex(program.Dialog().List(list).findText(QString::fromUtf8(text)));
    program.Dialog().Command(Command::Start).click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&program] {
        if (program.Core().State().job.phase == JobPhase::Finished && !program.Core().Job().Running())
            QCoreApplication::quit();
    });
    poll.start(50);
    QTimer::singleShot(120000, [] { QCoreApplication::exit(3); });
    if (const int status = QApplication::exec(); status != 0) {
        std::fprintf(stderr, "no picture finished\n");
        return status;
    }
    const Image shown = program.Render().Capture();
    const ProgramState& state = program.Core().State();
    if (!(shown == RenderPicture(state.scene, state.view, state.dialog.settings.switches,
                                 LayoutFor(shown.Width(), shown.Height(), 32), 1))) {
        std::fprintf(stderr, "the picture differs from the one the tracer gives\n");
        return 1;
    }
    return 0;
}
