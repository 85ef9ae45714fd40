// Every text the core shows, in Japanese and in English: captions, the
// information text, the report, the popup menu and the fixed lists. One row
// per text, so that no text has one language only; the program picks the
// language once at start and hands its Texts to whoever writes a text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "scene/time_of_day.h"

namespace tessaro {

enum class Language { Japanese, English };

enum class TextId : int {
    // Captions of the parameter window.
    Title,
    Saved,
    SaveFailed,
    Cancelled,
    FinishedMark,
    FinishedFiles,  // follows the picture count: "(" n FinishedFiles hh:nn:ss
    Failed,
    Remaining,  // before the time left, in the progress caption and the popup menu
    // The information text at the start of a picture.
    InfoCancel,
    InfoObjects,
    InfoSpread,
    InfoZoom,
    InfoKinds,
    InfoKindNames,
    InfoQuality,
    InfoSize,
    InfoStart,
    InfoBanner,
    InfoEnd,
    // The run report.
    ReportHeading,
    ReportQuality,
    ReportSize,
    ReportDataNumber,
    ReportObjects,
    ReportSpheres,
    ReportCubes,
    ReportEye,
    ReportZoom,
    ReportObjectCount,
    ReportColour,
    ReportSpread,
    ReportLighting,
    ReportHighlight,
    ReportTime,
    // The render window's popup menu.
    MenuCancel,
    MenuCopy,
    MenuToClipboard,
    MenuToPreview,
    MenuSmoothSave,
    MenuClose,
    MenuLibrary,
    MenuProbe,
    // The items of the quality and size lists: the number before the colon
    // is what the program reads.
    Quality1,
    Quality2,
    Quality4,
    Quality8,
    Quality16,
    Quality32,
    Size100,
    Size99,
    Size97,
    Size95,
    Size93,
    Size90,
    // A file dropped on the parameter window, or opened with the program,
    // that holds no recipe of Tessaro's: the caption.
    NotOurFile,
    // The picture library's messages; the reason or the new name follows.
    LibraryOff,
    LibrarySetAside,
    Count
};

struct TextRow {
    TextId id;
    std::string_view japanese;
    std::string_view english;
};

// In the order of TextId.
inline constexpr std::array<TextRow, static_cast<std::size_t>(TextId::Count)> TextCatalogue{{
    {TextId::Title, "Tessaro Ver1.0", "Tessaro Ver1.0"},
    {TextId::Saved, "保存しました。", "Saved."},
    {TextId::SaveFailed, "保存できませんでした。", "Could not save."},
    {TextId::Cancelled, "キャンセルしました。", "Cancelled."},
    {TextId::FinishedMark, "描画終了！", "Done!"},
    {TextId::FinishedFiles, ")ﾌｧｲﾙ - ", ") files - "},
    {TextId::Failed, "描画できませんでした。", "Could not draw."},
    {TextId::Remaining, "あと ", "left "},

    {TextId::InfoCancel, "  ▼キャンセル： [ESC]または、画面をダブルクリック", "  ▼Cancel: [ESC] or double-click the picture"},
    {TextId::InfoObjects, "  ▽ｵﾌﾞｼﾞｪｸﾄ数：", "  ▽Objects: "},
    {TextId::InfoSpread, "  ばらつき：", "  Spread: "},
    {TextId::InfoZoom, "  ズーム：", "  Zoom: "},
    {TextId::InfoKinds, "  ▽描画種類　：", "  ▽Drawn  : "},
    {TextId::InfoKindNames, "(地面・球・立方体)", "(ground, balls, boxes)"},
    {TextId::InfoQuality, "  ▽クオリティ：", "  ▽Quality: "},
    {TextId::InfoSize, "　▽サイズ　　：", "  ▽Size   : "},
    {TextId::InfoStart, "  ▽開始時刻　：", "  ▽Started: "},
    {TextId::InfoBanner, "  ◆ Tessaro Ver1.0 ― ランダムシーン・レイトレーサー",
     "  ◆ Tessaro Ver1.0 ― random scene ray tracer"},
    {TextId::InfoEnd, "  ▼終了予定　：", "  ▼Ends at: "},

    {TextId::ReportHeading, "●描画パラメータ", "●Drawing parameters"},
    {TextId::ReportQuality, "描画クオリティ　　：", "Quality           : "},
    {TextId::ReportSize, "描画サイズ　　　　：", "Size              : "},
    {TextId::ReportDataNumber, "データ番号　　　　：", "Data number       : "},
    {TextId::ReportObjects, "描画オブジェクト　：地面", "Objects drawn     : ground"},
    {TextId::ReportSpheres, " 球体", " balls"},
    {TextId::ReportCubes, " 立方体", " boxes"},
    {TextId::ReportEye, "視点の位置　　　　：X", "Eye position      : X"},
    {TextId::ReportZoom, "ズーム　　　　　　：", "Zoom              : "},
    {TextId::ReportObjectCount, "オブジェクトの数　：", "Number of objects : "},
    {TextId::ReportColour, "色　　　　　　　　：R", "Colour            : R"},
    {TextId::ReportSpread, "ばらつき　　　　　：X", "Spread            : X"},
    {TextId::ReportLighting, "環境光・拡散・鏡面：", "Ambient/diff./mir.: "},
    {TextId::ReportHighlight, "表面反射・鏡面度　：", "Highlight/sharpn. : "},
    {TextId::ReportTime, "処理時間　　　　　：", "Drawing time      : "},

    {TextId::MenuCancel, "キャンセル", "Cancel"},
    {TextId::MenuCopy, "現在の画像をコピー", "Copy this picture"},
    {TextId::MenuToClipboard, "クリップボードへコピー", "To the clipboard"},
    {TextId::MenuToPreview, "プレビューへコピー", "To the preview"},
    {TextId::MenuSmoothSave, "なめらか保存 (PNG・デスクトップ)", "Smooth save (PNG, desktop)"},
    {TextId::MenuClose, "閉じる", "Close"},
    {TextId::MenuLibrary, "ライブラリ", "Library"},
    {TextId::MenuProbe, "この点を調べる", "Look into this point"},

    {TextId::Quality1, "  1:超ハイクオリティ", "  1:Very high"},
    {TextId::Quality2, "  2:ミッドクオリティ", "  2:Medium"},
    {TextId::Quality4, "  4:ロークオリティ", "  4:Low"},
    {TextId::Quality8, "  8:イメージテスト", "  8:Image test"},
    {TextId::Quality16, " 16:レイアウト", " 16:Layout"},
    {TextId::Quality32, " 32:ラフレイアウト", " 32:Rough layout"},
    {TextId::Size100, "100:フルスクリーン", "100:Full screen"},
    {TextId::Size99, " 99:画面 2/3", " 99:Screen 2/3"},
    {TextId::Size97, " 97:画面 1/2", " 97:Screen 1/2"},
    {TextId::Size95, " 95:画面 1/3", " 95:Screen 1/3"},
    {TextId::Size93, " 93:画面 1/4", " 93:Screen 1/4"},
    {TextId::Size90, " 90:画面 1/6", " 90:Screen 1/6"},

    {TextId::NotOurFile, "Tessaro の画像ではありません。", "Not a picture of Tessaro."},
    {TextId::LibraryOff, "ライブラリに記録できないため、記録を止めました。\n",
     "The library cannot be written, so recording has stopped.\n"},
    {TextId::LibrarySetAside, "ライブラリのファイルが壊れていたため、新しく始めました。元のファイル：\n",
     "The library file was damaged, so a new one was started. The old file:\n"},
}};

// The Japanese text: the default, and what constants of the program name.
constexpr std::string_view JapaneseText(TextId id) {
    return TextCatalogue[static_cast<std::size_t>(id)].japanese;
}

// The texts of one language, chosen at start.
class Texts {
public:
    constexpr Texts() = default;
    constexpr explicit Texts(Language language) : language_(language) {}

    constexpr std::string_view operator[](TextId id) const {
        const TextRow& row = TextCatalogue[static_cast<std::size_t>(id)];
        return language_ == Language::English ? row.english : row.japanese;
    }
    std::string String(TextId id) const { return std::string((*this)[id]); }

    // A time of day or a duration as the information text and the report
    // show it: "hh時nn分ss秒", or "hh:nn:ss" in English.
    std::string Clock(DayFraction t) const;

private:
    Language language_ = Language::Japanese;
};

}  // namespace tessaro
