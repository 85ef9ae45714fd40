#include "gui/library_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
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
    if (!png.empty()) image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
    return image;
}

}  // namespace

LibraryModel::Row LibraryModel::MakeRow(LibraryEntry entry) {
    Row row{std::move(entry), {}};
    row.thumbnail = DecodeThumbnail(row.entry.thumbnail);
    row.entry.thumbnail.clear();
    row.entry.thumbnail.shrink_to_fit();
    return row;
}

void LibraryModel::SetLibrary(Library* library) {
    library_ = library;
    Reload();
}

void LibraryModel::SetQuery(const LibraryQuery& query) {
    query_ = query;
    Reload();
}

void LibraryModel::Reload() {
    beginResetModel();
    rows_.clear();
    total_ = 0;
    if (library_) {
        try {
            total_ = library_->Count(query_);
        } catch (const LibraryFailure&) {
            // A library another program damaged since: shown empty.
        }
    }
    endResetModel();
    if (canFetchMore({})) fetchMore({});
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

bool LibraryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && library_ && static_cast<std::int64_t>(rows_.size()) < total_;
}

void LibraryModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<LibraryEntry> page;
    try {
        page = library_->Page(query_, rows_.empty() ? 0 : rows_.back().entry.id, PageSize);
    } catch (const LibraryFailure&) {
        total_ = static_cast<std::int64_t>(rows_.size());
        return;
    }
    // Entries deleted meanwhile by another program end the list early.
    if (page.empty()) {
        total_ = static_cast<std::int64_t>(rows_.size());
        return;
    }
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (LibraryEntry& entry : page) rows_.push_back(MakeRow(std::move(entry)));
    endInsertRows();
}

const LibraryEntry* LibraryModel::Entry(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<std::size_t>(row)].entry;
}

void LibraryModel::Refresh(int row) {
    if (!library_ || row < 0 || row >= static_cast<int>(rows_.size())) return;
    if (std::optional<LibraryEntry> entry = library_->Find(rows_[static_cast<std::size_t>(row)].entry.id)) {
        rows_[static_cast<std::size_t>(row)] = MakeRow(std::move(*entry));
        emit dataChanged(index(row), index(row));
    }
}

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
    const LibraryEntry* entry = Entry(index.row());
    if (!index.isValid() || !entry) return {};
    switch (role) {
        case Qt::DisplayRole:
            return (entry->favourite ? QStringLiteral("★ ") : QString()) + Text(entry->recipe.dataNumber) +
                   (entry->recipe.seed ? tr(" (連続)") : QString()) + QLatin1Char('\n') + Text(EntryDate(entry->madeAt));
        case Qt::DecorationRole: {
            const QImage& thumbnail = rows_[static_cast<std::size_t>(index.row())].thumbnail;
            return thumbnail.isNull() ? QVariant() : QVariant(QIcon(QPixmap::fromImage(thumbnail)));
        }
        case Qt::ToolTipRole:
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
    grid_->setIconSize(QSize(ThumbnailSide * 3 / 4, ThumbnailSide * 3 / 4));
    grid_->setGridSize(QSize(ThumbnailSide * 3 / 4 + 24, ThumbnailSide * 3 / 4 + 56));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setModel(&model_);
    grid_->setAccessibleName(tr("記録した画像"));
    layout->addWidget(grid_, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& caption, void (LibraryWindow::*action)()) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        entryButtons_.push_back(b);
        return b;
    };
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
    progress_ = new QProgressBar(this);
    progress_->setAccessibleName(tr("作り直しの進み具合"));
    progress_->hide();
    stop_ = new QPushButton(tr("中止"), this);
    stop_->hide();
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(stop_);
    layout->addLayout(bottom);

    connect(favouritesOnly_, &QCheckBox::toggled, this, &LibraryWindow::QueryChanged);
    connect(search_, &QLineEdit::textChanged, this, &LibraryWindow::QueryChanged);
    connect(recording_, &QCheckBox::toggled, this, [this](bool on) {
        if (actions_.setRecording) actions_.setRecording(on);
    });
    connect(clear_, &QPushButton::clicked, this, &LibraryWindow::AskClear);
    connect(stop_, &QPushButton::clicked, this, &LibraryWindow::StopRemake);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &LibraryWindow::SelectionChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, &LibraryWindow::SelectionChanged);
    connect(grid_, &QListView::doubleClicked, this, &LibraryWindow::RestoreSelected);
    SelectionChanged();
    resize(Twips(11000), Twips(8000));
}

