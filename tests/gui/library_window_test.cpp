// The picture library's window on a library in a fresh folder: a drawn
// picture shows up, is starred, restored after the lists changed and drawn
// again the same; re-made into a folder; and the grid reads its entries a
// page at a time.
#include <algorithm>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QSettings>

#include "gui_fixture.h"
#include "program/library.h"
#include "render/picture_file.h"
#include "scene/scene_dump.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

constexpr int PictureTimeout = 60000;

void DrawPicture(DesktopProgram& program) {
    program.Dialog().Command(Command::Start).click();
    QTRY_VERIFY_WITH_TIMEOUT(Caption(program).startsWith(QStringLiteral("描画終了！")), PictureTimeout);
    QTRY_VERIFY(!program.Core().Job().Running());
}

void Choose(DesktopProgram& program, int list, int index) { program.Dialog().List(list).setCurrentIndex(index); }

}  // namespace

class LibraryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // The recording switch is kept here, not in the user's settings.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        SetUpApplicationFonts();
    }

    void restoredPictureIsDrawnAgainTheSame() {
        QTemporaryDir desktop, data;
        ProgramOptions options;
        options.userDesktop = desktop.path().toStdString();
        const std::string path = data.filePath(QStringLiteral("library.sqlite3")).toStdString();
        DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, path);
        program.Start();
        ChooseQualityAndSize(program, " 32:ラフレイアウト", " 90:画面 1/6");
        program.Dialog().DataNumber().setEditText(QStringLiteral("4711"));
        DrawPicture(program);
        const Image first = program.Core().State().dialog.preview;
        program.Recorder()->Flush();

        // The popup menu's library item opens the window.
        const std::vector<MenuItem> menu = program.Core().RenderWindowCommands().PopupMenu();
        const auto item = std::find_if(menu.begin(), menu.end(),
                                       [](const MenuItem& i) { return i.command == MenuCommand::ShowLibrary; });
        QVERIFY(item != menu.end());
        QCOMPARE(QString::fromStdString(item->caption), QStringLiteral("ライブラリ"));
        program.Core().RenderWindowCommands().MenuChosen(item->command);
        LibraryWindow& library = *program.Library();
        QVERIFY(library.isVisible());
        QTRY_COMPARE(library.Model().rowCount(), 1);
        QVERIFY(library.Model().data(library.Model().index(0), Qt::DisplayRole).toString().startsWith("4711\n"));
        QVERIFY(!library.Model().data(library.Model().index(0), Qt::DecorationRole).isNull());

        library.Select(0);
        library.ToggleFavourite();
        QVERIFY(library.Model().Entry(0)->favourite);
        library.FavouritesOnly().setChecked(true);
        QCOMPARE(library.Model().rowCount(), 1);
        library.Search().setText(QStringLiteral("99"));
        QCOMPARE(library.Model().rowCount(), 0);
        library.Search().clear();
        QCOMPARE(library.Model().rowCount(), 1);

        // Other lists, another number: the restore brings the picture's back.
        Choose(program, List::ObjectCount, 0);
        Choose(program, List::Mirror, 0);
        Choose(program, List::Quality, 0);
        program.Dialog().DataNumber().setEditText(QStringLiteral("1"));
        library.Select(0);
        library.RestoreSelected();
        QCOMPARE(program.Dialog().DataNumber().currentText(), QStringLiteral("4711"));
        QCOMPARE(program.Dialog().List(List::Quality).currentText(), QStringLiteral(" 32:ラフレイアウト"));
        DrawPicture(program);
        QCOMPARE(program.Core().State().dialog.preview, first);

        // Re-made into a folder, at the picture's size: the same pixels.
        QTemporaryDir folder;
        QString written;
        library.Select(0);
        const LibraryEntry entry = *library.Model().Entry(0);
        library.RemakeSelected(entry.window, 1, folder.path(), [&](const QString& file) { written = file; });
        QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), PictureTimeout);
        QImage remade(written);
        QCOMPARE(FromQImage(remade.convertToFormat(QImage::Format_RGB32)), first);

        // Recording switched off, and kept so.
        library.Recording().setChecked(false);
        QVERIFY(!program.Recorder()->Enabled());
        QCOMPARE(QSettings().value(QStringLiteral("library/recording")).toBool(), false);
        library.Recording().setChecked(true);
    }

    void droppedFileRestoresItsSettings() {
        QTemporaryDir desktop, folder;
        auto program = MakeProgram(desktop);
        // The settings of a picture as tessaro-render writes them into its PNG.
        Settings made;
        made.dataNumber = "815";
        made.lists[List::Mirror].Select(2);
        made.lists[List::EyeX].Select(1);
        made.switches.spheres = false;
        std::vector<PictureText> texts{{"Software", "tessaro-render 1.0.0"}};
        for (PictureText& t : SettingsTexts(made, {64, 36}, 1, 0xABCDu)) texts.push_back(std::move(t));
        auto drop = [&](const QString& name, const QByteArray& bytes) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            program->DropFile(file.fileName());
        };
        const std::vector<std::uint8_t> png = EncodePng(Image(4, 4), texts);
        drop(QStringLiteral("a.png"), QByteArray(reinterpret_cast<const char*>(png.data()), png.size()));
        const DialogState& dialog = program->Core().State().dialog;
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro Ver1.0"));
        QCOMPARE(dialog.settings.dataNumber, std::string("815"));
        QCOMPARE(SelectedTexts(dialog.settings), SelectedTexts(made));
        QVERIFY(!dialog.settings.switches.spheres);
        QCOMPARE(dialog.restoredSeed, std::optional<std::uint64_t>(0xABCDu));
        QCOMPARE(program->Dialog().DataNumber().currentText(), QStringLiteral("815"));

        // A scene dump of other settings restores those.
        Settings dumped;
        dumped.dataNumber = "99";
        dumped.lists[List::Zoom].Select(3);
        const Scene scene;
        const ViewBasis view;
        const std::string json = SceneDumpJson({dumped.dataNumber, SelectedTexts(dumped), dumped.switches, 64, 36,
                                                ReadRenderSettings(dumped), scene, view, std::nullopt});
        drop(QStringLiteral("a.json"), QByteArray::fromStdString(json));
        QCOMPARE(SelectedTexts(dialog.settings), SelectedTexts(dumped));
        QCOMPARE(dialog.settings.dataNumber, std::string("99"));
        QVERIFY(dialog.settings.switches.spheres);
        QCOMPARE(dialog.restoredSeed, std::optional<std::uint64_t>());

        // Not one of ours: the caption says so, the settings stay.
        drop(QStringLiteral("notes.txt"), QByteArray("shopping list\n"));
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro の画像ではありません。"));
        QCOMPARE(dialog.settings.dataNumber, std::string("99"));
        const std::vector<std::uint8_t> foreign = EncodePng(Image(4, 4), {{"Software", "GIMP"}});
        drop(QStringLiteral("b.png"), QByteArray(reinterpret_cast<const char*>(foreign.data()), foreign.size()));
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro の画像ではありません。"));
    }

    void gridReadsAPageAtATime() {
        QTemporaryDir data;
        Library library(data.filePath(QStringLiteral("library.sqlite3")).toStdString());
        const int entries = LibraryModel::PageSize * 2 + 5;
        for (int i = 0; i < entries; ++i) {
            LibraryEntry entry;
            entry.dataNumber = std::to_string(i);
            library.Record(entry);
        }
        LibraryModel model;
        model.SetLibrary(&library);
        QCOMPARE(model.rowCount(), LibraryModel::PageSize);
        QCOMPARE(model.Entry(0)->dataNumber, std::to_string(entries - 1));
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        model.fetchMore({});
        QCOMPARE(model.rowCount(), entries);
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.Entry(entries - 1)->dataNumber, "0");
    }

private:
    QTemporaryDir config_;
};

QTEST_MAIN(LibraryWindowTest)
#include "library_window_test.moc"
