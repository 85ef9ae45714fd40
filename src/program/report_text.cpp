#include "program/report_text.h"

namespace tessaro {

namespace {

const char* CheckText(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string BuildReport(const Settings& settings, DayFraction renderStartTime, DayFraction now) {
    constexpr const char* crlf = "\r\n";
    auto text = [&settings](int list) -> const std::string& { return settings.Text(list); };
    std::string r;
    r += "●描画パラメータ";
    r += crlf;
    r += "描画クオリティ　　：" + text(List::Quality) + crlf;
    r += "描画サイズ　　　　：" + text(List::Size) + crlf;
    r += "データ番号　　　　：" + settings.dataNumber + crlf + crlf;
    r += std::string("描画オブジェクト　：地面") + CheckText(settings.switches.ground) + " 球体" +
         CheckText(settings.switches.spheres) + " 立方体" + CheckText(settings.switches.cubes) + crlf;
    r += "視点の位置　　　　：X" + text(List::EyeX) + " Y" + text(List::EyeY) + " Z" + text(List::EyeZ) + crlf;
    r += "ズーム　　　　　　：" + text(List::Zoom) + crlf + crlf;
    r += "オブジェクトの数　：" + text(List::ObjectCount) + crlf;
    r += "色　　　　　　　　：R" + text(List::Red) + " G" + text(List::Green) + " B" + text(List::Blue) + crlf;
    r += "ばらつき　　　　　：X" + text(List::SpreadX) + " Y" + text(List::SpreadY) + " Z" + text(List::SpreadZ) +
         crlf;
    r += "環境光・拡散・鏡面：" + text(List::Ambient) + " " + text(List::Diffuse) + " " + text(List::Mirror) + crlf;
    r += "表面反射・鏡面度　：" + text(List::Highlight) + " " + text(List::Sharpness) + crlf + crlf;
    r += "処理時間　　　　　：" + FormatJapaneseClock(Elapsed(now, renderStartTime));
    return r;
}

}  // namespace tessaro
