/*
 * Shows the library of recorded pictures as a grid of thumbnails and acts on the selected entry:
 * marking favourites, restoring settings, remaking at a new size, opening the saved folder,
 * copying the command line, deleting with an undo, and clearing. LibraryModel reads entries page
 * by page, continuing after the last loaded id, and keeps the rows without thumbnails. It decodes
 * each thumbnail only when a cell shows it, into a bounded cache. LibraryWindow opens the library
 * on one thread and runs a remake on another, and both send their results back to the window's
 * thread in queued calls. The status line belongs to the entry that was selected when it was set.
 */
#include "gui/library_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QFileInfo>
#include <QFormLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/design_units.h"
#include "program/program_state.h"
#include "program/recipe_picture.h"
#include "program/recipe_texts.h"
#include "program/system_platform.h"
#include "render/desktop_save.h"
#include "render/thumbnail.h"
#include "scene/random_source.h"
#include "tracer/tracer.h"

namespace tessaro {

namespace {

// The PNG's pixels, or a null image for a missing or broken thumbnail.
QImage DecodeThumbnail(const std::vector<std::uint8_t>& png) {
    QImage image;
    // A load that fails leaves the image null, so a broken PNG is treated the same as a missing
    // one.
    if (!png.empty()) image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    return image;
}

// The grid's cell: a thumbnail of a 16:9 picture (others are fitted into
// it), and under it two short lines, the title and the date.
constexpr QSize IconSize(ThumbnailSide * 3 / 4, ThumbnailSide * 3 / 4 * 9 / 16);
// Pixels added to both the width and the height of each grid cell.
constexpr int CellMargin = 12;

}  // namespace

// Each icon is inserted into the cache at the default cost of one, so the limit is a number of
// icons.
LibraryModel::LibraryModel(QObject* parent) : QAbstractListModel(parent), thumbnails_(KeptThumbnails) {}

void LibraryModel::SetLibrary(Library* library) {
    library_ = library;
    Reload();
}

void LibraryModel::SetQuery(const LibraryQuery& query) {
    query_ = query;
    Reload();
}

// Starts over: the rows are cleared, the count of entries matching the query is read, and the
// first page is loaded. If reading the count fails, total_ stays at zero and nothing is fetched.
void LibraryModel::Reload() {
    beginResetModel();
    rows_.clear();
    total_ = 0;
    if (library_) {
        try {
            total_ = library_->Count(query_);
        } catch (const std::exception&) {
            // A library another program damaged since: shown empty.
        }
    }
    endResetModel();
    // The first page is loaded now, rather than waiting for the view to ask for it.
    if (canFetchMore({})) fetchMore({});
}

void LibraryModel::Release() {
    beginResetModel();
    // Swapping with an empty vector also gives back the rows' memory, which clear() alone would
    // keep.
    std::vector<LibraryEntry>().swap(rows_);
    total_ = 0;
    // The decoded icons go too, so a closed window holds neither rows nor pictures.
    thumbnails_.clear();
    endResetModel();
}

// A count of zero or less is raised to one.
void LibraryModel::SetKeptThumbnails(int count) { thumbnails_.setMaxCost(std::max(count, 1)); }

int LibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

bool LibraryModel::canFetchMore(const QModelIndex& parent) const {
    // More rows remain while fewer are loaded than the count read at the last reload.
    return !parent.isValid() && library_ && static_cast<std::int64_t>(rows_.size()) < total_;
}

void LibraryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<LibraryEntry> page;
    try {
        // Paging continues after the id of the last row held, or from 0 for the first page.
        // Thumbnails are skipped here and read one at a time in Thumbnail.
        page = library_->Page(query_, rows_.empty() ? 0 : rows_.back().id, PageSize, Library::Thumbnails::Skip);
    } catch (const std::exception&) {
        // When a read fails, the list ends at the rows already held, so canFetchMore stops asking.
        total_ = static_cast<std::int64_t>(rows_.size());
        return;
    }
    // Entries deleted meanwhile by another program end the list early.
    if (page.empty()) {
        total_ = static_cast<std::int64_t>(rows_.size());
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // The last index is inclusive: with 10 rows held and a page of 50, rows 10 to 59 are inserted.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (LibraryEntry& entry : page) rows_.push_back(std::move(entry));
    endInsertRows();
}

const LibraryEntry* LibraryModel::Entry(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)];
}

