// The desktop program in its two languages: which language is chosen, no
// Japanese left in English, no text clipped in either language, a name for
// every control for assistive technology, the tab order, and the keys of
// the parameter window.
#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include "gui/doodle_pad.h"
#include "gui/language.h"
#include "gui/library_window.h"
#include "gui_fixture.h"
#include "support/japanese_text.h"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// A minute, in milliseconds, for the QTRY_*_WITH_TIMEOUT waits on a finished picture.
constexpr int PictureTimeout = 60000;

// UseLanguage is called before the program is built, and the same language goes into its options.
// The QTemporaryDir must outlive the returned program, because both the desktop folder and the
// library file are paths inside it.
std::unique_ptr<DesktopProgram> MakeProgramIn(Language language, const QTemporaryDir& desktop) {
    UseLanguage(language);
    ProgramOptions options;
    options.userDesktop = desktop.path().toStdString();
    options.language = language;
    // With a library of its own, in a folder beside the saved pictures, so
    // that its window is there too.
    auto program = std::make_unique<DesktopProgram>(
        options, nullptr, DiskPictureFiles::Options{.makeMissingFolder = true},
        desktop.filePath(QStringLiteral("library/library.sqlite3")).toStdString());
    // Started here so that callers get a program whose windows already exist.
    program->Start();
    return program;
}

// The design's three windows, whose layout is fixed.
std::vector<QWidget*> Windows(DesktopProgram& program) { return {&program.Dialog(), &program.Render(), &program.Report()}; }

// Those and the library window, whose layout follows its texts.
std::vector<QWidget*> AllWindows(DesktopProgram& program) {
    // Copies the three fixed windows, then adds the library window, which Library() hands out as a
    // pointer.
    std::vector<QWidget*> windows = Windows(program);
    windows.push_back(program.Library());
    return windows;
}

// A window and every widget in it.
QList<QWidget*> WidgetsOf(QWidget* window) {
    // findChildren searches all descendants, not only direct children. The window is put first so
    // that its own title and name are checked too.
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    return widgets;
}

// A part of another control (a list's text field, a text box's scroll bar,
// a text field's clear button).
bool InsideAControl(const QWidget* widget) {
    // Walks every ancestor up to the top-level window; the widget itself is not tested. For
    // example, a QPlainTextEdit's viewport has the scroll area as its parent and counts as a part,
    // while a combo box placed directly in a window does not.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractScrollArea*>(up) ||
            qobject_cast<const QLineEdit*>(up))
            return true;
    return false;
}

// What the user works with, or reads from: buttons, lists, text boxes, the
// preview, the doodle pad, the windows themselves.
bool IsControl(QWidget* widget) {
    // Parts are ruled out first, so a combo box's inner line edit is not counted even though it
    // accepts Tab focus.
    if (InsideAControl(widget)) return false;
    // The last clause catches any remaining widget that Tab can reach, whatever its class.
    return widget->isWindow() || qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
           qobject_cast<QAbstractScrollArea*>(widget) || dynamic_cast<PreviewBox*>(widget) ||
           dynamic_cast<DoodlePad*>(widget) || (widget->focusPolicy() & Qt::TabFocus);
}

QString Describe(const QWidget* widget) {
    // Class name and object name, used to label failure messages; the object name may be empty.
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// Every text a widget shows, or gives assistive technology.
QStringList TextsOf(QWidget* widget) {
    // Empty tool tips and names are collected as well, so every source is checked whether or not
    // it is set.
    QStringList texts{widget->toolTip(), widget->accessibleName(), widget->accessibleDescription()};
    if (widget->isWindow()) texts << widget->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* list = qobject_cast<QComboBox*>(widget))
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) texts << box->toPlainText();
    // Only widgets that have an accessible interface add the name and description that assistive
    // technology actually receives.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
        texts << accessible->text(QAccessible::Name) << accessible->text(QAccessible::Description);
    return texts;
}

void ExpectEnglish(const QString& text, const QString& where) {
    // A result of 0 means no Japanese character was found. A failing QVERIFY2 here returns only
    // from this helper: the test is already marked failed, but the caller's loop carries on.
    const char32_t c = FirstJapanese(text.toStdString());
    QVERIFY2(c == 0, qPrintable(QStringLiteral("%1: \"%2\"").arg(where, text)));
}

