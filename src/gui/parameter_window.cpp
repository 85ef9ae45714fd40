/*
 * Builds the parameter window from tables of twip positions and keeps it in step with the
 * program's DialogState. The constructor builds every control and then the tab order. Attach fills
 * the lists, connects the controls and shows the state once. After that, user actions go through
 * Live() into the settings or the handlers' click methods, and StateChanged writes the caption,
 * the button states, the preview and the settings back. Signals are blocked while it writes, so
 * that showing a value never echoes back as a user edit. Closing the window ends the program.
 */
#include "gui/parameter_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "gui/qt_platform.h"
#include "program/parameter_commands.h"
#include "scene/conversions.h"

namespace tessaro {

namespace {

// Where each list stands: left, top (twips); all are 315 twips high.
struct ListPlace {
    // list is an index into lists_ and the value of a List constant. width is in twips, and every
    // list's height is fixed at 315 in BuildControls.
    int list;
    int left, top, width;
};
// lists_ starts as null pointers, so every list that ListNames or the tool tips in BuildControls
// touch must be placed here.
constexpr ListPlace ListPlaces[] = {
    {List::Quality, 1480, 360, 2055},  {List::Size, 1480, 720, 2055},
    {List::EyeX, 2040, 2880, 735},     {List::EyeY, 3120, 2880, 735},     {List::EyeZ, 4200, 2880, 735},
    {List::Zoom, 2040, 3240, 735},     {List::ObjectCount, 2040, 3840, 735},
    {List::Red, 2040, 4200, 735},      {List::Green, 3120, 4200, 735},    {List::Blue, 4200, 4200, 735},
    {List::SpreadX, 2040, 4560, 735},  {List::SpreadY, 3120, 4560, 735},  {List::SpreadZ, 4200, 4560, 735},
    {List::Ambient, 2040, 4920, 735},  {List::Diffuse, 3120, 4920, 735},  {List::Mirror, 4200, 4920, 735},
    {List::Highlight, 2040, 5280, 735}, {List::Sharpness, 3120, 5280, 735},
};

// The texts are in Japanese, translated with tr() in the context
// "ParameterWindow". Each label but the switches' names the list it stands
// before, which assistive technology learns as the list's label; a row of
// three lists has its axis letters for the second and third.
struct LabelPlace {
    const char* text;
    int left, top, width, height;
    // With a real list, the label becomes that list's buddy; NoList leaves the label as plain
    // text.
    int list;  // the list it labels, or NoList
};
constexpr int NoList = -1;
// The label for the ambient row is 375 twips high rather than 255, so its word-wrapped text has
// room for a second line.
constexpr LabelPlace LabelPlaces[] = {
    {QT_TRANSLATE_NOOP("ParameterWindow", "描画クオリティ"), 240, 480, 1335, 255, List::Quality},
    {QT_TRANSLATE_NOOP("ParameterWindow", "描画サイズ"), 240, 840, 1335, 255, List::Size},
    {QT_TRANSLATE_NOOP("ParameterWindow", "描画オブジェクト"), 360, 2565, 1575, 255, NoList},
    {QT_TRANSLATE_NOOP("ParameterWindow", "視点の位置"), 360, 3000, 1575, 255, NoList},
    {"X", 1800, 3000, 375, 255, List::EyeX}, {"Y", 2880, 3000, 375, 255, List::EyeY},
    {"Z", 3960, 3000, 375, 255, List::EyeZ},
    {QT_TRANSLATE_NOOP("ParameterWindow", "ズーム"), 360, 3360, 1695, 255, List::Zoom},
    {QT_TRANSLATE_NOOP("ParameterWindow", "オブジェクトの数"), 240, 3960, 1575, 255, List::ObjectCount},
    {QT_TRANSLATE_NOOP("ParameterWindow", "色と明るさ"), 240, 4320, 1815, 255, NoList},
    {"R", 1800, 4320, 255, 255, List::Red}, {"G", 2880, 4320, 375, 255, List::Green},
    {"B", 3960, 4320, 375, 255, List::Blue},
    {QT_TRANSLATE_NOOP("ParameterWindow", "ばらつき"), 240, 4680, 1575, 255, NoList},
    {"X", 1800, 4680, 375, 255, List::SpreadX}, {"Y", 2880, 4680, 375, 255, List::SpreadY},
    {"Z", 3960, 4680, 375, 255, List::SpreadZ},
    {QT_TRANSLATE_NOOP("ParameterWindow", "環境光・拡散・鏡係数"), 240, 5040, 1695, 375, List::Ambient},
    {QT_TRANSLATE_NOOP("ParameterWindow", "表面反射・鏡面度"), 240, 5400, 1695, 255, List::Highlight},
};

// What assistive technology calls each list: its row's label, and the
// axis or channel where a row has several lists.
struct ListAccessibleName {
    int list;
    const char* name;
    const char* part;
};
// The translated name is joined to the untranslated part with a space; EyeX, for example, becomes
// tr(name) followed by " X". A null part leaves the name alone.
constexpr ListAccessibleName ListNames[] = {
    {List::Quality, QT_TRANSLATE_NOOP("ParameterWindow", "描画クオリティ"), nullptr},
    {List::Size, QT_TRANSLATE_NOOP("ParameterWindow", "描画サイズ"), nullptr},
    {List::EyeX, QT_TRANSLATE_NOOP("ParameterWindow", "視点の位置"), "X"},
    {List::EyeY, QT_TRANSLATE_NOOP("ParameterWindow", "視点の位置"), "Y"},
    {List::EyeZ, QT_TRANSLATE_NOOP("ParameterWindow", "視点の位置"), "Z"},
    {List::Zoom, QT_TRANSLATE_NOOP("ParameterWindow", "ズーム"), nullptr},
    {List::ObjectCount, QT_TRANSLATE_NOOP("ParameterWindow", "オブジェクトの数"), nullptr},
    {List::Red, QT_TRANSLATE_NOOP("ParameterWindow", "色と明るさ"), "R"},
    {List::Green, QT_TRANSLATE_NOOP("ParameterWindow", "色と明るさ"), "G"},
    {List::Blue, QT_TRANSLATE_NOOP("ParameterWindow", "色と明るさ"), "B"},
    {List::SpreadX, QT_TRANSLATE_NOOP("ParameterWindow", "ばらつき"), "X"},
    {List::SpreadY, QT_TRANSLATE_NOOP("ParameterWindow", "ばらつき"), "Y"},
    {List::SpreadZ, QT_TRANSLATE_NOOP("ParameterWindow", "ばらつき"), "Z"},
    {List::Ambient, QT_TRANSLATE_NOOP("ParameterWindow", "環境光"), nullptr},
    {List::Diffuse, QT_TRANSLATE_NOOP("ParameterWindow", "拡散"), nullptr},
    {List::Mirror, QT_TRANSLATE_NOOP("ParameterWindow", "鏡係数"), nullptr},
    {List::Highlight, QT_TRANSLATE_NOOP("ParameterWindow", "表面反射"), nullptr},
    {List::Sharpness, QT_TRANSLATE_NOOP("ParameterWindow", "鏡面度"), nullptr},
};

// A panel: a coloured label without text, with a single border.
// A plain widget, not a QFrame, which assistive technology would announce
// as a frame of its own: the panels are only the window's look.
class Panel : public QWidget {
public:
    Panel(QWidget* parent, const QRect& place, const QColor& colour) : QWidget(parent), colour_(colour) {
        setGeometry(place);
    }

protected:
    // The panel is filled with its colour first, and the border is drawn over the fill.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
        painter.setPen(QPen(Qt::black, 1));
        // The rectangle is shrunk by one pixel at the right and bottom, because a one-pixel pen
        // draws a w-wide rect one pixel wider, which would clip its right and bottom edges.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor colour_;
};

// Shape1: the green rounded rectangle behind the eye and zoom rows.
class RoundedPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ToQColor(Colour::LightGrey), 1));
        painter.setBrush(ToQColor(Colour::Green));
        // The radius is a sixth of the shorter side, so a panel 52 pixels high gets corners of
        // about 8.7 pixels.
        const qreal radius = std::min(width(), height()) / 6.0;
        // The half-pixel inset puts the antialiased one-pixel stroke on pixel centres, so it is
        // not cut in half at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

void SetColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette colours = widget->palette();
    // Buttons (check boxes among them) fill with the button colour.
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) colours.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) colours.setColor(role, text);
    widget->setPalette(colours);
    // Without autofill, the Window colour set above would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

}  // namespace

// A worked case with 15 twips to a pixel, a 1920×1080 screen and a 363×420 frame: top = 16200 −
// 6300 − 800 = 9100, which is 606.67 px and rounds to 607. left = 28800 − 5445 − 80 = 23275, which
// is 1551.67 px and rounds to 1552.
QPoint StartPosition(QSize screen, QSize frame) {
    // Worked in twips in single precision, then back to whole pixels.
    const float top = static_cast<float>(screen.height()) * TwipsPerPixel -
                      static_cast<float>(frame.height()) * TwipsPerPixel - 800.0f;
    const float left = static_cast<float>(screen.width()) * TwipsPerPixel -
                       static_cast<float>(frame.width()) * TwipsPerPixel - 80.0f;
    // RoundHalfEven32 turns each twip value, divided back into pixels, into a whole pixel.
    return {RoundHalfEven32(left / TwipsPerPixel), RoundHalfEven32(top / TwipsPerPixel)};
}

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {}

void PreviewBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    // update() only schedules a repaint; paintEvent draws the stored picture later.
    update();
}

