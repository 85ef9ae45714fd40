#include "gui/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "gui/focus_ring.h"

namespace tessaro {

namespace {

// A list: named by its label, its current item its value; its text field
// (when it takes typing) and its popup list are its children, as Qt's own
// list has them; showing the popup is its action.
class AccessibleChoice : public QAccessibleWidget {
public:
    explicit AccessibleChoice(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                const QString name = Box()->accessibleName();
                return name.isEmpty() ? Value() : name;
            }
            case QAccessible::Value: return Value();
            default: return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QObject*> children = Children();
        if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QObject*> children = Children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (child != nullptr && child->object() == children[i]) return static_cast<int>(i);
        return -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view() != nullptr && Box()->view()->isVisible();
        state.editable = Box()->isEditable();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(object()); }
    QString Value() const { return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText(); }
    std::vector<QObject*> Children() const {
        std::vector<QObject*> children;
        if (Box()->isEditable() && Box()->lineEdit() != nullptr) children.push_back(Box()->lineEdit());
        if (Box()->view() != nullptr) children.push_back(Box()->view());
        return children;
    }
};

// A top-level window: a frame named by its title; with a progress, a value.
class AccessibleFrame : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    AccessibleFrame(QWidget* window, const ProgressSource* progress)
        : QAccessibleWidget(window, QAccessible::Window), progress_(progress) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? widget()->windowTitle() : name;
        }
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && progress_ != nullptr)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return progress_->ProgressPercent(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ProgressSource* progress_;
};

// Qt asks every factory about each class of an object, from the object's own
// up through its bases, before it asks its own about the next class.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(ChoiceBox::staticMetaObject.className()))
        return new AccessibleChoice(static_cast<ChoiceBox*>(object));
    if (className == QLatin1String(FrameWindow::staticMetaObject.className())) {
        auto* window = static_cast<FrameWindow*>(object);
        return new AccessibleFrame(window, dynamic_cast<const ProgressSource*>(window));
    }
    return nullptr;
}

}  // namespace

FrameWindow::FrameWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    // Qt keeps the interface it made for an object: the factory must be in
    // place before the first control of the first window exists.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
    // A focus mark a sighted user can see on every panel.
    new FocusRing(this);
}

void ProgressChanged(FrameWindow& window, int percent) {
    if (!QAccessible::isActive()) return;
    QAccessibleValueChangeEvent event(&window, percent);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tessaro
