// Where the desktop program keeps its settings: in $XDG_CONFIG_HOME/tessaro,
// the file an older version left under "Unknown Organization" moved there
// once, nothing lost and nothing replaced; and the program reads what the
// moved file holds.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <memory>

#include "gui/settings_file.h"
#include "gui_fixture.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

const QByteArray RecordingOff = "[library]\nrecording=false\n";
const QByteArray RecordingOn = "[library]\nrecording=true\n";

void Put(const QString& path, const QByteArray& text) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

}  // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        QVERIFY(config_->isValid());
        qputenv("XDG_CONFIG_HOME", config_->path().toUtf8());
    }

    void olderFileIsMovedOnce_data() {
        QTest::addColumn<QByteArray>("older");       // the older file's text; null: none
        QTest::addColumn<QByteArray>("newer");       // the new file's text; null: none
        QTest::addColumn<bool>("neighbour");         // another program's file beside the older one
        QTest::addColumn<QByteArray>("newerAfter");  // the new file's text afterwards
        QTest::addColumn<QStringList>("entries");    // what the configuration folder holds afterwards

        QTest::newRow("moved") << RecordingOff << QByteArray() << false << RecordingOff
                               << QStringList{"tessaro"};
        // The older folder stays for the other program.
        QTest::newRow("moved from beside another program's")
            << RecordingOff << QByteArray() << true << RecordingOff
            << QStringList{"tessaro", "Unknown Organization"};
        // Moved before: the new file is the one, and neither is touched.
        QTest::newRow("new file already there")
            << RecordingOff << RecordingOn << false << RecordingOn << QStringList{"tessaro", "Unknown Organization"};
        QTest::newRow("nothing to move") << QByteArray() << QByteArray() << false << QByteArray() << QStringList{};
    }

    void olderFileIsMovedOnce() {
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, newer);
        QFETCH(bool, neighbour);
        QFETCH(QByteArray, newerAfter);
        QFETCH(QStringList, entries);
        const QString olderPath = config_->filePath(QStringLiteral("Unknown Organization/Tessaro.conf"));
        const QString otherPath = config_->filePath(QStringLiteral("Unknown Organization/Other.conf"));
        const QString newPath = config_->filePath(QStringLiteral("tessaro/tessaro.conf"));
        if (!older.isNull()) Put(olderPath, older);
        if (!newer.isNull()) Put(newPath, newer);
        if (neighbour) Put(otherPath, RecordingOn);

        const SettingsFile settings = PlaceSettingsFile();
        QCOMPARE(settings.path, newPath);
        QCOMPARE(settings.problem, QString());
        QCOMPARE(Contents(newPath), newerAfter);
        QCOMPARE(Contents(olderPath), newer.isNull() ? QByteArray() : older);
        if (neighbour) QCOMPARE(Contents(otherPath), RecordingOn);
        QCOMPARE(FolderEntries(config_->path()), entries);
    }

    // Where the new folder cannot be made, the older file stays the settings
    // file, untouched, and the problem says why.
    void olderFileStaysWhenItCannotBeMoved() {
        const QString olderPath = config_->filePath(QStringLiteral("Unknown Organization/Tessaro.conf"));
        Put(olderPath, RecordingOff);
        Put(config_->filePath(QStringLiteral("tessaro")), "a file where the folder would be");
        const SettingsFile settings = PlaceSettingsFile();
        QCOMPARE(settings.path, olderPath);
        QVERIFY2(settings.problem.startsWith(QStringLiteral("settings: cannot move ") + olderPath + " to " +
                                             config_->filePath(QStringLiteral("tessaro/tessaro.conf")) +
                                             ": cannot make the folder "),
                 qPrintable(settings.problem));
        QCOMPARE(Contents(olderPath), RecordingOff);
    }

    // The program reads the recording switch from the moved file, and keeps
    // a change in it.
    void programReadsTheMovedSettings() {
        Put(config_->filePath(QStringLiteral("Unknown Organization/Tessaro.conf")), RecordingOff);
        const SettingsFile settings = PlaceSettingsFile();
        QTemporaryDir desktop, data;
        ProgramOptions options;
        options.userDesktop = desktop.path().toStdString();
        {
            DesktopProgram program(options, nullptr, {.makeMissingFolder = true},
                                   data.filePath(QStringLiteral("library.sqlite3")).toStdString(), settings.path);
            QVERIFY(!program.Recorder()->Enabled());
            program.SetRecording(true);
        }
        QCOMPARE(QSettings(settings.path, QSettings::NativeFormat).value(QStringLiteral("library/recording")).toBool(),
                 true);
    }

private:
    std::unique_ptr<QTemporaryDir> config_;
};

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