// Picks the quickest picture by position in the lists: the texts differ
// from language to language.
void DrawQuickPicture(DesktopProgram& program) {
    program.Dialog().List(List::Quality).setCurrentIndex(5);
    program.Dialog().List(List::Size).setCurrentIndex(5);
    program.Dialog().Command(Command::Start).click();
    // The finished mark is read from the core's texts, so the caption check works whichever
    // language is loaded.
    const QString finished = Text(program.Core().State().texts[TextId::FinishedMark]);
    QTRY_VERIFY_WITH_TIMEOUT(Caption(program).startsWith(finished), PictureTimeout);
    // The wait also covers the job itself, so the next step does not begin while it is still
    // running.
    QTRY_VERIFY(!program.Core().Job().Running());
}

// The captions of the popup menu, submenus after their item.
QStringList PopupCaptions(DesktopProgram& program) {
    QStringList captions;
    WithPopupMenu(program, QPoint(10, 10), [&](QMenu& menu) {
        // A std::function lets the lambda call itself. The walk is depth first, so each submenu's
        // captions directly follow the item that opens it.
        const std::function<void(QMenu*)> collect = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                captions << action->text();
                if (action->menu()) collect(action->menu());
            }
        };
        collect(&menu);
    });
    return captions;
}

// The room the widget gives its text, and the text's width in its font.
struct Fit {
    // The text as shown; for a wrapped label's height check it carries a " (height)" suffix.
    QString text;
    // The pixels the text takes in the widget's font.
    int needed;
    // The pixels the widget's style or layout leaves for the text.
    int room;
};

std::vector<Fit> FitsOf(QWidget* widget) {
    // Uses the widget's own font, so a font set on a single widget is measured as it is drawn.
    const QFontMetrics metrics(widget->font());
    std::vector<Fit> fits;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // An empty label gives no fit at all rather than a zero-width one.
        if (label->text().isEmpty()) return fits;
        // contentsRect leaves out the frame and margins, which the text cannot use.
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // Wrapped: every line fits across, and all of them fit down.
            const QRect used = metrics.boundingRect(room, Qt::TextWordWrap | label->alignment(), label->text());
            fits.push_back({label->text(), used.width(), room.width()});
            fits.push_back({label->text() + QStringLiteral(" (height)"), used.height(), room.height()});
        } else {
            // An unwrapped label must fit its whole text on one line.
            fits.push_back({label->text(), metrics.horizontalAdvance(label->text()), room.width()});
        }
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = check->text();
        // SE_CheckBoxContents is the area beside the indicator box.
        const QRect room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        fits.push_back({check->text(), metrics.horizontalAdvance(check->text()), room.width()});
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // SE_PushButtonContents is the area inside the button's bevel.
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        fits.push_back({button->text(), metrics.horizontalAdvance(button->text()), room.width()});
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const QRect room =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            fits.push_back({list->itemText(i), metrics.horizontalAdvance(list->itemText(i)), room.width()});
    }
    return fits;
}

// Japanese texts that the windows' own fixed layout cuts off with the
// fonts that stand in for the design's here: the layout and these texts
// are the design's and stay as they are. Nothing else may be cut off, and
// no English text at all.
const QStringList DesignCutsOff{
    QStringLiteral("  1:超ハイクオリティ"), QStringLiteral("  2:ミッドクオリティ"),
    QStringLiteral("  4:ロークオリティ"),   QStringLiteral("  8:イメージテスト"),
    QStringLiteral(" 32:ラフレイアウト"),   QStringLiteral("100:フルスクリーン"),
    QStringLiteral("自動的に 10 ﾌｧｲﾙ作成・ﾃﾞｽｸﾄｯﾌﾟへ保存する。"),
    QStringLiteral("環境光・拡散・鏡係数 (height)"),
};

}  // namespace