int LibraryModel::RowOf(std::int64_t id) const {
    // Searches only the loaded rows; an entry not yet fetched, or gone, gives -1.
    const auto row = std::find_if(rows_.begin(), rows_.end(), [id](const LibraryEntry& e) { return e.id == id; });
    return row == rows_.end() ? -1 : static_cast<int>(row - rows_.begin());
}

void LibraryModel::Refresh(int row) {
    if (!library_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    // The entry is read again by its id; if it has been deleted meanwhile, the row is left as it
    // was.
    if (std::optional<LibraryEntry> entry = library_->Find(rows_[static_cast<std::size_t>(row)].id)) {
        // Paged rows carry no thumbnail bytes, so the fresh entry drops them too; the icon cached
        // under the same id is kept.
        entry->thumbnail.clear();
        entry->thumbnail.shrink_to_fit();
        rows_[static_cast<std::size_t>(row)] = std::move(*entry);
        emit dataChanged(index(row), index(row));
    }
}

QVariant LibraryModel::Thumbnail(std::int64_t id) const {
    // A cached null icon marks a thumbnail already found missing or broken, so it is not read
    // again.
    if (const QIcon* kept = thumbnails_.object(id)) return kept->isNull() ? QVariant() : QVariant(*kept);
    QIcon icon;
    try {
        const QImage image = DecodeThumbnail(library_->Thumbnail(id));
        // Counts each thumbnail read and decoded, a null result included; a read that throws is
        // not counted.
        ++decodes_;
        if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
    } catch (const std::exception&) {
        // Not readable now: shown without, and tried again when next shown.
        return {};
    }
    // Taken before the icon is moved into the cache, which owns it from then on.
    const QVariant shown = icon.isNull() ? QVariant() : QVariant(icon);
    // Inserted even when null, so a missing thumbnail is read only once until the cache drops it
    // or is cleared.
    thumbnails_.insert(id, new QIcon(std::move(icon)));
    return shown;
}

QString LibraryModel::Title(const LibraryEntry& entry) {
    QString title = Text(entry.recipe.dataNumber);
    // A seed without a place: a series picture of an older library, or one
    // drawn again on its own.
    if (entry.seriesPlace > 0) title += tr(" (連続 %1/%2)").arg(entry.seriesPlace).arg(SeriesPictures);
    else if (entry.recipe.seed) title += tr(" (連続)");
    return title;
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    const LibraryEntry* entry = Entry(index.row());
    if (!index.isValid() || !entry) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Two lines, the title and then the date, to fill the two text lines the grid cell is
            // sized for; a favourite gets a star in front.
            return (entry->favourite ? QStringLiteral("★ ") : QString()) + Title(*entry) + QLatin1Char('\n') +
                   Text(EntryDate(entry->madeAt));
        // One line, as a screen reader reads it out.
        case Qt::AccessibleTextRole: {
            const QString name = Title(*entry) + QStringLiteral(", ") + Text(EntryDate(entry->madeAt));
            return entry->favourite ? tr("%1, お気に入り").arg(name) : name;
        }
        // Thumbnail runs only when a cell asks for its picture, so entries that are never shown
        // are never decoded.
        case Qt::DecorationRole: return library_ ? Thumbnail(entry->id) : QVariant();
        case Qt::ToolTipRole:
            // The drawing time is shown to one decimal, and the seed line appears only for entries
            // that have a seed.
            return tr("データ番号：%1\n%2×%3  描画時間 %4 秒%5")
                .arg(Text(entry->recipe.dataNumber))
                .arg(entry->recipe.window.width)
                .arg(entry->recipe.window.height)
                .arg(entry->drawingSeconds, 0, 'f', 1)
                .arg(entry->recipe.seed ? tr("\nシード：%1").arg(Text(SeedText(*entry->recipe.seed))) : QString());
        case IdRole: return QVariant::fromValue<qlonglong>(entry->id);
        default: return {};
    }
}