// The picture is stretched to fill the box one pixel inside the border, without keeping its
// proportions. A null picture leaves only the border.
void PreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(inside, picture_);
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The border is drawn after the picture, so the picture never covers it.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Without a maximize hint the frame has no maximize button. The fixed-size dialog hint gives the
// fixed window a thin border on Windows.
ParameterWindow::ParameterWindow()
    : FrameWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
    // Object names let other code find each control with findChild.
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(Twips(5295), Twips(5880));
    // This title stands only until StateChanged replaces it with the DialogState caption.
    setWindowTitle(Text(TitleCaption));
    // The controls must exist before SetTabOrder, which reads their pointers.
    BuildControls();
    SetTabOrder();
}

void ParameterWindow::BuildControls() {
    const QFont listFont = DesignFont(ProportionalGothic, 9.75);

    // Panels first: everything later lies on top of them.
    new Panel(this, TwipsRect(120, 240, 5055, 1845), ToQColor(Colour::Grey));
    new Panel(this, TwipsRect(120, 2040, 5055, 1665), ToQColor(Colour::Grey));
    new Panel(this, TwipsRect(120, 3720, 5055, 2055), ToQColor(Colour::DarkBlue));
    auto* banner = new QLabel(tr("Tessaro — ランダムシーン・レイトレーサー"), this);
    banner->setObjectName(QStringLiteral("Label1_2"));
    banner->setGeometry(TwipsRect(120, 0, 5055, 255));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFrameStyle(QFrame::Box | QFrame::Plain);
    banner->setFont(DesignFont(ProportionalGothic, 9.75, true));
    SetColours(banner, ToQColor(Colour::Yellow), Qt::black);
    // Created after the grey panel it sits on, so it is stacked above that panel and beneath the
    // eye and zoom controls made later.
    auto* shape = new RoundedPanel(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(TwipsRect(240, 2835, 4815, 780));

    // Labels first, the lists above them.
    std::vector<std::pair<QLabel*, int>> labels;
    for (const LabelPlace& place : LabelPlaces) {
        auto* label = new QLabel(tr(place.text), this);
        label->setGeometry(TwipsRect(place.left, place.top, place.width, place.height));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Only the text colour changes; with no autofill, the label stays transparent over its
        // panel.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(colours);
        // The pairs are kept until the lists exist, because a buddy must be a widget that has
        // already been created.
        labels.emplace_back(label, place.list);
    }

    // lists_.at throws std::out_of_range for a list index not below ListCount. The object name
    // carries the index, for example Combo1_3.
    for (const ListPlace& place : ListPlaces) {
        auto* list = new ChoiceBox(this);
        list->setObjectName(QStringLiteral("Combo1_%1").arg(place.list));
        list->setGeometry(TwipsRect(place.left, place.top, place.width, 315));
        list->setFont(listFont);
        lists_.at(static_cast<std::size_t>(place.list)) = list;
    }
    // The names are set only after the loop above has filled every lists_ entry they use.
    for (const ListAccessibleName& name : ListNames) {
        QString text = tr(name.name);
        if (name.part) text += QLatin1Char(' ') + QLatin1String(name.part);
        lists_.at(static_cast<std::size_t>(name.list))->setAccessibleName(text);
    }
    for (auto [label, list] : labels)
        if (list != NoList) label->setBuddy(lists_.at(static_cast<std::size_t>(list)));
    // operator[] is unchecked here; these three entries are placed in ListPlaces.
    lists_[List::EyeX]->setToolTip(tr("視点を回転"));
    lists_[List::EyeY]->setToolTip(tr("視点の高さ"));
    lists_[List::EyeZ]->setToolTip(tr("視点の距離"));

    dataNumber_ = new ChoiceBox(this);
    dataNumber_->setObjectName(QStringLiteral("Combo2"));
    dataNumber_->setGeometry(TwipsRect(1480, 1080, 2055, 315));
    dataNumber_->setFont(listFont);
    // An editable box lets a number be typed as well as chosen.
    dataNumber_->setEditable(true);
    // The list holds only the numbers the program made; Enter adds nothing.
    dataNumber_->setInsertPolicy(QComboBox::NoInsert);
    dataNumber_->setToolTip(tr("特定の数字を入力。　同じ番号は、常に同じデータになります。"));
    dataNumber_->setAccessibleName(tr("データ番号"));
    // Keyboard focus goes to the embedded line edit of an editable box, so the line edit is given
    // the same name.
    dataNumber_->lineEdit()->setAccessibleName(dataNumber_->accessibleName());

    // Each button's key is shown after its tool tip; the start button has
    // no tool tip of its own and shows its caption.
    struct ButtonPlace {
        // index is a Command value. It picks the slot in commands_ and the suffix of the object
        // name.
        int index;
        const char* caption;
        const char* toolTip;
        QKeyCombination key;
        int left, top, width, height;
    };
    const ButtonPlace buttons[] = {
        {Command::NewNumber, QT_TRANSLATE_NOOP("ParameterWindow", "番号作成≫"),
         QT_TRANSLATE_NOOP("ParameterWindow", "参照テーブルにしたがって、データテーブルを作成"),
         Qt::CTRL | Qt::Key_N, 240, 1100, 1215, 390},
        {Command::Start, QT_TRANSLATE_NOOP("ParameterWindow", "描画開始"), nullptr, QKeyCombination(Qt::Key_F5), 240,
         1560, 1215, 375},
        {Command::Report, QT_TRANSLATE_NOOP("ParameterWindow", "ﾚﾎﾟｰﾄ"),
         QT_TRANSLATE_NOOP("ParameterWindow", "終了したデータのパラメータの表示"), Qt::CTRL | Qt::Key_R, 2400, 1560,
         1215, 375},
        {Command::Save, QT_TRANSLATE_NOOP("ParameterWindow", "ﾃﾞｽｸﾄｯﾌﾟ保存"),
         QT_TRANSLATE_NOOP("ParameterWindow", "イメージ表示をﾃﾞｽｸﾄｯﾌﾟへ保存"), Qt::CTRL | Qt::Key_S, 3600, 1560, 1455,
         375},
    };
    for (const ButtonPlace& place : buttons) {
        auto* button = new QPushButton(tr(place.caption), this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(place.index));
        button->setGeometry(TwipsRect(place.left, place.top, place.width, place.height));
        // A disabled button takes no key either.
        button->setShortcut(QKeySequence(place.key));
        // tr() uses the class context, which matches the QT_TRANSLATE_NOOP context above, so the
        // marked texts are found.
        const QString tip = tr(place.toolTip ? place.toolTip : place.caption);
        // The native text shows the key in the platform's own form, so the tip reads, for example,
        // "… (Ctrl+N)".
        button->setToolTip(tip + QStringLiteral(" (%1)").arg(button->shortcut().toString(QKeySequence::NativeText)));
        button->setAccessibleName(button->text());
        // at() throws if an index does not fit the four button slots.
        commands_.at(static_cast<std::size_t>(place.index)) = button;
    }
    viewChange_ = new QPushButton(tr("描画中に変更"), this);
    viewChange_->setObjectName(QStringLiteral("Command2"));
    viewChange_->setGeometry(TwipsRect(3120, 3270, 1815, 300));
    viewChange_->setToolTip(tr("視点とズームを変更"));
    viewChange_->setAccessibleName(viewChange_->text());

    preview_ = new PreviewBox(this);
    preview_->setObjectName(QStringLiteral("Image1"));
    preview_->setGeometry(TwipsRect(3600, 360, 1455, 1030));
    preview_->setToolTip(tr("このイメージをﾃﾞｽｸﾄｯﾌﾟへ保存します"));
    preview_->setAccessibleName(tr("プレビュー"));

    series_ = new QCheckBox(tr("自動的に 10 ﾌｧｲﾙ作成・ﾃﾞｽｸﾄｯﾌﾟへ保存する。"), this);
    series_->setObjectName(QStringLiteral("Check1"));
    series_->setGeometry(TwipsRect(360, 2160, 4335, 255));
    series_->setFont(listFont);
    // The background is painted here, as for the banner, so the check box matches the grey panel
    // beneath it.
    SetColours(series_, ToQColor(Colour::Grey), Qt::white);

    struct SwitchPlace {
        const char* caption;
        int left, width;
    };
    constexpr SwitchPlace switches[] = {{QT_TRANSLATE_NOOP("ParameterWindow", "地面"), 1920, 975},
                                        {QT_TRANSLATE_NOOP("ParameterWindow", "球体"), 3000, 855},
                                        {QT_TRANSLATE_NOOP("ParameterWindow", "立方体"), 4080, 855}};
    // The order here is the switch order Connect and ShowSettings use: index 0, 1 and 2 are read
    // there as ground, spheres and cubes.
    for (std::size_t i = 0; i < std::size(switches); ++i) {
        auto* box = new QCheckBox(tr(switches[i].caption), this);
        box->setObjectName(QStringLiteral("Check2_%1").arg(i));
        box->setGeometry(TwipsRect(switches[i].left, 2520, switches[i].width, 255));
        SetColours(box, ToQColor(Colour::Grey), Qt::white);
        switches_[i] = box;
    }
}

// Tab goes through the controls as they are read: row by row, top to
// bottom, and from left to right within a row.
void ParameterWindow::SetTabOrder() {
    const std::vector<QWidget*> order{
        lists_[List::Quality], lists_[List::Size], commands_[Command::NewNumber], dataNumber_,
        commands_[Command::Start], commands_[Command::Report], commands_[Command::Save], series_,
        switches_[0], switches_[1], switches_[2],
        lists_[List::EyeX], lists_[List::EyeY], lists_[List::EyeZ],
        lists_[List::Zoom], viewChange_,
        lists_[List::ObjectCount],
        lists_[List::Red], lists_[List::Green], lists_[List::Blue],
        lists_[List::SpreadX], lists_[List::SpreadY], lists_[List::SpreadZ],
        lists_[List::Ambient], lists_[List::Diffuse], lists_[List::Mirror],
        lists_[List::Highlight], lists_[List::Sharpness],
    };
    // setTabOrder links each neighbouring pair, so 28 widgets take 27 calls and form one chain in
    // reading order.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Every slot below asks Live() for the handlers and does nothing when it returns null.
ParameterCommands* ParameterWindow::Live() const { return tessaro::Live(handlers_); }

void ParameterWindow::Attach(ParameterCommands& commands) {
    // handlers_ is set first, because StateChanged at the end returns at once while it is null.
    handlers_ = &commands;
    const Settings& settings = commands.Window().settings;
    for (int i = 0; i < ListCount; ++i) {
        QComboBox* list = lists_.at(static_cast<std::size_t>(i));
        // clear() and the first addItem change the current index; the blocker keeps those changes
        // from being emitted as selections.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& item : settings.lists.at(static_cast<std::size_t>(i)).Items())
            list->addItem(QString::fromStdString(item));
    }
    // Connect comes after filling, so filling the lists calls no handler. StateChanged then
    // selects what the settings hold.
    Connect();
    StateChanged();
}

void ParameterWindow::Connect() {
    for (int i = 0; i < ListCount; ++i) {
        // i is captured by value, so each list writes its own settings entry through
        // Select(index).
        connect(lists_.at(static_cast<std::size_t>(i)), &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (ParameterCommands* commands = Live()) commands->Window().settings.lists.at(static_cast<std::size_t>(i)).Select(index);
        });
    }
    connect(dataNumber_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // This runs on every keystroke, so the settings always hold the text as typed.
        if (ParameterCommands* commands = Live()) commands->Window().settings.dataNumber = text.toStdString();
    });
    connect(series_, &QCheckBox::toggled, this, [this](bool on) {
        if (ParameterCommands* commands = Live()) commands->Window().settings.series = on;
    });
    for (int i = 0; i < 3; ++i) {
        // clicked, unlike toggled, is emitted only for user actions. Set into the settings first,
        // the new switch value is there before Check2_Click runs.
        connect(switches_.at(static_cast<std::size_t>(i)), &QCheckBox::clicked, this, [this, i](bool on) {
            ParameterCommands* commands = Live();
            if (!commands) return;
            ObjectSwitches& switches = commands->Window().settings.switches;
            switches[i] = on;
            commands->Check2_Click(i);
        });
    }
    for (int i = 0; i < 4; ++i) {
        connect(commands_.at(static_cast<std::size_t>(i)), &QPushButton::clicked, this, [this, i] {
            // i is the Command value that was used to fill commands_.
            if (ParameterCommands* commands = Live()) commands->Command1_Click(i);
        });
    }
    connect(viewChange_, &QPushButton::clicked, this, [this] {
        if (ParameterCommands* commands = Live()) commands->Command2_Click();
    });
}

