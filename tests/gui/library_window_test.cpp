// The picture library's window on a library in a fresh folder: a drawn
// picture shows up, is starred, restored after the lists changed and drawn
// again the same; re-made into a folder; the grid reads its entries a page
// at a time and keeps few thumbnails, however far it scrolls; its items'
// names; a delete undone; and what the status line says.
#include <algorithm>
#include <ctime>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <sqlite3.h>
#include <sys/stat.h>

#include "gui/language.h"
#include "gui_fixture.h"
#include "library/library.h"
#include "program/picture_setup.h"
#include "program/recipe_file.h"
#include "program/recipe_texts.h"
#include "render/picture_file.h"
#include "render/thumbnail.h"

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

// An entry of data number `number`, made at 2026-12-13 05:48 local time
// (the grid shows that date), with the thumbnail of a full-HD picture.
LibraryEntry Entry(const std::string& number) {
    static const std::vector<std::uint8_t> thumbnail = ThumbnailPng(Image(1920, 1080, 0x336699));
    LibraryEntry entry;
    std::tm made{};
    made.tm_year = 2026 - 1900, made.tm_mon = 11, made.tm_mday = 13, made.tm_hour = 5, made.tm_min = 48;
    made.tm_isdst = -1;
    entry.madeAt = static_cast<std::int64_t>(std::mktime(&made)) * 1000;
    entry.recipe.dataNumber = number;
    entry.recipe.window = {320, 180};
    entry.thumbnail = thumbnail;
    return entry;
}

// A library in a fresh folder; the window onto it, open and filled.
struct OpenLibrary {
    explicit OpenLibrary(const std::vector<LibraryEntry>& entries) {
        Library library(path, Library::Access::Write);
        for (const LibraryEntry& entry : entries) ids.push_back(library.Record(entry));
    }
    void Open() {
        window.Open();
        QTRY_VERIFY(window.Model().rowCount() > 0);
    }
    QTemporaryDir folder;
    std::string path = folder.filePath(QStringLiteral("library.sqlite3")).toStdString();
    std::vector<std::int64_t> ids;
    LibraryWindow window{path, {}};
};

