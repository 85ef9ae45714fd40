// For short_of_threads.sh: the desktop program with its display opened and
// its tracer started as the program starts them, drawing one small picture
// into a library in FOLDER. Exits 0 when the picture is finished, is the one
// the tracer gives on any number of threads and is in the library.
// Not a Qt Test program: that starts a thread of its own and waits for it.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "gui/desktop_program.h"
#include "gui/language.h"
#include "gui/startup.h"
#include "library/library.h"
#include "render/picture.h"

using namespace tessaro;

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    UseLanguage(ChooseLanguage(argc, argv));
    const std::unique_ptr<QApplication> application = OpenDisplay(argc, argv);
    SetUpApplicationFonts();
    const std::unique_ptr<RowAheadTracer> tracer = StartTracer();
    ProgramOptions options;
    options.userDesktop = folder;
    options.tracer = tracer.get();
    const std::string libraryPath = folder + "/library.sqlite3";
    auto program = std::make_unique<DesktopProgram>(options, nullptr, DiskPictureFiles::Options{.makeMissingFolder = true},
                                                    libraryPath);
    program->Start();
    for (auto [list, text] : {std::pair{List::Quality, " 32:ラフレイアウト"}, std::pair{List::Size, " 90:画面 1/6"}})
        program->Dialog().List(list).setCurrentIndex(program->Dialog().List(list).findText(QString::fromUtf8(text)));
    program->Dialog().Command(Command::Start).click();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&program] {
        if (program->Core().State().job.phase == JobPhase::Finished && !program->Core().Job().Running())
            QCoreApplication::quit();
    });
    poll.start(50);
    QTimer::singleShot(120000, [] { QCoreApplication::exit(3); });
    if (const int status = QApplication::exec(); status != 0) {
        std::fprintf(stderr, "no picture finished\n");
        return status;
    }
    const Image shown = program->Render().Capture();
    const ProgramState& state = program->Core().State();
    if (!(shown == RenderPicture(state.scene, state.view, state.dialog.settings.switches,
                                 LayoutFor(shown.Width(), shown.Height(), 32), 1))) {
        std::fprintf(stderr, "the picture differs from the one the tracer gives\n");
        return 1;
    }
    program.reset();  // the recorder writes what it holds
    if (Library(libraryPath, Library::Access::Read).Count({}) != 1) {
        std::fprintf(stderr, "the picture is not in the library\n");
        return 1;
    }
    return 0;
}
