// Saves through the windows: the smooth save shows its progress in the
// caption while the windows keep answering, ESC stops it with nothing
// saved, and the file it saves is the one the renderer makes again from it;
// (the same pixels and settings); a missing desktop folder is made when the folder it belongs in exists, and
// every failed save says where and why; a finished picture dragged out
// carries its image and the file it was saved to.
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>

#include "gui_fixture.h"
#include "render/picture_file.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Chooses the popup menu's item `name` with the right button, as the user would.
void ChooseMenuItem(DesktopProgram& program, const QString& name) {
    bool found = false;
    QVERIFY(WithPopupMenu(program, QPoint(10, 10), [&found, name](QMenu& menu) {
        if (QAction* action = MenuItemAction(menu, name)) {
            found = true;
            action->trigger();
        }
    }));
    QVERIFY2(found, qPrintable(name));
}

}  // namespace

class DesktopSavesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void smoothSaveShowsProgressStopsOnEscapeAndSavesTheRenderersFile() {
        QTemporaryDir desktop;
        // The ESC posted at the save's first progress caption is read at its
        // next yield.
        auto program = MakeProgram(desktop, nullptr, EveryYield);
        DrawSmallCoarsePicture(*program);
        const QString finished = Caption(*program);
        const ProgramState& state = program->Core().State();

        QStringList progress;
        bool escapeSent = false, cancelling = true, startEnabled = false;
        connect(&program->Dialog(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            if (!title.contains(QStringLiteral("Count="))) return;
            progress << title;
            startEnabled |= state.dialog.commandEnabled[Command::Start];
            if (!cancelling || escapeSent) return;
            escapeSent = true;
            // ESC arrives through the event queue, at one of the save's yields.
            QCoreApplication::postEvent(&program->Render(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                                           Qt::NoModifier, QStringLiteral("\x1b")));
        });

        ChooseMenuItem(*program, QStringLiteral("m05"));
        QTRY_VERIFY_WITH_TIMEOUT(escapeSent && !state.job.saving, LongWaitMs);
        QCOMPARE(Caption(*program), finished + QStringLiteral(" キャンセルしました。"));
        QCOMPARE(FolderEntries(desktop.path()), QStringList());
        QVERIFY(program->Render().isVisible());