LibraryWindow::LibraryWindow(std::string path, Actions actions)
    : path_(std::move(path)), actions_(std::move(actions)) {
    setWindowTitle(tr("ライブラリ"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    favouritesOnly_ = new QCheckBox(tr("お気に入りのみ"), this);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(tr("データ番号で検索"));
    // The field has no label of its own, so its placeholder text doubles as its accessible name.
    search_->setAccessibleName(search_->placeholderText());
    search_->setClearButtonEnabled(true);
    recording_ = new QCheckBox(tr("描画した画像を記録する"), this);
    clear_ = new QPushButton(tr("すべて消去..."), this);
    top->addWidget(favouritesOnly_);
    top->addWidget(search_, 1);
    top->addWidget(recording_);
    top->addWidget(clear_);
    layout->addLayout(top);

    grid_ = new QListView(this);
    grid_->setViewMode(QListView::IconMode);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    grid_->setUniformItemSizes(true);
    grid_->setIconSize(IconSize);
    // The height makes room for the icon and two lines in the grid's font, to match the two-line
    // display text.
    grid_->setGridSize(QSize(IconSize.width() + CellMargin,
                             IconSize.height() + 2 * grid_->fontMetrics().lineSpacing() + CellMargin));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setModel(&model_);
    grid_->setAccessibleName(tr("記録した画像"));
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    // Each button made here goes into entryButtons_, which SelectionChanged enables only while an
    // entry is selected.
    auto button = [&](const QString& caption, void (LibraryWindow::*action)()) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        entryButtons_.push_back(b);
        return b;
    };
    // Kept because SelectionChanged changes this button's text, and openFolder_'s enabled state.
    star_ = button(tr("★ お気に入り"), &LibraryWindow::ToggleFavourite);
    button(tr("復元"), &LibraryWindow::RestoreSelected);
    button(tr("作り直す..."), &LibraryWindow::AskRemake);
    openFolder_ = button(tr("保存先を開く"), &LibraryWindow::OpenSavedFolder);
    button(tr("コマンドをコピー"), &LibraryWindow::CopyCommandLine);
    button(tr("削除"), &LibraryWindow::DeleteSelected);
    layout->addLayout(buttons);

    auto* bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    undo_ = new QPushButton(tr("元に戻す"), this);
    // The undo, progress and stop controls stay hidden until a delete or a remake shows them.
    undo_->hide();
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("作り直しの進み具合"));
    progress_->hide();
    stop_ = new QPushButton(tr("中止"), this);
    stop_->hide();
    bottom->addWidget(status_, 1);
    bottom->addWidget(undo_);
    bottom->addWidget(progress_);
    bottom->addWidget(stop_);
    layout->addLayout(bottom);

    connect(favouritesOnly_, &QCheckBox::toggled, this, &LibraryWindow::QueryChanged);
    connect(search_, &QLineEdit::textChanged, this, &LibraryWindow::QueryChanged);
    connect(recording_, &QCheckBox::toggled, this, [this](bool on) {
        // A failure to switch recording shows in the status line instead of escaping the slot.
        Guarded(tr("変更できませんでした：%1"), [&] {
            if (actions_.setRecording) actions_.setRecording(on);
        });
    });
    connect(clear_, &QPushButton::clicked, this, &LibraryWindow::AskClear);
    connect(undo_, &QPushButton::clicked, this, &LibraryWindow::UndoDelete);
    connect(stop_, &QPushButton::clicked, this, &LibraryWindow::StopRemake);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &LibraryWindow::SelectionChanged);
    // A reset drops the current index, so the buttons and the status line are brought up to date
    // after every reload.
    connect(&model_, &QAbstractItemModel::modelReset, this, &LibraryWindow::SelectionChanged);
    connect(grid_, &QListView::doubleClicked, this, &LibraryWindow::RestoreSelected);
    // Nothing is selected yet, so this disables every entry button.
    SelectionChanged();
    // Twips(11000) is (22000 + 15) / 30 = 733 and Twips(8000) is 533, so the window starts at 733
    // x 533 pixels.
    resize(Twips(11000), Twips(8000));
}