void ParameterWindow::ShowSettings() {
    // handlers_ must not be null here; the only caller, StateChanged, checks it first.
    const Settings& settings = handlers_->Window().settings;
    for (int i = 0; i < ListCount; ++i) {
        QComboBox* list = lists_.at(static_cast<std::size_t>(i));
        const int index = settings.lists.at(static_cast<std::size_t>(i)).Index();
        // A list already at the right index is skipped, which saves a blocker and a redundant set.
        if (list->currentIndex() == index) continue;
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }

    // The blocker lasts to the end of the function. It covers the clear, the refill and
    // setEditText, so the typed number is never written back as an edit.
    const QSignalBlocker quietNumber(dataNumber_);
    // The items are compared one by one, and the list is rebuilt only when they differ, because
    // clear() would also wipe the text being typed.
    bool sameList = dataNumber_->count() == static_cast<int>(settings.dataNumberList.size());
    for (int i = 0; sameList && i < dataNumber_->count(); ++i)
        sameList = dataNumber_->itemText(i).toStdString() == settings.dataNumberList[static_cast<std::size_t>(i)];
    if (!sameList) {
        dataNumber_->clear();
        for (const std::string& number : settings.dataNumberList) dataNumber_->addItem(QString::fromStdString(number));
    }
    const QString number = QString::fromStdString(settings.dataNumber);
    // The text is set only when it differs, since setting the line edit's text moves its cursor to
    // the end and drops its selection, even during typing.
    if (dataNumber_->currentText() != number) dataNumber_->setEditText(number);

    const QSignalBlocker quietSeries(series_);
    series_->setChecked(settings.series);
    // The order must match the switch order built in BuildControls.
    const bool on[] = {settings.switches.ground, settings.switches.spheres, settings.switches.cubes};
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        const QSignalBlocker quiet(switches_[i]);
        switches_[i]->setChecked(on[i]);
    }
}