// Each private slot is a test function; the `_data` slots supply rows to the function of the same
// name.
class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so a test that switched to English does not leave that
    // language in place for the tests after it.
    void cleanup() { UseLanguage(Language::Japanese); }

    // Qt's own dialogs speak the program's language: their buttons, and the
    // folder chooser, come from Qt's translation in Japanese.
    void qtDialogsSpeakTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Japanese") << static_cast<int>(Language::Japanese) << QStringLiteral("キャンセル");
        QTest::newRow("English") << static_cast<int>(Language::English) << QStringLiteral("Cancel");
    }
    void qtDialogsSpeakTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, cancel);
        UseLanguage(static_cast<Language>(language));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // '&' marks a keyboard mnemonic in button texts and is stripped before comparing.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        QFileDialog chooser;
        chooser.setFileMode(QFileDialog::Directory);
        // The non-native dialog is built from Qt widgets, so its button box can be found with
        // findChild.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        const auto* choose = chooser.findChild<QDialogButtonBox*>();
        QVERIFY(choose);
        // Only the Japanese row checks the chooser's buttons; the English row stops after finding
        // the box.
        if (language == static_cast<int>(Language::Japanese))
            for (QAbstractButton* button : choose->buttons())
                QVERIFY2(FirstJapanese(button->text().toStdString()) != 0, qPrintable(button->text()));
    }

    void localeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("english");
        QTest::newRow("ja_JP.UTF-8") << "ja_JP.UTF-8" << false;
        QTest::newRow("ja") << "ja" << false;
        // C and POSIX are expected to give Japanese, the same as when nothing is set.
        QTest::newRow("C") << "C" << false;
        QTest::newRow("C.UTF-8") << "C.UTF-8" << false;
        QTest::newRow("POSIX") << "POSIX" << false;
        QTest::newRow("en_US.UTF-8") << "en_US.UTF-8" << true;
        QTest::newRow("en") << "en" << true;
        QTest::newRow("de_DE@euro") << "de_DE@euro" << true;
        // "jv" shares its first letter with "ja" but must give English, so a match on "j" alone
        // would fail this row.
        QTest::newRow("jv (not ja)") << "jv_ID" << true;
    }
    void localeNames() {
        QFETCH(QString, name);
        QFETCH(bool, english);
        QCOMPARE(LanguageOfLocaleName(name) == Language::English, english);
    }

    // The first variable that is set decides; LANGUAGE by its first entry.
    void environmentInOrder_data() {
        // The four values follow the order of `names` in environmentInOrder; an empty value means
        // unset.
        QTest::addColumn<QStringList>("values");  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        QTest::addColumn<bool>("english");
        QTest::newRow("nothing set") << QStringList{"", "", "", ""} << false;
        QTest::newRow("LANG English") << QStringList{"", "", "", "en_US.UTF-8"} << true;
        QTest::newRow("LANG Japanese") << QStringList{"", "", "", "ja_JP.UTF-8"} << false;
        QTest::newRow("LC_MESSAGES over LANG") << QStringList{"", "", "C", "en_US.UTF-8"} << false;
        QTest::newRow("LC_ALL over LC_MESSAGES") << QStringList{"", "fr_FR.UTF-8", "ja_JP.UTF-8", ""} << true;
        // LANGUAGE's first entry, "ja", wins even though LC_ALL names an English locale.
        QTest::newRow("LANGUAGE first") << QStringList{"ja:en", "en_US.UTF-8", "", ""} << false;
        // The leading empty entry is passed over, and en_GB decides.
        QTest::newRow("LANGUAGE empty entry") << QStringList{":en_GB:ja", "", "", "ja_JP.UTF-8"} << true;
    }
    void environmentInOrder() {
        QFETCH(QStringList, values);
        QFETCH(bool, english);
        const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        QList<QByteArray> saved;
        // qgetenv returns a null QByteArray for an unset variable, which lets the restore below
        // tell unset apart from set-but-empty.
        for (const char* name : names) saved << qgetenv(name);
        for (int i = 0; i < 4; ++i) {
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i].toUtf8());
        }
        // The answer is taken before the variables are restored and compared only afterwards, so a
        // failing QCOMPARE, which returns at once, cannot leave the environment changed.
        const bool chosen = LanguageOfEnvironment() == Language::English;
        for (int i = 0; i < 4; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
        QCOMPARE(chosen, english);
    }

    void languageOption_data() {
        QTest::addColumn<QStringList>("arguments");
        // A std::optional<Language> is encoded as an int so the rows can express "none".
        QTest::addColumn<int>("chosen");  // -1 none, 0 Japanese, 1 English
        // The value LanguageOption reports as unknown; it stays empty when none is seen.
        QTest::addColumn<QString>("bad");
        QTest::newRow("none") << QStringList{"tessaro"} << -1 << QString();
        QTest::newRow("--lang en") << QStringList{"tessaro", "--lang", "en"} << 1 << QString();
        QTest::newRow("-lang ja") << QStringList{"tessaro", "-lang", "ja"} << 0 << QString();
        QTest::newRow("--lang=en") << QStringList{"tessaro", "--lang=en"} << 1 << QString();
        // The later "--lang ja" overrides the earlier "--lang=en".
        QTest::newRow("last wins") << QStringList{"tessaro", "--lang=en", "--lang", "ja"} << 0 << QString();
        // An unknown value chooses nothing and is reported back through `seen`.
        QTest::newRow("unknown value") << QStringList{"tessaro", "--lang", "fr"} << -1 << "fr";
        // "lang" here is the value of -style, so it must not be taken as a language option.
        QTest::newRow("a value, not an option") << QStringList{"tessaro", "-style", "lang"} << -1 << QString();
    }
    void languageOption() {
        QFETCH(QStringList, arguments);
        QFETCH(int, chosen);
        QFETCH(QString, bad);
        QString seen;
        const std::optional<Language> language = LanguageOption(arguments, &seen);
        // Maps the result to -1 for none, 0 for Japanese and 1 for English, to match the `chosen`
        // column.
        QCOMPARE(language ? static_cast<int>(*language == Language::English) : -1, chosen);
        QCOMPARE(seen, bad);
    }

    // The texts printed before the application exists switch with the
    // language, also back to Japanese.
    void startupTextsFollowTheLanguage() {
        // The Japanese source text is the key looked up in the "Startup" context.
        const char* source = "%1: 知らないオプションです";
        UseLanguage(Language::English);
        QCOMPARE(Translated("Startup", source), QStringLiteral("%1: unknown option"));
        UseLanguage(Language::Japanese);
        // Back in Japanese, the source comes out unchanged, which shows the English translation is
        // no longer applied.
        QCOMPARE(Translated("Startup", source), QString::fromUtf8(source));
    }

    // Every window, list item, tool tip, name, caption, the report and the
    // popup menu of a finished picture.
    void englishShowsNoJapanese() {
        // Declared before the program, so it is destroyed after it.
        QTemporaryDir desktop;
        auto program = MakeProgramIn(Language::English, desktop);
        DrawQuickPicture(*program);
        // The report and library windows are opened so their texts are checked along with the
        // rest.
        program->Dialog().Command(Command::Report).click();
        QTRY_VERIFY(program->Report().isVisible());
        program->ShowLibrary();
        QTRY_VERIFY(program->Library()->isVisible());
        for (QWidget* window : AllWindows(*program))
            for (QWidget* widget : WidgetsOf(window))
                for (const QString& text : TextsOf(widget)) ExpectEnglish(text, Describe(widget));
        const QStringList menu = PopupCaptions(*program);
        QVERIFY2(menu.contains(QStringLiteral("Copy this picture")), qPrintable(menu.join(QLatin1Char('|'))));
        for (const QString& caption : menu) ExpectEnglish(caption, QStringLiteral("popup menu"));
        // The finished caption, in English, with its file count.
        QVERIFY(Caption(*program).startsWith(QStringLiteral("Done!(1) files - ")));
        QVERIFY(program->Render().accessibleName().startsWith(QStringLiteral("Tessaro picture left ")));
    }

    void noTextIsClipped_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("Japanese") << static_cast<int>(Language::Japanese);
        QTest::newRow("English") << static_cast<int>(Language::English);
    }
    void noTextIsClipped() {
        QFETCH(int, language);
        QTemporaryDir desktop;
        auto program = MakeProgramIn(static_cast<Language>(language), desktop);
        QStringList clipped;
        for (QWidget* window : Windows(*program))
            for (QWidget* widget : WidgetsOf(window))
                for (const Fit& fit : FitsOf(widget))
                    if (fit.needed > fit.room &&
                        !(language == static_cast<int>(Language::Japanese) && DesignCutsOff.contains(fit.text)))
                        clipped << QStringLiteral("%1 \"%2\": %3 > %4 px")
                                       .arg(Describe(widget), fit.text)
                                       .arg(fit.needed)
                                       .arg(fit.room);
        // Every clipped text is gathered first, so a single failure lists all of them.
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }

    // Reuses the two language rows of noTextIsClipped.
    void everyControlHasAName_data() { noTextIsClipped_data(); }
    void everyControlHasAName() {
        QFETCH(int, language);
        QTemporaryDir desktop;
        auto program = MakeProgramIn(static_cast<Language>(language), desktop);
        int controls = 0;
        for (QWidget* window : AllWindows(*program)) {
            for (QWidget* widget : WidgetsOf(window)) {
                if (!IsControl(widget)) continue;
                ++controls;
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
                QVERIFY2(accessible, qPrintable(Describe(widget)));
                // trimmed() makes a name made only of spaces count as missing.
                QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(Describe(widget)));
                // Where a tool tip is set, assistive technology must receive it as the
                // description.
                if (!widget->toolTip().isEmpty())
                    QCOMPARE(accessible->text(QAccessible::Description), widget->toolTip());
            }
        }
        // Keeps the test from passing with nothing checked, for example if no windows or widgets
        // were found.
        QVERIFY(controls > 30);
    }

    // Tab walks the parameter window's controls as they are read: the next
    // one lies below, or beside on the right in the same row.
    void tabOrderFollowsTheLayout() {
        QTemporaryDir desktop;
        auto program = MakeProgramIn(Language::Japanese, desktop);
        ParameterWindow& dialog = program->Dialog();
        QList<QWidget*> focusable;
        for (QWidget* widget : WidgetsOf(&dialog))
            if (widget != &dialog && !InsideAControl(widget) && (widget->focusPolicy() & Qt::TabFocus))
                focusable << widget;

        QWidget* first = &dialog.List(List::Quality);
        QList<QWidget*> order{first};
        // The focus chain is a cycle through widgets, so the walk stops once it is back at the
        // Quality list, keeping only the focusable ones in the order Tab visits them.
        for (QWidget* next = first->nextInFocusChain(); next != first; next = next->nextInFocusChain())
            if (focusable.contains(next)) order << next;
        // Equal sizes show that the chain reached every focusable control.
        QCOMPARE(order.size(), focusable.size());
        for (qsizetype i = 1; i < order.size(); ++i) {
            const QRect a = order[i - 1]->geometry();
            const QRect b = order[i]->geometry();
            // "Below" means b's top is under a's middle and b's middle is under a's bottom. For
            // example, a at y 10–30 and b at y 25–45 gives 25 > 20 and 35 > 30.
            const bool below = b.top() > a.center().y() && b.center().y() > a.bottom();
            // "Same row" means the two spans overlap vertically and b starts to the right of a's
            // horizontal middle.
            const bool sameRowRight = b.top() <= a.bottom() && a.top() <= b.bottom() && b.left() > a.center().x();
            QVERIFY2(below || sameRowRight,
                     qPrintable(QStringLiteral("%1 before %2").arg(Describe(order[i - 1]), Describe(order[i]))));
        }
    }

    void keysAreShownInToolTips_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("key");
        QTest::newRow("start") << static_cast<int>(Command::Start) << "F5";
        QTest::newRow("save") << static_cast<int>(Command::Save) << "Ctrl+S";
        QTest::newRow("new number") << static_cast<int>(Command::NewNumber) << "Ctrl+N";
        QTest::newRow("report") << static_cast<int>(Command::Report) << "Ctrl+R";
    }
    void keysAreShownInToolTips() {
        QFETCH(int, command);
        QFETCH(QString, key);
        QTemporaryDir desktop;
        auto program = MakeProgramIn(Language::Japanese, desktop);
        QPushButton& button = program->Dialog().Command(command);
        // The strings are in QKeySequence's portable format, the same form the tool tip shows.
        QCOMPARE(button.shortcut(), QKeySequence::fromString(key));
        // The tool tip must end with the key in parentheses, for example " (F5)".
        QVERIFY2(button.toolTip().endsWith(QStringLiteral(" (%1)").arg(key)), qPrintable(button.toolTip()));
    }

    void keysRunTheCommands() {
        QTemporaryDir desktop;
        auto program = MakeProgramIn(Language::Japanese, desktop);
        ParameterWindow& dialog = program->Dialog();
        dialog.activateWindow();
        // Key clicks go to the active window, so activation is awaited first.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // A disabled button takes no key.
        dialog.Command(Command::Start).setEnabled(false);
        QTest::keyClick(&dialog, Qt::Key_F5);
        // A start would have shown the render window at once, and emptied
        // the caption by the time the events it queued have run.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!program->Render().isVisible());
        // The startup caption is still shown, so no start happened.
        QCOMPARE(Caption(*program), QStringLiteral("Tessaro Ver1.0"));
        dialog.Command(Command::Start).setEnabled(true);

        const QString number = dialog.DataNumber().currentText();
        QTest::keyClick(&dialog, Qt::Key_N, Qt::ControlModifier);
        // QTRY, because the new number may appear only after queued events have run.
        QTRY_VERIFY(dialog.DataNumber().currentText() != number);

        dialog.List(List::Quality).setCurrentIndex(5);
        dialog.List(List::Size).setCurrentIndex(5);
        QTest::keyClick(&dialog, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(Caption(*program).startsWith(QStringLiteral("描画終了！(1)")), PictureTimeout);
        QTRY_VERIFY(!program->Core().Job().Running());

        // The render window shown by the start may have taken activation, so the parameter window
        // is activated again before the next key.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(Caption(*program), QStringLiteral("保存しました。"));
        // Exactly one file was saved into the desktop folder.
        QCOMPARE(QDir(desktop.path()).entryList(QDir::Files).size(), 1);

        QTest::keyClick(&dialog, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(program->Report().isVisible());
    }
};

// QTEST_MAIN creates the application and runs the test slots in order; the .moc include supplies
// the Q_OBJECT code for this class.
QTEST_MAIN(LanguageTest)
#include "language_test.moc"