LibraryWindow::~LibraryWindow() {
    if (remake_.joinable()) {
        remake_.request_stop();
        remake_.join();
    }
}

void LibraryWindow::Open() {
    if (!library_ && !opener_.joinable()) {
        // Opening may bring an older layout up to date, which takes a while
        // in a large library: it is done on a thread of its own, and the
        // grid fills once it is done.
        Say(tr("ライブラリを開いています..."));
        opener_ = std::jthread([this, path = path_] {
            std::shared_ptr<Library> library;
            QString failure;
            try {
                library = std::make_shared<Library>(path, Library::Access::Write);
            } catch (const std::exception& e) {
                failure = Text(std::string_view(e.what()));
            }
            QMetaObject::invokeMethod(
                this,
                [this, library, failure] {
                    opener_.join();
                    if (!library) {
                        Say(tr("ライブラリを開けません：%1").arg(failure));
                        return;
                    }
                    library_ = library;
                    model_.SetLibrary(library_.get());
                    Say({});
                },
                Qt::QueuedConnection);
        });
    } else if (library_ && stale_) {
        model_.Reload();
    }
    stale_ = false;
    {
        const QSignalBlocker quiet(recording_);
        recording_->setChecked(actions_.recording && actions_.recording());
    }
    showNormal();
    raise();
    activateWindow();
}

void LibraryWindow::LibraryChanged() {
    if (library_ && isVisible()) model_.Reload();
    else stale_ = true;
}

void LibraryWindow::QueryChanged() {
    model_.SetQuery({favouritesOnly_->isChecked(), search_->text().trimmed().toStdString()});
}

void LibraryWindow::Select(int row) { grid_->setCurrentIndex(model_.index(row)); }

const LibraryEntry* LibraryWindow::Selected() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? model_.Entry(current.row()) : nullptr;
}

void LibraryWindow::SelectionChanged() {
    const LibraryEntry* entry = Selected();
    for (QPushButton* b : entryButtons_) b->setEnabled(entry != nullptr);
    if (!entry) return;
    star_->setText(entry->favourite ? tr("☆ お気に入りから外す") : tr("★ お気に入り"));
    openFolder_->setEnabled(!entry->smoothPng.empty() || !entry->desktopBmp.empty() || !entry->seriesFile.empty());
}

void LibraryWindow::Say(const QString& text) { status_->setText(text); }

void LibraryWindow::ToggleFavourite() {
    const LibraryEntry* entry = Selected();
    if (!entry || !library_) return;
    try {
        library_->SetFavourite(entry->id, !entry->favourite);
    } catch (const std::exception& e) {
        Say(tr("変更できませんでした：%1").arg(Text(std::string_view(e.what()))));
        return;
    }
    // Out of the favourites-only listing, it leaves the grid.
    if (favouritesOnly_->isChecked()) model_.Reload();
    else model_.Refresh(grid_->currentIndex().row());
    SelectionChanged();
}

void LibraryWindow::DeleteSelected() {
    const LibraryEntry* entry = Selected();
    if (!entry || !library_) return;
    try {
        // Only the entry: files the picture was saved to stay where they are.
        library_->Delete(entry->id);
    } catch (const std::exception& e) {
        Say(tr("削除できませんでした：%1").arg(Text(std::string_view(e.what()))));
        return;
    }
    model_.Reload();
}

void LibraryWindow::RestoreSelected() {
    const LibraryEntry* entry = Selected();
    if (!entry || !actions_.restore) return;
    try {
        if (!entry->unreadable.empty()) throw Failure(entry->unreadable);
        actions_.restore(entry->recipe);
        Say(tr("データ番号 %1 の設定を戻しました。").arg(Text(entry->recipe.dataNumber)));
    } catch (const std::exception& e) {
        Say(tr("戻せませんでした：%1").arg(Text(std::string_view(e.what()))));
    }
}

void LibraryWindow::OpenSavedFolder() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    for (const std::string* path : {&entry->smoothPng, &entry->desktopBmp, &entry->seriesFile}) {
        if (path->empty()) continue;
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Text(*path)).absolutePath()));
        return;
    }
}

