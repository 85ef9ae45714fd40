<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>ParameterWindow</name>
    <message>
        <source>描画クオリティ</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>描画サイズ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>描画オブジェクト</source>
        <translation>Objects shown</translation>
    </message>
    <message>
        <source>視点の位置</source>
        <translation>Eye position</translation>
    </message>
    <message>
        <source>ズーム</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>オブジェクトの数</source>
        <translation>Object count</translation>
    </message>
    <message>
        <source>色と明るさ</source>
        <translation>Colour levels</translation>
    </message>
    <message>
        <source>ばらつき</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>環境光・拡散・鏡係数</source>
        <translation>Amb., diff., mirror</translation>
    </message>
    <message>
        <source>表面反射・鏡面度</source>
        <translation>Gloss, sharpness</translation>
    </message>
    <message>
        <source>環境光</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>拡散</source>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>鏡係数</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>表面反射</source>
        <translation>Gloss</translation>
    </message>
    <message>
        <source>鏡面度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>Tessaro — ランダムシーン・レイトレーサー</source>
        <translation>Tessaro — random scene ray tracer</translation>
    </message>
    <message>
        <source>視点を回転</source>
        <translation>Turn the eye around</translation>
    </message>
    <message>
        <source>視点の高さ</source>
        <translation>Height of the eye</translation>
    </message>
    <message>
        <source>視点の距離</source>
        <translation>Distance of the eye</translation>
    </message>
    <message>
        <source>特定の数字を入力。&#x3000;同じ番号は、常に同じデータになります。</source>
        <translation>Type a number. The same number always gives the same scene.</translation>
    </message>
    <message>
        <source>データ番号</source>
        <translation>Data number</translation>
    </message>
    <message>
        <source>番号作成≫</source>
        <translation>New no. ≫</translation>
    </message>
    <message>
        <source>参照テーブルにしたがって、データテーブルを作成</source>
        <translation>Make a new data number and its scene</translation>
    </message>
    <message>
        <source>描画開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>ﾚﾎﾟｰﾄ</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>終了したデータのパラメータの表示</source>
        <translation>Show the parameters of the finished picture</translation>
    </message>
    <message>
        <source>ﾃﾞｽｸﾄｯﾌﾟ保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>イメージ表示をﾃﾞｽｸﾄｯﾌﾟへ保存</source>
        <translation>Save the shown picture to the desktop</translation>
    </message>
    <message>
        <source>描画中に変更</source>
        <translation>Change now</translation>
    </message>
    <message>
        <source>視点とズームを変更</source>
        <translation>Change the eye and zoom of the picture being drawn</translation>
    </message>
    <message>
        <source>このイメージをﾃﾞｽｸﾄｯﾌﾟへ保存します</source>
        <translation>This picture is saved to the desktop</translation>
    </message>
    <message>
        <source>プレビュー</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>自動的に 10 ﾌｧｲﾙ作成・ﾃﾞｽｸﾄｯﾌﾟへ保存する。</source>
        <translation>Draw 10 pictures, save each to desktop.</translation>
    </message>
    <message>
        <source>地面</source>
        <translation>Ground</translation>
    </message>
    <message>
        <source>球体</source>
        <translation>Balls</translation>
    </message>
    <message>
        <source>立方体</source>
        <translation>Boxes</translation>
    </message>
</context>
<context>
    <name>ProbeWindow</name>
    <message>
        <source>画像</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>環境光</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>拡散光</source>
        <translation>Diffuse</translation>
    </message>
    <message>
        <source>ハイライト</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>反射</source>
        <translation>Reflection</translation>
    </message>
    <message>
        <source>法線</source>
        <translation>Normals</translation>
    </message>
    <message>
        <source>距離</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>物体番号</source>
        <translation>Object numbers</translation>
    </message>
    <message>
        <source>この点を調べる (%1, %2)</source>
        <translation>Look into this point (%1, %2)</translation>
    </message>
    <message>
        <source>物体 %1</source>
        <translation>Object %1</translation>
    </message>
    <message>
        <source>何にも当たらない</source>
        <translation>Nothing hit</translation>
    </message>
    <message>
        <source>画素 (%1, %2): %3、成分 (%4, %5, %6)</source>
        <translation>Pixel (%1, %2): %3, components (%4, %5, %6)</translation>
    </message>
    <message>
        <source>%1を描いています...</source>
        <translation>Drawing the %1 picture...</translation>
    </message>
    <message>
        <source>%1を描けませんでした。</source>
        <translation>The %1 picture could not be drawn.</translation>
    </message>
    <message>
        <source>%1を描けませんでした：%2</source>
        <translation>The %1 picture could not be drawn: %2</translation>
    </message>