void ParameterWindow::StateChanged() {
    // StateChanged does nothing before Attach or after Detach.
    if (!handlers_) return;
    const DialogState& dialog = handlers_->Window();
    const QString caption = QString::fromStdString(dialog.caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    // commandEnabled is read at the same indices as commands_, the Command values.
    for (std::size_t i = 0; i < commands_.size(); ++i) commands_[i]->setEnabled(dialog.commandEnabled[i]);
    // The preview is converted to a QImage only when it has changed, and shownPreview_ keeps the
    // last one shown for the next comparison.
    if (!(dialog.preview == shownPreview_)) {
        shownPreview_ = dialog.preview;
        preview_->SetPicture(ToQImage(shownPreview_));
    }
    ShowSettings();
}

void ParameterWindow::ShowAtStartPosition() {
    PlaceAtStart();
    // While no frame is known, the frame size equals the client size. The flag then arms moveEvent
    // to place the window once more.
    placingAtStart_ = frameGeometry().size() == size();
    show();
}

void ParameterWindow::PlaceAtStart() {
    // A window's position is that of its frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(StartPosition(screen->size(), frameGeometry().size()));
}

void ParameterWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The flag is cleared before PlaceAtStart, so the move that call causes does not place the
    // window again.
    if (placingAtStart_ && frameGeometry().size() != size()) {
        placingAtStart_ = false;
        PlaceAtStart();
    }
}

void ParameterWindow::RestoreAndFocus() {
    // showNormal undoes a minimize first; raise and activateWindow then bring the window to the
    // front and give it focus.
    showNormal();
    raise();
    activateWindow();
}

PixelSize ParameterWindow::ScreenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const double ratio = screen->devicePixelRatio();
    // The logical screen size times the device pixel ratio gives physical pixels, so 1280×720 at
    // ratio 1.5 gives 1920×1080. Without a screen the result is an empty PixelSize.
    return {qRound(screen->size().width() * ratio), qRound(screen->size().height() * ratio)};
}

void ParameterWindow::closeEvent(QCloseEvent* event) {
    // The program ends at once: a running picture leaves at its next yield,
    // and the event loop it returns to is already told to quit.
    if (handlers_) handlers_->Form_Unload();
    // Each window registered by CloseWithThis is closed after the handlers have been told.
    for (QWidget* window : companions_) window->close();
    event->accept();
    // quit() is called after the close is accepted, so the event loop ends even if another window
    // is still open.
    QCoreApplication::quit();
}

}  // namespace tessaro