LibraryWindow::~LibraryWindow() {
    // The remake thread uses this window, so it is stopped and joined here, in the destructor's
    // body, before any member is destroyed.
    if (remake_.joinable()) {
        remake_.request_stop();
        remake_.join();
    }
}

template <typename Action>
void LibraryWindow::Guarded(const QString& failure, Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        // The exception's message fills the %1 of the failure text.
        Say(QString(failure).arg(Text(std::string_view(e.what()))));
    }
}

void LibraryWindow::Open() {
    Guarded(tr("ライブラリを開けません：%1"), [&] {
        // Only one open runs at a time: nothing starts while a library is held or the opener
        // thread has not yet been joined.
        if (!library_ && !opener_.joinable()) {
            // Opening may bring an older layout up to date, which takes a
            // while in a large library: it is done on a thread of its own,
            // and the grid fills once it is done.
            Say(tr("ライブラリを開いています..."));
            opener_ = std::jthread([this, path = path_] {
                std::shared_ptr<Library> library;
                QString failure;
                try {
                    library = std::make_shared<Library>(path, Library::Access::Write);
                } catch (const std::exception& e) {
                    failure = Text(std::string_view(e.what()));
                }
                // The result is sent to the window's thread, which joins the opener there; by then
                // the thread has nothing left to do but return.
                QMetaObject::invokeMethod(
                    this,
                    [this, library, failure] {
                        // Joining makes opener_ not joinable again, so a later Open can start a
                        // new attempt after a failure.
                        opener_.join();
                        if (!library) {
                            Say(tr("ライブラリを開けません：%1").arg(failure));
                            return;
                        }
                        library_ = library;
                        // Closed meanwhile: read when it is shown again.
                        if (isVisible()) model_.SetLibrary(library_.get());
                        else stale_ = true;
                        Say({});
                    },
                    Qt::QueuedConnection);
            });
        } else if (library_ && stale_) {
            // A library already open, whose grid was released or missed a change, is read again.
            model_.SetLibrary(library_.get());
        }
        stale_ = false;
        // Blocking signals stops the check box, when set from the kept switch, from calling
        // setRecording back.
        const QSignalBlocker quiet(recording_);
        recording_->setChecked(actions_.recording && actions_.recording());
    });
    // showNormal also brings back a minimised window.
    showNormal();
    raise();
    activateWindow();
}

void LibraryWindow::LibraryChanged() {
    // The grid is reloaded only while it is shown; otherwise the next Open reads it again.
    if (library_ && isVisible()) model_.Reload();
    else stale_ = true;
}

void LibraryWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed, not minimised: what it holds goes, and is read again when it
    // is opened; a deleted entry can no longer be put back.
    if (event->spontaneous()) return;
    // Release empties the rows and the icons, and Say drops the entry held for undo.
    model_.Release();
    Say({});
    stale_ = true;
}

void LibraryWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The decoded thumbnails kept: the cells in view, and as many again
    // above and below them.
    const QSize cell = grid_->gridSize(), view = grid_->viewport()->size();
    // Full columns plus one, times full rows plus two. For example, a 620 x 400 viewport with 150
    // x 130 cells gives (4 + 1) x (3 + 2) = 25 cells, so 75 icons are kept, unless KeptThumbnails
    // is more.
    const int shown = (view.width() / std::max(cell.width(), 1) + 1) * (view.height() / std::max(cell.height(), 1) + 2);
    model_.SetKeptThumbnails(std::max(LibraryModel::KeptThumbnails, 3 * shown));
}

void LibraryWindow::QueryChanged() {
    // SetQuery reloads, so each change to the check box or the trimmed search text counts and
    // loads again from the first page.
    model_.SetQuery({favouritesOnly_->isChecked(), search_->text().trimmed().toStdString()});
}

void LibraryWindow::Select(int row) { grid_->setCurrentIndex(model_.index(row)); }

const LibraryEntry* LibraryWindow::Selected() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? model_.Entry(current.row()) : nullptr;
}

std::int64_t LibraryWindow::SelectedId() const {
    const LibraryEntry* entry = Selected();
    // 0 stands for no selection, and it is compared with statusEntry_.
    return entry ? entry->id : 0;
}

