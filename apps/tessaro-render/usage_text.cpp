// The usage text of --help and the manual page, both made from the option
// table, and the desktop program's manual page, which shares the files and
// the environment with it.
#include <cctype>
#include <cstdio>

#include "option_table.h"
#include "scene/conversions.h"
#include "scene/text_columns.h"

namespace tessaro {

namespace {

// The text after 'default:' for an option, chosen by its kind. Kinds whose default is a behaviour
// get a fixed sentence. Sizes, counts, paths, choices and components show the row's byDefault. A
// list shows the value a default-built Recipe holds.
std::string DefaultFor(const OptionDef& def) {
    switch (def.kind) {
        case Kind::Data: return "a new number from the clock, printed";
        case Kind::DataRange: return "one picture";
        case Kind::Shard: return "0/1, the whole batch";
        case Kind::Seed: return "the data number's scene";
        // KeywordOf maps the row to its Recipe keyword, and KeywordValue reads that keyword from
        // Recipe{}, so the shown default is whatever the Recipe itself starts with.
        case Kind::List: return KeywordValue(Recipe{}, KeywordOf(def));
        case Kind::Size:
        case Kind::Count:
        // An empty byDefault is shown as none, so an option without a default value still gets a
        // readable default line.
        case Kind::Path: return def.byDefault.empty() ? "none" : std::string(def.byDefault);
        case Kind::Format: return "from the name's extension, else bmp";
        case Kind::Point: return "none; the picture is drawn";
        case Kind::Choice:
        case Kind::Component: return std::string(def.byDefault);
        case Kind::Switch:
        // Switches and flags get no default text; UsageText and ManPage skip them before asking
        // for one.
        case Kind::Flag: return {};
    }
    // Reached only for a kind value outside the cases above, which then shows an empty default.
    return {};
}

// Whether the option stands alone, without a value.
bool IsFlag(const OptionDef& def) { return def.kind == Kind::Flag || def.kind == Kind::Switch; }

// Whether the allowed values are listed under the option: those of a list,
// and any others the row asks for.
bool ShowsAllowed(const OptionDef& def) {
    // A list or format option always lists its allowed values; any other kind lists them only when
    // its row sets showAllowed.
    return def.kind == Kind::List || def.kind == Kind::Format || def.showAllowed;
}

// The column at which help text begins, beside an option's head and under it on the allowed and
// default lines.
constexpr std::size_t HelpIndent = 24;

// `text` wrapped to the help's columns, after `head`.
std::string Wrapped(std::string_view head, std::string_view text) {
    return WrapColumns(head, text, HelpIndent, TerminalColumns);
}

std::string OptionHead(const OptionDef& def) {
    // A short name gives a six-character start such as '  -j, '. Without one, six blanks take its
    // place, so every Option(def) begins in the same column.
    std::string head = def.shortName != 0 ? std::string("  -") + def.shortName + ", " : std::string(6, ' ');
    head += Option(def);
    // The value's name follows after one blank; an option whose ValueName is empty ends at its
    // name.
    if (const std::string_view value = ValueName(def); !value.empty()) {
        head += ' ';
        head += value;
    }
    return head;
}

}  // namespace

// Builds the --help text: a fixed introduction, one block per option table row in the table's
// order, and the exit statuses at the end.
std::string UsageText() {
    std::string text =
        "Usage: tessaro-render [OPTION]...\n"
        "Traces one picture of a random scene of boxes and ellipsoids on a checkered\n"
        "ground and saves it. Every value is one that the parameter window offers.\n"
        "Long options take their value as --opt VALUE or --opt=VALUE; -- ends them.\n"
        "\n";
    for (const OptionDef& def : OptionTable()) {
        // The head starts the block with the help wrapped beside it; the allowed and default lines
        // pass an empty head, so they start at HelpIndent under the help.
        text += Wrapped(OptionHead(def), def.help);
        // Flags and switches take no value, so they get neither an allowed nor a default line.
        if (IsFlag(def)) continue;
        // The values from AllowedFor get the prefix 'allowed: ' and are wrapped like the help, so
        // a long list continues at the same indent.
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
    // Characters are copied one by one, and each backslash or minus grows the result by one: a-b\c
    // becomes a\-b\ec.
    std::string out;
    for (char c : text) {
        // A backslash becomes \e, roff's printable escape character, so roff does not read it as
        // the start of an escape. A minus becomes \-, a real minus sign, so options print as minus
        // signs rather than hyphens.
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // Only the first character of the whole text is checked. A leading dot or apostrophe would
    // make roff read the line as a request; the zero-width \& before it keeps it text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// The page with every character beyond ASCII written as groff's \[uXXXX],
// so that groff reads it the same whether or not man first passes it
// through preconv.
std::string AsciiRoff(std::string_view page) {
    // Reserved at the input size: ASCII bytes copy one for one, and each escape is longer than the
    // bytes it replaces.
    std::string out;
    out.reserve(page.size());
    for (std::size_t i = 0; i < page.size();) {
        // Utf8SequenceLength gives the number of bytes that start at i. A length of 0 or 1 copies
        // that single byte as it is and moves on by one.
        const std::size_t length = Utf8SequenceLength(page, i);
        if (length <= 1) {
            out += page[i++];
            continue;
        }
        // The lead byte keeps only its payload bits, masked by 0x7F shifted right by the length:
        // 0x1F for two bytes, 0x0F for three, 0x07 for four. Each continuation byte then adds its
        // low six bits. For é, C3 A9: 0xC3 & 0x1F = 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        unsigned code = static_cast<unsigned char>(page[i]) & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(page[i + k]) & 0x3Fu);
        char escape[16];
        // Written with at least four upper-case hex digits, so é becomes \[u00E9]; a code above
        // FFFF takes five or six digits, which the 16-byte buffer holds.
        std::snprintf(escape, sizeof escape, "\\[u%04X]", code);
        out += escape;
        i += length;
    }
    return out;
}

// The head of the page of `program`: its title line, then, since .TH turns
// hyphenation on, no hyphenation (a word broken at the end of a line would
// break an option, --li-brary-list, or a path in two, and they are most of
// what is worth copying out of these pages) and lines left ragged (justified
// ones would spread their words wide without it).
std::string PageHead(std::string_view program, const std::string& version) {
    // The name is escaped first and then upper-cased for the title, so tessaro-render becomes
    // TESSARO\-RENDER; upper-casing leaves the \- escape as it was.
    std::string title = Roff(program);
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The .TH fields are the title, section 1, an empty date, the program name as given with its
    // version, and the manual's name. For example: .TH TESSARO\-RENDER 1 "" "tessaro-render
    // VERSION" "User Commands".
    std::string head = ".TH " + title + " 1 \"\" \"";
    ((head += program) += ' ') += version;
    return head + "\" \"User Commands\"\n.nh\n.ad l\n";
}

// The variables either program reads, for both pages.
constexpr std::string_view Environment =
    ".SH ENVIRONMENT\n"
    ".TP\n"
    ".BR LANGUAGE \", \" LC_ALL \", \" LC_MESSAGES \", \" LANG\n"
    "The language of the desktop program's windows and messages when \\fB\\-\\-lang\\fR is not given: the first "
    "of them that is set (of \\fBLANGUAGE\\fR, its first entry) chooses Japanese for \\fIja\\fR and for the "
    "\\fIC\\fR and \\fIPOSIX\\fR locales, English for any other language; with none set, Japanese. "
    "\\fBtessaro\\-render\\fR speaks English whatever they say.\n"
    ".TP\n"
    ".B TESSARO_LANES\n"
    "\\fIavx512\\fR, \\fIavx2\\fR or \\fIportable\\fR: both programs trace with those lanes where the processor "
    "has them (otherwise with the widest it has below them), so that "
    "whole runs of each can be compared. Unset or anything else: the widest the processor has. The pictures "
    "are the same whichever lanes draw them.\n"
    ".TP\n"
    ".B XDG_DATA_HOME\n"
    "The folder the picture library is kept in (see \\fBFILES\\fR); \\fI~/.local/share\\fR when it is not set "
    "or not an absolute path.\n"
    ".TP\n"
    ".B XDG_CONFIG_HOME\n"
    "The folder of the desktop program's settings and of \\fIuser\\-dirs.dirs\\fR, which names the desktop "
    "folder (see \\fBFILES\\fR); \\fI~/.config\\fR when it is not set.\n"
    ".TP\n"
    ".B HOME\n"
    "The home folder, where the folders above are when their variables are not set.\n"
    ".TP\n"
    ".B WinDir\n"
    "When set, the desktop program saves its pictures into \\fI$WinDir/ﾃﾞｽｸﾄｯﾌﾟ\\fR (\\(lqdesktop\\(rq in "
    "half-width katakana) instead of the desktop folder.\n"
    ".TP\n"
    ".BR DISPLAY \", \" WAYLAND_DISPLAY \", \" QT_QPA_PLATFORM\n"
    "The display the desktop program opens its windows on. \\fBtessaro\\-render\\fR needs none.\n";

// The files either program reads or writes, for both pages.
constexpr std::string_view Files =
    ".SH FILES\n"
    ".TP\n"
    ".I $XDG_DATA_HOME/tessaro/library.sqlite3\n"
    "The picture library (\\fI~/.local/share/tessaro/library.sqlite3\\fR by default): every finished picture "
    "of the desktop program as the settings that make it again, with a thumbnail and the files it was saved "
    "to. The desktop program is its one writer, and moves a damaged library aside as "
    "\\fIlibrary.sqlite3.damaged\\-DATE\\-TIME\\fR; \\fBtessaro\\-render\\fR only reads it "
    "(\\fB\\-\\-library\\-list\\fR, \\fB\\-\\-from\\fR\\~\\fIlibrary:ID\\fR).\n"
    ".TP\n"
    ".I $XDG_CONFIG_HOME/tessaro/\n"
    "The desktop program's settings (\\fI~/.config/tessaro/\\fR by default): whether finished pictures are "
    "recorded in the library.\n"
    ".TP\n"
    "The desktop folder\n"
    "The folder \\fBXDG_DESKTOP_DIR\\fR names in \\fI$XDG_CONFIG_HOME/user\\-dirs.dirs\\fR (\\fI~/Desktop\\fR "
    "by default), or \\fI$WinDir/ﾃﾞｽｸﾄｯﾌﾟ\\fR when \\fBWinDir\\fR is set. The desktop program saves its "
    "pictures there: \\fITessaroNo\\fRNUMBER\\fI\\-\\fRHHMMSS\\fI.BMP\\fR, the series' "
    "\\fITessaro\\fRHHMMSS\\fI.BMP\\fR and the smooth PNGs. It makes the folder when it is missing and the "
    "folder it belongs in exists, and never replaces a file.\n";

// The SEE ALSO section of one program's page, which names the other's.
std::string SeeAlso(std::string_view other) {
    // .BR alternates bold and roman, so the other program's name is bold and ' (1),' plain.
    // user-dirs.dirs (5) follows in the same way on the next line.
    std::string section = ".SH SEE ALSO\n.BR ";
    ((section += Roff(other)) += " (1),\n") += ".BR user\\-dirs.dirs (5)\n";
    return section;
}

}  // namespace

// Builds the renderer's page. It holds fixed sections and one .TP paragraph per option table row
// in table order. The shared ENVIRONMENT and FILES follow, then examples and SEE ALSO naming the
// desktop program. Last, every non-ASCII character becomes an escape.
std::string ManPage(const std::string& version) {
    std::string page = PageHead("tessaro-render", version);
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
    // Each row gives a tagged paragraph: the tag is the bold option with its italic value name,
    // and the body is the help. Allowed and Default lines follow, each started on a new output
    // line by .br.
    for (const OptionDef& def : OptionTable()) {
        // Appended piece by piece: GCC 12 warns wrongly about literal + string here.
        page += ".TP\n";
        // The short name is written as a bold \- followed by its letter, then a comma, before the
        // long option.
        if (def.shortName != 0) (page += "\\fB\\-") += std::string(1, def.shortName) += "\\fR, ";
        ((page += "\\fB") += Roff(Option(def))) += "\\fR";
        if (!ValueName(def).empty()) ((page += " \\fI") += Roff(ValueName(def))) += "\\fR";
        ((page += '\n') += Roff(def.help)) += ".\n";
        // As in UsageText, only options that take a value get Allowed and Default lines.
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
        "The desktop program keeps every finished picture as the settings that make it again, in its "
        "library (see \\fBFILES\\fR). \\fB\\-\\-library\\-list\\fR prints its entries, newest first, one a line of "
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
        "temporary one; where the file system has unnamed files (O_TMPFILE) neither does SIGKILL.\n";
    // ENVIRONMENT and FILES are the same constants on both pages, so the two pages describe the
    // variables and files in the same words.
    page += Environment;
    page += Files;
    // In the examples, \e prints a backslash at the end of a continued line, as the shell needs it
    // there.
    page +=
        ".SH EXAMPLES\n"
        ".EX\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-quality 1 \\-o a.png\n"
        "tessaro\\-render \\-\\-objects 50 \\-\\-mirror 9 \\-\\-window 1920x1080 \\e\n"
        "    \\-\\-quality 1 \\-o heavy.png\n"
        "tessaro\\-render \\-\\-data 4711 \\-\\-format png \\-o \\- | display\n"
        "tessaro\\-render \\-\\-from a.png \\-\\-window 3840x2160 \\-o big.png\n"
        "tessaro\\-render \\-\\-library\\-list \\-\\-favourites\n"
        "tessaro\\-render \\-\\-from library:12 \\-\\-samples 4 \\-o again.png\n"
        "tessaro\\-render \\-\\-data\\-range 1..100 \\-\\-shard 0/4 \\e\n"
        "    \\-o 'pics/tessaro\\-{data}.png'\n"
        ".EE\n";
    // SEE ALSO names the desktop program here, and DesktopManPage's names tessaro-render, so each
    // page points at the other.
    page += SeeAlso("tessaro");
    // AsciiRoff runs last, on the finished page. The non-ASCII characters of the fixed text and of
    // the shared sections are therefore escaped too, not only those of the option rows.
    return AsciiRoff(page);
}

// Builds the desktop program's page with the same head, ENVIRONMENT, FILES and final AsciiRoff
// pass as ManPage. It reads no option table: its few options are written out in the fixed text.
std::string DesktopManPage(const std::string& version) {
    std::string page = PageHead("tessaro", version);
    page +=
        ".SH NAME\n"
        "tessaro \\- draw pictures of random scenes with a small ray tracer\n"
        ".SH SYNOPSIS\n"
        ".B tessaro\n"
        "[\\fB\\-\\-lang\\fR \\fIja\\fR|\\fIen\\fR] [\\fIFILE\\fR]\n"
        ".br\n"
        ".B tessaro\n"
        "\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
        ".SH DESCRIPTION\n"
        "Tessaro is a small interactive ray tracer with a Japanese and an English user interface, usable from "
        "the keyboard and with a screen reader. Every parameter of a picture is picked from a fixed list in the "
        "parameter window, and a data number seeds a random scene: a checkered ground slab with up to 49 boxes "
        "and ellipsoids, one directional light, shadows, highlights and mirror reflections. The picture is "
        "traced block by block in a borderless render window. The same data number with the same lists always "
        "gives the same picture, on every machine.\n"
        ".PP\n"
        "Finished pictures go to the clipboard, to the preview, to BMP and PNG files in the desktop folder, to a "
        "run report and to the picture library, from which each can be drawn again.\n"
        ".PP\n"
        "Without a display, \\fBtessaro\\fR says so in one line and ends with status 1; "
        "\\fBtessaro\\-render\\fR draws the same pictures without one.\n"
        ".SH OPTIONS\n"
        ".TP\n"
        "\\fB\\-\\-lang\\fR \\fIja\\fR|\\fIen\\fR\n"
        "The language of the windows and messages: Japanese or English. Without it the language comes from the "
        "environment (see \\fBENVIRONMENT\\fR).\n"
        ".TP\n"
        "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
        "Print the options and exit.\n"
        ".TP\n"
        "\\fB\\-v\\fR, \\fB\\-V\\fR, \\fB\\-\\-version\\fR\n"
        "Print the version and exit.\n"
        ".TP\n"
        ".I FILE\n"
        "A PNG written by Tessaro or \\fBtessaro\\-render\\fR, or a scene dump (\\fBtessaro\\-render "
        "\\-\\-dump\\-scene\\fR): its data number, lists and switches, and the seed of a series picture, are put "
        "back into the parameter window, as when the file is dropped on it. Anything else is refused with the "
        "reason on standard error.\n"
        ".PP\n"
        "The toolkit's own options, such as \\fB\\-platform\\fR, \\fB\\-style\\fR and \\fB\\-display\\fR, are "
        "taken too.\n"
        ".SH EXIT STATUS\n"
        ".TP\n0\nThe program was closed, or answered \\fB\\-\\-help\\fR or \\fB\\-\\-version\\fR.\n"
        ".TP\n1\nNo display could be opened, or the system lets too few threads start for the windows "
        "(\\fBulimit \\-u\\fR).\n"
        ".TP\n2\nA bad command line: an unknown option, a second file, or a language other than \\fIja\\fR and "
        "\\fIen\\fR.\n"
        ".TP\n128 + N\nEnded by signal N. SIGINT, SIGTERM and SIGHUP close the program as its window's close "
        "does: a file being written is written whole.\n";
    // The same shared sections as the renderer's page, in the same place after EXIT STATUS.
    page += Environment;
    page += Files;
    page +=
        ".SH EXAMPLES\n"
        ".EX\n"
        "tessaro\n"
        "tessaro \\-\\-lang en\n"
        "LANG=en_US.UTF\\-8 tessaro\n"
        "tessaro TessaroNo4711\\-120000.png\n"
        "TESSARO_LANES=portable tessaro\n"
        ".EE\n";
    // SeeAlso escapes the hyphen of tessaro-render through Roff, as the page's other option and
    // program names are.
    page += SeeAlso("tessaro-render");
    // The same final pass as ManPage, escaping the non-ASCII characters of the shared sections.
    return AsciiRoff(page);
}

}  // namespace tessaro
