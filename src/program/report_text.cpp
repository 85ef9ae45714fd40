/*
 * Builds the report that EndJob shows when a job finishes. It writes labelled lines from the
 * settings' list texts, the data number, the object switches as 1 or 0, and the time taken. Lines
 * end in CR LF, and a doubled CR LF leaves a blank line between groups.
 */
#include "program/report_text.h"

namespace tessaro {

namespace {

// Each switch is written as a single digit, "1" when on and "0" when off, matching the information
// text's kind digits.
const char* CheckText(bool on) { return on ? "1" : "0"; }

}  // namespace

std::string BuildReport(const Settings& settings, DayFraction renderStartTime, DayFraction now,
                        const Texts& texts) {
    constexpr const char* crlf = "\r\n";
    auto text = [&settings](int list) -> const std::string& { return settings.Text(list); };
    auto label = [&texts](TextId id) { return texts.String(id); };
    std::string r;
    r += label(TextId::ReportHeading);
    r += crlf;
    r += label(TextId::ReportQuality) + text(List::Quality) + crlf;
    r += label(TextId::ReportSize) + text(List::Size) + crlf;
    r += label(TextId::ReportDataNumber) + settings.dataNumber + crlf + crlf;
    r += label(TextId::ReportObjects) + CheckText(settings.switches.ground) + label(TextId::ReportSpheres) +
         CheckText(settings.switches.spheres) + label(TextId::ReportCubes) + CheckText(settings.switches.cubes) +
         crlf;
    r += label(TextId::ReportEye) + text(List::EyeX) + " Y" + text(List::EyeY) + " Z" + text(List::EyeZ) + crlf;
    r += label(TextId::ReportZoom) + text(List::Zoom) + crlf + crlf;
    r += label(TextId::ReportObjectCount) + text(List::ObjectCount) + crlf;
    r += label(TextId::ReportColour) + text(List::Red) + " G" + text(List::Green) + " B" + text(List::Blue) + crlf;
    r += label(TextId::ReportSpread) + text(List::SpreadX) + " Y" + text(List::SpreadY) + " Z" +
         text(List::SpreadZ) + crlf;
    r += label(TextId::ReportLighting) + text(List::Ambient) + " " + text(List::Diffuse) + " " + text(List::Mirror) +
         crlf;
    r += label(TextId::ReportHighlight) + text(List::Highlight) + " " + text(List::Sharpness) + crlf + crlf;
    // The time line comes last and has no line end. It is the time from the job's start to now,
    // clock-formatted by the texts.
    r += label(TextId::ReportTime) + texts.Clock(Elapsed(now, renderStartTime));
    return r;
}

}  // namespace tessaro
