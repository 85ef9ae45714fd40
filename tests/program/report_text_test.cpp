/*
 * Checks that BuildReport turns the settings and a start and end time into the CRLF-separated
 * report text, covering the defaults, object switches, a typed data number and a run that passes
 * midnight.
 */
#include "program/report_text.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ReportText, DefaultsGiveTheSixteenLineReport) {
    Settings settings;
    settings.dataNumber = "4711";
    const std::string expected =
        "●描画パラメータ\r\n"
        "描画クオリティ　　：  8:イメージテスト\r\n"
        "描画サイズ　　　　： 95:画面 1/3\r\n"
        "データ番号　　　　：4711\r\n"
        "\r\n"
        "描画オブジェクト　：地面1 球体1 立方体1\r\n"
        "視点の位置　　　　：X20 Y40 Z20\r\n"
        "ズーム　　　　　　：0\r\n"
        "\r\n"
        "オブジェクトの数　：15\r\n"
        "色　　　　　　　　：R5 G5 B5\r\n"
        "ばらつき　　　　　：X30 Y30 Z30\r\n"
        "環境光・拡散・鏡面：5 6 3\r\n"
        "表面反射・鏡面度　：5 7\r\n"
        "\r\n"
        "処理時間　　　　　：00時03分27秒";
    // From 10:00:00 to 10:03:27 the processing time is 3 min 27 s, and the last line has no CRLF
    // after it.
    EXPECT_EQ(BuildReport(settings, TimeOfDay(10, 0, 0), TimeOfDay(10, 3, 27)), expected);
}

TEST(ReportText, SwitchesTypedNumberAndMidnight) {
    Settings settings;
    settings.dataNumber = " 123abc";
    settings.switches = {true, false, false};
    // The end comes before the start, so the run counts across midnight: 30 s to midnight plus 60
    // s gives 00時01分30秒.
    const std::string report = BuildReport(settings, TimeOfDay(23, 59, 30), TimeOfDay(0, 1, 0));
    // The data number is printed as typed, with its leading space and letters kept.
    EXPECT_NE(report.find("データ番号　　　　： 123abc\r\n"), std::string::npos);
    EXPECT_NE(report.find("：地面1 球体0 立方体0\r\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("：00時01分30秒"));
}

}  // namespace
}  // namespace tessaro
