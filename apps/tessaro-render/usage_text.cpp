// The usage text of --help and the manual page, both made from the option
// table.
#include "option_table.h"
#include "scene/text_columns.h"

namespace tessaro {

namespace {

std::string DefaultFor(const OptionDef& def) {
    switch (def.kind) {
        case Kind::Data: return "a new number from the clock, printed";
        case Kind::DataRange: return "one picture";
        case Kind::Shard: return "0/1, the whole batch";
        case Kind::Seed: return "the data number's scene";
        case Kind::List: return KeywordValue(Recipe{}, KeywordOf(def));
        case Kind::Size:
        case Kind::Count:
        case Kind::Path: return def.byDefault.empty() ? "none" : std::string(def.byDefault);
        case Kind::Format: return "from the name's extension, else bmp";
        case Kind::Point: return "none; the picture is drawn";
        case Kind::Choice:
        case Kind::Component: return std::string(def.byDefault);
        case Kind::Switch:
        case Kind::Flag: return {};
    }
    return {};
}

// Whether the option stands alone, without a value.
bool IsFlag(const OptionDef& def) { return def.kind == Kind::Flag || def.kind == Kind::Switch; }

// Whether the allowed values are listed under the option: those of a list,
// and any others the row asks for.
bool ShowsAllowed(const OptionDef& def) {
    return def.kind == Kind::List || def.kind == Kind::Format || def.showAllowed;
}

constexpr std::size_t HelpIndent = 24;

// `text` wrapped to the help's columns, after `head`.
std::string Wrapped(std::string_view head, std::string_view text) {
    return WrapColumns(head, text, HelpIndent, TerminalColumns);
}

std::string OptionHead(const OptionDef& def) {
    std::string head = def.shortName != 0 ? std::string("  -") + def.shortName + ", " : std::string(6, ' ');
    head += Option(def);
    if (const std::string_view value = ValueName(def); !value.empty()) {
        head += ' ';
        head += value;
    }
    return head;
}

}  // namespace

std::string UsageText() {
    std::string text =
        "Usage: tessaro-render [OPTION]...\n"
        "Traces one picture of a random scene of boxes and ellipsoids on a checkered\n"
        "ground and saves it. Every value is one that the parameter window offers.\n"
        "Long options take their value as --opt VALUE or --opt=VALUE; -- ends them.\n"
        "\n";
    for (const OptionDef& def : OptionTable()) {
        text += Wrapped(OptionHead(def), def.help);
        if (IsFlag(def)) continue;
        if (ShowsAllowed(def)) text += Wrapped("", "allowed: " + AllowedFor(def));
        text += Wrapped("", "default: " + DefaultFor(def));
    }
    text +=
        "\n"
        "Exit status: 0 done; 1 a file or standard output could not be written, the\n"
        "picture could not be drawn (in a batch: any picture) or the library could not\n"
        "be read; 2 a bad command line, --from file or library entry, or a picture too\n"
        "large for the memory the process may take; 128 + N ended by signal N (nothing\n"
        "partial is left).\n";
    return text;
}

namespace {

// Text for roff: backslashes and minus signs escaped, and a line that would
// start with a control character guarded.
std::string Roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

}  // namespace

std::string ManPage(const std::string& version) {
    std::string page = ".TH TESSARO\\-RENDER 1 \"\" \"tessaro-render " + version + "\" \"User Commands\"\n";
    page +=
        ".SH NAME\n"
        "tessaro\\-render \\- draw a picture of a random scene without a window\n"
        ".SH SYNOPSIS\n"
        ".B tessaro\\-render\n"
        "[\\fIOPTION\\fR]...\n"
        ".SH DESCRIPTION\n"
        "Traces one picture of a random scene of boxes and ellipsoids on a checkered ground, through the same "
        "render job as the desktop program Tessaro, and saves it. Every value is one that the parameter window "
        "offers. The same data number with the same values always gives the same picture, on every machine and "
        "for any number of threads.\n"
        ".PP\n"
        "Long options take their value as \\fB\\-\\-opt\\fR \\fIVALUE\\fR or \\fB\\-\\-opt=\\fIVALUE\\fR; "
        "short flags may be bundled (\\fB\\-qj4\\fR), and \\fB\\-\\-\\fR ends the options.\n"
        ".SH OPTIONS\n";
    for (const OptionDef& def : OptionTable()) {
        // Appended piece by piece: GCC 12 warns wrongly about literal + string here.
        page += ".TP\n";
        if (def.shortName != 0) (page += "\\fB\\-") += std::string(1, def.shortName) += "\\fR, ";
        ((page += "\\fB") += Roff(Option(def))) += "\\fR";
        if (!ValueName(def).empty()) ((page += " \\fI") += Roff(ValueName(def))) += "\\fR";
        ((page += '\n') += Roff(def.help)) += ".\n";
        if (IsFlag(def)) continue;
        if (ShowsAllowed(def)) ((page += ".br\nAllowed: ") += Roff(AllowedFor(def))) += ".\n";
        ((page += ".br\nDefault: ") += Roff(DefaultFor(def))) += ".\n";
    }
    page +=
        ".SH OUTPUT\n"
        "The picture goes to \\fB\\-\\-out\\fR: a 24\\-bit BMP when the name ends in \\fI.bmp\\fR, a PNG when it "
        "ends in \\fI.png\\fR (either case); a name without an extension, and \\fB\\-\\fR for standard output, "
        "take \\fB\\-\\-format\\fR (BMP without it). Any other extension is refused.\n"
        ".PP\n"
        "Every output is opened or made before the picture is traced: a missing folder, a name too long, a "
        "socket or a closed standard output fails before the work. Two outputs that lead to one file, an output "
        "a picture of the series could be named, and an output that is a terminal are refused. A name with "
        "\\fI{data}\\fR is always a file, its format that of the name with the number filled in.\n"
        ".PP\n"
        "A file is written in full under a name of its own "
        "and then takes the place of the old one in one step: a reader sees the old file or the new one, never "
        "part of one. The new file keeps the old one's permission bits and, when root replaces it, its owner "
        "and group. A symbolic link is followed and stays; an existing FIFO or device, such as /dev/null or "
        "/dev/stdout, is written directly and never replaced. The pictures of a series never replace a file; "
        "each is added to \\fIseries.tsv\\fR in the series' folder with every option that draws it again.\n"
        ".PP\n"
        "A picture that would not fit in the memory the process may take is refused before it is traced. "
        "Fewer threads than \\fB\\-j\\fR asks for draw the same picture, more slowly.\n"
        ".SH PNG TEXT\n"
        "A PNG carries the settings it was made with, as text chunks: \\fBSoftware\\fR (program and version), "
        "\\fBdata\\fR, one chunk per list option (\\fBquality\\fR, \\fBsize\\-code\\fR, \\fBobjects\\fR, "
        "\\fBspread\\fR, \\fBeye\\fR, \\fBzoom\\fR, \\fBcolor\\fR, \\fBambient\\fR, \\fBdiffuse\\fR, "
        "\\fBmirror\\fR, \\fBhighlight\\fR, \\fBsharpness\\fR) with the value the option takes, "
        "\\fBground\\fR, \\fBellipsoids\\fR and \\fBboxes\\fR (on or off), \\fBwindow\\fR (WIDTHxHEIGHT), "
        "\\fBsamples\\fR for an anti-aliased picture and, for a picture drawn from a seed (\\fB\\-\\-seed\\fR, "
        "or the last picture of a series), \\fBseed\\fR: the random seed it was drawn from; a picture of one term names it in \\fBComponent\\fR, and says how to "
        "read its colours in \\fBMapping\\fR. \\fB\\-\\-from\\fR reads them to draw the same picture, or "
        "the same term's picture, again.\n"
        ".SH BATCHES\n"
        "\\fB\\-\\-data\\-range\\fR \\fIA..B\\fR draws one picture for every data number from A to B, each as "
        "\\fB\\-\\-data\\fR would draw it alone; \\fI{data}\\fR in the names of \\fB\\-\\-out\\fR, "
        "\\fB\\-\\-dump\\-scene\\fR and \\fB\\-\\-report\\fR stands for the number. \\fB\\-\\-shard\\fR "
        "\\fII/N\\fR draws pictures I, I + N, I + 2N, ... of the range only, counting from 0; the files are the same "
        "however the batch is cut. A picture that fails is reported and the batch goes on; the failed numbers are "
        "listed at the end.\n"
        ".SH LIBRARY\n"
        "The desktop program keeps every finished picture as the settings that make it again, in "
        "\\fI$XDG_DATA_HOME/tessaro/library.sqlite3\\fR (\\fI~/.local/share/tessaro/library.sqlite3\\fR when "
        "XDG_DATA_HOME is not set). \\fB\\-\\-library\\-list\\fR prints its entries, newest first, one a line of "
        "tab-separated fields: the id, the date, the data number (or the seed of a later picture of a series), "
        "\\fB*\\fR for a favourite, and the command line that makes the picture again; "
        "\\fB\\-\\-favourites\\fR lists only the favourites. \\fB\\-\\-from\\fR \\fIlibrary:ID\\fR draws an "
        "entry again. The renderer opens the library read-only and never makes, moves, brings up to date or "
        "changes it, nor anything beside it; a library that is damaged, of another program or of a newer Tessaro "
        "is reported with exit status 1, and a missing one lists nothing.\n"
        ".SH EXIT STATUS\n"
        ".TP\n0\nThe picture and every other output were written.\n"
        ".TP\n1\nA file or standard output could not be written, the picture could not be drawn (in a "
        "batch, any picture), or the library could not be read.\n"
        ".TP\n2\nA bad command line, a \\fB\\-\\-from\\fR file that cannot be read or holds no picture's "
        "settings, a \\fIlibrary:ID\\fR that names no entry or one that cannot be made again, an option the "
        "mode would pass over (such as \\fB\\-\\-out\\fR beside \\fB\\-\\-explain\\fR), two outputs "
        "naming one file, or a picture whose buffers would not fit in the memory the process may take: the "
        "least of the memory available, the limits of \\fBulimit \\-v\\fR and "
        "\\fBulimit \\-d\\fR and the control group's memory limit; also a picture whose memory ran out.\n"
        ".TP\n128 + N\nEnded by signal N. SIGINT, SIGTERM and SIGHUP leave no file behind, not even a "
        "temporary one; where the file system has unnamed files (O_TMPFILE) neither does SIGKILL.\n"
        ".SH EXAMPLES\n"
        ".EX\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-quality 1 \\-o a.png\n"
        "tessaro\\-render \\-\\-objects 50 \\-\\-mirror 9 \\-\\-window 1920x1080 \\-\\-quality 1 \\-o heavy.png\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-format png \\-o \\- | display\n"
        "tessaro\\-render \\-\\-from a.png \\-\\-window 3840x2160 \\-o big.png\n"
        "tessaro\\-render \\-\\-library\\-list \\-\\-favourites\n"
        "tessaro\\-render \\-\\-from library:12 \\-\\-samples 4 \\-o again.png\n"
        "tessaro\\-render \\-\\-data\\-range 1..100 \\-\\-shard 0/4 \\-o 'pics/tessaro\\-{data}.png'\n"
        ".EE\n";
    return page;
}

}  // namespace tessaro
