// A full-screen picture on a screen whose size in the toolkit's units is
// fractional (run with QT_SCALE_FACTOR=1.5: the offscreen screen's 800 x 600
// pixels are 533.3 x 400 units): the window's client width comes out as a
// fraction of a pixel, yet the picture is recorded, and its recipe makes it
// again pixel for pixel.
#include <QScreen>

#include "gui_fixture.h"
#include "library/library.h"
#include "program/recipe_picture.h"

using namespace tessaro;
using namespace tessaro::test;

class ScaledScreenTest : public QObject {
    Q_OBJECT

private slots:
    void fullScreenPictureIsRecordedAndMadeAgain() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->devicePixelRatio(), 1.5);

        QTemporaryDir desktop, data, config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        ProgramOptions options;
        options.userDesktop = desktop.path().toStdString();
        const std::string path = data.filePath(QStringLiteral("library.sqlite3")).toStdString();
        DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, path);
        program.Start();
        program.Dialog().DataNumber().setEditText(QStringLiteral("4711"));
        DrawPicture(program, " 32:ラフレイアウト", "100:フルスクリーン");
        const RenderWindow& window = program.Render();
        QVERIFY2(window.ClientWidth() != std::floor(window.ClientWidth()),
                 qPrintable(QStringLiteral("client width %1 is whole").arg(window.ClientWidth())));
        program.Recorder()->Flush();

        const Library library(path, Library::Access::Read);
        const std::vector<LibraryEntry> entries = library.Page({}, 0, 10);
        QCOMPARE(entries.size(), std::size_t{1});
        const Image& picture = program.Core().State().dialog.preview;
        QCOMPARE(entries[0].recipe.window, PictureSizeOf(window));
        QCOMPARE((PixelSize{picture.Width(), picture.Height()}), entries[0].recipe.window);
        const std::optional<RecipePicture> again = DrawRecipe(entries[0].recipe, 0, {});
        QVERIFY(again);
        QCOMPARE(again->image, picture);
    }
};

QTEST_MAIN(ScaledScreenTest)
#include "scaled_screen_test.moc"