void LibraryWindow::SelectionChanged() {
    // For example, after a deletion message the entry selected is a different one, or none, so the
    // next change of selection clears the line.
    const LibraryEntry* entry = Selected();
    // What the status line says was about the entry selected before.
    if (SelectedId() != statusEntry_) Say({});
    // The folder button is then narrowed further below.
    for (QPushButton* b : entryButtons_) b->setEnabled(entry != nullptr);
    if (!entry) return;
    star_->setText(entry->favourite ? tr("☆ お気に入りから外す") : tr("★ お気に入り"));
    // Enabled when any of the three saved paths is recorded; OpenSavedFolder opens the first one
    // of them.
    openFolder_->setEnabled(!entry->smoothPng.empty() || !entry->desktopBmp.empty() || !entry->seriesFile.empty());
}

void LibraryWindow::Say(const QString& text) {
    // Any text, the empty one included, ties the line to the entry selected now.
    status_->setText(text);
    statusEntry_ = SelectedId();
    // An undo is offered only until the status line next changes.
    deleted_.reset();
    undo_->hide();
}

QString LibraryWindow::StatusText() const { return status_->text(); }

void LibraryWindow::ToggleFavourite() {
    const LibraryEntry* entry = Selected();
    if (!entry || !library_) return;
    Say({});
    Guarded(tr("変更できませんでした：%1"), [&] {
        // The entry is changed in the library first; the grid then follows it.
        library_->SetFavourite(entry->id, !entry->favourite);
        // Out of the favourites-only listing, it leaves the grid.
        if (favouritesOnly_->isChecked()) model_.Reload();
        else model_.Refresh(grid_->currentIndex().row());
        // The star button's text is brought in line with the new favourite state.
        SelectionChanged();
    });
}

void LibraryWindow::DeleteSelected() {
    const LibraryEntry* selected = Selected();
    if (!selected || !library_) return;
    // The id is copied because the reload below clears the rows that `selected` points into.
    const std::int64_t id = selected->id;
    Say({});
    Guarded(tr("削除できませんでした：%1"), [&] {
        // The whole entry, thumbnail included, is kept for the undo.
        std::optional<LibraryEntry> entry = library_->Find(id);
        // Only the entry: files the picture was saved to stay where they are.
        library_->Delete(id);
        // The reload comes before the message: the reset's SelectionChanged would clear a line set
        // earlier.
        model_.Reload();
        if (!entry) return;  // deleted already, by another program
        Say(tr("データ番号 %1 の記録を削除しました。").arg(Text(entry->recipe.dataNumber)));
        // Set after Say, which would otherwise drop it at once.
        deleted_ = std::move(entry);
        undo_->show();
    });
}

void LibraryWindow::UndoDelete() {
    if (!deleted_ || !library_) return;
    // Moved out here, and moved back if putting it back fails.
    LibraryEntry entry = std::move(*deleted_);
    const QString number = Text(entry.recipe.dataNumber);
    try {
        // The entry may come back with an id other than its old one, so the row is found by the
        // returned id.
        entry.id = library_->PutBack(entry);
    } catch (const std::exception& e) {
        // Still offered: the entry is kept until the undo goes through or
        // the status line moves on.
        Say(tr("元に戻せませんでした：%1").arg(Text(std::string_view(e.what()))));
        // Moved back after Say, which drops the held entry.
        deleted_ = std::move(entry);
        undo_->show();
        return;
    }
    model_.Reload();
    // Selecting comes first, so the message that follows belongs to the restored entry and the
    // selection change does not clear it.
    if (const int row = model_.RowOf(entry.id); row >= 0) Select(row);
    Say(tr("データ番号 %1 の記録を元に戻しました。").arg(number));
}

void LibraryWindow::RestoreSelected() {
    const LibraryEntry* entry = Selected();
    if (!entry || !actions_.restore) return;
    Say({});
    Guarded(tr("戻せませんでした：%1"), [&] {
        // An entry whose recipe could not be read is refused, and its stored reason shows through
        // Guarded.
        if (!entry->unreadable.empty()) throw Failure(entry->unreadable);
        actions_.restore(entry->recipe);
        Say(tr("データ番号 %1 の設定を戻しました。").arg(Text(entry->recipe.dataNumber)));
    });
}

