#include "gui/desktop_program.h"

#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QShortcut>
#include <mutex>
#include <thread>

#include "program/recipe_file.h"

namespace tessaro {

namespace {

// Where the recording switch is kept.
const QString RecordingKey = QStringLiteral("library/recording");

ProgramOptions WithLog(ProgramOptions options, PictureLog* log) {
    options.pictureLog = log;
    return options;
}

// The recording switch as the settings file keeps it; on without one.
bool RecordingKept(const QString& settingsPath) {
    if (settingsPath.isEmpty()) return true;
    return QSettings(settingsPath, QSettings::NativeFormat).value(RecordingKey, true).toBool();
}

// The recorder's messages come from its own thread: shown on the window's,
// in a box that does not hold up drawing.
std::unique_ptr<LibraryRecorder> MakeRecorder(const std::string& path, bool recording, const Texts& texts,
                                              QWidget* window, std::function<void()> recorded) {
    if (path.empty()) return nullptr;
    LibraryRecorder::Options options;
    options.path = path;
    options.texts = texts;
    options.recorded = [window = QPointer<QWidget>(window), recorded = std::move(recorded)] {
        QMetaObject::invokeMethod(window, recorded, Qt::QueuedConnection);
    };
    options.message = [window = QPointer<QWidget>(window)](const std::string& text) {
        QMetaObject::invokeMethod(
            window,
            [window, text = QString::fromStdString(text)] {
                auto* box = new QMessageBox(QMessageBox::Warning, LibraryWindow::tr("ライブラリ"), text,
                                            QMessageBox::Ok, window);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            },
            Qt::QueuedConnection);
    };
    auto recorder = std::make_unique<LibraryRecorder>(std::move(options));
    recorder->SetEnabled(recording);
    return recorder;
}

// A Tessaro PNG or scene dump dropped on the parameter window restores its
// settings, as the library's restore does.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* window, std::function<void(const QString&)> open) : QObject(window), open_(std::move(open)) {
        window->setAcceptDrops(true);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalFile(drag).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        if (event->type() != QEvent::Drop) return QObject::eventFilter(watched, event);
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = LocalFile(drop);
        if (path.isEmpty()) return false;
        drop->acceptProposedAction();
        open_(path);
        return true;
    }

private:
    static QString LocalFile(const QDropEvent* event) {
        const QMimeData* data = event->mimeData();
        if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
        return data->urls().front().toLocalFile();
    }

    std::function<void(const QString&)> open_;
};

}  // namespace

// Lets threads of the program's own reach the parameter window's thread for
// as long as the window lives: a call posted once it is closed is dropped,
// and the window is not destroyed while a call is being posted.
class WindowMail {
public:
    explicit WindowMail(QObject* window) : window_(window) {}
    void Post(std::function<void()> call) {
        const std::lock_guard lock(mutex_);
        if (window_ != nullptr) QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
    }
    void Close() {
        const std::lock_guard lock(mutex_);
        window_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* window_;
};

DesktopProgram::DesktopProgram(const ProgramOptions& options, Clock* clock, const DiskPictureFiles::Options& files,
                               const std::string& libraryPath, const QString& settingsPath)
    : settingsPath_(settingsPath),
      report_(&dialog_),
      files_(files),
      platform_{render_, clipboard_, files_, clock ? *clock : clock_, events_, dialog_, report_},
      recorder_(MakeRecorder(libraryPath, RecordingKept(settingsPath), Texts(options.language), &dialog_, [this] {
          if (library_) library_->LibraryChanged();
      })),
      program_(platform_, WithLog(options, recorder_.get())),
      mail_(std::make_shared<WindowMail>(&dialog_)) {
    dialog_.CloseWithThis(&render_);
    dialog_.CloseWithThis(&report_);
    if (recorder_) {
        LibraryWindow::Actions actions;
        actions.restore = [this](const Recipe& recipe) {
            program_.Dialog().Restore(recipe);
            dialog_.RestoreAndFocus();
        };
        actions.setRecording = [this](bool on) { SetRecording(on); };
        actions.recording = [this] { return recorder_->Enabled(); };
        library_ = std::make_unique<LibraryWindow>(libraryPath, std::move(actions));
        dialog_.CloseWithThis(library_.get());
        program_.RenderWindowCommands().SetLibraryOpener([this] { ShowLibrary(); });
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), &dialog_);
        QObject::connect(shortcut, &QShortcut::activated, &dialog_, [this] { ShowLibrary(); });
    }
    render_.Attach(&program_.RenderWindowCommands());
    render_.KeepReachable(&dialog_);
    dialog_.Attach(program_.Dialog());
    new DropFilter(&dialog_, [this](const QString& path) { OpenFile(path); });
}

DesktopProgram::~DesktopProgram() {
    mail_->Close();
    render_.Attach(nullptr);
    dialog_.Detach();
}

void DesktopProgram::Start() { dialog_.ShowAtStartPosition(); }

void DesktopProgram::OpenFile(const QString& path, std::function<void()> done) {
    if (program_.Dialog().Ended()) return;
    const std::uint64_t ticket = ++lastOpened_;
    // The window's own thread never waits on the file (a slow disk, a
    // network share): it hears of the recipe, or of why there is none, in a
    // posted call.
    std::thread([this, mail = mail_, ticket, path = path.toStdString(), done = std::move(done)] {
        std::optional<Recipe> recipe;
        std::string failure;
        try {
            recipe = ReadRecipeFile(path, FileKinds::RegularOnly);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        mail->Post([this, ticket, path, recipe = std::move(recipe), failure = std::move(failure), done] {
            ParameterCommands& commands = program_.Dialog();
            if (ticket == lastOpened_ && !commands.Ended()) {
                if (recipe) {
                    commands.Restore(*recipe);
                } else {
                    commands.NotRestored();
                    program_.State().LogFailure("open " + path + ": " + failure);
                }
            }
            if (done) done();
        });
    }).detach();
}

void DesktopProgram::Quit() {
    // A popup menu or a modal dialog runs an event loop of its own, which
    // would otherwise go on.
    for (int open = 0; open < 16; ++open) {
        QWidget* top = QApplication::activePopupWidget();
        if (!top) top = QApplication::activeModalWidget();
        if (!top || !top->close()) break;
    }
    dialog_.close();
}

void DesktopProgram::ShowLibrary() {
    if (library_) library_->Open();
}

void DesktopProgram::SetRecording(bool on) {
    if (!recorder_) return;
    recorder_->SetEnabled(on);
    if (!settingsPath_.isEmpty()) QSettings(settingsPath_, QSettings::NativeFormat).setValue(RecordingKey, on);
}

}  // namespace tessaro
