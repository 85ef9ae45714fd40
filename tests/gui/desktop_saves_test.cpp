// Saves through the windows: the smooth save shows its progress in the
// caption while the windows keep answering, ESC stops it with nothing
// saved, and the file it saves is the one the renderer makes again from it;
// (the same pixels and settings); a missing desktop folder is made when the folder it belongs in exists, and
// every failed save says where and why.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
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
};

QTEST_MAIN(DesktopSavesTest)
#include "desktop_saves_test.moc"
