// The picture library's window: the kept pictures as a grid of thumbnails,
// newest first, loaded a page at a time as the grid scrolls; favourites,
// search by data number, and per picture star, delete, restore, re-make,
// open its folder and copy its command line.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
// fetchMore) as it scrolls to the end.
class LibraryModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int PageSize = 60;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit LibraryModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The library to show; null: none. Reads its first page.
    void SetLibrary(Library* library);
    void SetQuery(const LibraryQuery& query);
    // Reads the first page again (the library changed).
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const LibraryEntry* Entry(int row) const;
    // The entry's row changed in the library (its star, say): read it again.
    void Refresh(int row);

private:
    struct Row {
        LibraryEntry entry;
        QImage thumbnail;
    };
    static Row MakeRow(LibraryEntry entry);

    Library* library_ = nullptr;
    LibraryQuery query_;
    std::vector<Row> rows_;
    std::int64_t total_ = 0;
};

class LibraryWindow : public QWidget {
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

    // What the buttons do, on the selected picture.
    void ToggleFavourite();
    void DeleteSelected();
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
    // Selects the row, as a click would.
    void Select(int row);

private:
    const LibraryEntry* Selected() const;
    void QueryChanged();
    void SelectionChanged();
    void AskRemake();
    void AskClear();
    void Say(const QString& text);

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

    std::stop_source remakeStop_;
    // Last: joined before the rest goes.
    std::jthread opener_;  // opens the library
    std::jthread remake_;
};

}  // namespace tessaro
