// The picture library's window: the kept pictures as a grid of thumbnails,
// newest first, loaded a page at a time as the grid scrolls; favourites,
// search by data number, and per picture star, delete (with an undo),
// restore, re-make, open its folder and copy its command line.
#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QIcon>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/accessibility.h"
#include "library/library.h"
#include "library/library_recorder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;

namespace tessaro {

// The entries of a library as a list model, newest first. Only the first
// page is read at a reset; the view asks for the next (canFetchMore,
// fetchMore) as it scrolls to the end. The rows hold the entries without
// their thumbnails: a row's thumbnail is read and decoded when the view
// shows it, and only those of the rows shown last are kept, so that the
// memory stays the same however far the grid scrolls. Nothing it does
// throws, but Refresh.
class LibraryModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int PageSize = 60;
    // Decoded thumbnails kept until the window says how many it shows.
    static constexpr int KeptThumbnails = 3 * PageSize;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit LibraryModel(QObject* parent = nullptr);

    // The library to show; null: none. Reads its first page.
    void SetLibrary(Library* library);
    void SetQuery(const LibraryQuery& query);
    // Reads the first page again (the library changed).
    void Reload();
    // Lets go of every row and decoded thumbnail (the window is closed),
    // until the next Reload.
    void Release();
    // How many decoded thumbnails are kept at most, those shown last.
    void SetKeptThumbnails(int count);
    // Decoded thumbnails kept now, and decoded in all.
    int DecodedThumbnails() const { return static_cast<int>(thumbnails_.size()); }
    std::int64_t Decodes() const { return decodes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The row's entry, without its thumbnail.
    const LibraryEntry* Entry(int row) const;
    // The row of an entry read so far; -1 when none is.
    int RowOf(std::int64_t id) const;
    // The entry's row changed in the library (its star, say): read it again.
    // Throws LibraryFailure when it cannot be read.
    void Refresh(int row);

private:
    // The entry's thumbnail as the grid shows it; none when it has none or
    // it cannot be read.
    QVariant Thumbnail(std::int64_t id) const;
    // "4711 (連続 3/11)": the data number, and the picture's place in its series.
    static QString Title(const LibraryEntry& entry);

    Library* library_ = nullptr;
    LibraryQuery query_;
    std::vector<LibraryEntry> rows_;  // without their thumbnails
    std::int64_t total_ = 0;
    // By entry id, the least recently shown going first; a null icon for an
    // entry without a thumbnail.
    mutable QCache<std::int64_t, QIcon> thumbnails_;
    mutable std::int64_t decodes_ = 0;
};

class LibraryWindow : public FrameWindow {
    Q_OBJECT

public:
    struct Actions {
        // Puts the entry's recipe into the parameter window.
        std::function<void(const Recipe&)> restore;
        // The user's recording switch.
        std::function<void(bool)> setRecording;
        std::function<bool()> recording;
    };

    LibraryWindow(std::string path, Actions actions);
    ~LibraryWindow() override;

    // Shows the window; the first time, opens the library on a thread of its
    // own, and the grid fills once it is open.
    void Open();
    // The library was written to: shown anew when the window is up.
    void LibraryChanged();

    // What the buttons do, on the selected picture. None lets an exception
    // through: a failure is said in the status line.
    void ToggleFavourite();
    // Deletes the entry (the files it was saved to stay), keeping it in
    // memory for UndoDelete while the status line says it was deleted.
    void DeleteSelected();
    void UndoDelete();
    void RestoreSelected();
    void OpenSavedFolder();
    void CopyCommandLine();
    // Re-makes the selected picture as a PNG in `folder` on the worker
    // threads; the progress bar shows it and the stop button ends it.
    // `done` (for tests) gets the file written, or empty.
    void RemakeSelected(PixelSize size, int samples, const QString& folder,
                        std::function<void(const QString&)> done = {});
    void StopRemake();
    void ClearAll();

    LibraryModel& Model() { return model_; }
    QCheckBox& FavouritesOnly() { return *favouritesOnly_; }
    QLineEdit& Search() { return *search_; }
    QCheckBox& Recording() { return *recording_; }
    QListView& Grid() { return *grid_; }
    QString StatusText() const;
    // Shown while the status line offers to undo a delete.
    QPushButton& UndoButton() { return *undo_; }
    // Selects the row, as a click would.
    void Select(int row);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const LibraryEntry* Selected() const;
    std::int64_t SelectedId() const;
    void QueryChanged();
    void SelectionChanged();
    void AskRemake();
    // Starts the re-making thread; throws when it cannot.
    void Remake(const Recipe& recipe, const QString& folder, const std::string& stem,
                std::function<void(const QString&)> done);
    void AskClear();
    // The status line: a new text replaces the last one and any undo it
    // offered. It applies to the entry selected now, and is cleared when
    // another is selected.
    void Say(const QString& text);
    // Runs `action`; what it throws is said, after `failure` ("...：%1").
    template <typename Action>
    void Guarded(const QString& failure, Action action);

    std::string path_;
    Actions actions_;
    std::shared_ptr<Library> library_;
    LibraryModel model_;
    bool stale_ = false;  // changed while hidden

    QCheckBox* favouritesOnly_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* recording_ = nullptr;
    QPushButton* clear_ = nullptr;
    QListView* grid_ = nullptr;
    std::vector<QPushButton*> entryButtons_;
    QPushButton* star_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* undo_ = nullptr;
    std::int64_t statusEntry_ = 0;  // the entry selected when the status line was written
    std::optional<LibraryEntry> deleted_;  // what UndoDelete puts back

    std::stop_source remakeStop_;
    // Last: joined before the rest goes.
    std::jthread opener_;  // opens the library
    std::jthread remake_;
};

}  // namespace tessaro