</context>
<context>
    <name>RenderWindowWidget</name>
    <message>
        <source>Tessaro 描画 %1</source>
        <translation>Tessaro picture %1</translation>
    </message>
</context>
<context>
    <name>ReportWindowWidget</name>
    <message>
        <source>実行結果レポート</source>
        <translation>Run report</translation>
    </message>
    <message>
        <source>落書きパッド</source>
        <translation>Doodle pad</translation>
    </message>
    <message>
        <source>マウスで描きます</source>
        <translation>Draw on it with the mouse</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>この説明を表示して終了します。</source>
        <translation>Shows this text and exits.</translation>
    </message>
    <message>
        <source>バージョンを表示して終了します。</source>
        <translation>Shows the version and exits.</translation>
    </message>
    <message>
        <source>表示の言語: ja (日本語) または en (英語)。ないときは LANGUAGE, LC_ALL, LC_MESSAGES, LANG の順に見て、ja と C/POSIX は日本語、ほかは英語。</source>
        <translation>The language: ja (Japanese) or en (English). Without it, the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set decides: Japanese for ja and C/POSIX, English for any other.</translation>
    </message>
    <message>
        <source>Tessaro は小さなレイトレーサーで、ランダムなシーンの絵をウィンドウに描きます。
ディスプレイなしで描くには tessaro-render を使います (tessaro-render --help を参照)。
ツールキット自身のオプション (-platform, -style, ...) も使えます。</source>
        <translation>Tessaro draws pictures of a random scene with a small ray tracer, in a window.
To draw pictures without a display, use tessaro-render (see tessaro-render --help).
The toolkit&apos;s own options (-platform, -style, ...) are accepted as well.</translation>
    </message>
    <message>
        <source>DISPLAY が設定されていません</source>
        <translation>DISPLAY is not set</translation>
    </message>
    <message>
        <source>%1: 知らないオプションです</source>
        <translation>%1: unknown option</translation>
    </message>
    <message>
        <source>%1: 余分な引数です</source>
        <translation>%1: unexpected argument</translation>
    </message>
    <message>
        <source>%1: %2 は選べません。選べるのは %3 です</source>
        <translation>%1: %2 is not offered; allowed: %3</translation>
    </message>
    <message>
        <source>%1: ディスプレイを開けませんでした (%2)。ディスプレイなしで描くには tessaro-render を使います (tessaro-render --help を参照)</source>
        <translation>%1: no display could be opened (%2); to draw pictures without a display, use tessaro-render (see tessaro-render --help)</translation>
    </message>
    <message>
        <source>%1。--help を参照してください</source>
        <translation>%1; see --help</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>file</translation>
    </message>
    <message>
        <source>開く画像: Tessaro が書いた PNG か、シーンのダンプ (tessaro-render --dump-scene)。その設定を戻します。</source>
        <translation>A picture to open: a PNG written by Tessaro, or a scene dump (tessaro-render --dump-scene). Its settings are restored.</translation>
    </message>
    <message>
        <source>[ファイル]</source>
        <translation>[file]</translation>
    </message>
    <message>
        <source>使い方: %1 [オプション] %2</source>
        <translation>Usage: %1 [options] %2</translation>
    </message>
    <message>
        <source>オプション:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>引数:</source>
        <translation>Arguments:</translation>
    </message>
    <message>
        <source>システムがこれ以上スレッドを始めさせないため (ulimit -u)、ウィンドウを開けません。ウィンドウにはスレッドがあと 2 つ要ります。ディスプレイなしで描くには tessaro-render を使います (tessaro-render --help を参照)</source>
        <translation>the system lets no more threads start (ulimit -u), and the windows need 2 more; tessaro-render draws without a display (see tessaro-render --help)</translation>
    </message>
</context>
<context>
    <name>tessaro::LibraryModel</name>
    <message>
        <source> (連続)</source>
        <translation> (series)</translation>
    </message>
    <message>
        <source>データ番号：%1
