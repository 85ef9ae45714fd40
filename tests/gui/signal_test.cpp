// SIGTERM, SIGINT and SIGHUP end the desktop program from its event loop:
// a series save under way when the signal comes is written whole, with no
// temporary file left even where files cannot be made unnamed, and the
// program ends as closing its window ends it. A second signal ends it at
// once, its temporary file removed.
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <poll.h>
#include <thread>

#include "gui/signal_watch.h"
#include "gui_fixture.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Sends SIGTERM to this process as soon as a temporary file appears in
// `folder`, while the save that made it is still writing it.
class TermOnTemporary {
public:
    explicit TermOnTemporary(const QString& folder) : folder_(folder.toStdString()) {
        fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder_.c_str(), IN_CREATE);
        thread_ = std::jthread([this](std::stop_token stop) { Watch(stop); });
    }
    ~TermOnTemporary() {
        thread_.request_stop();
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool Sent() const { return sent_; }

private:
    void Watch(const std::stop_token& stop) {
        alignas(inotify_event) char buffer[4096];
        while (!stop.stop_requested() && fd_ >= 0) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0) continue;
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && std::string_view(event->name).starts_with(".tessaro-")) {
                    sent_ = true;
                    ::kill(::getpid(), SIGTERM);
                    return;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::string folder_;
    int fd_ = -1;
    std::atomic<bool> sent_{false};
    std::jthread thread_;
};

// Whether the BMP file holds as many bytes as its header says.
bool WholeBitmap(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 54 || !bytes.startsWith("BM")) return false;
    const auto byte = [&bytes](int i) { return static_cast<quint32>(static_cast<unsigned char>(bytes[i])); };
    return (byte(2) | byte(3) << 8 | byte(4) << 16 | byte(5) << 24) == static_cast<quint32>(bytes.size());
}

}  // namespace

class SignalTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetUpApplicationFonts(); }

    void termDuringSeriesSaveLeavesNoTemporary() {
        QTemporaryDir desktop;
        ProgramOptions options;
        options.userDesktop = desktop.path().toStdString();
        // Files made under a temporary name first, as where the file system
        // has no unnamed files (NFS, say).
        DesktopProgram program(options, nullptr, {.makeMissingFolder = true, .kind = PendingFile::Kind::Named});
        const SignalWatch watch([&program](int) { program.Quit(); });
        QVERIFY(watch.Problem().empty());
        program.Start();
        ChooseQualityAndSize(program, " 32:ラフレイアウト", "100:フルスクリーン");
        program.Dialog().Series().setChecked(true);
        const TermOnTemporary term(desktop.path());
        bool hung = false;
        QTimer::singleShot(120000, this, [&hung] {
            hung = true;
            QCoreApplication::quit();
        });
        program.Dialog().Command(Command::Start).click();

        QApplication::exec();

        QVERIFY(!hung);
        QVERIFY(term.Sent());
        QCOMPARE(watch.Received(), SIGTERM);
        QVERIFY(program.Core().State().ending);
        QVERIFY(!program.Core().Job().Running());
        QVERIFY(!program.Dialog().isVisible());
        // The save the signal came in finished; nothing else is there.
        const QStringList entries = FolderEntries(desktop.path());
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries[0].startsWith(QStringLiteral("Tessaro")) && entries[0].endsWith(QStringLiteral(".BMP")),
                 qPrintable(entries[0]));
        QVERIFY(WholeBitmap(desktop.filePath(entries[0])));
    }

    void secondSignalEndsAtOnceWithoutTemporary() {
        QTemporaryDir folder;
        QProcess child;
        child.start(QStringLiteral(SIGNAL_CHILD), {folder.path()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(FolderEntries(folder.path()), QStringList());
    }
};

QTEST_MAIN(SignalTest)
#include "signal_test.moc"