void LibraryWindow::OpenSavedFolder() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    Say({});
    // Tried in this order: smooth PNG, desktop BMP, series file. Only the folder of the first
    // recorded path is opened.
    for (const std::string* path : {&entry->smoothPng, &entry->desktopBmp, &entry->seriesFile}) {
        if (path->empty()) continue;
        // The absolute path of a file is its folder.
        const QString folder = QFileInfo(Text(*path)).absolutePath();
        // No file manager, or none that answers: the window says so.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            Say(tr("フォルダを開けませんでした（開くプログラムが見つかりません）：%1").arg(folder));
        return;
    }
}

void LibraryWindow::CopyCommandLine() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    Say({});
    Guarded(tr("コピーできませんでした：%1"), [&] {
        // Guarded shows any exception as the status line.
        QApplication::clipboard()->setText(Text(EntryCommandLine(*entry)));
        Say(tr("コマンドをクリップボードへコピーしました。"));
    });
}

void LibraryWindow::AskRemake() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    Say({});
    // The dialog lives on the stack and owns the spin boxes and the layout it is given.
    QDialog dialog(this);
    dialog.setWindowTitle(tr("作り直す"));
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    // Both sides take values from 1 to MaxPictureSide and start at the entry's own size.
    for (QSpinBox* side : {width, height}) side->setRange(1, MaxPictureSide);
    width->setValue(entry->recipe.window.width);
    height->setValue(entry->recipe.window.height);
    auto* samples = new QSpinBox(&dialog);
    samples->setRange(1, MaxSamples);
    // The sample count starts at 4, whatever the entry's own recipe says.
    samples->setValue(4);
    // The suffix shows n × n, so 4 reads as "4 × 4".
    connect(samples, &QSpinBox::valueChanged, samples, [samples](int n) { samples->setSuffix(tr(" × %1").arg(n)); });
    // The value was set before the connection was made, so the first suffix is set by hand.
    samples->setSuffix(tr(" × %1").arg(samples->value()));
    form->addRow(tr("幅"), width);
    form->addRow(tr("高さ"), height);
    form->addRow(tr("サンプル数"), samples);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(box);
    if (dialog.exec() != QDialog::Accepted) return;
    QFileDialog chooser(this, tr("保存先のフォルダ"), QDir::homePath());
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // Toolkit's own chooser: wide enough for its buttons and columns in
    // either language, each column as wide as what it holds.
    const QFontMetrics metrics = chooser.fontMetrics();
    // At least 110 average characters wide and 30 lines tall, or the chooser's own size hint where
    // that is larger.
    chooser.resize(chooser.sizeHint().expandedTo(QSize(metrics.averageCharWidth() * 110, metrics.height() * 30)));
    for (QHeaderView* header : chooser.findChildren<QHeaderView*>()) {
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setStretchLastSection(false);
    }
    // Cancelling, or choosing nothing, ends the remake before it starts.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString folder = chooser.selectedFiles().constFirst();
    // RemakeSelected reads the selection again and copies the entry.
    RemakeSelected({width->value(), height->value()}, samples->value(), folder);
}