%2×%3  描画時間 %4 秒%5</source>
        <translation>Data number: %1
%2×%3  drawn in %4 s%5</translation>
    </message>
    <message>
        <source>
シード：%1</source>
        <translation>
Seed: %1</translation>
    </message>
    <message>
        <source> (連続 %1/%2)</source>
        <translation> (series %1/%2)</translation>
    </message>
    <message>
        <source>%1, お気に入り</source>
        <translation>%1, favourite</translation>
    </message>
</context>
<context>
    <name>tessaro::LibraryWindow</name>
    <message>
        <source>ライブラリ</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>お気に入りのみ</source>
        <translation>Favourites only</translation>
    </message>
    <message>
        <source>データ番号で検索</source>
        <translation>Search by data number</translation>
    </message>
    <message>
        <source>記録した画像</source>
        <translation>Recorded pictures</translation>
    </message>
    <message>
        <source>作り直しの進み具合</source>
        <translation>Re-making progress</translation>
    </message>
    <message>
        <source>描画した画像を記録する</source>
        <translation>Record drawn pictures</translation>
    </message>
    <message>
        <source>すべて消去...</source>
        <translation>Clear all...</translation>
    </message>
    <message>
        <source>★ お気に入り</source>
        <translation>★ Favourite</translation>
    </message>
    <message>
        <source>復元</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>作り直す...</source>
        <translation>Re-make...</translation>
    </message>
    <message>
        <source>保存先を開く</source>
        <translation>Open its folder</translation>
    </message>
    <message>
        <source>コマンドをコピー</source>
        <translation>Copy command</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ライブラリを開けません：%1</source>
        <translation>Cannot open the library: %1</translation>
    </message>
    <message>
        <source>☆ お気に入りから外す</source>
        <translation>☆ Not a favourite</translation>
    </message>
    <message>
        <source>変更できませんでした：%1</source>
        <translation>Could not change: %1</translation>
    </message>
    <message>
        <source>削除できませんでした：%1</source>
        <translation>Could not delete: %1</translation>
    </message>
    <message>
        <source>データ番号 %1 の設定を戻しました。</source>
        <translation>The settings of data number %1 are restored.</translation>
    </message>
    <message>
        <source>戻せませんでした：%1</source>
        <translation>Could not restore: %1</translation>
    </message>
    <message>
        <source>コマンドをクリップボードへコピーしました。</source>
        <translation>Command copied to the clipboard.</translation>
    </message>
    <message>
        <source>コピーできませんでした：%1</source>
        <translation>Could not copy: %1</translation>
    </message>
    <message>
        <source>作り直す</source>
        <translation>Re-make</translation>
    </message>
    <message>
        <source> × %1</source>
        <translation> × %1</translation>
    </message>
    <message>
        <source>幅</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高さ</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>サンプル数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>保存先のフォルダ</source>
        <translation>Folder to save into</translation>
    </message>
    <message>
        <source>作り直しています...</source>
        <translation>Re-making...</translation>
    </message>
    <message>
        <source>作り直せませんでした：%1</source>
        <translation>Could not re-make: %1</translation>
    </message>
    <message>
        <source>作り直しを中止しました。</source>
        <translation>Re-making stopped.</translation>
    </message>
    <message>
        <source>保存しました：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>記録をすべて消去しますか？&#x3000;保存した画像ファイルはそのまま残ります。</source>
        <translation>Clear every record? The saved picture files stay as they are.</translation>
    </message>
    <message>
        <source>消去できませんでした：%1</source>
        <translation>Could not clear: %1</translation>
    </message>
    <message>
        <source>ライブラリを開いています...</source>
        <translation>Opening the library...</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>データ番号 %1 の記録を削除しました。</source>
        <translation>The record of data number %1 was deleted.</translation>
    </message>
    <message>
        <source>元に戻せませんでした：%1</source>
        <translation>Could not undo: %1</translation>
    </message>
    <message>
        <source>データ番号 %1 の記録を元に戻しました。</source>
        <translation>The record of data number %1 is back.</translation>
    </message>
    <message>
        <source>フォルダを開けませんでした（開くプログラムが見つかりません）：%1</source>
        <translation>Could not open the folder (no program was found to open it): %1</translation>
    </message>
</context>
</TS>