void LibraryWindow::CopyCommandLine() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    try {
        QApplication::clipboard()->setText(Text(EntryCommandLine(*entry)));
        Say(tr("コマンドをクリップボードへコピーしました。"));
    } catch (const std::exception& e) {
        Say(tr("コピーできませんでした：%1").arg(Text(std::string_view(e.what()))));
    }
}

void LibraryWindow::AskRemake() {
    const LibraryEntry* entry = Selected();
    if (!entry) return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("作り直す"));
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    for (QSpinBox* side : {width, height}) side->setRange(1, MaxPictureSide);
    width->setValue(entry->recipe.window.width);
    height->setValue(entry->recipe.window.height);
    auto* samples = new QSpinBox(&dialog);
    samples->setRange(1, MaxSamples);
    samples->setValue(4);
    connect(samples, &QSpinBox::valueChanged, samples, [samples](int n) { samples->setSuffix(tr(" × %1").arg(n)); });
    samples->setSuffix(tr(" × %1").arg(samples->value()));
    form->addRow(tr("幅"), width);
    form->addRow(tr("高さ"), height);
    form->addRow(tr("サンプル数"), samples);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(box);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("保存先のフォルダ"), QDir::homePath());
    if (folder.isEmpty()) return;
    RemakeSelected({width->value(), height->value()}, samples->value(), folder);
}

void LibraryWindow::RemakeSelected(PixelSize size, int samples, const QString& folder,
                                   std::function<void(const QString&)> done) {
    const LibraryEntry* selected = Selected();
    if (!selected || (remake_.joinable() && !progress_->isHidden())) return;
    const LibraryEntry entry = *selected;
    if (!entry.unreadable.empty()) {
        Say(tr("作り直せませんでした：%1").arg(Text(entry.unreadable)));
        if (done) done({});
        return;
    }
    Recipe recipe = entry.recipe;
    recipe.window = size;
    recipe.samples = samples;
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->show();
    stop_->show();
    Say(tr("作り直しています..."));
    // TessaroNo<data>-<id>-<width>x<height>[-<samples>x<samples>]
    const std::string id = std::to_string(entry.id), area = SizeText(size);
    const std::string sampling = std::to_string(samples) + "x" + std::to_string(samples);
    const std::string stem = samples > 1 ? NumberedStem(recipe.dataNumber, {id, area, sampling})
                                         : NumberedStem(recipe.dataNumber, {id, area});
    // The tracing runs on the worker threads; what it reports comes back
    // to this window's thread in queued calls.
    remake_ = std::jthread([this, recipe, folder = folder.toStdString(), stem, done](std::stop_token stop) {
        std::atomic<int> shown{0};
        QString written, failure;
        try {
            const std::optional<RecipePicture> picture =
                DrawRecipe(recipe, 0, stop, [this, &shown](int rows, int total) {
                    const int percent = rows * 100 / total;
                    if (percent <= shown.exchange(percent)) return;
                    QMetaObject::invokeMethod(this, [this, percent] { progress_->setValue(percent); },
                                              Qt::QueuedConnection);
                });
            if (picture) {
                std::vector<PictureText> texts{{std::string(SoftwareKeyword), std::string(TitleCaption)}};
                for (PictureText& text : RecipeTexts(recipe)) texts.push_back(std::move(text));
                DiskPictureFiles files;
                written = Text(SavePngWithoutReplacing(files, picture->image, texts, folder, stem));
            }
        } catch (const std::exception& e) {
            failure = Text(std::string_view(e.what()));
        }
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

void LibraryWindow::StopRemake() { remake_.request_stop(); }

void LibraryWindow::AskClear() {
    if (QMessageBox::question(this, tr("ライブラリ"),
                              tr("記録をすべて消去しますか？　保存した画像ファイルはそのまま残ります。")) !=
        QMessageBox::Yes)
        return;
    ClearAll();
}

void LibraryWindow::ClearAll() {
    if (!library_) return;
    try {
        library_->Clear();
    } catch (const std::exception& e) {
        Say(tr("消去できませんでした：%1").arg(Text(std::string_view(e.what()))));
    }
    model_.Reload();
}

}  // namespace tessaro