// Runs SQL on the library as another program would.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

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
        const QString settings = config_.filePath(QStringLiteral("tessaro/tessaro.conf"));
        DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, path, settings);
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
        library.RemakeSelected(entry.recipe.window, 1, folder.path(), [&](const QString& file) { written = file; });
        QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), PictureTimeout);
        QImage remade(written);
        QCOMPARE(FromQImage(remade.convertToFormat(QImage::Format_RGB32)), first);

        // Recording switched off, and kept so.
        library.Recording().setChecked(false);
        QVERIFY(!program.Recorder()->Enabled());
        QCOMPARE(QSettings(settings, QSettings::NativeFormat).value(QStringLiteral("library/recording")).toBool(),
                 false);
        library.Recording().setChecked(true);
    }

    // What a file dropped on the parameter window, or opened with the
    // program, restores: a PNG's or a dump's recipe; anything else, and
    // anything that is no regular file, leaves the caption saying so at once.
    void openedFilesRestoreTheirRecipe() {
        QTemporaryDir desktop, folder;
        auto program = MakeProgram(desktop);
        const DialogState& dialog = program->Core().State().dialog;
        auto open = [&](const QString& path) {
            bool done = false;
            program->OpenFile(path, [&done] { done = true; });
            QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        };
        auto drop = [&](const QString& name, const std::string& bytes) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            file.close();
            open(file.fileName());
        };
        auto png = [](const std::vector<PictureText>& texts) {
            const std::vector<std::uint8_t> bytes = EncodePng(Image(4, 4), texts);
            return std::string(bytes.begin(), bytes.end());
        };

        // A picture's recipe as tessaro-render writes it into its PNG.
        Recipe made;
        made.dataNumber = "815";
        made.choices[List::Mirror] = 2;
        made.choices[List::EyeX] = 1;
        made.switches.spheres = false;
        made.seed = 0xABCDu;
        std::vector<PictureText> texts{{"Software", "tessaro-render 1.0.0"}};
        for (PictureText& t : RecipeTexts(made)) texts.push_back(std::move(t));
        drop(QStringLiteral("a.png"), png(texts));
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro Ver1.0"));
        QCOMPARE(RecipeOf(dialog.settings).choices, made.choices);
        QCOMPARE(dialog.settings.dataNumber, std::string("815"));
        QVERIFY(!dialog.settings.switches.spheres);
        QCOMPARE(dialog.restoredSeed, std::optional<std::uint64_t>(0xABCDu));
        QCOMPARE(program->Dialog().DataNumber().currentText(), QStringLiteral("815"));

        // A scene dump of another recipe restores that one.
        Recipe dumped;
        dumped.dataNumber = "99";
        dumped.choices[List::Zoom] = 3;
        drop(QStringLiteral("a.json"), RecipeDumpJson(dumped, RenderSettingsOf(dumped), Scene(), ViewBasis()));
        QCOMPARE(RecipeOf(dialog.settings).choices, dumped.choices);
        QCOMPARE(dialog.settings.dataNumber, std::string("99"));
        QVERIFY(dialog.settings.switches.spheres);
        QCOMPARE(dialog.restoredSeed, std::optional<std::uint64_t>());

        // Not one of ours: the caption says so, the settings stay.
        QFile fifo(folder.filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo.fileName()).constData(), 0600), 0);
        for (const QString& path : {QStringLiteral("/dev/zero"), fifo.fileName(), folder.path()}) {
            program->Core().State().dialog.caption = "Tessaro Ver1.0";
            open(path);
            QCOMPARE(Caption(*program), QStringLiteral("Tessaro の画像ではありません。"));
        }
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("notes.txt"), std::string("shopping list\n")},
                                          std::pair{QStringLiteral("b.png"), png({{"Software", "GIMP"}})}}) {
            program->Core().State().dialog.caption = "Tessaro Ver1.0";
            drop(name, bytes);
            QCOMPARE(Caption(*program), QStringLiteral("Tessaro の画像ではありません。"));
        }
        QCOMPARE(dialog.settings.dataNumber, std::string("99"));
    }

    // A picture drawn in English is recorded as its recipe, not as the
    // English texts of its lists: restored, re-made, copied as a command
    // and drawn by tessaro-render --from library:ID in either language, it
    // is the same picture.
    void pictureOfEitherLanguageIsMadeAgainInBoth() {
        QTemporaryDir desktop, data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        const std::string path = DefaultLibraryPath();
        Image drawn;
        {
            UseLanguage(Language::English);
            ProgramOptions options;
            options.userDesktop = desktop.path().toStdString();
            options.language = Language::English;
            DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, path);
            program.Start();
            ChooseQualityAndSize(program, " 16:Layout", " 90:Screen 1/6");
            program.Dialog().List(List::EyeX).setCurrentIndex(3);
            program.Dialog().DataNumber().setEditText(QStringLiteral("4711"));
            program.Dialog().Command(Command::Start).click();
            QTRY_VERIFY_WITH_TIMEOUT(Caption(program).startsWith(QStringLiteral("Done!")), PictureTimeout);
            QTRY_VERIFY(!program.Core().Job().Running());
            drawn = program.Core().State().dialog.preview;
            program.Recorder()->Flush();
        }
        for (Language language : {Language::Japanese, Language::English}) {
            UseLanguage(language);
            ProgramOptions options;
            options.userDesktop = desktop.path().toStdString();
            options.language = language;
            DesktopProgram program(options, nullptr, {.makeMissingFolder = true}, path);
            program.Start();
            program.ShowLibrary();
            LibraryWindow& library = *program.Library();
            // The English picture is the oldest entry; the runs before this
            // one recorded their own after it.
            QTRY_VERIFY(library.Model().rowCount() >= 1);
            library.Select(library.Model().rowCount() - 1);
            const LibraryEntry entry = *library.Model().Entry(library.Model().rowCount() - 1);
            QCOMPARE(entry.unreadable, std::string());

            // Restored into the lists of this language, and drawn again.
            library.RestoreSelected();
            QCOMPARE(program.Dialog().List(List::EyeX).currentIndex(), 3);
            program.Dialog().Command(Command::Start).click();
            QTRY_VERIFY_WITH_TIMEOUT(!program.Core().Job().Running() &&
                                         program.Core().State().job.phase == JobPhase::Finished,
                                     PictureTimeout);
            QCOMPARE(program.Core().State().dialog.preview, drawn);

            // Re-made into a file.
            QTemporaryDir folder;
            QString written;
            library.RemakeSelected(entry.recipe.window, 1, folder.path(), [&](const QString& file) { written = file; });
            QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), PictureTimeout);
            QCOMPARE(FromQImage(QImage(written).convertToFormat(QImage::Format_RGB32)), drawn);

            // The copied command, and --from library:ID, draw it too. The
            // picture drawn above was recorded since: the grid was read anew.
            QTRY_VERIFY(library.Model().rowCount() >= 2);
            library.Select(library.Model().rowCount() - 1);
            QCOMPARE(library.Model().Entry(library.Model().rowCount() - 1)->id, entry.id);
            library.CopyCommandLine();
            const QString command = QApplication::clipboard()->text();
            QVERIFY2(command.startsWith(QStringLiteral("tessaro-render --data=4711 --quality=16 ")), qPrintable(command));
            for (const QStringList& arguments :
                 {QProcess::splitCommand(command).mid(1),
                  QStringList{QStringLiteral("--from"), QStringLiteral("library:%1").arg(entry.id)}}) {
                const QString out = folder.filePath(QStringLiteral("out.png"));
                QProcess renderer;
                renderer.start(QStringLiteral(TESSARO_RENDER), arguments + QStringList{QStringLiteral("-q"),
                                                                                        QStringLiteral("-o"), out});
                QVERIFY(renderer.waitForFinished(PictureTimeout));
                QCOMPARE(renderer.exitCode(), 0);
                QCOMPARE(FromQImage(QImage(out).convertToFormat(QImage::Format_RGB32)), drawn);
                QFile::remove(out);
            }
        }
        UseLanguage(Language::Japanese);
        qunsetenv("XDG_DATA_HOME");
    }

    void gridReadsAPageAtATime() {
        QTemporaryDir data;
        Library library(data.filePath(QStringLiteral("library.sqlite3")).toStdString(), Library::Access::Write);
        const int entries = LibraryModel::PageSize * 2 + 5;
        for (int i = 0; i < entries; ++i) {
            LibraryEntry entry;
            entry.recipe.dataNumber = std::to_string(i);
            library.Record(entry);
        }
        LibraryModel model;
        model.SetLibrary(&library);
        QCOMPARE(model.rowCount(), LibraryModel::PageSize);
        QCOMPARE(model.Entry(0)->recipe.dataNumber, std::to_string(entries - 1));
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        model.fetchMore({});
        QCOMPARE(model.rowCount(), entries);
        QVERIFY(!model.canFetchMore({}));
        QCOMPARE(model.Entry(entries - 1)->recipe.dataNumber, "0");
    }

    // Scrolled through thousands of entries, the grid keeps the decoded
    // thumbnails of the rows shown last only, each decoded as it is shown;
    // closed, it keeps none.
    void thumbnailsStayFewWhileScrolling() {
        QTemporaryDir data;
        Library library(data.filePath(QStringLiteral("library.sqlite3")).toStdString(), Library::Access::Write);
        const int entries = 2400;
        for (int i = 0; i < entries; ++i) library.Record(Entry(std::to_string(i)));
        LibraryEntry none = Entry("no thumbnail");
        none.thumbnail.clear();
        library.Record(none);

        LibraryModel model;
        model.SetLibrary(&library);
        QVERIFY(model.data(model.index(0), Qt::DecorationRole).isNull());
        int most = 0;
        for (int row = 1;; ++row) {
            if (row == model.rowCount()) {
                if (!model.canFetchMore({})) break;
                model.fetchMore({});
            }
            // As the view asks while it paints: the row, again and again.
            for (int ask = 0; ask < 3; ++ask) QVERIFY(!model.data(model.index(row), Qt::DecorationRole).isNull());
            most = std::max(most, model.DecodedThumbnails());
        }
        QCOMPARE(model.rowCount(), entries + 1);
        QCOMPARE(most, LibraryModel::KeptThumbnails);
        QCOMPARE(model.Decodes(), std::int64_t{entries + 1});
        // Back at the top: decoded anew.
        QVERIFY(!model.data(model.index(1), Qt::DecorationRole).isNull());
        QCOMPARE(model.Decodes(), std::int64_t{entries + 2});

        model.Release();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.DecodedThumbnails(), 0);
    }

    // The grid's items: the data number with the picture's place in its
    // series, and the date, in two lines on the grid and one for a screen
    // reader; each cell holds its item whole and not much more.
    void itemsAreNamedAndFitTheirCells() {
        struct Case {
            const char* name;
            int seriesPlace;
            bool seeded, favourite;
            const char* title;
        };
        const Case cases[] = {
            {"alone", 0, false, false, "4711"},
            {"first of a series", 1, false, false, "4711 (連続 1/11)"},
            {"later in a series", 3, true, false, "4711 (連続 3/11)"},
            {"last of a series", 11, true, true, "4711 (連続 11/11)"},
            {"of a series, place not kept", 0, true, false, "4711 (連続)"},
        };
        std::vector<LibraryEntry> entries;
        for (const Case& c : cases) {
            LibraryEntry entry = Entry("4711");
            entry.seriesPlace = c.seriesPlace;
            if (c.seeded) entry.recipe.seed = 0x1234u;
            entry.favourite = c.favourite;
            entries.insert(entries.begin(), entry);  // newest first, as the grid shows them
        }
        OpenLibrary library(entries);
        library.Open();
        LibraryModel& model = library.window.Model();
        QListView& grid = library.window.Grid();
        QCOMPARE(model.rowCount(), static_cast<int>(std::size(cases)));
        for (int row = 0; row < model.rowCount(); ++row) {
            const Case& c = cases[row];
            const QModelIndex index = model.index(row);
            const QString title = QString::fromUtf8(c.title);
            QCOMPARE(model.data(index, Qt::DisplayRole).toString(),
                     (c.favourite ? QStringLiteral("★ ") : QString()) + title + QStringLiteral("\n2026-12-13 05:48"));
            QCOMPARE(model.data(index, Qt::AccessibleTextRole).toString(),
                     title + QStringLiteral(", 2026-12-13 05:48") + (c.favourite ? QStringLiteral(", お気に入り") : QString()));
            const QSize item = grid.visualRect(index).size(), cell = grid.gridSize();
            QVERIFY2(item.width() <= cell.width() && item.height() <= cell.height(), c.name);
            QVERIFY2(cell.height() - item.height() < grid.fontMetrics().lineSpacing(), c.name);
        }
    }

    // A deleted entry is kept while the status line offers it back; put
    // back, it is the same entry under the same id. Another selection, or
    // closing the window, ends the offer.
    void deleteCanBeUndone() {
        LibraryEntry saved = Entry("815");
        saved.favourite = true;
        saved.seriesPlace = 4;
        saved.recipe.seed = 0xABCu;
        saved.desktopBmp = "/home/u/Desktop/TessaroNo815-120000.BMP";
        saved.drawingSeconds = 3.5;
        OpenLibrary library({saved, Entry("1"), Entry("2")});
        library.Open();
        LibraryWindow& window = library.window;
        LibraryModel& model = window.Model();
        const Library reader(library.path, Library::Access::Read);
        saved.id = library.ids[0];

        window.Select(2);
        window.DeleteSelected();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(reader.Find(saved.id), std::nullopt);
        QCOMPARE(window.StatusText(), QStringLiteral("データ番号 815 の記録を削除しました。"));
        QVERIFY(!window.UndoButton().isHidden());
        window.UndoButton().click();
        QCOMPARE(reader.Find(saved.id), std::optional<LibraryEntry>(saved));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.Entry(2)->id, saved.id);
        QCOMPARE(window.StatusText(), QStringLiteral("データ番号 815 の記録を元に戻しました。"));
        QVERIFY(window.UndoButton().isHidden());

        const std::pair<const char*, std::function<void()>> endings[] = {
            {"another selection", [&] { window.Select(0); }},
            {"the window closed", [&] { window.hide(); }},
        };
        int left = 3;
        for (const auto& [name, end] : endings) {
            window.Select(1);
            window.DeleteSelected();
            --left;
            QVERIFY2(!window.UndoButton().isHidden(), name);
            end();
            QVERIFY2(window.UndoButton().isHidden(), name);
            QVERIFY2(window.StatusText().isEmpty(), name);
            window.UndoDelete();
            QCOMPARE(reader.Count({}), left);
        }
    }

    // Closed, the window lets go of its rows and thumbnails; opened again,
    // it reads them anew.
    void closedWindowHoldsNothing() {
        OpenLibrary library({Entry("1"), Entry("2"), Entry("3")});
        library.Open();
        LibraryModel& model = library.window.Model();
        QTRY_VERIFY(model.DecodedThumbnails() > 0);  // as the grid painted them
        library.window.hide();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.DecodedThumbnails(), 0);
        library.Open();
        QCOMPARE(model.rowCount(), 3);
    }

    // Whatever the library does, no exception leaves the window's buttons:
    // the status line says what went wrong; and it says nothing that no
    // longer applies.
    void failuresAreSaidInTheStatusLine() {
        LibraryEntry saved = Entry("7");
        saved.smoothPng = "/nowhere/TessaroNo7-120000.png";
        OpenLibrary library({saved, Entry("8")});
        library.Open();
        LibraryWindow& window = library.window;

        // No program to open a folder with.
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toUtf8());
        window.Select(1);
        window.OpenSavedFolder();
        qputenv("PATH", path);
        QCOMPARE(window.StatusText(),
                 QStringLiteral("フォルダを開けませんでした（開くプログラムが見つかりません）：/nowhere"));
        window.Select(0);
        QVERIFY(window.StatusText().isEmpty());

        // The star is set, but the entry cannot be read again.
        RunSql(library.path, "DROP TABLE thumbnails");
        window.ToggleFavourite();
        QVERIFY2(window.StatusText().startsWith(QStringLiteral("変更できませんでした：")), qPrintable(window.StatusText()));
    }

    // Clearing the library asks first, with No as the answer Enter gives.
    void clearAllAsksWithNoAsDefault() {
        OpenLibrary library({Entry("1")});
        library.Open();
        QPushButton* clear = nullptr;
        for (QPushButton* button : library.window.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("すべて消去...")) clear = button;
        QVERIFY(clear);
        bool asked = false, noByDefault = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = true;
            noByDefault = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        clear->click();
        QVERIFY(asked);
        QVERIFY(noByDefault);
        QCOMPARE(Library(library.path, Library::Access::Read).Count({}), 1);
    }

private:
    QTemporaryDir config_;
};

QTEST_MAIN(LibraryWindowTest)
#include "library_window_test.moc"