        progress.clear();
        cancelling = false;
        ChooseMenuItem(*program, QStringLiteral("m05"));
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).endsWith(QStringLiteral(" 保存しました。")), LongWaitMs);
        QVERIFY(!state.job.saving);
        // One caption per block row, each further on than the one before.
        QVERIFY2(progress.size() >= 2, qPrintable(progress.join(QLatin1Char('|'))));
        QVERIFY(progress.first().startsWith(QStringLiteral("0% Count=1 あと ")));
        QCOMPARE(progress.removeDuplicates(), 0);
        QVERIFY(!startEnabled);
        QVERIFY(program->Dialog().Command(Command::Start).isEnabled());

        const QStringList saved = FolderEntries(desktop.path());
        QCOMPARE(saved.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^TessaroNo\\d*-\\d{6}\\.png$")).match(saved[0]).hasMatch(),
                 qPrintable(saved[0]));
        const QString file = desktop.filePath(saved[0]);
        const QString again = desktop.filePath(QStringLiteral("again.png"));
        QProcess renderer;
        renderer.start(QStringLiteral(TESSARO_RENDER), {QStringLiteral("-q"), QStringLiteral("--from"), file,
                                                         QStringLiteral("-o"), again});
        QVERIFY(renderer.waitForFinished(LongWaitMs));
        QVERIFY2(renderer.exitCode() == 0, renderer.readAllStandardError().constData());
        // The same pixels and settings; only the program that wrote it differs.
        QCOMPARE(QImage(file), QImage(again));
        const auto settings = [](const QString& path) {
            const QByteArray bytes = Contents(path);
            std::vector<PictureText> texts = ReadPngTexts(std::string_view(bytes.constData(), bytes.size()));
            std::erase_if(texts, [](const PictureText& text) { return text.keyword == "Software"; });
            return texts;
        };
        const std::vector<PictureText> texts = settings(file);
        QVERIFY(texts.size() > 10);
        const std::vector<PictureText> remade = settings(again);
        QVERIFY(std::equal(texts.begin(), texts.end(), remade.begin(), remade.end(), [](const auto& a, const auto& b) {
            return a.keyword == b.keyword && a.text == b.text;
        }));
    }

    // The desktop folder is made when the folder it belongs in exists; any
    // other failure leaves the caption as it was designed and logs the path
    // and the system's reason.
    void desktopFolderIsMadeWhenItsParentExists() {
        struct Case {
            const char* name;
            QString folder;  // under the temporary folder
            bool saved;
        };
        const Case cases[] = {
            {"missing desktop", QStringLiteral("Desktop"), true},
            {"missing home", QStringLiteral("home/Desktop"), false},
        };
        for (const Case& c : cases) {
            QTemporaryDir home;
            const QString folder = home.filePath(c.folder);
            std::vector<std::string> log;
            ProgramOptions options;
            options.userDesktop = folder.toStdString();
            options.failureLog = [&log](std::string_view line) { log.emplace_back(line); };
            DesktopProgram program(options);
            program.Start();
            DrawSmallCoarsePicture(program);
            program.Dialog().Command(Command::Save).click();
            if (c.saved) {
                QCOMPARE(Caption(program), QStringLiteral("保存しました。"));
                QCOMPARE(FolderEntries(folder).size(), 1);
                QCOMPARE(log.size(), 0u);
            } else {
                QCOMPARE(Caption(program), QStringLiteral("保存できませんでした。"));
                QVERIFY(!QDir(folder).exists());
                QCOMPARE(log.size(), 1u);
                const QString line = QString::fromStdString(log[0]);
                QVERIFY2(line.startsWith(QStringLiteral("save: ")) && line.contains(folder) &&
                             line.contains(QStringLiteral("No such file or directory")),
                         qPrintable(line));
            }
        }
    }

    // A finished picture dragged out of the render window carries the
    // picture and, once it is saved, the file last saved (text/uri-list);
    // only a move past the start distance drags, a click stays a click.
    void finishedPictureIsDraggedWithItsSavedFile() {
        QTemporaryDir desktop;
        // The ESC posted at the last picture's first progress caption is
        // read at its next yield.
        auto program = MakeProgram(desktop, nullptr, EveryYield);
        RenderWindowWidget& window = program->Render();
        const ProgramState& state = program->Core().State();
        DrawSmallCoarsePicture(*program);
        const Image picture = state.dialog.preview;
        const auto urls = [&window] {
            const std::unique_ptr<QMimeData> data = window.PictureDragData();
            return data ? data->urls() : QList<QUrl>{QUrl(QStringLiteral("no drag"))};
        };

        std::unique_ptr<QMimeData> data = window.PictureDragData();
        QVERIFY(data && data->hasImage());
        QCOMPARE(FromQImage(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32)), picture);
        QCOMPARE(urls(), QList<QUrl>{});

        // The desktop save, then the smooth save: the last file saved goes.
        program->Dialog().Command(Command::Save).click();
        QCOMPARE(FolderEntries(desktop.path()).size(), 1);
        const QString bmp = desktop.filePath(FolderEntries(desktop.path())[0]);
        QCOMPARE(urls(), QList<QUrl>{QUrl::fromLocalFile(bmp)});
        // Activated after the save, the window draws its picture again: the
        // same picture, still in that file.
        window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).startsWith(FinishedFirstCaption) && !program->Core().Job().Running(),
                                 LongWaitMs);
        QCOMPARE(state.dialog.preview, picture);
        QCOMPARE(urls(), QList<QUrl>{QUrl::fromLocalFile(bmp)});
        ChooseMenuItem(*program, QStringLiteral("m05"));
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).endsWith(QStringLiteral(" 保存しました。")), LongWaitMs);
        QStringList saved = FolderEntries(desktop.path());
        saved.removeOne(QFileInfo(bmp).fileName());
        QCOMPARE(saved.size(), 1);
        const QString png = desktop.filePath(saved[0]);
        QVERIFY(png.endsWith(QStringLiteral(".png")));
        QCOMPARE(urls(), QList<QUrl>{QUrl::fromLocalFile(png)});
        const QString caption = Caption(*program);

        // Pressed and moved with the left button, as the user drags.
        const auto send = [&window](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, window.mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&window, &event);
        };
        const QPoint from(20, 20);
        const QPoint shortOfDrag = from + QPoint(QApplication::startDragDistance() - 1, 0);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, shortOfDrag, Qt::LeftButton);
        QVERIFY(window.findChild<QDrag*>() == nullptr);
        send(QEvent::MouseButtonRelease, shortOfDrag, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, shortOfDrag + QPoint(0, 1), Qt::LeftButton);
        // The drag has ended (offscreen, nothing takes it); Qt deletes it later.
        const QDrag* drag = window.findChild<QDrag*>();
        QVERIFY(drag != nullptr && drag->mimeData() != nullptr);
        QVERIFY(drag->mimeData()->hasImage());
        QCOMPARE(drag->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(png)});
        send(QEvent::MouseButtonRelease, from, Qt::NoButton);
        QTRY_VERIFY(window.findChild<QDrag*>() == nullptr);
        // Neither the click nor the drag did anything else.
        QCOMPARE(Caption(*program), caption);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);

        // A file deleted since is not offered; the picture still is.
        QVERIFY(QFile::remove(png));
        QCOMPARE(urls(), QList<QUrl>{});

        // A new picture cancelled part-way: nothing to drag.
        connect(&program->Dialog(), &QWidget::windowTitleChanged, &window, [&window](const QString& title) {
            if (title.contains(QLatin1Char('%')))
                QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                                                   QStringLiteral("\x1b")));
        });
        // Started from the parameter window, as a click on it makes it the
        // active one: showing the render window then activates it.
        program->Dialog().activateWindow();
        QTRY_VERIFY(program->Dialog().isActiveWindow());
        program->Dialog().Command(Command::Start).click();
        QTRY_VERIFY_WITH_TIMEOUT(state.job.phase == JobPhase::Cancelled && !program->Core().Job().Running(),
                                 LongWaitMs);
        QVERIFY(window.PictureDragData() == nullptr);
    }
};

QTEST_MAIN(DesktopSavesTest)
#include "desktop_saves_test.moc"