void LibraryWindow::RemakeSelected(PixelSize size, int samples, const QString& folder,
                                   std::function<void(const QString&)> done) {
    const LibraryEntry* selected = Selected();
    // Refused while a remake is running, that is, while its thread is joinable and the bar is
    // still shown. Once the finishing call has hidden the bar, a new remake may start: assigning
    // to remake_ then stops and joins the old thread.
    if (!selected || (remake_.joinable() && !progress_->isHidden())) return;
    // Copied so the work does not depend on the row staying loaded.
    const LibraryEntry entry = *selected;
    if (!entry.unreadable.empty()) {
        Say(tr("作り直せませんでした：%1").arg(Text(entry.unreadable)));
        // An empty path tells `done` that nothing was written.
        if (done) done({});
        return;
    }
    Recipe recipe = entry.recipe;
    recipe.window = size;
    recipe.samples = samples;
    try {
        // TessaroNo<data>-<id>-<width>x<height>[-<samples>x<samples>]
        const std::string id = std::to_string(entry.id), area = SizeText(size);
        const std::string sampling = std::to_string(samples) + "x" + std::to_string(samples);
        // With 3 samples the parts are the id, the size and "3x3"; with 1 sample the sampling part
        // is left out.
        const std::string stem = samples > 1 ? NumberedStem(recipe.dataNumber, {id, area, sampling})
                                             : NumberedStem(recipe.dataNumber, {id, area});
        // Failures in building the stem or starting the thread land in the catch below.
        Remake(recipe, folder, stem, std::move(done));
    } catch (const std::exception& e) {
        // Hides the controls that Remake may already have shown.
        progress_->hide();
        stop_->hide();
        Say(tr("作り直せませんでした：%1").arg(Text(std::string_view(e.what()))));
        if (done) done({});
    }
}

void LibraryWindow::Remake(const Recipe& recipe, const QString& folder, const std::string& stem,
                           std::function<void(const QString&)> done) {
    // The bar is shown before the thread starts, so a second request sees a remake running.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->show();
    stop_->show();
    Say(tr("作り直しています..."));
    // The tracing runs on the worker threads; what it reports comes back
    // to this window's thread in queued calls.
    remake_ = std::jthread([this, recipe, folder = folder.toStdString(), stem, done](std::stop_token stop) {
        // The highest percent stored so far, shared by the worker threads' progress calls.
        std::atomic<int> shown{0};
        QString written, failure;
        try {
            // No picture, as happens after a stop, leaves `written` empty, and the finishing call
            // reports that as stopped.
            const std::optional<RecipePicture> picture =
                DrawRecipe(recipe, 0, stop, [this, &shown](int rows, int total) {
                    // Integer percent: 45 rows of 200 gives 22.
                    const int percent = rows * 100 / total;
                    // Only a percent above the one last stored is posted, so the window's thread
                    // gets no run of equal values.
                    if (percent <= shown.exchange(percent)) return;
                    QMetaObject::invokeMethod(this, [this, percent] { progress_->setValue(percent); },
                                              Qt::QueuedConnection);
                });
            if (picture) {
                // The PNG's texts: the software keyword and title first, then the recipe's own.
                std::vector<PictureText> texts{{std::string(SoftwareKeyword), std::string(TitleCaption)}};
                for (PictureText& text : RecipeTexts(recipe)) texts.push_back(std::move(text));
                DiskPictureFiles files;
                // `written` holds the path that was saved.
                written = Text(SavePngWithoutReplacing(files, picture->image, texts, folder, stem));
            }
        } catch (const std::exception& e) {
            failure = Text(std::string_view(e.what()));
        }
        // Runs on the window's thread: a failure is reported first, then an empty path as a stop,
        // otherwise the saved path. `done` gets the path, which is empty unless something was
        // saved.
        QMetaObject::invokeMethod(
            this,
            [this, written, failure, done] {
                progress_->hide();
                stop_->hide();
                if (!failure.isEmpty()) Say(tr("作り直せませんでした：%1").arg(failure));
                else if (written.isEmpty()) Say(tr("作り直しを中止しました。"));
                else Say(tr("保存しました：%1").arg(written));
                if (done) done(written);
            },
            Qt::QueuedConnection);
    });
}

// Only asks: the thread ends once the drawing sees the token, and then it reports as usual.
void LibraryWindow::StopRemake() { remake_.request_stop(); }

void LibraryWindow::AskClear() {
    Say({});
    // No is the default: an Enter pressed by habit keeps the library.
    if (QMessageBox::question(this, tr("ライブラリ"),
                              tr("記録をすべて消去しますか？　保存した画像ファイルはそのまま残ります。"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Reached only after an explicit Yes.
    ClearAll();
}

void LibraryWindow::ClearAll() {
    if (!library_) return;
    Say({});
    // A failure is reported, and the grid is still reloaded so it shows whatever remains.
    Guarded(tr("消去できませんでした：%1"), [&] { library_->Clear(); });
    model_.Reload();
}

}  // namespace tessaro
